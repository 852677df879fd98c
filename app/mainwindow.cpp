// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "app/aboutwindow.h"
#include "core/apptitle.h"
#include "core/centerform.h"
#include "app/bookfinder.h"
#include "core/displaystyle.h"
#include "core/messages.h"
#include "app/session.h"
#include "app/settingsnotsaved.h"
#include "app/splitterbar.h"

#include "annotations/bookmarks/addbookmarkdialog.h"
#include "annotations/bookmarks/bookmarkdialog.h"
#include "annotations/bookmarks/bookmarkmenu.h"
#include "annotations/sectionnotes/notebox.h"
#include "annotations/carriednotescommands/notescommands.h"
#include "annotations/carriednotescommands/noteskeeper.h"
#include "annotations/notesinstepwindows/notesfolderwindow.h"
#include "annotations/notesinstepwindows/notesinstepkeeper.h"
#include "annotations/notesinstepwindows/twomachineswindow.h"
#include "annotations/carriednotescommands/replacednotes.h"
#include "annotations/sectionnotes/notesearchdialog.h"
#include "annotations/sectionnotes/unsavednote.h"
#include "options/optionsdialog.h"
#include "feast/feastwizard.h"
#include "output/editshortcuts.h"
#include "output/outputcommands.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/announcedframe.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "platform/files/replacefile.h"
#include "reading/datacontrol.h"
#include "reading/gotodialog.h"
#include "reading/pagecomposer.h"
#include "reading/pagenavigator.h"
#include "reading/pagetip.h"
#include "reading/sectionlist.h"
#include "search/findtool.h"
#include "search/headersindex.h"
#include "search/querymode.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {

// Least outer width and height, frame included, in twips. A twip is 1/1440 inch, so 1000 twips are
// about 67 pixels at 96 dpi.
constexpr int MinimumOuterTwips = 1000;
// How often the window looks whether the whole book has been read.
constexpr std::chrono::milliseconds DamageWatchInterval{250};
// The scroll bar's top inside famMove, in twips. The page tip is placed from the same figure, so
// the two stay together when it changes.
constexpr int hsbMainTopInFrame = 735;

// Font sizes of the "Font Size" menu, by item.
constexpr std::array<qint16, 5> MenuFontSizes = {10, 14, 17, 24, 30};

// Returns the pointer with its own type, so that a control can be made, named and stored in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Ends a press on the scroll bar's arrows or track as a release would. A
// message box opened from inside the press takes the mouse, so the bar never
// sees the release and its auto-repeat would raise the message again and again.
void endPress(QScrollBar* bar)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), bar->mapToGlobal(QPointF()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Sent rather than posted: the bar has handled the release when this returns, so the event can
    // live on the stack and the repeat is over before the caller goes on.
    QCoreApplication::sendEvent(bar, &release);
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new platform::Frame(caption, parent), name);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& twips)
{
    auto* button = named(new QPushButton(caption, parent), name);
    platform::setGeometryTwips(button, twips);
    return button;
}

// Asked when the window closes with a note the book would not take; the
// note is kept in the recovery file first when it can be.
QString unsavedNoteQuestion(const QString& recoveryFile)
{
    // An empty path means that the note could not be written to the recovery file.
    const QString fate =
        recoveryFile.isEmpty()
            ? QStringLiteral("The note will be lost.")
            : QStringLiteral("The note is kept in:\r\n%1\r\nand the next start of "
                             "Velmarin offers it again.")
                  .arg(QDir::toNativeSeparators(recoveryFile));
    return QStringLiteral("The note you typed could not be stored in the book.\r\n\r\n"
                          "Close Velmarin anyway? ") +
           fate;
}

const QString SettingsNotSavedMessage =
    QStringLiteral("Velmarin could not save your settings and bookmarks:");

// 9.75 points are 13 pixels at 96 dpi (9.75 * 96 / 72).
QFont designTextFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

