// The program as every reader meets it: with the keyboard only, with a
// screen reader listening, and under a platform theme that sets its own
// font and a dark palette. Keys are sent as the window system sends them,
// to the active window, so that they take the path a real key takes
// (shortcut override, focus widget, then up the parents to the window).
//
// ctest runs this test twice: on its own, and under the GTK platform theme
// (tests/app/gtktheme_run.sh), whose keys that press a button include Enter.

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/textbox.h"
#include "platform/book/recordset.h"
#include "reading/datacontrol.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// The accessibility events sent while a test listens.
QList<std::pair<QAccessible::Event, QObject*>>& heard()
{
    static QList<std::pair<QAccessible::Event, QObject*>> events;
    return events;
}

void listen(QAccessibleEvent* event)
{
    heard().append({event->type(), event->object()});
}

// Sends a key to the active window, as the window system does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* window = QApplication::activeWindow();
    QVERIFY(window);
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Relative luminance and contrast ratio, as the accessibility guidelines
// define them.
double luminance(const QColor& color)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palette of a dark colour scheme: light text on dark grounds.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

class EveryReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void underTheGtkTheme_aFrameStillLeavesEnterToTheWindow();
    void tabOrder_followsTheScreen_data();
    void tabOrder_followsTheScreen();
    void noteBox_tabMovesTheFocusOn();
    void enter_pressesTheFocusedButton_data();
    void enter_pressesTheFocusedButton();
    void recordButtons_spaceAndEnterPressThem_data();
    void recordButtons_spaceAndEnterPressThem();
    void splitter_arrowsMoveItAStepAndKeepTheNoteHeight();
    void pageMove_announcesTheNewCaption();
    void roles_sayWhatTheControlsAre_data();
    void roles_sayWhatTheControlsAre();
    void fixedWindows_keepTheirFontsAgainstAThemeFont_data();
    void fixedWindows_keepTheirFontsAgainstAThemeFont();
    void fixedColours_keepTheirPartnerUnderADarkTheme_data();
    void fixedColours_keepTheirPartnerUnderADarkTheme();

private:
    // The main window, loaded, shown and active (on the X platform without a
    // window manager only shown).
    MainWindow* openMain();
    // Opens a window from the main window by its name and waits until it is
    // active.
    QWidget* openWindow(const QString& name);

    QTemporaryDir m_dir;
    std::unique_ptr<platform::TestPlatform> m_platform;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
};

void EveryReaderTest::initTestCase()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("gtk3")) {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platformthemes/libqgtk3.so");
        if (!QFileInfo::exists(plugin))
            QSKIP("The GTK platform theme (Debian package qt6-gtk-platformtheme) is not "
                  "installed; tools/setup.sh installs it.");
    }
}

void EveryReaderTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QString book = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(book).absolutePath()));
    testsupport::writeBook(book, testsupport::simpleRows(12));
    m_session = std::make_unique<Session>(*m_platform);
}

void EveryReaderTest::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    heard().clear();
    // The windows opened from the main window go with it.
    m_main.reset();
    m_session.reset();
    m_platform.reset();
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    QApplication::setPalette(QPalette());
    QDir::setCurrent(QDir::tempPath());
}

MainWindow* EveryReaderTest::openMain()
{
    m_main = loadMainWindow(*m_session);
    if (!m_main)
        return nullptr;
    const bool shown = QGuiApplication::platformName() == QLatin1String("offscreen")
                           ? QTest::qWaitForWindowActive(m_main.get())
                           : QTest::qWaitForWindowExposed(m_main.get());
    if (!shown)
        return nullptr;
    return m_main.get();
}

