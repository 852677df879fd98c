// SPDX-License-Identifier: GPL-3.0-or-later
// Each window that opens a modal dialog from a handler, closed while that
// dialog is up, with Qt's own dialogs and message boxes: as a screen reader
// presses the window's Cancel (the window itself is blocked for the mouse
// and keys), or as a signal closes the main window.

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/qtservices.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/modaldialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The doubles, with Qt's dialogs and message boxes in their midst.
class QtDialogsPlatform final : public platform::Platform {
public:
    platform::MessageBox& messageBox() override { return m_messageBox; }
    platform::CommonDialogs& dialogs() override { return m_dialogs; }
    platform::Printer& printer() override { return doubles.printer(); }
    platform::TestDesktop& desktop() override { return doubles.desktop(); }
    platform::TestSettingsStore& settings() override { return doubles.settings(); }
    const platform::Locations& locations() const override { return doubles.locations(); }

    platform::TestPlatform doubles;

private:
    platform::QtMessageBox m_messageBox;
    platform::QtCommonDialogs m_dialogs;
};

// The press a screen reader's activate command sends to a button.
void pressThroughAccessibility(QPushButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QPushButton* visibleButton(QWidget* window, const QString& name)
{
    for (QPushButton* button : window->findChildren<QPushButton*>(name))
        if (button->isVisible())
            return button;
    return nullptr;
}

} // namespace

class DialogWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closedWhileItsDialogIsUp_endsTheDialogThenTheWindow_data();
    void closedWhileItsDialogIsUp_endsTheDialogThenTheWindow();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QtDialogsPlatform> m_platform;
    std::unique_ptr<Session> m_session;
};

void DialogWindowsTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<QtDialogsPlatform>();
    m_platform->doubles.setLocations(
        {m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    const QString bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(bookPath).absolutePath()));
    testsupport::writeBook(bookPath, {{1, QStringLiteral("The first section."), 3, {}, {}},
                                      {2, QStringLiteral("The second section."), 4, {}, {}}});
    m_session = std::make_unique<Session>(*m_platform);
}

void DialogWindowsTest::cleanup()
{
    m_session.reset();
    m_platform.reset();
}

void DialogWindowsTest::closedWhileItsDialogIsUp_endsTheDialogThenTheWindow_data()
{
    // The main menu's item (array and index) that opens the window, or with
    // -1 the main window's button `opener`; for the main window itself, the
    // item that opens the dialog.
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("window");  // its object name; "" the main window
    QTest::addColumn<QString>("trigger"); // the window's button whose handler opens the dialog
    QTest::addColumn<QString>("dialog");  // the class of the dialog
    QTest::addColumn<QString>("closer");  // the window's button pressed; "" closes it

    const int tools = int(MainMenu::Array::Tools);
    const int file = int(MainMenu::Array::File);
    const int bookmarks = int(MainMenu::Array::BookMark);
    QTest::newRow("options: the font picker, Cancel")
        << tools << 1 << "" << "frmoptions" << "cmdChangeFont" << "QFontDialog" << "cmdOptions(1)";
    QTest::newRow("options: the font picker, Ok")
        << tools << 1 << "" << "frmoptions" << "cmdChangeFont" << "QFontDialog" << "cmdOptions(0)";
    QTest::newRow("options: the text colour, Ok")
        << tools << 1 << "" << "frmoptions" << "cmdColor" << "QColorDialog" << "cmdOptions(0)";
    QTest::newRow("options: the back colour, Cancel")
        << tools << 1 << "" << "frmoptions" << "cmdBackColor" << "QColorDialog" << "cmdOptions(1)";
    QTest::newRow("main window: the export's save dialog")
        << file << 2 << "" << "" << "" << "QFileDialog" << "";
    QTest::newRow("main window: the print dialog")
        << file << 0 << "" << "" << "" << "QPrintDialog" << "";
    QTest::newRow("feast wizard: the message of no theme")
        << tools << 6 << "" << "frmFeast" << "cmdNext(3)" << "QMessageBox" << "";
    QTest::newRow("feast wizard: the save dialog, Cancel")
        << tools << 6 << "" << "frmFeast" << "cmdOutput(1)" << "QFileDialog" << "cmdcancel";
    QTest::newRow("feast wizard: the print dialog, Cancel")
        << tools << 6 << "" << "frmFeast" << "cmdOutput(0)" << "QPrintDialog" << "cmdcancel";
    QTest::newRow("note search: the message of no text, Close")
        << tools << 3 << "" << "frmNoteSearch" << "cmdNoteSearch(0)" << "QMessageBox"
        << "cmdNoteSearch(1)";
    QTest::newRow("add bookmark: the message of no description, Cancel")
        << bookmarks << 0 << "" << "frmAddBookMark" << "cmdAddBookMark(0)" << "QMessageBox"
        << "cmdAddBookMark(1)";
    QTest::newRow("query: the message of an empty first box, Cancel")
        << -1 << -1 << "cmdQuery(0)" << "frmQuery" << "cmdQuery(0)" << "QMessageBox"
        << "cmdQuery(2)";
}

