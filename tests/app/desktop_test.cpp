// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/appidentity.h"
#include "app/mainwindow.h"
#include "app/session.h"

#include "reading/datacontrol.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/settings/inisettingsstore.h"
#include "platform/files/locations.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "platform/desktop/windowframe.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// The program as a desktop meets it: its name on the accessibility bus, the
// names a screen reader says for every control, the access keys and focus
// of its windows, and where its windows stand on the screen.
class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void application_isVelmarinWhileSettingsAndBooksKeepTheirFolders();
    void everyControl_hasAnAccessibleName_data();
    void everyControl_hasAnAccessibleName();
    void mainWindowAccessKeys_menusBeforeButtons_data();
    void mainWindowAccessKeys_menusBeforeButtons();
    void searchNotesAccessKeys_actInThatWindow_data();
    void searchNotesAccessKeys_actInThatWindow();
    void afterAMessage_theTypingGoesBackIntoTheBox_data();
    void afterAMessage_theTypingGoesBackIntoTheBox();
    void windows_standOnTheUsableScreenByTheirFrames_data();
    void windows_standOnTheUsableScreenByTheirFrames();

private:
    std::unique_ptr<MainWindow> loadedWindow();
    // Tools > "Find Your Note...", waiting until the window is active.
    QWidget* openNoteSearch(MainWindow& window);

    // Where init() writes the book: the mapped form of c:\morvak\morvak.mdb inside m_dir.
    QString m_bookPath;

    // Members are destroyed in reverse order, so the directory outlives the platform and the
    // session declared after it.
    QTemporaryDir m_dir;
    std::unique_ptr<platform::TestPlatform> m_platform;
    std::unique_ptr<Session> m_session;
};

namespace {

// The kinds of control a reader reaches and a screen reader must name.
bool needsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab: return true;
    // Roles not listed above, such as plain labels, are let through without a name.
    default: return false;
    }
}

// Each control of the program's open windows that a screen reader would
// announce without a name, as "window/control (class)".
QStringList unnamedControls()
{
    QStringList unnamed;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // The search goes down through child windows too, so a control in a dialog owned by the
        // main window can be listed twice. That does no harm, as the list is expected to be empty.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            // This can be null for a widget without an accessible interface, which is why the
            // pointer is tested before its role. A name made of spaces counts as no name.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            if (accessible && needsName(accessible->role()) &&
                accessible->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.append(window->objectName() + u'/' + control->objectName() + " (" +
                               control->metaObject()->className() + ')');
        }
    }
    return unnamed;
}

} // namespace

// Runs before each test row and builds everything anew: platform double, folders, book and
// session, in that order, because the session is constructed from the platform and the book should
// be on disk before a window loads it.
void DesktopTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    // Twelve sections, of which 3, 6 and 9 carry the note "grace". Rows count from 0 and ids from
    // 1, so id 3 is rows[2]. The note search and access key tests rely on these numbers.
    QList<testsupport::Row> rows = testsupport::simpleRows(12);
    for (const int id : {3, 6, 9})
        rows[id - 1].note = QStringLiteral("grace");
    testsupport::writeBook(m_bookPath, rows);
    m_session = std::make_unique<Session>(*m_platform);
}

void DesktopTest::cleanup()
{
    // The session was built on the platform, so it has to go first.
    m_session.reset();
    m_platform.reset();
    QDir::setCurrent(QDir::tempPath());
}

// The result can be null when loading fails, so the tests check it before use. The window works on
// m_session and must be gone before cleanup() resets that, which holds as long as tests keep it in
// a local variable.
std::unique_ptr<MainWindow> DesktopTest::loadedWindow()
{
    return loadMainWindow(*m_session);
}

// Returns null when no visible frmNoteSearch turns up or when it does not become active in time.
// The caller deletes the window it gets.
QWidget* DesktopTest::openNoteSearch(MainWindow& window)
{
    window.menu().item(MainMenu::Array::Tools, 3)->trigger();
    QWidget* search = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmNoteSearch") && w->isVisible())
            search = w;
    // A dialog's window reads as active while its owner is; the widget
    // knows better.
    if (!search || !QTest::qWaitFor([search] { return search->isActiveWindow(); }))
        return nullptr;
    return search;
}

