// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstepwindows/notesfolderwindow.h"

#include "annotations/notesinstepwindows/notesinstepkeeper.h"
#include "annotations/notesinstepwindows/twomachineswindow.h"
#include "core/centerform.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/commondialogs.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/twips.h"
#include "platform/files/locations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace annotations {
namespace {

// Shows the notes folder and lets the reader change it, leaving all the work to the keeper.
// Browsing and stopping both end in the keeper's setFolder, with a path or with an empty string.
// Everything on screen is then redrawn from the keeper's folder and last report, as it is after
// each sync the keeper signals, so the window holds no sync state of its own. The keeper and the
// platform are held by reference and must outlive the window.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& twips)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and the focused one would take
    // Enter; with this off, Enter goes to the default button, Close.
    made->setAutoDefault(false);
    platform::setAccessibleCaption(made, caption);
    platform::setGeometryTwips(made, twips);
    return made;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, const QRect& twips)
{
    auto* made = new QLabel(caption, parent);
    made->setObjectName(name);
    platform::setGeometryTwips(made, twips);
    return made;
}

// A clock of zero or less gives an empty cell instead of a time at the epoch. Others are read as
// milliseconds and the seconds are cut, not rounded: in UTC, 119000 shows minute 01.
QString whenOf(qint64 clock)
{
    // The logical clock follows the wall clock but for a machine set ahead.
    return clock <= 0 ? QString()
                      : QDateTime::fromMSecsSinceEpoch(clock).toLocalTime().toString(
                            QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

NotesFolderWindow::NotesFolderWindow(platform::Platform& platform, NotesInStepKeeper& keeper,
                                     QWidget* mainWindow)
    : QDialog(mainWindow, FixedDialogFlags)
    , m_platform(platform)
    , m_keeper(keeper)
{
    setObjectName(QStringLiteral("frmNotesFolder"));
    setWindowTitle(Caption);
    setAccessibleName(Caption);
    // Closing deletes the window, so a pointer from showFor must not be used after that; the next
    // showFor makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    platform::setFixedSizeTwips(this, SizeTwips);

    QLabel* folderLabel = label(this, QStringLiteral("lblFolder"), tr("Notes &folder:"), {120, 120, 4000, 255});
    m_txtFolder = new QLineEdit(this);
    m_txtFolder->setObjectName(QStringLiteral("txtFolder"));
    // The path changes only through the keeper, which checks it first; typing here would get round
    // that check.
    m_txtFolder->setReadOnly(true);
    platform::setGeometryTwips(m_txtFolder, {120, 420, 5250, 315});
    platform::nameAfterLabel(folderLabel, m_txtFolder);
    m_cmdBrowse = button(this, QStringLiteral("cmdBrowse"), QStringLiteral("Browse..."), {5520, 390, 1560, 375});
    m_cmdStop = button(this, QStringLiteral("cmdStop"), QStringLiteral("Stop"), {5520, 840, 1560, 375});
    m_lblState = label(this, QStringLiteral("lblState"), QString(), {120, 840, 5250, 660});
    // The state can be longer than one line; the box is 660 twips high, 44 pixels at 96 dpi, so
    // the text wraps and starts at the top.
    m_lblState->setWordWrap(true);
    m_lblState->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QLabel* machinesLabel =
        label(this, QStringLiteral("lblMachines"), tr("&Other machines:"), {120, 1590, 4000, 255});
    m_lstMachines = new QTreeWidget(this);
    m_lstMachines->setObjectName(QStringLiteral("lstMachines"));
    m_lstMachines->setRootIsDecorated(false);
    m_lstMachines->setHeaderLabels({tr("Machine"), tr("Last change seen")});
    m_lstMachines->header()->setSectionResizeMode(QHeaderView::Stretch);
    platform::setGeometryTwips(m_lstMachines, {120, 1880, 6960, 1500});
    platform::nameAfterLabel(machinesLabel, m_lstMachines);

    m_cmdConflicts = button(this, QStringLiteral("cmdConflicts"), tr("Notes Changed on Two &Machines..."),
                            {120, 3540, 3900, 375});
    QPushButton* close = button(this, QStringLiteral("cmdClose"), tr("&Close"), {5520, 3540, 1560, 375});
    close->setDefault(true);

    connect(m_cmdBrowse, &QPushButton::clicked, this, &NotesFolderWindow::browse);
    connect(m_cmdStop, &QPushButton::clicked, this, &NotesFolderWindow::stop);
    // The main window is handed on here, not this dialog, and it is dereferenced, so the
    // constructor must not be given null for it.
    connect(m_cmdConflicts, &QPushButton::clicked, this, [this, mainWindow] {
        TwoMachinesWindow::showFor(m_platform, m_keeper, *mainWindow);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Syncs also run from the keeper's timer while this window is open. Qt drops the connection
    // when the window is deleted.
    connect(&m_keeper, &NotesInStepKeeper::synced, this, &NotesFolderWindow::showState);

    CenterForm(this, platform.desktop());
    // Writes to the fields made above, so it has to come after the last of them is created.
    showState();
    platform::setUpDesignedWindow(this);
}

// Looks for an open window first, so asking twice does not make a second one. A new one is a child
// of the main window, which deletes it if it has not been closed by then.
NotesFolderWindow* NotesFolderWindow::showFor(platform::Platform& platform, NotesInStepKeeper& keeper,
                                              QWidget& mainWindow)
{
    NotesFolderWindow* window = findOpenDialog<NotesFolderWindow>(mainWindow);
    if (!window)
        window = new NotesFolderWindow(platform, keeper, &mainWindow);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void NotesFolderWindow::browse()
{
    const QString start = m_keeper.folder().isEmpty() ? platform::homeFolder() : m_keeper.folder();
    const std::optional<QString> chosen = m_platform.dialogs().chooseFolder(
        this, {tr("Choose the notes folder"), start, QString()});
    // No value means the reader cancelled, and the folder stays as it was.
    if (!chosen)
        return;
    QString why;
    if (!m_keeper.setFolder(*chosen, &why))
        showMessage(m_platform.messageBox(), this,
                    QStringLiteral("This folder cannot keep your notes in step:\r\n\r\n") + why,
                    platform::MessageIcon::Exclamation);
    // Needed after a failure too: setFolder may have stored the new folder before its engine could
    // not be made.
    showState();
}

void NotesFolderWindow::stop()
{
    QString why;
    // An empty folder skips the folder check and needs no engine, so a failure here comes from
    // writing the settings.
    if (!m_keeper.setFolder(QString(), &why))
        showMessage(m_platform.messageBox(), this, why, platform::MessageIcon::Exclamation);
    showState();
}

// The order of the cases matters: without a folder the report has nothing to say, and before the
// first sync its folderThere is not yet an answer. After that the folder is tested both as it is
// now and as the last sync found it, so a folder that has just gone shows at once.
void NotesFolderWindow::showState()
{
    const QString folder = m_keeper.folder();
    m_txtFolder->setText(QDir::toNativeSeparators(folder));
    m_cmdStop->setEnabled(!folder.isEmpty());
    const SyncReport& report = m_keeper.lastReport();
    QString state;
    if (folder.isEmpty())
        state = tr("Your notes and bookmarks are kept on this machine only.");
    else if (!m_keeper.hasSynced())
        state = tr("Your notes and bookmarks are kept in step through this folder.");
    else if (!QFileInfo(folder).isDir() || !report.folderThere)
        state = tr("The folder is not there now (a stick unplugged, a share away). Nothing is "
                   "lost: your notes go into step when it is back.");
    else
        state = tr("Your notes and bookmarks are kept in step through this folder.") +
                (report.conflictCount() > 0
                     ? tr(" %1 changed on two machines wait for you to choose.").arg(report.conflictCount())
                     : QString());
    m_lblState->setText(state);
    m_lblState->setAccessibleName(state);
    m_cmdConflicts->setEnabled(report.conflictCount() > 0);
    // Rebuilt from nothing on each call, or every sync would list the machines again.
    m_lstMachines->clear();
    for (const OtherMachine& machine : report.machines) {
        const QString name = machine.name.isEmpty() ? machine.id : machine.name;
        // The tree given as parent takes the item in and owns it. A machine without a name is
        // listed by its ID.
        new QTreeWidgetItem(m_lstMachines, {name, whenOf(machine.lastClock)});
    }
}

} // namespace annotations