QWidget* EveryReaderTest::openWindow(const QString& name)
{
    MainWindow* main = m_main.get();
    if (name == QLatin1String("frmQuery"))
        main->cmdQuery_Click(0);
    else if (name == QLatin1String("frmHeaders"))
        main->cmdGoTo_Click();
    else if (name == QLatin1String("frmAddBookMark"))
        main->mnuBookMark_Click(0);
    else if (name == QLatin1String("frmBookMark"))
        main->mnuBookMark_Click(1);
    else if (name == QLatin1String("frmAbout"))
        main->mnuHelp_Click(0);
    else if (name == QLatin1String("frmFeast"))
        main->mnuTools_Click(6);
    else if (name != main->objectName())
        return nullptr;
    QWidget* window = name == main->objectName() ? main : main->findChild<QWidget*>(name);
    if (!window || !QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

// Under the GTK theme Enter is one of the keys that press a button, and a
// plain group box takes those keys as a press of its check box; a frame of
// the program does not.
void EveryReaderTest::underTheGtkTheme_aFrameStillLeavesEnterToTheWindow()
{
    const bool gtk = qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("gtk3");
    QKeyEvent plainEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QGroupBox plain;
    QCoreApplication::sendEvent(&plain, &plainEnter);
    // The theme is in effect exactly when a plain group box takes Enter.
    QCOMPARE(plainEnter.isAccepted(), gtk);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    platform::Frame frame(QStringLiteral("Frame"));
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(!enter.isAccepted());
}

void EveryReaderTest::tabOrder_followsTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order"); // from the control focused first
    QTest::newRow("main window")
        << "frmMain"
        << QStringList{"txtMain",        "cmdBar",           "txtNote",          "txtFind",
                       "optFind(0)",     "cmdFind(1)",       "cmdFind(0)",       "cmdFind(2)",
                       "cmdFind(3)",     "cmdFirstRecord",   "cmdPreviousRecord", "cmdNextRecord",
                       "cmdLastRecord",  "hsbMain",          "cmdQuery(0)",      "cmdQuery(1)",
                       "cmbGoto",        "cmdGoTo",          "txtMain"};
    QTest::newRow("query dialog")
        << "frmQuery"
        << QStringList{"chkHeader",   "txtQuery(0)", "cboAndOr(0)", "txtQuery(1)", "cboAndOr(1)",
                       "txtQuery(2)", "cboAndOr(2)", "txtQuery(3)", "cboAndOr(3)", "txtQuery(4)",
                       "cboAndOr(4)", "txtQuery(5)", "cboAndOr(5)", "txtQuery(6)", "cmdQuery(0)",
                       "cmdQuery(1)", "cmdQuery(2)", "chkHeader"};
    QTest::newRow("headers index") << "frmHeaders"
                                   << QStringList{"lstAll", "cmdOk", "cmdAll", "lstAll"};
    QTest::newRow("add bookmark")
        << "frmAddBookMark"
        << QStringList{"txtAddBookMark", "cmdAddBookMark(0)", "cmdAddBookMark(1)",
                       "txtAddBookMark"};
}

void EveryReaderTest::tabOrder_followsTheScreen()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QVERIFY(openMain());
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    shown->findChild<QWidget*>(order.first())->setFocus();
    QTRY_COMPARE(focusName(), order.first());
    QStringList reached{focusName()};
    for (int i = 1; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        reached.append(focusName());
    }
    QCOMPARE(reached.join(u' '), order.join(u' '));
    // Shift+Tab goes back the same way.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), order.at(order.size() - 2));
}

void EveryReaderTest::noteBox_tabMovesTheFocusOn()
{
    MainWindow* main = openMain();
    QVERIFY(main);
    main->txtNote().setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("txtNote"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("txtFind"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("txtNote"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("cmdBar"));
    QVERIFY(!main->txtNote().text().contains(u'\t'));
}

void EveryReaderTest::enter_pressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus"); // the control Enter is pressed on
    QTest::addColumn<QString>("effect");
    // A focused button takes Enter, whatever the default button is.
    QTest::newRow("query: Cancel closes, nothing runs") << "frmQuery"
                                                        << "cmdQuery(2)"
                                                        << "closed, no query";
    QTest::newRow("query: Clear Form empties the texts") << "frmQuery"
                                                         << "cmdQuery(1)"
                                                         << "texts cleared";
    QTest::newRow("headers: Close closes, the page stays") << "frmHeaders"
                                                           << "cmdAll"
                                                           << "closed, same section";
    QTest::newRow("main window: Last finds the last") << "frmMain"
                                                      << "cmdFind(3)"
                                                      << "section 12";
    // Enter elsewhere still presses the default button.
    QTest::newRow("query: Enter in a text runs the query") << "frmQuery"
                                                           << "txtQuery(0)"
                                                           << "closed, query run";
    QTest::newRow("headers: Enter in the list goes") << "frmHeaders"
                                                     << "lstAll"
                                                     << "closed, section 3";
    QTest::newRow("add bookmark: Enter in the text adds it") << "frmAddBookMark"
                                                             << "txtAddBookMark"
                                                             << "closed, bookmark added";
}

void EveryReaderTest::enter_pressesTheFocusedButton()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QFETCH(QString, effect);
    MainWindow* main = openMain();
    QVERIFY(main);
    main->findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("Section"));
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    const QPointer<QWidget> alive(shown);
    if (auto* text = shown->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)")))
        text->setText(QStringLiteral("Section 1"));
    if (auto* text = shown->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark")))
        text->setText(QStringLiteral("Mine"));
    if (auto* list = shown->findChild<QListWidget*>(QStringLiteral("lstAll")))
        list->setCurrentRow(2);
    shown->findChild<QWidget*>(focus)->setFocus();
    QTRY_COMPARE(focusName(), focus);

    press(Qt::Key_Return);

    const qint64 section = main->datMain().Recordset()->id();
    if (effect == QLatin1String("closed, no query")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        QVERIFY(main->datMain().Recordset()->isTableSource());
    } else if (effect == QLatin1String("texts cleared")) {
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(shown->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)"))->text(), QString());
    } else if (effect == QLatin1String("closed, same section")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(section, 1);
    } else if (effect == QLatin1String("section 12")) {
        QCOMPARE(section, 12);
    } else if (effect == QLatin1String("closed, query run")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        QVERIFY(!main->datMain().Recordset()->isTableSource());
    } else if (effect == QLatin1String("closed, section 3")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(section, 3);
    } else if (effect == QLatin1String("closed, bookmark added")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(m_session->settings.bookmarks.BookMarkText[0], QStringLiteral("Mine"));
    } else {
        QFAIL(qPrintable(effect));
    }
}

