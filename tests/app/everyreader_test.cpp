// SPDX-License-Identifier: GPL-3.0-or-later
// The program as every reader meets it: with the keyboard only, with a
// screen reader listening, and under a platform theme that sets its own
// font and a dark palette. Keys are sent as the window system sends them,
// to the active window, so that they take the path a real key takes
// (shortcut override, focus widget, then up the parents to the window).
//
// ctest runs this test on its own and under desktops that
// tests/app/underdesktop.sh sets up: the GTK platform theme (whose keys that
// press a button include Enter), a screen reader's bus, qt6ct with a
// 16-point font under a window manager, and a headless Wayland compositor.

#include "app/mainwindow.h"
#include "app/session.h"
#include "app/splashwindow.h"
#include "app/startup.h"

#include "platform/desktop/announcedframe.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/qtservices.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "platform/book/recordset.h"
#include "reading/datacontrol.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// The accessibility events sent while a test listens.
QList<std::pair<QAccessible::Event, QObject*>>& heard()
{
    // A static local, so that listen(), which is a plain function without a user pointer, and the
    // tests reach the same list. It outlives each test, which is why cleanup() empties it.
    static QList<std::pair<QAccessible::Event, QObject*>> events;
    return events;
}

// Has the signature QAccessible::installUpdateHandler() asks for. It notes the type and the object
// and drops the event itself, which belongs to the sender. The object pointers are there to be
// compared and may dangle once a window is gone.
void listen(QAccessibleEvent* event)
{
    heard().append({event->type(), event->object()});
}

// The window a test works in, the one it opened last. Keys go to it, as the
// window system sends them to the window it made active: without a window
// manager, or under a compositor without a seat (the headless one the
// Wayland run uses), none is made active, and under a window manager the
// activation may come later than the test goes on.
QPointer<QWidget>& windowInUse()
{
    static QPointer<QWidget> window;
    return window;
}

QWidget* keyboardWindow()
{
    return windowInUse() ? windowInUse().data() : QApplication::activeWindow();
}

// Sends a key to the window in use, as the window system does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* window = keyboardWindow();
    QVERIFY(window);
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

QString focusName()
{
    const QWidget* window = keyboardWindow();
    const QWidget* focus = window ? window->focusWidget() : nullptr;
    return focus ? focus->objectName() : QString();
}