void DesktopTest::application_isVelmarinWhileSettingsAndBooksKeepTheirFolders()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Both variables have to be set before any folder is asked for, so that the paths below come
    // from the temporary home and not from the account running the test.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    // The application name is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const QString appName = QCoreApplication::applicationName();

    nameTheApplication();
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Velmarin"));
    QCOMPARE(QAccessible::queryAccessibleInterface(qApp)->text(QAccessible::Name),
             QStringLiteral("Velmarin"));
    // No display name of its own, which the window system would append to
    // every caption.
    auto window = loadedWindow();
    QVERIFY(window);
    QCOMPARE(window->windowHandle()->title(), window->windowTitle());

    const platform::IniSettingsStore settings(platform::IniSettingsStore::userConfigFolder());
    // The display name is "Velmarin", yet the settings stay in a folder and file called "morvak".
    QCOMPARE(settings.filePath(QStringLiteral("morvak")),
             home.filePath("config/morvak/morvak.conf"));
    // The data root is the XDG folder itself, with no application name appended.
    QCOMPARE(platform::Locations::forThisProgram().userDataRoot, home.filePath("data"));

    QCoreApplication::setApplicationName(appName);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}

void DesktopTest::everyControl_hasAnAccessibleName_data()
{
    // The windows that open from the menu, over the main window.
    QTest::addColumn<int>("menu");
    // A menu number of 0 or more triggers this one item, -1 leaves just the main window open, and
    // -2 goes through the menus listed in the test; the item is ignored for both negative values.
    QTest::addColumn<int>("item");
    QTest::newRow("main window") << -1 << -1;
    QTest::newRow("go to page") << int(MainMenu::Array::Tools) << 4;
    QTest::newRow("search notes") << int(MainMenu::Array::Tools) << 3;
    QTest::newRow("about") << int(MainMenu::Array::Help) << 0;
    // Every command of the menus that open windows, at once: the windows to
    // come are walked as soon as their commands open them.
    QTest::newRow("every window the menu opens") << -2 << -1;
}

void DesktopTest::everyControl_hasAnAccessibleName()
{
    QFETCH(int, menu);
    QFETCH(int, item);
    auto window = loadedWindow();
    QVERIFY(window);
    if (menu >= 0)
        window->menu().item(MainMenu::Array(menu), item)->trigger();
    if (menu == -2) {
        // Not File (printing, export, exit), Edit or the display submenus.
        const QStringList menus = {QStringLiteral("mnuView("), QStringLiteral("mnuTools("),
                                   QStringLiteral("mnuBookMark("), QStringLiteral("mnuHelp(")};
        // findChildren() returns a finished list, so actions created while these commands run are
        // not triggered in turn.
        for (QAction* action : window->findChildren<QAction*>()) {
            const bool opensWindow = std::any_of(menus.begin(), menus.end(), [&](const QString& m) {
                return action->objectName().startsWith(m);
            });
            // Hidden and disabled commands are passed over, as a reader could not choose them, and
            // so are separators and entries that merely open a submenu.
            if (opensWindow && action->isVisible() && action->isEnabled() &&
                !action->isSeparator() && !action->menu())
                action->trigger();
        }
    }
    // Joined into one string so that a failure prints the controls concerned.
    QCOMPARE(unnamedControls().join(u','), QString());

    // The walk above accepts any name that is not blank; for the two main text boxes the exact
    // words matter.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&window->txtMain());
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page"));
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(&window->txtNote());
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Note"));
}

void DesktopTest::mainWindowAccessKeys_menusBeforeButtons_data()
{
    // QFETCH insists on the exact type of the column, hence the casts to int and qint64 in the
    // rows.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");   // the menu it opens, or "" for none
    QTest::addColumn<qint64>("section"); // the section current afterwards
    // "&File" beside "&First", "&Help" beside "&Headers".
    QTest::newRow("Alt+F opens File") << int(Qt::Key_F) << "&File" << qint64(1);
    QTest::newRow("Alt+H opens Help") << int(Qt::Key_H) << "&Help" << qint64(1);
    // No menu claims L, so the key must reach the button. With "Section" in the find box it ends
    // on 12, the last section init() wrote.
    QTest::newRow("Alt+L still finds the last") << int(Qt::Key_L) << "" << qint64(12);
}

void DesktopTest::mainWindowAccessKeys_menusBeforeButtons()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    QFETCH(qint64, section);
    auto window = loadedWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The find box is filled before the key is pressed, so that a button reached by the key has
    // something to look for. If Alt+F went to "&First" instead of the menu, no popup would appear
    // and the row would fail.
    window->findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("Section"));

    QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier);
    if (!menu.isEmpty()) {
        // The popup may appear a little after the key, so this keeps handling events until it is
        // there or the time runs out.
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(opened);
        QCOMPARE(opened->title(), menu);
        // An open popup would go on taking the input, so it is closed before the section is
        // checked.
        opened->close();
    }
    // For the menu rows the book must still stand at section 1. For Alt+L the move may come after
    // the key, so the comparison is repeated until it holds or time runs out.
    QTRY_COMPARE(window->datMain().Recordset()->id(), section);
}

