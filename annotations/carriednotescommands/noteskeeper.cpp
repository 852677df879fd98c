// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotescommands/noteskeeper.h"

#include "annotations/carriednotescommands/notescommands.h"
#include "annotations/carriednotes/notesources.h"
#include "platform/files/privatefiles.h"

#include "core/messages.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/emptynote.h"
#include "platform/book/recordset.h"
#include "platform/desktop/platform.h"
#include "reading/datacontrol.h"

#include <QDateTime>
#include <QPointer>

namespace annotations {
namespace {

// How often the keeper looks whether the book has been read.
constexpr int BookReadPollMs = 200;

bool holdsNotes(const platform::BookIndex& index)
{
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (platform::holdsReadersWords(index.note(i)))
            return true;
    }
    return false;
}

} // namespace

struct NotesKeeper::StartResult {
    std::optional<BookIdentity> identity;
    BackupResult backup;
    std::optional<NewEditionOffer> offer;
};

NotesKeeper::NotesKeeper(reading::ReadingContext context, NotesCommands& commands, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_commands(commands)
{
    m_waitForBook.setInterval(BookReadPollMs);
    connect(&m_waitForBook, &QTimer::timeout, this, [this] {
        platform::RecordSet* records = m_context.datMain.Recordset();
        if (!records) {
            m_waitForBook.stop();
            return;
        }
        if (records->database()->isFullyRead()) {
            m_waitForBook.stop();
            // A book without notes needs knowing only to be offered a backup.
            if (holdsNotes(records->database()->index()) || !listBackups(folder()).empty())
                startWorker();
            else
                m_startDone = true;
        }
    });
}

NotesKeeper::~NotesKeeper()
{
    if (m_worker.joinable())
        m_worker.join();
}

QString NotesKeeper::folder() const
{
    return platform::backupsFolder(m_context.platform.locations().userDataRoot);
}

void NotesKeeper::startAfterReading()
{
    if (folder().isEmpty() || !m_context.datMain.Recordset())
        return;
    m_waitForBook.start();
}

void NotesKeeper::startWorker()
{
    platform::BookDatabase& book = *m_context.datMain.Recordset()->database();
    if (!book.damageReport().isEmpty()) {
        // A book damaged in places cannot be read whole for its fingerprint,
        // and the reader has been told of the damage: the notes that can be
        // read are kept all the same, from a book not known, which offers
        // no new edition.
        StartResult result;
        if (holdsNotes(book.index()))
            result.backup = backUpNotes(openBookNotes(book, std::nullopt), folder(),
                                        QDateTime::currentDateTimeUtc());
        startFinished(result);
        return;
    }
    // The bodies were hashed as the book was read: the notes and those
    // hashes are taken here, and the fingerprint over them, the backup and
    // the look at the backups on a thread of their own.
    NotesFile notes = openBookNotes(book, std::nullopt);
    m_worker = std::thread([this, notes = std::move(notes), bodies = *openBookHashes(book),
                            folder = folder()]() mutable {
        StartResult result;
        notes.book = identityOf(bodies);
        result.identity = notes.book;
        if (notes.notes.empty())
            result.offer = newEditionOffer(*notes.book, folder);
        else
            result.backup = backUpNotes(notes, folder, QDateTime::currentDateTimeUtc());
        QMetaObject::invokeMethod(this, [this, result] { startFinished(result); },
                                  Qt::QueuedConnection);
    });
}

void NotesKeeper::startFinished(const StartResult& result)
{
    if (m_worker.joinable())
        m_worker.join();
    m_startDone = true;
    m_identity = result.identity;
    if (m_ending)
        return;
    if (result.backup.outcome == BackupResult::Outcome::Failed)
        reportFailure(result.backup.error);
    platform::RecordSet* records = m_context.datMain.Recordset();
    // The reader may have begun a note meanwhile: then the book is no
    // longer without notes.
    if (!result.offer || !records || holdsNotes(records->database()->index()))
        return;
    if (askYesNo(m_context.platform.messageBox(), &m_context.window,
                 newEditionQuestion(*result.offer))) {
        m_commands.importFrom(result.offer->backupPath);
        return;
    }
    QString error;
    if (!declineNewEdition(*result.identity, *result.offer, folder(), &error))
        reportFailure(error);
}

void NotesKeeper::backUpAtEnd(bool tell)
{
    m_ending = true;
    m_waitForBook.stop();
    if (m_worker.joinable())
        m_worker.join();
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (folder().isEmpty() || !records)
        return;
    const std::shared_ptr<platform::BookDatabase> book = records->database();
    // A book without notes is never backed up, and knowing that costs no
    // reading of the bodies; what another writer stored counts too.
    book->readNotesChangedElsewhere();
    if (!holdsNotes(book->index()))
        return;
    // The identity is known from the start, or taken now from the hashes
    // of the book's read; a book damaged in places is not known.
    const NotesFile notes = openBookNotes(*book, m_identity ? m_identity : openBookIdentity(*book));
    const BackupResult result = backUpNotes(notes, folder(), QDateTime::currentDateTimeUtc());
    if (result.outcome == BackupResult::Outcome::Failed && tell)
        reportFailure(result.error);
}

void NotesKeeper::reportFailure(const QString& error)
{
    if (m_told)
        return;
    m_told = true;
    showMessage(m_context.platform.messageBox(), &m_context.window,
                FailedMessage + QStringLiteral("\r\n\r\n") + error,
                platform::MessageIcon::Exclamation);
}

} // namespace annotations