// Relative luminance and contrast ratio, as the accessibility guidelines
// define them.
double luminance(const QColor& color)
{
    // Turns an sRGB channel from 0 to 1 into linear light. The grey 0x35 is 0.208, above the
    // threshold, and comes out as ((0.208 + 0.055) / 1.055) ^ 2.4, about 0.036.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so a grey has the luminance of its single channel value and white
    // has 1.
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
    // setColor() without a colour group sets the active, inactive and disabled groups alike, so
    // what a test reads does not hang on which window is active.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Waits until the window is on the screen and, where a window manager, a
// compositor or the offscreen platform makes it so, active.
bool shownAndActive(QWidget* window)
{
    windowInUse() = window;
    // Without a window manager, or a compositor's seat, no window is made
    // active.
    if (QGuiApplication::platformName() == QLatin1String("xcb") || onWayland())
        return QTest::qWaitForWindowExposed(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class EveryReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void underTheGtkTheme_aFrameStillLeavesEnterToTheWindow();
    void splash_showsAndGoes();
    void windows_showWholeAndTakeTheKeyboard_data();
    void windows_showWholeAndTakeTheKeyboard();
    void tabOrder_followsTheScreen_data();
    void tabOrder_followsTheScreen();
    void noteBox_tabMovesTheFocusOn();
    void enter_pressesTheFocusedButton_data();
    void enter_pressesTheFocusedButton();
    void recordButtons_spaceAndEnterPressThem_data();
    void recordButtons_spaceAndEnterPressThem();
    void splitter_arrowsMoveItAStepAndKeepTheNoteHeight();
    void findOptions_standClearOfTheFindBox();
    void pageMove_announcesTheNewCaption();
    void roles_sayWhatTheControlsAre_data();
    void roles_sayWhatTheControlsAre();
    void comboBoxes_areNamedByTheirCaption_data();
    void comboBoxes_areNamedByTheirCaption();
    void feastWizard_eachStepIsHeardAsItComes();
    void largerDesktopFont_growsEachWindowAsAWhole_data();
    void largerDesktopFont_growsEachWindowAsAWhole();
    void fixedWindows_keepTheirFontsAgainstAThemeFont_data();
    void fixedWindows_keepTheirFontsAgainstAThemeFont();
    void fixedColours_keepTheirPartnerUnderADarkTheme_data();
    void fixedColours_keepTheirPartnerUnderADarkTheme();
    void selection_staysReadableUnderEveryScheme_data();
    void selection_staysReadableUnderEveryScheme();

private:
    // The main window, loaded, shown and active (on the X platform without a
    // window manager only shown, as are the windows opened from it).
    MainWindow* openMain();
    // Opens a window from the main window by its name and waits until it is
    // active.
    QWidget* openWindow(const QString& name);

    QTemporaryDir m_dir;
    QFont m_desktopFont;
    // The order of these members matters: the session refers to the platform and the window to the
    // session, so they are declared in that order and destroyed in the reverse one.
    std::unique_ptr<platform::TestPlatform> m_platform;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
};

void EveryReaderTest::initTestCase()
{
    // As the program does before its first window.
    prepareVelmarinApplication();
    m_desktopFont = QApplication::font();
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
    // As the real desktop says: its usable screen, and, under Wayland, that
    // the compositor places the windows.
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    m_platform->desktop().setScreenSizeTwips(platform::pixelsToTwipsX(usable.width()),
                                             platform::pixelsToTwipsY(usable.height()));
    m_platform->desktop().setScreenOriginTwips(
        {platform::pixelsToTwipsX(usable.x()), platform::pixelsToTwipsY(usable.y())});
    m_platform->desktop().setPlacesWindows(!onWayland());
    m_session = std::make_unique<Session>(*m_platform);
}

void EveryReaderTest::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    heard().clear();
    windowInUse() = nullptr;
    // The windows opened from the main window go with it.
    m_main.reset();
    m_session.reset();
    m_platform.reset();
    QApplication::setFont(m_desktopFont);
    QApplication::setPalette(QPalette());
    QDir::setCurrent(QDir::tempPath());
}

MainWindow* EveryReaderTest::openMain()
{
    m_main = loadMainWindow(*m_session);
    if (!m_main)
        return nullptr;
    if (!shownAndActive(m_main.get()))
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
    else if (name == QLatin1String("frmoptions"))
        main->mnuTools_Click(1);
    else if (name == QLatin1String("frmGoto"))
        main->mnuTools_Click(4);
    else if (name != main->objectName())
        return nullptr;
    QWidget* window = name == main->objectName() ? main : main->findChild<QWidget*>(name);
    if (!window || !shownAndActive(window))
        return nullptr;
    return window;
}

// Under the GTK theme Enter is one of the keys that press a button, and a
// plain group box takes those keys as a press of its check box; a frame of
// the program does not.
void EveryReaderTest::underTheGtkTheme_aFrameStillLeavesEnterToTheWindow()
{
    const bool gtk = qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1String("gtk3");
    // A new event counts as accepted until a widget ignores it. The group box that uses the key
    // leaves the flag set, and the one that does not clears it. The widgets have no parent, so
    // nothing else can take the key.
    QKeyEvent plainEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QGroupBox plain;
    QCoreApplication::sendEvent(&plain, &plainEnter);
    // The theme is in effect exactly when a plain group box takes Enter.
    QCOMPARE(plainEnter.isAccepted(), gtk);

    // A second event, because the first one already carries the answer of the plain group box.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    platform::Frame frame(QStringLiteral("Frame"));
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(!enter.isAccepted());
}

// The splash is on the screen once the program has let the window system
// show it, and is gone with its window; a desktop that never answers as X11
// does (Wayland) keeps nothing waiting.
void EveryReaderTest::splash_showsAndGoes()
{
    platform::QtDesktop desktop;
    auto splash = std::make_unique<SplashWindow>(desktop);
    splash->show();
    desktop.showPendingWindows();
    QVERIFY(QTest::qWaitForWindowExposed(splash.get()));
    QCOMPARE(platform::announcedFrameExtent(splash.get()), QSize());
    const QPointer<QWindow> handle(splash->windowHandle());
    splash.reset();
    QVERIFY(!handle || !handle->isVisible());
}

void EveryReaderTest::windows_showWholeAndTakeTheKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("main window") << "frmMain" << false;
    QTest::newRow("query") << "frmQuery" << true;
    QTest::newRow("headers index") << "frmHeaders" << true;
    QTest::newRow("go to page") << "frmGoto" << true;
    QTest::newRow("options") << "frmoptions" << true;
    QTest::newRow("add bookmark") << "frmAddBookMark" << true;
    QTest::newRow("bookmarks") << "frmBookMark" << true;
    QTest::newRow("feast wizard") << "frmFeast" << true;
    QTest::newRow("about") << "frmAbout" << true;
}