void DesktopTest::searchNotesAccessKeys_actInThatWindow_data()
{
    // The main window has "&Next", "&Previous", "&First" and "&File" too.
    QTest::addColumn<QList<int>>("keys");
    // One expected section for each key, at the same index.
    QTest::addColumn<QList<qint64>>("sections");
    QTest::newRow("first, next, next")
        << QList<int>{Qt::Key_F, Qt::Key_N, Qt::Key_N} << QList<qint64>{3, 6, 9};
    // From the notes on 3, 6 and 9: first finds 3, next goes to 6, previous returns to 3.
    QTest::newRow("first, next, previous")
        << QList<int>{Qt::Key_F, Qt::Key_N, Qt::Key_P} << QList<qint64>{3, 6, 3};
}

void DesktopTest::searchNotesAccessKeys_actInThatWindow()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<qint64>, sections);
    auto window = loadedWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QWidget* search = openNoteSearch(*window);
    QVERIFY(search);
    // Typed to whatever has the focus, not to a box looked up by name, so the test also depends on
    // the window putting the focus into its text box when it opens.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("grace"));

    for (int i = 0; i < keys.size(); ++i) {
        // Each found note takes the focus into the main window; the reader
        // goes back to the search window for the next key.
        search->activateWindow();
        QTRY_VERIFY(search->isActiveWindow());
        // The key goes to the focused widget of the search window, so that its own "&First",
        // "&Next" and "&Previous" must answer and not the buttons or the File menu of the main
        // window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys[i]), Qt::AltModifier);
        // An access key clicks its button after a short press.
        QTRY_COMPARE(window->datMain().Recordset()->id(), sections[i]);
    }
    // Every key found a note, so no message may have been shown on the way.
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    delete search;
}

void DesktopTest::afterAMessage_theTypingGoesBackIntoTheBox_data()
{
    // Item 3 of the Tools menu opens the note search, item 4 the go-to window.
    QTest::addColumn<int>("item"); // of the Tools menu
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed"); // before Enter
    QTest::addColumn<QString>("message");
    QTest::newRow("search notes, no text")
        << 3 << "frmNoteSearch"
        << "txtNoteSearch" << QString() << "Please enter text to search for.";
    // The page typed is 2, one below the lowest number the message allows.
    QTest::newRow("go to page, out of range")
        << 4 << "frmGoto"
        << "cmbPage"
        << "2"
        << "Please enter or choose a number between 3 and 269";
}

void DesktopTest::afterAMessage_theTypingGoesBackIntoTheBox()
{
    QFETCH(int, item);
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto main = loadedWindow();
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    main->menu().item(MainMenu::Array::Tools, item)->trigger();
    QWidget* dialog = main->findChild<QWidget*>(window);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isActiveWindow());
    auto* input = dialog->findChild<QWidget*>(box);
    // The box must have the focus as soon as the window opens, before any click.
    QCOMPARE(QApplication::focusWidget(), input);

    // While the message is up the window manager may hand the activation to
    // the main window, as openbox does when the box closes. (The go-to
    // dialog takes it back at once by itself.)
    m_platform->messageBox().onShow = [&](const platform::TestMessageBox::Shown&) {
        // Takes the activation away while the message is up; the short wait lets the change arrive
        // before the message returns. The handler refers to the local main window, and cleanup()
        // discards it together with the platform.
        main->activateWindow();
        QTest::qWait(50);
    };
    // Selects what the box already holds, so that the typed text replaces it; with nothing to
    // type, Delete leaves the box empty.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    if (!typed.isEmpty())
        QTest::keyClicks(input, typed);
    else
        QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClick(input, Qt::Key_Return);
    // Exactly one message, with exactly this text.
    QCOMPARE(m_platform->messageBox().texts(), QStringList{message});

    QTRY_VERIFY(dialog->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), input);
    // A stray key shows where the typing goes. In the wrong window it could alter the note or move
    // the book to another section, and the two checks below would notice.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    QVERIFY(!main->txtNote().isEdited());
    QCOMPARE(main->datMain().Recordset()->id(), 1);
    // Deleting a child removes it from its parent, so the main window does not delete it a second
    // time.
    delete dialog;
}

