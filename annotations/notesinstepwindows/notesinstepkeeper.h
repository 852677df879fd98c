// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/notesinstep.h"
#include "reading/readingcontext.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace platform {
class FolderWatcher;
class KeptFile;
}

namespace annotations {

class NoteBox;

// Keeps the open book's notes and the bookmarks in step with the notes
// folder while the window is open: it merges at start, whenever the folder
// says a file changed (and every 30 s besides, for folders that never say),
// and once more as the window closes. A change from another machine shows at
// once, on the page the reader is on; a note the reader is typing is never
// replaced (it is taken in against what they saw). A folder that is not
// there stops nothing: the journal catches up when it is back.
class NotesInStepKeeper : public QObject {
    Q_OBJECT
public:
    // While it lives, a note another writer stored where the reader typed
    // is kept in the journal as a conflict; with no folder, or the folder
    // away, `fallback` keeps it (the file of replaced notes).
    NotesInStepKeeper(reading::ReadingContext context, UserSettings& settings, NoteBox& noteBox,
                      platform::KeepReplacedNote fallback, std::function<void()> bookmarksChanged,
                      QObject* parent = nullptr);
    ~NotesInStepKeeper() override;

    // The folder of the settings, once the book is open.
    void start();
    // Sets the folder after checking it against the book, and merges at
    // once; "" stops. False with `why` when the folder is refused.
    bool setFolder(const QString& folder, QString* why);
    const QString& folder() const { return m_settings.NotesFolder; }
    // This machine's id in the folder; empty while no folder is kept.
    QString machineId() const { return m_engine ? m_engine->machine().id : QString(); }

    // One merge now; when `tell`, the reader hears of what could not be
    // read (once each) and sees notes changed on two machines.
    void syncNow(bool tell = true);
    const SyncReport& lastReport() const { return m_report; }
    // The bookmarks changed here: merged in a moment when they differ from
    // what the last merge left.
    void bookmarksEdited();
    bool hasSynced() const { return m_synced; }

    // The reader's choice in "Notes Changed on Two Machines".
    bool settle(const NoteConflict& conflict, const std::optional<QString>& text, QString* error);
    bool settle(const BookmarkConflict& conflict, const BookmarkValue& value, QString* error);

    static constexpr int RescanMs = 30000;
    // How long after a change notice the folder is read: a sync tool
    // writes a file in several steps.
    static constexpr int SettleMs = 300;

signals:
    // A merge has run (or the folder changed): windows showing its state
    // show it again.
    void synced();
    // New notes changed on two machines are waiting for the reader.
    void conflictsArrived();

private:
    // The note box stored an edit: into the journal at once.
    void recordStore(qint64 sectionId, const QString& note);
    // A note the reader typed is about to replace another writer's: both
    // kept until the reader chooses.
    bool keepReplaced(const platform::NoteChange& replaced, QString* error);
    // The section as a record names it, from the open book.
    std::optional<RecordSection> sectionOf(qint64 sectionId) const;
    bool makeEngine(QString* why);
    void tellProblems();
    bool openFile(platform::BookFile* file, QString* why) const;

    reading::ReadingContext m_context;
    UserSettings& m_settings;
    platform::KeepReplacedNote m_fallback;
    std::function<void()> m_bookmarksChanged;
    std::unique_ptr<NotesInStep> m_engine;
    std::unique_ptr<platform::FolderWatcher> m_watcher;
    std::unique_ptr<platform::KeptFile> m_keptFolder;
    QTimer m_soon;
    SyncReport m_report;
    BookmarkSlots m_lastMarks;
    bool m_synced = false;
    bool m_syncing = false;
    std::set<QString> m_told;
    std::set<QByteArray> m_conflictsSeen;
};

} // namespace annotations