// Each window, under whichever desktop this runs, is on the screen whole,
// active, and takes the keys; a fixed one cannot be resized.
void EveryReaderTest::windows_showWholeAndTakeTheKeyboard()
{
    QFETCH(QString, window);
    QFETCH(bool, fixed);
    QVERIFY(openMain());
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    const QRect usable = shown->screen()->availableGeometry();
    const QSize whole = shown->frameGeometry().size();
    QVERIFY2(whole.width() <= usable.width() && whole.height() <= usable.height(),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(whole.width())
                            .arg(whole.height())
                            .arg(usable.width())
                            .arg(usable.height())));
    // Where the program knows the window's place, the whole frame is on
    // the screen, once the window manager has framed and placed it (it does
    // so after the window shows, in its own time).
    if (!onWayland())
        QTRY_VERIFY(usable.contains(shown->frameGeometry()));
    if (fixed) {
        QCOMPARE(shown->minimumSize(), shown->maximumSize());
        QCOMPARE(shown->size(), shown->minimumSize());
        // As a maximise button of the title bar asks. (Not tried on the
        // Wayland compositor of this run: weston maximises a window of a
        // fixed size all the same, then ends the client whose window keeps
        // its size.)
        if (!onWayland()) {
            const QSize size = shown->size();
            shown->windowHandle()->setWindowStates(Qt::WindowMaximized);
            QTRY_VERIFY(!(shown->windowState() & Qt::WindowMaximized));
            QCOMPARE(shown->size(), size);
        }
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QTRY_VERIFY(shown->isActiveWindow());
    // Without a seat nothing gave the window the focus; its first control
    // takes it, as the window's activation would give it.
    if (focusName().isEmpty()) {
        for (QWidget* w = shown->nextInFocusChain(); w != shown; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(shown) && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    // The keys reach the window: Tab moves the focus within it.
    const QString before = focusName();
    QVERIFY(!before.isEmpty() || window == QLatin1String("frmAbout"));
    press(Qt::Key_Tab);
    QVERIFY(focusName() != before || window == QLatin1String("frmAbout"));
}

void EveryReaderTest::tabOrder_followsTheScreen_data()
{
    QTest::addColumn<QString>("window");
    // Each list ends with the control it begins with, so the test goes the full circle and also
    // notices a control that is missing or one too many.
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
    // The focus is a precondition of the walk, so the test waits for it before the first Tab; a
    // key sent earlier would start from another control.
    shown->findChild<QWidget*>(order.first())->setFocus();
    QTRY_COMPARE(focusName(), order.first());
    QStringList reached{focusName()};
    // One Tab for each step between neighbours: the headers index has 4 entries and so gets 3
    // presses.
    for (int i = 1; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        reached.append(focusName());
    }
    // Joined to one string, so that a failure prints the whole path reached beside the one wanted,
    // not just the first difference.
    QCOMPARE(reached.join(u' '), order.join(u' '));
    // Shift+Tab goes back the same way.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // The walk ended on the last entry, so one step back is the last but one: for the headers
    // index entry 2 of 0 to 3, `cmdAll`.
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
    // Moving the focus is not enough: the key must not leave a tab character in the reader's note
    // as well.
    QVERIFY(!main->txtNote().text().contains(u'\t'));
}

void EveryReaderTest::enter_pressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus"); // the control Enter is pressed on
    // These texts select the check in the test below and have to match its branches letter for
    // letter; any other text fails the row.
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
    // Gives the main window's Last button something to look for. It is set in every row, though
    // the other rows do not press that button.
    main->findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("Section"));
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    // A window may be deleted when it closes, which would leave `shown` dangling. The QPointer
    // turns null instead, so the checks after the key ask it first.
    const QPointer<QWidget> alive(shown);
    // The open window decides which of these three controls is found; for the others findChild()
    // gives null and the step is passed over.
    if (auto* text = shown->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)")))
        text->setText(QStringLiteral("Section 1"));
    if (auto* text = shown->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark")))
        text->setText(QStringLiteral("Mine"));
    // Rows count from 0, so this is the third heading, which the row for Enter in the list expects
    // as section 3. In the row for Close the same choice must have no effect.
    if (auto* list = shown->findChild<QListWidget*>(QStringLiteral("lstAll")))
        list->setCurrentRow(2);
    shown->findChild<QWidget*>(focus)->setFocus();
    QTRY_COMPARE(focusName(), focus);

    press(Qt::Key_Return);

    // Read straight after the key and before the waits below, so the move has to happen while the
    // key is handled, not some time after the window has closed.
    const qint64 section = main->datMain().Recordset()->id();
    if (effect == QLatin1String("closed, no query")) {
        // Either way of closing counts, deleted or merely hidden.
        QTRY_VERIFY(!alive || !alive->isVisible());
        // While the record set still comes from the table, no query has replaced it; the row that
        // runs the query checks for the opposite.
        QVERIFY(main->datMain().Recordset()->isTableSource());
    } else if (effect == QLatin1String("texts cleared")) {
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(shown->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)"))->text(), QString());
    } else if (effect == QLatin1String("closed, same section")) {
        QTRY_VERIFY(!alive || !alive->isVisible());
        // The book opens at section 1, so still being there shows that the heading chosen in the
        // list was not followed.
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
        // Each row has a new session, and the bookmark added is expected in the first place, index
        // 0.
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
    // Two keys by four buttons make eight rows. The key travels as an int, the type of its column,
    // and is turned back into a Qt::Key when pressed.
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
    // Starting in the middle gives each button a different section to reach: 1, 4, 6 and 12. From
    // section 1, a press on first that did nothing would look right.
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
    // A reference and not a copy, so every comparison below reads the height as it is after the
    // latest key.
    const qint16& noteHeight = m_session->settings.display.NoteHeight;
    QCOMPARE(noteHeight, 700);
    // Up makes the note higher and moves the bar's top up by the same step: the height goes from
    // 700 to 940 while the top goes down by 240.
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
    // A whole step would give 700 - 240 = 460, so the bar stops at the limit instead.
    QCOMPARE(noteHeight, 500);
    // Space and Enter do not press the bar.
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    QCOMPARE(noteHeight, 500);
    QCOMPARE(focusName(), QStringLiteral("cmdBar"));
}

// The circles of the find options, as the style draws them, begin right of
// the find box, with room between, so that no scale makes them touch.
void EveryReaderTest::findOptions_standClearOfTheFindBox()
{
    MainWindow* main = openMain();
    QVERIFY(main);
    const auto* box = main->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    for (const char* name : {"optFind(0)", "optFind(1)"}) {
        const auto* option = main->findChild<QRadioButton*>(QString::fromLatin1(name));
        QVERIFY(option);
        QStyleOptionButton drawn;
        drawn.initFrom(option);
        const QRect circle =
            option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &drawn, option);
        const int circleLeft = option->mapTo(main, circle.topLeft()).x();
        const int boxRight = box->mapTo(main, QPoint(box->width(), 0)).x();
        QVERIFY2(circleLeft - boxRight >= 2,
                 qPrintable(QStringLiteral("%1: circle at %2, box ends at %3")
                                .arg(QString::fromLatin1(name))
                                .arg(circleLeft)
                                .arg(boxRight)));
    }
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
    // The bar itself is no stop for the focus; its buttons are, as the row for `cmdNextRecord`
    // checks.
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
    // The state is a set of bit fields, which can't be bound to the references QCOMPARE takes; the
    // cast makes a plain bool of it.
    QCOMPARE(bool(accessible->state().focusable), focusable);
}

void EveryReaderTest::comboBoxes_areNamedByTheirCaption_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("go to page") << "frmGoto" << "cmbPage" << "Go to page..." << "3";
    QTest::newRow("sections per page") << "frmoptions" << "cboParagraphsPerPage"
                                       << "# of sections to display per page" << "3";
    QTest::newRow("query: a join") << "frmQuery" << "cboAndOr(2)" << "Join of text 4" << "AND";
    QTest::newRow("main window: the parts of the book") << "frmMain" << "cmbGoto"
                                                         << "To Section..." << "The Gate of Morning";
}

