// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstepwindows/notesinstepkeeper.h"

#include "annotations/notesinstep/syncterminal.h"
#include "annotations/notesinstepwindows/syncedbookmarks.h"
#include "annotations/sectionnotes/notebox.h"
#include "core/messages.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/recordset.h"
#include "platform/desktop/platform.h"
#include "platform/files/folderwatcher.h"
#include "platform/files/keptfiles.h"
#include "platform/files/privatefiles.h"
#include "reading/datacontrol.h"

#include <QDir>
#include <QFileInfo>

namespace annotations {

// Holds the sync engine of the chosen folder and decides when it runs. A stored note is recorded
// in the journal at once; changes in the folder, edited bookmarks and replaced notes start a short
// timer that ends in a sync, while starting, choosing a folder and settling a conflict sync
// directly. Without a folder or a book there is no engine, and the methods test for that. Each
// sync leaves its report for the windows and signals them.
NotesInStepKeeper::NotesInStepKeeper(reading::ReadingContext context, UserSettings& settings,
                                     NoteBox& noteBox, platform::KeepReplacedNote fallback,
                                     std::function<void()> bookmarksChanged, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_settings(settings)
    , m_fallback(std::move(fallback))
    , m_bookmarksChanged(std::move(bookmarksChanged))
{
    // The hook belongs to the class BookDatabase, not to one object, and captures this keeper, so
    // the destructor has to replace it.
    platform::BookDatabase::setReplacedNoteKeeper(
        [this](const platform::NoteChange& replaced, QString* error) { return keepReplaced(replaced, error); });
    m_soon.setSingleShot(true);
    m_soon.setInterval(SettleMs);
    connect(&m_soon, &QTimer::timeout, this, [this] { syncNow(); });
    connect(&noteBox, &NoteBox::noteStoredIn, this, &NotesInStepKeeper::recordStore);
}

// The section is looked up in the open book so that the journal gets its page, part and body along
// with the note. Without an engine or such a section nothing is recorded.
void NotesInStepKeeper::recordStore(qint64 sectionId, const QString& note)
{
    const std::optional<RecordSection> section = m_engine ? sectionOf(sectionId) : std::nullopt;
    if (!section)
        return;
    QString error;
    // A journal that cannot be written now loses nothing: the book holds
    // the note, and the next sync takes it in. Told after the move the
    // store belongs to.
    if (!m_engine->recordStore(*section, note, &error) && m_told.insert(error).second)
        QTimer::singleShot(0, this, [this, error] {
            // An error already in m_told is not shown again, so a folder that stays away does not
            // bring a message with every note.
            showMessage(m_context.platform.messageBox(), &m_context.window,
                        QStringLiteral("Your note is stored in the book, but not yet in the notes "
                                       "folder; it goes there at the next merge.\r\n\r\n") + error);
        });
}

NotesInStepKeeper::~NotesInStepKeeper()
{
    // Puts the plain keeper back, or the next replaced note would call into a destroyed object.
    platform::BookDatabase::setReplacedNoteKeeper(m_fallback);
}


// Opens the file of the book on screen a second time, apart from the record set, for the merge to
// work on. The reason is written without a test, so it must not be null.
bool NotesInStepKeeper::openFile(platform::BookFile* file, QString* why) const
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records) {
        *why = QStringLiteral("No book is open.");
        return false;
    }
    platform::BookOpenError error;
    if (!file->open(records->database()->fileName(), true, &error)) {
        *why = error.message();
        return false;
    }
    return true;
}

// Takes the old engine down before anything can fail, so false always leaves none running. True
// does not promise an engine: with no folder set or no book open there is none, and callers test
// for it.
bool NotesInStepKeeper::makeEngine(QString* why)
{
    m_engine.reset();
    m_watcher.reset();
    m_keptFolder.reset();
    // The old report lists another folder's machines and conflicts, which the windows would go on
    // showing.
    m_report = {};
    m_synced = false;
    if (m_settings.NotesFolder.isEmpty())
        return true;
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return true;
    if (const QString clash = bookAndFolderClash(records->database()->fileName(), m_settings.NotesFolder);
        !clash.isEmpty()) {
        *why = clash;
        return false;
    }
    const QString dataRoot = m_context.platform.locations().userDataRoot;
    ThisMachine machine;
    if (!thisMachine(dataRoot, &machine, why))
        return false;
    m_engine = std::make_unique<NotesInStep>(m_settings.NotesFolder, machine,
                                             platform::backupsFolder(dataRoot));
    // No export or save writes over the journals.
    m_keptFolder = std::make_unique<platform::KeptFile>(m_settings.NotesFolder, platform::KeptFile::Kind::Folder,
                                                        QStringLiteral("the notes folder"));
    m_watcher = std::make_unique<platform::FolderWatcher>(m_settings.NotesFolder, RescanMs);
    connect(m_watcher.get(), &platform::FolderWatcher::changed, this, [this] {
        // A running timer is not started again: the sync comes one interval after the first
        // change, and a steady flow of changes cannot put it off.
        if (!m_soon.isActive())
            m_soon.start();
    });
    return true;
}