void EveryReaderTest::recordButtons_spaceAndEnterPressThem_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("section"); // from section 5
    for (const auto& [key, name] : {std::pair{Qt::Key_Space, "Space"},
                                    std::pair{Qt::Key_Return, "Enter"}}) {
        QTest::addRow("%s on first", name) << "cmdFirstRecord" << int(key) << qint64(1);
        QTest::addRow("%s on previous", name) << "cmdPreviousRecord" << int(key) << qint64(4);
        QTest::addRow("%s on next", name) << "cmdNextRecord" << int(key) << qint64(6);
        QTest::addRow("%s on last", name) << "cmdLastRecord" << int(key) << qint64(12);
    }
}

void EveryReaderTest::recordButtons_spaceAndEnterPressThem()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(qint64, section);
    MainWindow* main = openMain();
    QVERIFY(main);
    platform::RecordSet* records = main->datMain().Recordset();
    records->findFirst(platform::Criterion::idEquals(5));
    QCOMPARE(records->id(), 5);
    main->findChild<QToolButton*>(button)->setFocus();
    QTRY_COMPARE(focusName(), button);
    press(Qt::Key(key));
    QTRY_COMPARE(records->id(), section);
}

void EveryReaderTest::splitter_arrowsMoveItAStepAndKeepTheNoteHeight()
{
    MainWindow* main = openMain();
    QVERIFY(main);
    const qint16& noteHeight = m_session->settings.display.NoteHeight;
    QCOMPARE(noteHeight, 700);
    const int barTop = main->layoutTwips().cmdBar.top;
    main->findChild<QWidget*>(QStringLiteral("cmdBar"))->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("cmdBar"));

    press(Qt::Key_Up);
    QCOMPARE(noteHeight, 700 + 240);
    QCOMPARE(main->layoutTwips().cmdBar.top, barTop - 240);
    press(Qt::Key_Down);
    QCOMPARE(noteHeight, 700);
    // Kept within the limits a release keeps: never below 500.
    press(Qt::Key_Down);
    QCOMPARE(noteHeight, 500);
    // Space and Enter do not press the bar.
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    QCOMPARE(noteHeight, 500);
    QCOMPARE(focusName(), QStringLiteral("cmdBar"));
}

// Accessibility events go out only while a screen reader's bus is there:
// ctest runs this on the X platform with that bus too
// (tests/app/underdesktop.sh screenreader), where the event is heard. The
// offscreen platform has no bus; there the name a reader would be told is
// checked alone.
void EveryReaderTest::pageMove_announcesTheNewCaption()
{
    const bool withBus = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (withBus)
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    MainWindow* main = openMain();
    QVERIFY(main);
    const QString before = main->windowTitle();
    QAccessible::installUpdateHandler(listen);
    main->datMain().moveNext();
    QVERIFY(main->windowTitle() != before);
    if (withBus)
        QVERIFY(heard().contains(std::pair{QAccessible::NameChanged, static_cast<QObject*>(main)}));
    QCOMPARE(QAccessible::queryAccessibleInterface(main)->text(QAccessible::Name),
             main->windowTitle());
}