// Qt names a combo box by its value on this platform; a screen reader says
// the caption, then the value.
void EveryReaderTest::comboBoxes_areNamedByTheirCaption()
{
    QFETCH(QString, window);
    QFETCH(QString, combo);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QVERIFY(openMain());
    QWidget* shown = openWindow(window);
    QVERIFY(shown);
    auto* box = shown->findChild<QComboBox*>(combo);
    QVERIFY(box);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), int(QAccessible::ComboBox));
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Value), value);
    // Its list is there to be read, and its actions open it.
    QAccessibleInterface* list = accessible->child(0);
    QVERIFY(list);
    QCOMPARE(list->object(), box->view());
    QCOMPARE(accessible->indexOfChild(list), 0);
    QVERIFY(accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    // A new choice is its new value.
    box->setCurrentIndex(1);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Value), box->currentText());
}

// The step is told as the window's description, which a screen reader
// hears change, and with the control each step gives the focus to; the
// buttons are heard as words, not as their arrows.
void EveryReaderTest::feastWizard_eachStepIsHeardAsItComes()
{
    QVERIFY(openMain());
    QWidget* wizard = openWindow(QStringLiteral("frmFeast"));
    QVERIFY(wizard);
    const auto heardName = [wizard](const QString& button) {
        return QAccessible::queryAccessibleInterface(wizard->findChild<QWidget*>(button))
            ->text(QAccessible::Name);
    };
    QCOMPARE(heardName(QStringLiteral("cmdNext(0)")), QStringLiteral("Next"));
    QCOMPARE(heardName(QStringLiteral("cmdPrevious(3)")), QStringLiteral("Previous"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(wizard);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Step 1 of 5"));

    QAccessible::installUpdateHandler(listen);
    wizard->findChild<QPushButton*>(QStringLiteral("cmdNext(0)"))->click();
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Step 2 of 5"));
    QTRY_COMPARE(focusName(), QStringLiteral("cmbFeastname"));
    QCOMPARE(QAccessible::queryAccessibleInterface(wizard->focusWidget())
                 ->text(QAccessible::Description),
             QStringLiteral("Step 2 of 5. Please choose the name of the Feast."));
    // Events go out only while a screen reader's bus is there (the run
    // under tests/app/underdesktop.sh screenreader).
    if (QAccessible::isActive())
        QVERIFY(heard().contains(
            std::pair{QAccessible::DescriptionChanged, static_cast<QObject*>(wizard)}));

    wizard->findChild<QPushButton*>(QStringLiteral("cmdPrevious(0)"))->click();
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Step 1 of 5"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtCommunityName"));
    QVERIFY(QAccessible::queryAccessibleInterface(wizard->focusWidget())
                ->text(QAccessible::Description)
                .startsWith(QStringLiteral("Step 1 of 5. Please enter the name")));
}