void DialogWindowsTest::closedWhileItsDialogIsUp_endsTheDialogThenTheWindow()
{
    QFETCH(int, menu);
    QFETCH(int, item);
    QFETCH(QString, opener);
    QFETCH(QString, window);
    QFETCH(QString, trigger);
    QFETCH(QString, dialog);
    QFETCH(QString, closer);

    std::unique_ptr<MainWindow> main = loadMainWindow(*m_session);
    QVERIFY(main);
    QPointer<QWidget> target = main.get();
    if (!window.isEmpty()) {
        if (menu >= 0)
            main->menu().item(MainMenu::Array(menu), item)->trigger();
        else
            main->findChild<QPushButton*>(opener)->click();
        target = main->findChild<QWidget*>(window);
        QVERIFY(target);
        target->activateWindow();
    }
    // The wizard goes to its theme step, and for its output on to the last
    // step with the first writing found.
    if (window == QLatin1String("frmFeast")) {
        target->findChild<QComboBox*>(QStringLiteral("cmbNumber"))->setCurrentIndex(0);
        for (int step = 0; step < 3; ++step)
            visibleButton(target, QStringLiteral("cmdNext(%1)").arg(step))->click();
    }
    if (trigger.startsWith(QLatin1String("cmdOutput"))) {
        auto* theme = target->findChild<QLineEdit*>(QStringLiteral("txtConcept"));
        theme->setText(QStringLiteral("section"));
        visibleButton(target, QStringLiteral("cmdNext(3)"))->click();
        auto* select = target->findChild<QWidget*>(QStringLiteral("frmFeastSelect"));
        QVERIFY(select);
        auto* list = select->findChild<QListWidget*>(QStringLiteral("lstFeast"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        visibleButton(select, QStringLiteral("cmdFeastSelect(1)"))->click();
        QVERIFY(visibleButton(target, trigger));
    }

    QString shown;
    testsupport::whenModalUp([&](QWidget* modal) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        if (closer.isEmpty())
            target->close();
        else
            pressThroughAccessibility(visibleButton(target, closer));
    });
    if (trigger.isEmpty())
        main->menu().item(MainMenu::Array(menu), item)->trigger();
    else
        visibleButton(target, trigger)->click();

    QCOMPARE(shown, dialog);
    QVERIFY(!QApplication::activeModalWidget());
    // The handler came back to its window.
    QVERIFY(target);
    if (window.isEmpty()) {
        QTRY_VERIFY(!main->isVisible());
        QVERIFY(!m_platform->settings().writes().isEmpty());
    } else {
        QTRY_VERIFY(!target);
        QVERIFY(main->isVisible());
    }
}

QTEST_MAIN(DialogWindowsTest)
#include "dialogwindows_test.moc"
