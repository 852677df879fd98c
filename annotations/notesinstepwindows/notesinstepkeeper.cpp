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
#include "platform/files/privatefiles.h"
#include "reading/datacontrol.h"

#include <QDir>
#include <QFileInfo>

namespace annotations {

NotesInStepKeeper::NotesInStepKeeper(reading::ReadingContext context, UserSettings& settings,
                                     NoteBox& noteBox, std::function<void()> bookmarksChanged,
                                     QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_settings(settings)
    , m_noteBox(noteBox)
    , m_bookmarksChanged(std::move(bookmarksChanged))
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(SettleMs);
    connect(&m_soon, &QTimer::timeout, this, [this] { syncNow(); });
    connect(&m_noteBox, &NoteBox::noteStoredIn, this, &NotesInStepKeeper::recordStore);
}

void NotesInStepKeeper::recordStore(qint64 sectionId, const QString& note)
{
    const platform::RecordSet* records = m_context.datMain.Recordset();
    if (!m_engine || !records || !records->hasCurrent() || records->id() != sectionId)
        return;
    RecordSection section;
    section.id = sectionId;
    section.page = records->page();
    section.part = records->field(u"roman");
    if (!records->field(u"body").isNull()) {
        section.body = records->body();
        section.bodySha256 = bodySha256(*section.body);
    }
    QString error;
    // A journal that cannot be written now loses nothing: the book holds
    // the note, and the next sync takes it in.
    // Told after the move the store belongs to.
    if (!m_engine->recordStore(section, note, &error) && m_told.insert(error).second)
        QTimer::singleShot(0, this, [this, error] {
            showMessage(m_context.platform.messageBox(), &m_context.window,
                        QStringLiteral("Your note is stored in the book, but not yet in the notes "
                                       "folder; it goes there at the next merge.\r\n\r\n") + error);
        });
}

NotesInStepKeeper::~NotesInStepKeeper() = default;

bool NotesInStepKeeper::openFile(platform::BookFile* file, QString* why) const
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records) {
        *why = QStringLiteral("No book is open.");
        return false;
    }
    platform::BookOpenError error;
    if (!file->open(records->database()->fileName(), false, &error)) {
        *why = error.message();
        return false;
    }
    return true;
}

bool NotesInStepKeeper::makeEngine(QString* why)
{
    m_engine.reset();
    m_watcher.reset();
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
    m_watcher = std::make_unique<platform::FolderWatcher>(m_settings.NotesFolder, RescanMs);
    connect(m_watcher.get(), &platform::FolderWatcher::changed, this, [this] {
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

bool NotesInStepKeeper::setFolder(const QString& folder, QString* why)
{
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
    m_settings.NotesFolder = chosen;
    if (!makeEngine(why))
        return false;
    if (m_engine)
        syncNow();
    emit synced();
    return true;
}

StoreChanges NotesInStepKeeper::storeInWindow(platform::BookFile& file)
{
    return [this, &file](const std::vector<SectionChange>& changes, std::vector<SectionChange>* refused,
                         QString* error) {
        platform::RecordSet* records = m_context.datMain.Recordset();
        const std::shared_ptr<platform::BookDatabase> database = records->database();
        std::vector<platform::BookDatabase::NoteWrite> writes;
        for (const SectionChange& change : changesStillDue(file, changes, refused)) {
            // The note the reader is typing stays theirs: it is taken in,
            // once stored, against the note they saw.
            const bool typing = records->hasCurrent() && records->id() == change.id && m_noteBox.isNoteEdited();
            const std::optional<std::size_t> index = database->indexOfId(change.id);
            if (typing || !index)
                refused->push_back(change);
            else
                writes.emplace_back(*index, change.note);
        }
        return database->writeNotes(writes, error);
    };
}

void NotesInStepKeeper::syncNow(bool tell)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!m_engine || !records || m_syncing || records->database()->isReadOnly())
        return;
    m_syncing = true;
    platform::BookFile file;
    QString error;
    BookmarkSlots marks = syncedBookmarks(m_settings.bookmarks);
    const BookmarkSlots before = marks;
    SyncReport report;
    const bool done = openFile(&file, &error) &&
                      m_engine->sync(file, storeInWindow(file), &marks, &report, &error);
    m_syncing = false;
    if (!done) {
        report = m_report;
        report.problems.push_back(error);
    }
    m_report = std::move(report);
    m_synced = true;
    if (marks != before) {
        takeSyncedBookmarks(marks, m_settings.bookmarks);
        if (m_bookmarksChanged)
            m_bookmarksChanged();
    }
    // The page on screen shows a note that changed in it; the reader stays
    // on that page.
    const auto& changed = m_report.changedSections;
    if (records->hasCurrent() && std::find(changed.begin(), changed.end(), records->id()) != changed.end())
        records->setBookmark(records->bookmark());
    if (tell)
        tellProblems();
    emit synced();
    bool fresh = false;
    for (const NoteConflict& conflict : m_report.conflicts)
        fresh |= m_conflictsSeen.insert(QByteArray::number(conflict.sectionId) + conflict.versions.front()).second;
    for (const BookmarkConflict& conflict : m_report.bookmarkConflicts)
        fresh |= m_conflictsSeen.insert("b" + QByteArray::number(conflict.slot) + conflict.versions.front()).second;
    if (fresh && tell)
        emit conflictsArrived();
}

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
        !m_engine->settle(file, storeInWindow(file), conflict, text, error))
        return false;
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (records->hasCurrent() && records->id() == conflict.sectionId)
        records->setBookmark(records->bookmark());
    syncNow();
    return true;
}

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

void NotesInStepKeeper::keepDisplaced(qint64 sectionId, const QString& displaced, const QString& stored)
{
    platform::BookFile file;
    QString error;
    if (!m_engine || !openFile(&file, &error) ||
        !m_engine->keepDisplaced(file, sectionId, displaced, stored, &error)) {
        if (m_engine && m_told.insert(error).second)
            showMessage(m_context.platform.messageBox(), &m_context.window,
                        QStringLiteral("A note changed on another machine could not be kept in the "
                                       "notes folder:\r\n\r\n") + error);
        return;
    }
    if (!m_soon.isActive())
        m_soon.start();
}

} // namespace annotations