MainWindow::MainWindow(Session& session)
    : m_session(session)
    , m_menu(new MainMenu(menuBar()))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Ostrani Haverlyn Product"));
    platform::announceCaptionChanges(this);
    // Asked now, the frame is known by the time the load sizes the window,
    // which is then mapped once, at its final size.
    platform::askForFrameExtent(this);
    buildControls();
    leaveMenuKeysToTheMenus();

    connect(m_menu, &MainMenu::triggered, this, &MainWindow::onMenu);

    const reading::ReadingContext context = readingContext();
    m_composer = std::make_unique<reading::PageComposer>(context, *m_txtMain, *m_txtFind);
    m_navigator = std::make_unique<reading::PageNavigator>(context, *m_composer);
    m_sectionList = std::make_unique<reading::SectionList>(context, *m_cmbGoto);
    m_queryMode = std::make_unique<search::QueryMode>(context, *m_txtFind);
    m_noteBox = new annotations::NoteBox(context, *m_txtNote);
    new search::FindTool(context, *m_txtMain, {*m_txtFind, m_optFind, m_cmdFind});
    m_output = std::make_unique<output::OutputCommands>(context, *m_txtMain, *m_txtNote);
    m_notes = std::make_unique<annotations::NotesCommands>(context, *m_noteBox);
    m_notesKeeper = std::make_unique<annotations::NotesKeeper>(context, *m_notes);
    m_replacedNotes = std::make_unique<annotations::ReplacedNotesKeeper>(context);
    m_notesInStep = std::make_unique<annotations::NotesInStepKeeper>(
        context, m_session.settings, *m_noteBox, m_replacedNotes->keeper(), [this] { CreateMenu(); });
    connect(m_notesInStep.get(), &annotations::NotesInStepKeeper::conflictsArrived, this, [this] {
        annotations::TwoMachinesWindow::showFor(m_session.platform, *m_notesInStep, *this);
    });
    output::keepEditingShortcuts(*m_txtNote);
    output::keepEditingShortcuts(*m_txtFind);
    platform::setUpDesignedWindow(this);
}

MainWindow::~MainWindow()
{
    // The record set outlives the window's pieces that it calls back.
    if (platform::RecordSet* records = m_datMain->Recordset()) {
        // The handler set in openBook() captures this window and uses its navigator, so it must be
        // gone before the members are destroyed. When no book was opened there is nothing to undo.
        records->setRepositionHandler({});
        records->bindNote(nullptr);
    }
}

// Can be called only after buildControls(), since it dereferences m_datMain.
reading::ReadingContext MainWindow::readingContext()
{
    return {m_session.platform, m_session.settings.display, m_session.flags, *m_datMain, *this};
}

// The callback gives the bookmark code a way to have the menu's entries rebuilt after the stored
// bookmarks change.
annotations::BookmarkContext MainWindow::bookmarkContext()
{
    return {readingContext(), m_session.settings.bookmarks, [this] { CreateMenu(); }};
}