void EveryReaderTest::largerDesktopFont_growsEachWindowAsAWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("designTwips"); // the client area; 0 x 0 where it follows the screen
    QTest::addColumn<QFont>("designFont");
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPointSizeF(8.25);
    const QFont arial(QStringLiteral("Arial"), 8);
    QTest::newRow("main window") << "frmMain" << QSize() << arial;
    QTest::newRow("query") << "frmQuery" << QSize(6180, 4155) << arial;
    QTest::newRow("go to page") << "frmGoto" << QSize(2580, 1230) << arial;
    QTest::newRow("options") << "frmoptions" << QSize() << arial;
    QTest::newRow("add bookmark") << "frmAddBookMark" << QSize() << arial;
    QTest::newRow("bookmarks") << "frmBookMark" << QSize(7740, 5130) << arial;
    QTest::newRow("feast wizard") << "frmFeast" << QSize(4365, 2310) << dialogFont;
    QTest::newRow("about") << "frmAbout" << QSize() << arial;
}

// The program as it starts on a desktop whose font is larger than the
// windows' design font (run also under qt6ct with a 16-point font, see
// tests/app/underdesktop.sh): each window grows by one factor, its places,
// sizes and fonts alike, as far as the screen holds it, and its menus take
// the desktop's font.
void EveryReaderTest::largerDesktopFont_growsEachWindowAsAWhole()
{
    QFETCH(QString, window);
    QFETCH(QSize, designTwips);
    QFETCH(QFont, designFont);
    const qreal desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    const qreal scale = platform::windowScale();
    QVERIFY2(desktop <= platform::DesignPointSize ? scale == 1 : scale > 1,
             qPrintable(QStringLiteral("desktop %1 pt, scale %2").arg(desktop).arg(scale)));
    QVERIFY(scale <= desktop / platform::DesignPointSize + 1e-9);
    QVERIFY(openMain());
    QWidget* shown = openWindow(window);
    QVERIFY(shown);

    if (!designTwips.isEmpty()) {
        const QScreen* screen = shown->screen();
        const QSizeF designPixels = QSizeF(designTwips) * screen->logicalDotsPerInchX() / 1440;
        QCOMPARE(shown->width(), qRound(designPixels.width() * scale));
    }
    // The controls hold the design font at the grown size, none at the
    // size designed, and every caption still fits its button.
    int grown = 0;
    for (const QWidget* control : shown->findChildren<QWidget*>()) {
        if (control->font().family() != designFont.family())
            continue;
        const qreal size = control->font().pointSizeF();
        grown += qAbs(size - designFont.pointSizeF() * scale) < 0.01 ? 1 : 0;
        QVERIFY2(scale == 1 || qAbs(size - designFont.pointSizeF()) > 0.01,
                 qPrintable(control->objectName()));
    }
    QVERIFY(grown > 0);
    for (const QPushButton* button : shown->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(shown))
            continue;
        const int caption = button->fontMetrics().horizontalAdvance(
            QString(button->text()).remove(QLatin1Char('&')));
        QVERIFY2(caption <= button->width(), qPrintable(button->objectName()));
    }
    // The whole window lies on the screen: by its place where the program
    // knows it (once the window manager has framed and placed it), by its
    // size where only the compositor does (Wayland).
    const QRect usable = shown->screen()->availableGeometry();
    if (!onWayland())
        QTRY_VERIFY(usable.contains(shown->frameGeometry()));
    const QRect frame = shown->frameGeometry();
    QVERIFY2(onWayland() ? frame.width() <= usable.width() && frame.height() <= usable.height()
                         : usable.contains(frame),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(shown->frameGeometry().width())
                            .arg(shown->frameGeometry().height())
                            .arg(shown->frameGeometry().x())
                            .arg(shown->frameGeometry().y())));
    // The menu bar and its menus follow the desktop, not the design.
    if (auto* bar = qobject_cast<QMainWindow*>(shown) ? shown->findChild<QMenuBar*>() : nullptr) {
        QCOMPARE(bar->font(), QApplication::font(bar));
        for (const QMenu* menu : bar->findChildren<QMenu*>())
            QCOMPARE(menu->font(), QApplication::font(menu));
    }
}