void EveryReaderTest::roles_sayWhatTheControlsAre_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("focusable");
    QTest::newRow("record bar") << "datMain" << int(QAccessible::ToolBar)
                                << "Click to move around" << false;
    QTest::newRow("splitter") << "cmdBar" << int(QAccessible::Splitter) << "Enter note here"
                              << true;
    QTest::newRow("a record button")
        << "cmdNextRecord" << int(QAccessible::Button) << "Next record" << true;
}

void EveryReaderTest::roles_sayWhatTheControlsAre()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, focusable);
    MainWindow* main = openMain();
    QVERIFY(main);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(main->findChild<QWidget*>(control));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(bool(accessible->state().focusable), focusable);
}

void EveryReaderTest::fixedWindows_keepTheirFontsAgainstAThemeFont_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"frmMain", "frmQuery", "frmHeaders", "frmAddBookMark",
                               "frmBookMark", "frmAbout", "frmFeast"})
        QTest::newRow(window) << window;
}

// A platform theme (qt6ct with the desktop's font) sets the application
// font once the program has started; the fixed windows keep the fonts they
// were laid out for, and the page and note keep the reader's.
void EveryReaderTest::fixedWindows_keepTheirFontsAgainstAThemeFont()
{
    QFETCH(QString, window);
    QVERIFY(openMain());
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    QHash<QWidget*, QFont> designed;
    for (QWidget* control : shown->findChildren<QWidget*>())
        designed.insert(control, control->font());
    QVERIFY(!designed.isEmpty());

    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14), "QPushButton");

    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        const QFont now = it.key()->font();
        QVERIFY2(now.family() == it.value().family() &&
                     now.pointSizeF() == it.value().pointSizeF(),
                 qPrintable(QStringLiteral("%1: %2 %3 became %4 %5")
                                .arg(it.key()->objectName(), it.value().family())
                                .arg(it.value().pointSizeF())
                                .arg(now.family())
                                .arg(now.pointSizeF())));
    }
    // Every button's caption still fits.
    for (QPushButton* button : shown->findChildren<QPushButton*>()) {
        const int caption = button->fontMetrics().horizontalAdvance(
            QString(button->text()).remove(QLatin1Char('&')));
        QVERIFY2(caption <= button->width(), qPrintable(button->objectName()));
    }
}

void EveryReaderTest::fixedColours_keepTheirPartnerUnderADarkTheme_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("labels"); // each read on its parent's ground
    QTest::newRow("about: the blue title") << "frmAbout" << QStringList{"lblTitle"};
    QTest::newRow("bookmarks: the grey frame")
        << "frmBookMark"
        << QStringList{"famBookMark", "lblSection(0)", "Label1(0)", "lblHeading(0)",
                       "lblHeading(1)", "lblHeading(2)"};
}

void EveryReaderTest::fixedColours_keepTheirPartnerUnderADarkTheme()
{
    QFETCH(QString, window);
    QFETCH(QStringList, labels);
    QVERIFY(openMain());
    m_session->settings.bookmarks.BookMarkText[0] = QStringLiteral("Mine");
    m_session->settings.bookmarks.BookMarkSection[0] = QStringLiteral("Part A");
    m_session->settings.bookmarks.BookMarkPage[0] = QStringLiteral("4");
    m_session->settings.bookmarks.BookMarkID[0] = QStringLiteral("3");
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    // Each label's text on the ground it is read on: the nearest widget up
    // to the window that paints its own.
    const auto contrastOf = [&](const QString& name) {
        const auto* label = shown->findChild<QWidget*>(name);
        if (!label)
            return 0.0;
        const QWidget* ground = label;
        while (!ground->isWindow() && !ground->autoFillBackground())
            ground = ground->parentWidget();
        return contrast(label->palette().color(QPalette::WindowText),
                        ground->palette().color(QPalette::Window));
    };
    QHash<QString, double> designed;
    for (const QString& name : labels) {
        designed[name] = contrastOf(name);
        QVERIFY2(designed[name] > 2.0, qPrintable(name));
    }

    // The theme's dark colours come in while the window is open, as when
    // the reader switches the scheme.
    QApplication::setPalette(darkPalette());
    for (const QString& name : labels)
        QVERIFY2(qAbs(contrastOf(name) - designed[name]) < 0.01,
                 qPrintable(QStringLiteral("%1: %2:1, designed %3:1")
                                .arg(name)
                                .arg(contrastOf(name), 0, 'f', 1)
                                .arg(designed[name], 0, 'f', 1)));
}

QTEST_MAIN(EveryReaderTest)
#include "everyreader_test.moc"