void NotesInStepKeeper::start()
{
    // Placing records needs the whole book read: started once it is.
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return;
    if (!records->database()->isFullyRead()) {
        // Comes back every 100 ms until the book is read; if the book is closed meanwhile, the
        // test above ends the waiting.
        QTimer::singleShot(100, this, &NotesInStepKeeper::start);
        return;
    }
    QString why;
    if (!makeEngine(&why)) {
        showMessage(m_context.platform.messageBox(), &m_context.window,
                    QStringLiteral("Your notes are not kept in step through the folder:\r\n\r\n") + why,
                    platform::MessageIcon::Exclamation);
        return;
    }
    if (m_engine)
        syncNow();
}

// A folder that fails the check, or settings that cannot be written, leave the old folder and its
// engine as they were. Only after both is the old folder synced a last time and the engine
// replaced. If the new engine then fails, the setting already names the new folder while nothing
// runs.
bool NotesInStepKeeper::setFolder(const QString& folder, QString* why)
{
    // An empty string is the sign to stop and has to stay empty; Qt leaves the absolute path of an
    // empty one undefined.
    const QString chosen = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
    if (!chosen.isEmpty()) {
        platform::RecordSet* records = m_context.datMain.Recordset();
        *why = checkNotesFolder(chosen, records ? records->database()->fileName() : QString());
        if (!why->isEmpty())
            return false;
    }
    if (!SaveNotesFolder(m_context.platform.settings(), chosen)) {
        *why = QStringLiteral("The settings could not be written: %1")
                   .arg(m_context.platform.settings().syncError());
        return false;
    }
    // Whatever the book holds now goes into the old folder's journal first.
    if (m_engine && chosen != m_settings.NotesFolder)
        syncNow(false);
    // Set after the last sync with the old folder, since the test before that sync compares the
    // two paths.
    m_settings.NotesFolder = chosen;
    if (!makeEngine(why))
        return false;
    if (m_engine)
        syncNow();
    // Sent here as well because stopping leaves no engine and so no sync to send it; listeners may
    // get it twice and must bear that.
    emit synced();
    return true;
}

// Merges book, bookmarks and folder once. With tell false it shows no message and announces no
// conflicts, but still signals synced. It returns without a signal when there is no engine or
// book, when a sync is already running, or when the book is read-only, as the merge stores notes
// in it.
void NotesInStepKeeper::syncNow(bool tell)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!m_engine || !records || m_syncing || records->database()->isReadOnly())
        return;
    m_syncing = true;
    platform::BookFile file;
    QString error;
    BookmarkSlots marks = syncedBookmarks(m_settings.bookmarks);
    // The merge changes its copy in place; comparing with this one shows whether the settings need
    // to take anything over.
    const BookmarkSlots before = marks;
    SyncReport report;
    // The book's index, which the merge takes the notes and the bodies'
    // hashes from, is brought level with the file first, and the page on
    // screen with it.
    records->noticeOtherWriters();
    const bool done = openFile(&file, &error) &&
                      m_engine->sync(file, storeInBookFile(file), &marks, &report, &error, records->database().get());
    m_syncing = false;
    // A failed sync keeps the last report and adds the error, so the windows go on showing the
    // machines and conflicts already known.
    if (!done) {
        report = m_report;
        report.problems.push_back(error);
    }
    m_report = std::move(report);
    m_synced = true;
    // Set before the callback below, so that bookmarks the merge itself brought in do not look
    // like the reader's edits and start another sync.
    m_lastMarks = marks;
    if (marks != before) {
        takeSyncedBookmarks(marks, m_settings.bookmarks);
        if (m_bookmarksChanged)
            m_bookmarksChanged();
    }
    // The page on screen shows a note that changed in it; the reader stays
    // on that page, and a note being typed stays theirs.
    if (!m_report.changedSections.empty())
        records->noticeOtherWriters();
    if (tell)
        tellProblems();
    emit synced();
    bool fresh = false;
    // A conflict counts as new by its place and first version, so it is announced once, and again
    // if that version changes. The list of versions must not be empty. The "b" below keeps
    // bookmark slot 12 apart from section 12.
    for (const NoteConflict& conflict : m_report.conflicts)
        fresh |= m_conflictsSeen.insert(QByteArray::number(conflict.sectionId) + conflict.versions.front()).second;
    for (const BookmarkConflict& conflict : m_report.bookmarkConflicts)
        fresh |= m_conflictsSeen.insert("b" + QByteArray::number(conflict.slot) + conflict.versions.front()).second;
    if (fresh && tell)
        emit conflictsArrived();
}