void EveryReaderTest::fixedWindows_keepTheirFontsAgainstAThemeFont_data()
{
    QTest::addColumn<QString>("window");
    // All the names openWindow() knows. A window added there needs its name here to be checked as
    // well.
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
    // The fonts as laid out, taken before the theme's come in. The widgets serve as keys and stay
    // alive because the window remains open throughout.
    QHash<QWidget*, QFont> designed;
    for (QWidget* control : shown->findChildren<QWidget*>())
        designed.insert(control, control->font());
    QVERIFY(!designed.isEmpty());

    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    // A font for one class reaches the buttons by a way of its own, so a control that withstands
    // the general font could still give in to this one.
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
        // The ampersand marks the access key and is not drawn, so a caption such as "&Ok" is
        // measured as "Ok".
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
    // Text a reader must read stands out from its ground at 4.5:1 at least.
    QHash<QString, double> designed;
    for (const QString& name : labels) {
        designed[name] = contrastOf(name);
        QVERIFY2(designed[name] >= 4.5,
                 qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(designed[name], 0, 'f', 2)));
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

void EveryReaderTest::selection_staysReadableUnderEveryScheme_data()
{
    QTest::addColumn<QPalette>("scheme");
    // The style's own: white on a mid blue, 3.7:1.
    QTest::newRow("the default scheme") << QApplication::style()->standardPalette();
    QPalette pale = darkPalette();
    pale.setColor(QPalette::Highlight, QColor(0x88, 0xc0, 0xd0));
    pale.setColor(QPalette::HighlightedText, QColor(0xee, 0xee, 0xee));
    QTest::newRow("a dark scheme with a pale selection") << pale;
    QPalette darkOnDark = darkPalette();
    darkOnDark.setColor(QPalette::Highlight, QColor(0x3a, 0x50, 0x70));
    darkOnDark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    QTest::newRow("a dark scheme with dark selected text") << darkOnDark;
}

// What a find selects in the page, and the chosen row of a list, is read
// at 4.5:1 at least, whichever scheme comes in after the program started.
void EveryReaderTest::selection_staysReadableUnderEveryScheme()
{
    QFETCH(QPalette, scheme);
    QApplication::setPalette(scheme);
    MainWindow* main = openMain();
    QVERIFY(main);
    // A find's hit in the page, while the focus stays in the find box.
    main->findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("Section"));
    main->findChild<QPushButton*>(QStringLiteral("cmdFind(1)"))->click();
    QVERIFY(main->txtMain().textCursor().hasSelection());
    QWidget* headers = openWindow(QStringLiteral("frmHeaders"));
    QVERIFY(headers);
    for (const QWidget* shown : {static_cast<QWidget*>(&main->txtMain()),
                                 headers->findChild<QWidget*>(QStringLiteral("lstAll"))}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette palette = shown->palette();
            const double ratio = contrast(palette.color(group, QPalette::HighlightedText),
                                          palette.color(group, QPalette::Highlight));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1, group %2: %3:1")
                                                  .arg(shown->objectName())
                                                  .arg(int(group))
                                                  .arg(ratio, 0, 'f', 2)));
        }
    }
    // The selection keeps its hue: a blue stays a blue.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    QVERIFY(qAbs(highlight.hslHueF() - scheme.color(QPalette::Highlight).hslHueF()) < 0.02);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
QTEST_MAIN(EveryReaderTest)
#include "everyreader_test.moc"