void MainWindow::buildControls()
{
    m_client = named(new QWidget(this), QStringLiteral("frmMainClient"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);
    SetMinimumFormSize(this, QSize(MinimumOuterTwips, MinimumOuterTwips));

    m_famHidden = named(new QWidget(m_client), QStringLiteral("famHidden"));
    m_txtMain = named(new platform::TextBox(m_famHidden), QStringLiteral("txtMain"));
    m_txtMain->setReadOnly(true);
    m_txtMain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    platform::setAccessibleCaption(m_txtMain, tr("Page"));
    m_cmdBar = named(new SplitterBar(tr("Enter note here"), m_famHidden), QStringLiteral("cmdBar"));
    m_txtNote = named(new platform::TextBox(m_famHidden), QStringLiteral("txtNote"));
    platform::setAccessibleCaption(m_txtNote, tr("Note"));
    // A note holds no tabs: Tab goes on to the next control.
    m_txtNote->setTabChangesFocus(true);
    connect(m_cmdBar, &SplitterBar::pointerMoved, this, [this](int y, Qt::MouseButtons buttons) {
        cmdBar_MouseMove(buttons, platform::pixelsToTwipsY(y));
    });
    connect(m_cmdBar, &SplitterBar::buttonReleased, this, &MainWindow::cmdBar_MouseUp);
    connect(m_cmdBar, &SplitterBar::stepped, this, &MainWindow::cmdBar_Step);

    m_famTextToLookFor =
        makeFrame(m_client, QStringLiteral("famTextToLookFor"), tr("Text to look for"));
    m_txtFind = named(new QLineEdit(m_famTextToLookFor), QStringLiteral("txtFind"));
    m_txtFind->setAccessibleName(m_famTextToLookFor->title());
    // Four pixels short of the find options, whose circles stand at their
    // very left: the box would otherwise reach under them, and be seen
    // touching them at a scale of 1.5 or 2.
    platform::setGeometryTwips(m_txtFind, {120, 240, 2100, 285});
    platform::nameAfterFrame(m_txtFind);
    const std::array<QString, 2> optionCaptions = {tr("Whole Word"), tr("Any Part")};
    for (int i = 0; i < 2; ++i) {
        auto* option = named(new QRadioButton(optionCaptions[i], m_famTextToLookFor),
                             QStringLiteral("optFind(%1)").arg(i));
        platform::setGeometryTwips(option, {2280, 160 + 200 * i, 1200, 195});
        option->setChecked(i == 1);
        m_optFind[i] = option;
    }
    const std::array<QString, 4> findCaptions = {tr("&Next"), tr("&Previous"), tr("&First"),
                                                 tr("&Last")};
    const std::array<int, 4> findLefts = {960, 120, 1800, 2640};
    for (int i = 0; i < 4; ++i)
        m_cmdFind[i] = makeButton(m_famTextToLookFor, QStringLiteral("cmdFind(%1)").arg(i),
                                  findCaptions[i], {findLefts[i], 600, 800, 375});

    m_famMove = makeFrame(m_client, QStringLiteral("famMove"), tr("Moving between pages"));
    m_datMain = new reading::DataControl(m_famMove);
    platform::setGeometryTwips(m_datMain, {120, 250, 2790, 300});
    m_hsbMain = named(new QScrollBar(Qt::Horizontal, m_famMove), QStringLiteral("hsbMain"));
    platform::setGeometryTwips(m_hsbMain, {120, hsbMainTopInFrame, 2790, 255});
    platform::nameAfterFrame(m_hsbMain);
    m_hsbMain->setRange(1, 165);
    m_hsbMain->setSingleStep(1);
    m_hsbMain->setPageStep(5);
    m_hsbMain->setFocusPolicy(Qt::StrongFocus);
    // Scroll bars reverse the arrow keys by default; the right arrow goes to
    // a later page.
    m_hsbMain->setInvertedControls(false);
    connect(m_hsbMain, &QScrollBar::sliderPressed, this,
            [this] { m_hsbValueAtPress = m_hsbMain->value(); });
    connect(m_hsbMain, &QScrollBar::sliderMoved, this, &MainWindow::hsbMain_Scroll);
    connect(m_hsbMain, &QScrollBar::valueChanged, this, [this] {
        if (!m_hsbMain->isSliderDown())
            hsbMain_Change();
    });
    connect(m_hsbMain, &QScrollBar::sliderReleased, this, [this] {
        if (m_hsbMain->value() != m_hsbValueAtPress)
            hsbMain_Change();
    });

    m_famQuery = makeFrame(m_client, QStringLiteral("famQuery"), tr("Query"));
    connect(makeButton(m_famQuery, QStringLiteral("cmdQuery(0)"), tr("&Query"),
                       {130, 255, 855, 330}),
            &QPushButton::clicked, this, [this] { cmdQuery_Click(0); });
    connect(makeButton(m_famQuery, QStringLiteral("cmdQuery(1)"), tr("&UnQuery"),
                       {135, 660, 855, 330}),
            &QPushButton::clicked, this, [this] { cmdQuery_Click(1); });

    m_famGoTo = makeFrame(m_client, QStringLiteral("famGoTo"), tr("To Section..."));
    m_cmbGoto = named(new QComboBox(m_famGoTo), QStringLiteral("cmbGoto"));
    platform::setGeometryTwips(m_cmbGoto, {120, 255, 2070, 315});
    platform::nameAfterFrame(m_cmbGoto);
    connect(makeButton(m_famGoTo, QStringLiteral("cmdGoTo"), tr("&Headers"), {90, 645, 975, 330}),
            &QPushButton::clicked, this, &MainWindow::cmdGoTo_Click);

    m_cmdLocate = named(new QPushButton(m_client), QStringLiteral("cmdLocate"));
    m_cmdLocate->setFocusPolicy(Qt::NoFocus);
    m_cmdLocate->hide();
}

// Alt and a menu title's key opens that menu, as in every desktop program.
// A button whose caption has the same key ("&First" beside "&File",
// "&Headers" beside "&Help") keeps its caption, but the key would be
// ambiguous and then do nothing at all, so it is left to the menu.
void MainWindow::leaveMenuKeysToTheMenus()
{
    QSet<QKeySequence> menuKeys;
    for (const QAction* title : menuBar()->actions())
        menuKeys.insert(QKeySequence::mnemonic(title->text()));
    // Needs the buttons to exist already. Setting a button's text later would give it the shortcut
    // of its caption again, so this would have to be repeated after such a change.
    for (QAbstractButton* button : m_client->findChildren<QAbstractButton*>())
        if (menuKeys.contains(QKeySequence::mnemonic(button->text())))
            button->setShortcut(QKeySequence());
}

bool MainWindow::Form_Load()
{
    DisplaySettings& display = m_session.settings.display;

    InitTables(m_session.tables, m_session.flags);
    LoadDataBase();
    if (!platform::FileExists(m_datMain->databaseName())) {
        showMessage(m_session.platform.messageBox(), this, bookNotFoundMessage(),
                    platform::MessageIcon::Critical);
        return false;
    }
    m_sectionList->fill(m_session.tables.SectionTitles);
    display.NoteHeight = 700;
    m_menu->item(MainMenu::Array::View, 2)->setChecked(display.ViewNote);
    m_hsbMain->setMinimum(reading::GotoDialog::FirstPage);
    m_hsbMain->setMaximum(reading::GotoDialog::LastPage);
    if (QAction* item = m_menu->item(MainMenu::Array::Para, display.ParagraphsPerPage))
        item->setChecked(true);
    CreateMenu();

    const platform::Desktop& desktop = m_session.platform.desktop();
    SizeForm(this, QSize(int(0.98 * desktop.screenWidthTwips()),
                         int(0.95 * desktop.screenHeightTwips())));
    PlaceForm(this, desktop, [](QSize) { return QPoint(0, 0); });
    // Where the window cannot be put at the corner, and the panels that
    // take part of the screen are not known (Wayland), it asks for the
    // whole of what the compositor leaves free; the size above is what it
    // comes back to.
    if (!desktop.placesWindows())
        setWindowState(windowState() | Qt::WindowMaximized);

    // Each box takes its design font and the reader's choice in one change:
    // every change of font lays the box's text out again, and the design
    // font alone is never shown.
    for (platform::TextBox* box : {m_txtMain, m_txtNote}) {
        box->setFont(displayFont(designTextFont(), display));
        applyDisplayStyle(*box, display);
    }
    return true;
}

// Only chooses the path; nothing is opened yet. The whole answer is kept, because openBook() later
// uses it to tell the reader of a copied book or of a copy that failed.
void MainWindow::LoadDataBase()
{
    const platform::Locations& locations = m_session.platform.locations();
    m_readerBook = bookForReader(locations, findBook(locations));
    m_datMain->setDatabaseName(m_readerBook.path);
}

bool MainWindow::openBook()
{
    platform::BookOpenError error;
    const bool opened = m_datMain->open(&error);
    if (opened && m_datMain->Recordset()->database()->isEmpty())
        error = {m_datMain->databaseName(), QStringLiteral("The book has no sections.")};
    if (!opened || !error.reason.isEmpty()) {
        showMessage(m_session.platform.messageBox(), this, bookUnreadableMessage(error),
                    platform::MessageIcon::Critical);
        return false;
    }
    platform::RecordSet* records = m_datMain->Recordset();
    records->setRepositionHandler([this] { m_navigator->onReposition(); });
    m_noteBox->bind();
    records->refresh();
    if (records->database()->isReadOnly())
        showMessage(m_session.platform.messageBox(), this,
                    readOnlyBookMessage(m_datMain->databaseName(),
                                        m_session.platform.locations(), m_readerBook.copyError));
    else if (!m_readerBook.copiedFrom.isEmpty())
        showMessage(m_session.platform.messageBox(), this, sampleBookCopiedMessage(m_readerBook));
    annotations::offerUnsavedNote(readingContext(), *m_noteBox, *m_txtNote);
    tellOfDamageOnceRead();
    // Off the start-up path: the backup waits until the whole book is read.
    m_notesKeeper->startAfterReading();
    m_notesInStep->start();
    return true;
}

// The rest of the book is read while the reader looks at the first page, so
// a damaged part of the file shows only a moment after the book opens; the
// reader is told as soon as the whole book is read.
void MainWindow::tellOfDamageOnceRead()
{
    // The timer's handler holds this shared pointer, so the book stays alive for as long as it is
    // being watched.
    const std::shared_ptr<platform::BookDatabase> book = m_datMain->Recordset()->database();
    auto* watch = new QTimer(this);
    watch->setInterval(DamageWatchInterval);
    connect(watch, &QTimer::timeout, this, [this, watch, book] {
        if (!book->isFullyRead())
            return;
        // Stopped before the message opens. A message box runs an event loop of its own, in which
        // a timer still going would tick every 250 ms and raise the message again.
        watch->deleteLater();
        watch->stop();
        // An empty report means that there is no damage to tell of.
        const QString report = book->damageReport();
        if (!report.isEmpty())
            showMessage(m_session.platform.messageBox(), this,
                        damagedBookMessage(m_datMain->databaseName(), report),
                        platform::MessageIcon::Exclamation);
    });
    watch->start();
}

// The note is stored first, so that the checkpoint carries it into the book file too.
void MainWindow::commitData()
{
    m_noteBox->storePendingNote();
    checkpointBook();
    saveSettings();
    m_notesKeeper->backUpAtEnd(false);
}

// Goes through the same steps as commitData(), but writes the settings directly, so that a failed
// save brings up no message.
void MainWindow::storeWhatIsHeld()
{
    m_noteBox->storeHeldNote();
    checkpointBook();
    writeSettings(m_session.platform.settings(), m_session.settings);
    m_notesKeeper->backUpAtEnd(false);
}

// The program ends without closing the book; what a WAL book holds in its
// log goes into the book file first.
void MainWindow::checkpointBook()
{
    // There is no record set when no book was opened.
    if (platform::RecordSet* records = m_datMain->Recordset())
        records->database()->checkpoint();
}

void MainWindow::saveSettings()
{
    platform::SettingsStore& store = m_session.platform.settings();
    if (SaveSettings(store, m_session.settings, m_session.platform.desktop()))
        return;
    const QString text = SettingsNotSavedMessage + QStringLiteral("\r\n\r\n") + store.syncError() +
                         QStringLiteral("\r\n\r\n") + platform::keptWholeNotice();
    // Ended by a signal, the program may have no one to answer a message: a
    // logout or a service manager would wait on it for ever.
    if (m_closingForSignal) {
        std::fprintf(stderr, "velmarin: %s\n",
                     qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        keepSettingsNotSavedNotice(m_session.platform.locations().userDataRoot, text);
        return;
    }
    showMessage(m_session.platform.messageBox(), this, text, platform::MessageIcon::Exclamation);
}

// The page is composed again after the styles are set, because the number of sections on it may
// have changed as well as its look.
void MainWindow::ApplyDisplaySettings()
{
    applyDisplayStyle(*m_txtMain, m_session.settings.display);
    applyDisplayStyle(*m_txtNote, m_session.settings.display);
    m_composer->WriteTextToScreen();
}

void MainWindow::CreateMenu()
{
    annotations::BookmarkEntries entries;
    for (int slot = 0; slot < annotations::BookmarkCount; ++slot)
        entries[slot] =
            m_menu->item(MainMenu::Array::BookMark, MainMenu::FirstBookmarkEntry + slot);
    annotations::CreateMenu(m_session.settings.bookmarks, entries);
    // A bookmark added or edited goes to the other machines too.
    if (m_notesInStep)
        m_notesInStep->bookmarksEdited();
}

void MainWindow::resizeHandling()
{
    // The layout is left alone, so that the window comes back with the geometry it had.
    if (isMinimized())
        return;
    const QSize minimum = platform::twipsToPixels(QSize(MinimumOuterTwips, MinimumOuterTwips));
    const QSize outer = frameGeometry().size();
    // Sizes here include the frame, but resize() takes the size without it, so only the shortfall
    // is added. With a minimum of 67 pixels, an outer width of 60 makes the window 7 pixels wider
    // and leaves a sufficient height as it is.
    if (outer.width() < minimum.width() || outer.height() < minimum.height())
        resize(size() + minimum.expandedTo(outer) - outer);
    MainFormResize();
}

void MainWindow::MainFormResize()
{
    const QSize client = platform::pixelsToTwips(m_client->size());
    const DisplaySettings& display = m_session.settings.display;
    // The last layout goes in as the starting point, since a width or height that would come out
    // negative keeps its former value. The leading colons are needed because this method hides the
    // function of the same name.
    m_layout = ::MainFormResize(m_layout, client.width(), client.height(), display.ViewNote,
                                display.NoteHeight);
    placeControls();
}

// The splitter bar and the two text boxes are placed inside famHidden, the others inside the
// client area. For a bottom frame the layout holds only the top; the rest comes from its design.
void MainWindow::placeControls()
{
    const auto place = [](QWidget* widget, const TwipRect& r) {
        platform::setGeometryTwips(widget, QRect(r.left, r.top, r.width, r.height));
    };
    place(m_famHidden, m_layout.famHidden);
    place(m_txtMain, m_layout.txtMain);
    place(m_cmdBar, m_layout.cmdBar);
    place(m_txtNote, m_layout.txtNote);
    place(m_famTextToLookFor,
          bottomFrameRect(MainFormLayout::famTextToLookForDesign, m_layout.famTextToLookForTop));
    place(m_famMove, bottomFrameRect(MainFormLayout::famMoveDesign, m_layout.famMoveTop));
    place(m_famQuery, bottomFrameRect(MainFormLayout::famQueryDesign, m_layout.famQueryTop));
    place(m_famGoTo, bottomFrameRect(MainFormLayout::famGoToDesign, m_layout.famGoToTop));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is looked at but not consumed, so the client area still gets it.
    if (watched == m_client && event->type() == QEvent::Resize)
        resizeHandling();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::cmdBar_MouseMove(Qt::MouseButtons buttons, int y)
{
    m_cmdBar->setCursor(Qt::SizeVerCursor);
    // Only the left button by itself drags; with a second button held the bar stays where it is.
    if (buttons != Qt::LeftButton)
        return;
    // The boxes keep their size until the release, so the bar has to lie above them to be seen on
    // its way.
    m_txtMain->lower();
    m_txtNote->lower();
    m_cmdBar->raise();
    // y is a distance added to the bar's present top, not a new position.
    m_layout.cmdBar.top += y;
    platform::setGeometryTwips(m_cmdBar, QRect(m_layout.cmdBar.left, m_layout.cmdBar.top,
                                               m_layout.cmdBar.width, m_layout.cmdBar.height));
    // With famHidden 6000 high, the text's top at 150 and the bar at 4000, the height noted is
    // 1850. The limits are applied only on release.
    m_session.settings.display.NoteHeight = noteHeightWhileDragging(
        m_layout.famHidden.height, m_layout.txtMain.top, m_layout.cmdBar.top);
}

void MainWindow::cmdBar_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        DisplaySettings& display = m_session.settings.display;
        // In a pane 6000 high a height of 300 becomes 500 and one of 5800 becomes 5500. The layout
        // that follows sizes both boxes and puts the bar between them.
        display.NoteHeight = noteHeightOnRelease(display.NoteHeight, m_layout.famHidden.height);
        m_cmdBar->unsetCursor();
        resizeHandling();
    }
    // The focus goes to the note after a release of any button, not just the left one.
    m_txtNote->setFocus();
}

void MainWindow::cmdBar_Step(int steps)
{
    // As a drag that ends a step higher or lower: the note box grows as the
    // bar goes up, within the limits a release keeps.
    DisplaySettings& display = m_session.settings.display;
    // Steps count downwards: a positive number lowers the bar and takes height from the note, a
    // negative one adds to it.
    display.NoteHeight = noteHeightOnRelease(qint16(display.NoteHeight - steps * SplitterBar::StepTwips),
                                             m_layout.famHidden.height);
    resizeHandling();
}

// Moves the tip along during a drag; the page itself is not turned here.
void MainWindow::hsbMain_Scroll()
{
    // The tip is placed in the client area, so the frame's left and top are passed along with the
    // bar's top inside the frame.
    const reading::PageTip tip =
        reading::pageTipFor(MainFormLayout::famMoveDesign.left, m_layout.famMoveTop,
                            hsbMainTopInFrame, m_hsbMain->sliderPosition(), m_hsbMain->maximum());
    m_cmdLocate->setText(tip.caption);
    platform::setGeometryTwips(m_cmdLocate, tip.geometry);
    m_cmdLocate->show();
    m_cmdLocate->raise();
}

void MainWindow::hsbMain_Change()
{
    m_cmdLocate->hide();
    const platform::RecordSet* records = m_datMain->Recordset();
    // Done ahead of changePage(), because the message that refuses the change opens inside that
    // call, while the mouse may still be held down.
    if (records && !records->isTableSource())
        endPress(m_hsbMain); // the page change is refused with a message
    m_navigator->changePage(m_hsbMain->value());
}

void MainWindow::cmdQuery_Click(int index)
{
    // Without an open book both buttons do nothing.
    if (!m_datMain->Recordset())
        return;
    if (index == 0)
        m_queryMode->showDialog();
    else
        m_queryMode->UnQuery();
}

// Serves the button and item 1 of the View menu alike.
void MainWindow::cmdGoTo_Click()
{
    if (m_datMain->Recordset())
        search::showHeadersIndex(readingContext());
}

void MainWindow::onMenu(MainMenu::Array array, int index)
{
    // There is no default, so that a compiler can warn when a new array has no case here.
    switch (array) {
    case MainMenu::Array::File: mnuFile_Click(index); break;
    case MainMenu::Array::View: mnuView_Click(index); break;
    case MainMenu::Array::Para: mnuPara_Click(index); break;
    case MainMenu::Array::Tools: mnuTools_Click(index); break;
    case MainMenu::Array::Help: mnuHelp_Click(index); break;
    case MainMenu::Array::Font: mnuFont_Click(index); break;
    case MainMenu::Array::BookMark: mnuBookMark_Click(index); break;
    case MainMenu::Array::Edit: mnuEdit_Click(index); break;
    }
}

void MainWindow::mnuFile_Click(int index)
{
    switch (index) {
    case 0: m_output->printPage(); break;
    case 2: m_output->ExportText(); break;
    case 4: close(); break;
    case 5: m_notes->exportAllNotes(); break;
    case 6: m_notes->importNotes(); break;
    case 7: annotations::NotesFolderWindow::showFor(m_session.platform, *m_notesInStep, *this); break;
    default: break;
    }
}

// The menu has one item, so the index is not needed.
void MainWindow::mnuEdit_Click(int)
{
    m_output->copyPageSelection();
}

void MainWindow::mnuView_Click(int index)
{
    switch (index) {
    case 0: m_output->showTemporaryWindow(); break;
    case 1: cmdGoTo_Click(); break;
    case 2: {
        DisplaySettings& display = m_session.settings.display;
        display.ViewNote = !display.ViewNote;
        // The mark is set from the setting, because this is also called straight from
        // mnuTools_Click(), where no click has switched it. setChecked() does not emit
        // triggered(), so it does not lead back here.
        m_menu->item(MainMenu::Array::View, 2)->setChecked(display.ViewNote);
        resizeHandling();
        break;
    }
    default: break;
    }
}

void MainWindow::mnuPara_Click(int index)
{
    // A click on the item already marked makes Qt clear its mark; this puts it back.
    m_menu->checkOnly(MainMenu::Array::Para, 1, 10, index);
    m_session.settings.display.ParagraphsPerPage = qint16(index);
    ApplyDisplaySettings();
}

void MainWindow::mnuFont_Click(int index)
{
    // The range follows the table of sizes, which must therefore have one entry for each item of
    // the menu. Item 2, "Large", gives 17 points.
    m_menu->checkOnly(MainMenu::Array::Font, 0, int(MenuFontSizes.size()) - 1, index);
    m_session.settings.display.FontSize = MenuFontSizes.at(std::size_t(index));
    ApplyDisplaySettings();
}

void MainWindow::mnuTools_Click(int index)
{
    switch (index) {
    case 1:
        // The dialog gets two callbacks: one shows the changed settings, the other moves the mark
        // in the "Sections per page" menu to the number it is given.
        options::showOptions(
            m_session.platform, m_session.settings.display,
            {[this] { ApplyDisplaySettings(); },
             [this](int sections) { m_menu->checkOnly(MainMenu::Array::Para, 1, 10, sections); }},
            *this);
        break;
    case 3:
        // The search works with the note box, so the pane is switched on first. mnuView_Click(2)
        // toggles it, hence the test.
        if (!m_menu->item(MainMenu::Array::View, 2)->isChecked())
            mnuView_Click(2);
        annotations::showNoteSearch(readingContext(), *m_txtNote);
        break;
    case 4: (new reading::GotoDialog(readingContext(), *m_navigator, this))->show(); break;
    case 6:
        // The wizard reads the open book, so without one the item does nothing.
        if (platform::RecordSet* records = m_datMain->Recordset())
            feast::showFeastWizard({m_session.platform, m_session.settings.CommunityName,
                                    m_session.tables.FeastTable, records->database(), *this});
        break;
    default: break;
    }
}

void MainWindow::mnuBookMark_Click(int index)
{
    // Items from 3 on are the bookmarks, counted from 0: item 3 jumps to bookmark 0 and item 11 to
    // bookmark 8.
    if (index == 0)
        annotations::showAddBookmark(bookmarkContext());
    else if (index == 1)
        annotations::showBookmarks(bookmarkContext());
    else if (index >= MainMenu::FirstBookmarkEntry)
        annotations::jumpToBookmark(readingContext(), m_session.settings.bookmarks,
                                    index - MainMenu::FirstBookmarkEntry);
}

void MainWindow::mnuHelp_Click(int)
{
    (new AboutWindow(m_session.platform.desktop(), this))->show();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        m_closeRunning = true;
        const bool stored = m_closingForSignal ? m_noteBox->storePendingNoteQuietly()
                                               : m_noteBox->storePendingNote();
        if (!stored) {
            const bool kept = m_noteBox->keepInRecoveryFile();
            const bool yes =
                !m_closingForSignal &&
                askYesNo(m_session.platform.messageBox(), this,
                         unsavedNoteQuestion(kept ? m_noteBox->recoveryFile().path() : QString()));
            // A signal that came while a message was up has put it away: the
            // window closes as the signal asks.
            if (!yes && !m_closingForSignal) {
                m_closeRunning = false;
                event->ignore();
                return;
            }
        }
        // The last note typed goes into the notes folder's journal too.
        m_notesInStep->syncNow(false);
        checkpointBook();
        saveSettings();
        m_notesKeeper->backUpAtEnd(true);
        m_unloaded = true;
        m_closeRunning = false;
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::closeForSignal()
{
    // Set before anything else, because a close under way tests it again as soon as its message
    // has gone.
    m_closingForSignal = true;
    // Closing again from inside the close under way would let the window
    // system take the window away without it; the message that close waits
    // on is put away instead, and the close goes on as the signal asks.
    if (m_closeRunning) {
        // With no message up there is nothing to put away, and the flag alone steers the running
        // close.
        if (QWidget* message = QApplication::activeModalWidget())
            message->close();
        return;
    }
    close();
}