// Compares with the bookmarks as the last sync left them, so a call without a real change starts
// nothing.
void NotesInStepKeeper::bookmarksEdited()
{
    if (m_engine && syncedBookmarks(m_settings.bookmarks) != m_lastMarks && !m_soon.isActive())
        m_soon.start();
}

// Gathers the problems not told before into one message. Each text is remembered, so a file that
// stays unreadable is reported once and not at every sync.
void NotesInStepKeeper::tellProblems()
{
    QStringList fresh;
    for (const QString& problem : m_report.problems) {
        if (m_told.insert(problem).second)
            fresh << problem;
    }
    if (fresh.isEmpty())
        return;
    showMessage(m_context.platform.messageBox(), &m_context.window,
                QStringLiteral("Some of the notes folder could not be read; nothing already merged "
                               "is lost.\r\n\r\n") +
                    fresh.join(QStringLiteral("\r\n")));
}

bool NotesInStepKeeper::settle(const NoteConflict& conflict, const std::optional<QString>& text,
                               QString* error)
{
    platform::BookFile file;
    if (!m_engine || !openFile(&file, error) ||
        !m_engine->settle(file, storeInBookFile(file), conflict, text, error))
        return false;
    // The text was stored through a second opening of the file, so the record set has to be told.
    // It cannot be null here, as openFile succeeded with it.
    m_context.datMain.Recordset()->noticeOtherWriters();
    syncNow();
    return true;
}

// Needs no book file: the choice goes into a copy of the bookmarks, which the settings take over
// only when the engine has accepted it. The sync that follows brings the report up to date.
bool NotesInStepKeeper::settle(const BookmarkConflict& conflict, const BookmarkValue& value,
                               QString* error)
{
    BookmarkSlots marks = syncedBookmarks(m_settings.bookmarks);
    if (!m_engine || !m_engine->settle(conflict, value, &marks, error))
        return false;
    takeSyncedBookmarks(marks, m_settings.bookmarks);
    if (m_bookmarksChanged)
        m_bookmarksChanged();
    syncNow();
    return true;
}

std::optional<RecordSection> NotesInStepKeeper::sectionOf(qint64 sectionId) const
{
    const platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return std::nullopt;
    const std::shared_ptr<platform::BookDatabase> book = records->database();
    const std::optional<std::size_t> index = book->indexOfId(sectionId);
    if (!index)
        return std::nullopt;
    RecordSection section;
    section.id = sectionId;
    section.page = book->readIndex().page(*index);
    section.part = book->readIndex().roman(*index);
    const QVariant body = book->body(*index);
    // A null body is not the same as an empty text: it leaves the body unset and the hash empty,
    // while an empty text gets a hash of its own.
    if (!body.isNull()) {
        section.body = body.toString();
        section.bodySha256 = bodySha256(*section.body);
    }
    return section;
}

// Called through the hook set in the constructor. True means that the engine or the fallback has
// kept the text; when the engine cannot and there is no fallback, the answer is false.
bool NotesInStepKeeper::keepReplaced(const platform::NoteChange& replaced, QString* error)
{
    const std::optional<RecordSection> section = sectionOf(replaced.id);
    // The folder away, or the note not of this book: the file of replaced
    // notes keeps it.
    if (!m_engine || !section ||
        !m_engine->keepDisplaced(*section, replaced.seen.toString(), replaced.note.toString(), error))
        return m_fallback && m_fallback(replaced, error);
    if (!m_soon.isActive())
        m_soon.start();
    return true;
}

} // namespace annotations