void DesktopTest::windows_standOnTheUsableScreenByTheirFrames_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("place");
    // The same windows are expected elsewhere when this is false: the main window is maximized,
    // and the others stay wherever the compositor puts them.
    QTest::addColumn<bool>("placesWindows"); // false: the compositor places (Wayland)
    QTest::newRow("main window") << -1 << -1 << "frmMain"
                                 << "top left, 98 % x 95 %" << true;
    QTest::newRow("search notes") << int(MainMenu::Array::Tools) << 3 << "frmNoteSearch"
                                  << "top right" << true;
    QTest::newRow("go to page") << int(MainMenu::Array::Tools) << 4 << "frmGoto"
                                << "centre" << true;
    QTest::newRow("about") << int(MainMenu::Array::Help) << 0 << "frmAbout"
                           << "centre" << true;
    QTest::newRow("compositor: main window") << -1 << -1 << "frmMain"
                                             << "maximized, 98 % x 95 % when restored" << false;
    QTest::newRow("compositor: search notes") << int(MainMenu::Array::Tools) << 3 << "frmNoteSearch"
                                              << "where put" << false;
    QTest::newRow("compositor: go to page") << int(MainMenu::Array::Tools) << 4 << "frmGoto"
                                            << "where put" << false;
}

void DesktopTest::windows_standOnTheUsableScreenByTheirFrames()
{
    QFETCH(int, menu);
    QFETCH(int, item);
    QFETCH(QString, window);
    QFETCH(QString, place);
    QFETCH(bool, placesWindows);
    // Set, like the screen size below, before the main window is created, so that its first
    // placement already follows these values.
    m_platform->desktop().setPlacesWindows(placesWindows);
    // A panel 27 pixels high along the top of a 1920 x 1080 screen.
    const QPoint originTwips(0, 405);
    // At 15 twips to the pixel, 28800 is 1920 pixels and 16200 is 1080. Taking off the panel's 405
    // leaves 15795 twips, or 1053 pixels, and the usable area starts at y = 27.
    const QSize usableTwips(28800, 16200 - 405);
    m_platform->desktop().setScreenOriginTwips(originTwips);
    m_platform->desktop().setScreenSizeTwips(usableTwips.width(), usableTwips.height());
    const QRect usable(platform::twipsToPixels(originTwips), platform::twipsToPixels(usableTwips));

    auto main = loadedWindow();
    QVERIFY(main);
    if (menu >= 0)
        main->menu().item(MainMenu::Array(menu), item)->trigger();
    // findChild() does not return the object it is called on, so the main window has to be picked
    // out separately.
    QWidget* shown = window == main->objectName() ? main.get() : main->findChild<QWidget*>(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // The frame is known once the window is shown.
    QVERIFY(!platform::frameExtent(shown).isNull());
    const QRect frame = shown->frameGeometry();

    // A window the compositor places is never moved by the program.
    QCOMPARE(shown->testAttribute(Qt::WA_Moved), placesWindows);
    if (place == QLatin1String("maximized, 98 % x 95 % when restored")) {
        // Two things are checked here: that the window is maximized, and what size it would return
        // to. The second comes from normalGeometry(), as the current geometry is the maximized
        // one.
        QVERIFY(shown->isMaximized());
        // The size it comes back to, give or take the frame.
        const QSize designed = platform::twipsToPixels(
            QSize(int(0.98 * usableTwips.width()), int(0.95 * usableTwips.height())));
        // normalGeometry() leaves the frame out, so a difference is accepted up to the width and
        // height the frame adds.
        const QSize off = shown->normalGeometry().size() - designed;
        const QSize frameSize = platform::frameExtent(shown);
        QVERIFY2(qAbs(off.width()) <= frameSize.width() && qAbs(off.height()) <= frameSize.height(),
                 qPrintable(QStringLiteral("%1 x %2 off").arg(off.width()).arg(off.height())));
    } else if (place == QLatin1String("where put")) {
        // The place is up to the compositor, so nothing is said about the position beyond WA_Moved
        // being unset.
        QVERIFY(!shown->isMaximized());
    } else if (place == QLatin1String("top left, 98 % x 95 %")) {
        // 98 % of 28800 is 28224 twips and 95 % of 15795, cut to a whole number, is 15005: nearly
        // 1882 by a little over 1000 pixels. This is the outer size, frame included, so a window
        // that gave it to its contents would come out too large.
        const QSize outer = platform::twipsToPixels(
            QSize(int(0.98 * usableTwips.width()), int(0.95 * usableTwips.height())));
        QCOMPARE(frame, QRect(usable.topLeft(), outer));
    } else if (place == QLatin1String("top right")) {
        // Both corners come from QRect, whose right edge is the last pixel inside; with this
        // screen that is x = 1919, y = 27.
        QCOMPARE(frame.topRight(), usable.topRight());
    } else {
        // QRect works out centres in whole pixels, so an odd and an even width can differ by one
        // without the window being out of place.
        const QPoint offset = frame.center() - usable.center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("%1 off the centre by %2, %3")
                                .arg(window)
                                .arg(offset.x())
                                .arg(offset.y())));
    }
    if (shown != main.get())
        delete shown;
}

// Real widgets are shown here, so this needs the main function that creates a QApplication, and a
// platform that can activate windows.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
