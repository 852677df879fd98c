// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookdatabase.h"

#include "bookfile.h"
#include "keyrangereader.h"
#include "sqlite.h"
#include "textmatch.h"

#include "platform/files/keptfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

// Read at open: more than the largest page (ten sections and the one after).
constexpr int FirstRead = 64;
// Read after a section that a find went to ahead of the worker: the rest
// of the largest page and the one after it.
constexpr int SectionsShownAfterAHit = 10;
// How long after open the worker starts unless it is needed sooner.
constexpr std::chrono::milliseconds WorkerStartDelay{100};
constexpr const char* FirstSections =
    "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID LIMIT ?1";

std::function<void(bool)>& waitNotice()
{
    static std::function<void(bool)> notice;
    return notice;
}

KeepReplacedNote& replacedNoteKeeper()
{
    static KeepReplacedNote keeper;
    return keeper;
}

// "p.12 (ID 40)" for the section with that ID, as far as the index knows it.
QString sectionPlace(const BookIndex& index, qint64 id)
{
    const std::optional<std::size_t> at = index.indexOfId(id);
    const QVariant page = at ? index.page(*at) : QVariant();
    return page.isNull() ? QStringLiteral("ID %1").arg(id)
                         : QStringLiteral("p.%1 (ID %2)").arg(page.toString()).arg(id);
}

QString unreadPartText(const BookIndex& index, const UnreadPart& part)
{
    if (!part.afterId && !part.resumedAtId)
        return QStringLiteral("every section");
    if (!part.afterId)
        return QStringLiteral("the sections before %1").arg(sectionPlace(index, *part.resumedAtId));
    if (!part.resumedAtId)
        return QStringLiteral("the sections after %1 to the end of the book")
            .arg(sectionPlace(index, *part.afterId));
    return QStringLiteral("the sections between %1 and %2")
        .arg(sectionPlace(index, *part.afterId), sectionPlace(index, *part.resumedAtId));
}

} // namespace

bool BookDatabase::canWrite(const QString& path)
{
    return SqliteConnection::canWrite(path);
}

QString BookOpenError::message() const
{
    return fileName + QStringLiteral("\r\n\r\n") + reason;
}

struct BookDatabase::Impl {
    QString fileName;
    SqliteConnection db;
    SqliteConnection::Access access = SqliteConnection::Access::ReadOnly;
    bool readOnly = false;
    // The sections read so far; the whole book once the worker's index is
    // taken over. Only the GUI thread touches it.
    BookIndex index;
    std::unique_ptr<SqliteStatement> bodyById;
    std::unique_ptr<std::vector<Section>> sections;

    // The worker reading the rest of the book, and its result. It starts a
    // moment after open, once the first page is on screen, or as soon as
    // something needs a section it reads.
    std::packaged_task<BookIndex()> readingTask;
    std::unique_ptr<QObject> startTimer;
    std::thread worker;
    std::future<BookIndex> rest;
    std::atomic<bool> closing{false};
    // Notes stored while the worker reads: it copied the first sections
    // before they were written, so they are written into its index too.
    std::vector<std::pair<std::size_t, QVariant>> notesWhileReading;
    // What a damaged part of the file kept from being read, and how many
    // rows SQLite counts in the table once the book is read (-1: not
    // counted): a damaged page can hide sections from a read in key order
    // without an error, but not from the count.
    std::vector<UnreadPart> unread;
    std::atomic<qint64> rowsInFile{-1};
    // SQLite's count of the changes other connections committed, as last
    // seen: a new value means the notes may have changed underneath.
    std::optional<qint64> dataVersion;
    // No export or save writes over the book, nor over SQLite's files
    // beside it, while it is open.
    std::unique_ptr<KeptFile> kept;

    ~Impl();

    bool reading() const { return rest.valid(); }
    // How the connections that only read open the book: a book that can be
    // read only as immutable is read that way on every connection.
    SqliteConnection::Access readerAccess() const
    {
        return access == SqliteConnection::Access::Immutable ? SqliteConnection::Access::Immutable
                                                             : SqliteConnection::Access::ReadOnly;
    }
    // Empty when the book holds tblMain with all five fields; the reason
    // otherwise.
    QString checkSchema();
    bool readFirstSections(std::shared_future<void> startReading);
    bool readPastDamage();
    void startWorker();
    void takeOverWorkersIndex();
    void awaitWholeBook();
    std::optional<qint64> readDataVersion();
    // Sets every note of the index to what the file holds; whether one
    // changed.
    bool reloadNotes();
    // The notes stored: into the index, and into the worker's once taken.
    void noteStored(std::size_t index, const QVariant& note);
};

std::optional<qint64> BookDatabase::Impl::readDataVersion()
{
    SqliteStatement version(db, "PRAGMA data_version");
    if (!version.next())
        return std::nullopt;
    return version.integer(0);
}

bool BookDatabase::Impl::reloadNotes()
{
    std::vector<std::pair<std::size_t, QVariant>> held;
    SqliteStatement notes(db, "SELECT ID, note FROM tblMain WHERE note IS NOT NULL ORDER BY ID");
    while (notes.next()) {
        if (const std::optional<std::size_t> at = index.indexOfId(notes.integer(0)))
            held.emplace_back(*at, notes.value(1));
    }
    // A file that cannot be read to its end leaves the notes as they were:
    // a note missing from a short read is not a note removed.
    if (notes.failed())
        return false;
    std::vector<std::size_t> changed;
    const std::vector<std::pair<std::size_t, QVariant>> before = index.notes();
    auto was = before.begin();
    auto now = held.begin();
    while (was != before.end() || now != held.end()) {
        if (now == held.end() || (was != before.end() && was->first < now->first)) {
            changed.push_back(was->first);
            index.setNote(was->first, {});
            ++was;
        } else if (was == before.end() || now->first < was->first) {
            changed.push_back(now->first);
            index.setNote(now->first, now->second);
            ++now;
        } else {
            if (!sameNote(was->second, now->second)) {
                changed.push_back(now->first);
                index.setNote(now->first, now->second);
            }
            ++was;
            ++now;
        }
    }
    if (sections) {
        for (const std::size_t at : changed)
            (*sections)[at].note = index.note(at);
    }
    return !changed.empty();
}

void BookDatabase::Impl::noteStored(std::size_t at, const QVariant& note)
{
    const QVariant value = note.isNull() ? QVariant() : QVariant(note.toString());
    index.setNote(at, value);
    if (reading())
        notesWhileReading.emplace_back(at, value);
    if (sections)
        (*sections)[at].note = value;
}

BookDatabase::Impl::~Impl()
{
    closing = true;
    if (worker.joinable())
        worker.join();
}

QString BookDatabase::Impl::checkSchema()
{
    return checkBookSchema(db);
}

bool BookDatabase::Impl::readFirstSections(std::shared_future<void> startReading)
{
    SqliteStatement rows(db, FirstSections);
    if (!rows.bind(1, FirstRead))
        return false;
    int added = 0;
    for (; rows.next(); ++added) {
        // A row out of key order: the file's pages are out of place.
        if (added > 0 && rows.integer(0) <= index.lastId()) {
            unread.push_back({index.lastId(), std::nullopt});
            index.finishPageIndex();
            rowsInFile = countRows(db);
            return true;
        }
        index.append(rows.integer(0), rows.value(3), rows.value(4), rows.value(2), rows.utf8(1));
    }
    if (rows.failed())
        return readPastDamage();
    if (added < FirstRead) {
        index.finishPageIndex();
        rowsInFile = countRows(db);
        return true;
    }
    std::packaged_task<BookIndex()> task(
        [path = fileName, access = readerAccess(), first = index, startReading, this]() mutable {
            BookIndex read =
                readRest(path, access, std::move(first), std::move(startReading), closing);
            rowsInFile = countRows(path, access);
            return read;
        });
    rest = task.get_future();
    readingTask = std::move(task);
    // On a thread with an event loop the worker waits until the window has
    // had its time to show the first page: its threads would compete with
    // that for the processor and the memory map.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        startTimer = std::make_unique<QObject>();
        QTimer::singleShot(WorkerStartDelay, startTimer.get(), [this] { startWorker(); });
    } else {
        startWorker();
    }
    return true;
}

// The first sections could not all be read: the book is read
// whole here, going on past each damaged part, so that what can be read is
// shown and the reader is told what could not.
bool BookDatabase::Impl::readPastDamage()
{
    if (db.lastPrimaryCode() != SQLITE_CORRUPT && db.lastPrimaryCode() != SQLITE_NOTADB)
        return false;
    readRemainder(db, index, unread);
    if (index.size() == 0)
        return false;
    index.finishPageIndex();
    rowsInFile = countRows(db);
    return true;
}

void BookDatabase::Impl::startWorker()
{
    if (readingTask.valid())
        worker = std::thread(std::move(readingTask));
}

void BookDatabase::Impl::takeOverWorkersIndex()
{
    startWorker();
    index = rest.get();
    worker.join();
    // A range the worker could not read (a connection refused, say) ends
    // its index early. What it left is read here on the book's own
    // connection, so the book is never shown short while it can be read at
    // all; when the worker read everything this is one look-up past the
    // last key.
    readRemainder(db, index, unread);
    for (const auto& [at, note] : notesWhileReading)
        index.setNote(at, note);
    notesWhileReading.clear();
}

void BookDatabase::Impl::awaitWholeBook()
{
    if (!reading())
        return;
    using namespace std::chrono_literals;
    startWorker();
    const bool busy = rest.wait_for(0s) != std::future_status::ready && waitNotice();
    if (busy)
        waitNotice()(true);
    takeOverWorkersIndex();
    if (busy)
        waitNotice()(false);
}

void BookDatabase::setWaitNotice(std::function<void(bool waiting)> notice)
{
    waitNotice() = std::move(notice);
}

std::shared_ptr<BookDatabase> BookDatabase::open(const QString& path, BookOpenError* error,
                                                 OpenMode mode)
{
    return open(path, error, mode, {});
}

std::shared_ptr<BookDatabase> BookDatabase::open(const QString& path, BookOpenError* error,
                                                 OpenMode mode,
                                                 std::shared_future<void> startReading)
{
    std::unique_ptr<Impl> impl;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = {QDir::toNativeSeparators(path), reason};
        // A refused book and the files beside it are left as they were.
        if (impl)
            impl->db.closeRefused();
        return std::shared_ptr<BookDatabase>();
    };

    const QFileInfo file(path);
    if (!file.exists())
        return fail(QStringLiteral("The file does not exist."));
    if (!file.isFile())
        return fail(QStringLiteral("This file is not a book database."));
    // SQLite takes an empty file for an empty database; to the reader it is
    // no book at all.
    if (file.size() == 0)
        return fail(QStringLiteral("This file is not a book database."));

    impl = std::make_unique<Impl>();
    impl->fileName = path;
    const bool writable = mode == OpenMode::Normal && canWrite(path);
    // A book asked for read-only may be written by another connection
    // meanwhile, so only a book that cannot be written is read as immutable.
    const auto access = writable                      ? SqliteConnection::Access::ReadWrite
                        : mode == OpenMode::ReadOnly ? SqliteConnection::Access::ReadOnly
                                                     : SqliteConnection::Access::Immutable;
    impl->access = access;
    if (!impl->db.open(path, access))
        return fail(readFailureReason(impl->db));
    impl->readOnly = !writable || impl->db.isReadOnly();

    const QString schemaProblem = impl->checkSchema();
    if (!schemaProblem.isEmpty())
        return fail(schemaProblem);
    if (!impl->readFirstSections(std::move(startReading)))
        return fail(readFailureReason(impl->db));
    // A stored note must survive a power cut; the journal mode of the file
    // is left as the file has it.
    if (!impl->readOnly && !impl->db.syncEveryCommit())
        return fail(writeFailureReason(impl->db, path));
    if (!impl->readOnly)
        impl->db.checkpointOnClose();
    impl->kept = std::make_unique<KeptFile>(path, KeptFile::Kind::Book, QStringLiteral("the book"));
    impl->dataVersion = impl->readDataVersion();

    return std::shared_ptr<BookDatabase>(new BookDatabase(std::move(impl)));
}

BookDatabase::BookDatabase(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

BookDatabase::~BookDatabase() = default;

QString BookDatabase::fileName() const
{
    return d->fileName;
}

bool BookDatabase::isReadOnly() const
{
    return d->readOnly;
}

bool BookDatabase::isFullyRead() const
{
    using namespace std::chrono_literals;
    if (d->reading() && d->rest.wait_for(0s) == std::future_status::ready)
        d->takeOverWorkersIndex();
    return !d->reading();
}

QString BookDatabase::damageReport() const
{
    const qint64 read = qint64(d->index.size());
    const qint64 counted = d->rowsInFile;
    const bool miscounted = counted >= 0 && counted != read;
    if (d->unread.empty() && !miscounted)
        return {};
    QStringList parts;
    for (const UnreadPart& part : d->unread)
        parts.append(unreadPartText(d->index, part));
    if (miscounted)
        parts.append((parts.isEmpty() ? QStringLiteral("the others: the file counts %1 sections")
                                      : QStringLiteral("the file counts %1 sections"))
                         .arg(counted));
    return QStringLiteral("The book file is damaged. Velmarin could read %1 of it; it could not "
                          "read %2. Only the sections read are shown, and finds search only "
                          "those.")
        .arg(read == 1 ? QStringLiteral("1 section") : QStringLiteral("%1 sections").arg(read),
             parts.join(QStringLiteral("; ")));
}

bool BookDatabase::hasSection(std::size_t index) const
{
    if (index >= d->index.size())
        d->awaitWholeBook();
    return index < d->index.size();
}

std::size_t BookDatabase::sectionCount() const
{
    d->awaitWholeBook();
    return d->index.size();
}

const BookIndex& BookDatabase::readIndex() const
{
    return d->index;
}

const BookIndex& BookDatabase::index() const
{
    d->awaitWholeBook();
    return d->index;
}

std::optional<std::size_t> BookDatabase::indexOfId(qint64 id) const
{
    if (d->reading() && id > d->index.lastId())
        d->awaitWholeBook();
    return d->index.indexOfId(id);
}

QVariant BookDatabase::body(std::size_t index) const
{
    if (!hasSection(index))
        return {};
    if (!d->bodyById)
        d->bodyById = std::make_unique<SqliteStatement>(
            d->db, "SELECT body FROM tblMain WHERE ID = ?1");
    SqliteStatement& query = *d->bodyById;
    query.reset();
    if (!query.bind(1, d->index.id(index)) || !query.next())
        return {};
    QVariant text = query.value(0);
    query.reset(); // no read transaction left open between calls
    return text;
}

const std::vector<Section>& BookDatabase::sections() const
{
    if (!d->sections) {
        const BookIndex& book = index();
        auto sections = std::make_unique<std::vector<Section>>();
        sections->reserve(book.size());
        SqliteStatement bodies(d->db, "SELECT ID, body FROM tblMain ORDER BY ID");
        bool more = bodies.next();
        for (std::size_t i = 0; i < book.size(); ++i) {
            while (more && bodies.integer(0) < book.id(i))
                more = bodies.next();
            const bool found = more && bodies.integer(0) == book.id(i);
            sections->push_back({book.id(i), book.page(i), found ? bodies.value(1) : QVariant(),
                                 book.note(i), book.roman(i)});
        }
        d->sections = std::move(sections);
    }
    return *d->sections;
}

qsizetype BookDatabase::findBody(const TextMatcher& matcher, std::size_t from) const
{
    if (!isFullyRead()) {
        BookIndex& read = d->index;
        const qsizetype found = read.foldedBodies().findForward(matcher, from);
        if (found >= 0)
            return found;
        // What is not folded yet is searched on the file. A text it lacks
        // is answered at once. For one it holds, the sections up to the
        // hit and the page's sections after it are added to the index
        // without their folded bodies: that is all the record set needs to
        // make the hit current, and the worker reads on meanwhile.
        const std::size_t start =
            std::min(std::max(from, read.foldedBodies().size()), read.size());
        const qint64 after = start > 0 ? read.id(start - 1) : 0;
        const BodyHit hit = firstBodyHit(d->fileName, d->readerAccess(), after,
                                         lastKey(d->db, read.lastId()), matcher, read,
                                         SectionsShownAfterAHit);
        if (hit.readable && !hit.found)
            return -1;
        if (hit.found) {
            readUnfoldedAfter(d->db, read, SectionsShownAfterAHit);
            if (const std::optional<std::size_t> at = read.indexOfId(hit.id))
                return qsizetype(*at);
        }
    }
    return index().foldedBodies().findForward(matcher, from);
}

void BookDatabase::checkpoint()
{
    if (!d->readOnly)
        d->db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

const FoldedBodies& BookDatabase::foldedBodies() const
{
    return index().foldedBodies();
}

void BookDatabase::setReplacedNoteKeeper(KeepReplacedNote keeper)
{
    replacedNoteKeeper() = std::move(keeper);
}

bool BookDatabase::writeNote(std::size_t index, const QVariant& note, const QVariant& seen,
                             QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!hasSection(index))
        return fail(QStringLiteral("The note could not be stored: the section is not in the book."));
    if (d->readOnly)
        return fail(QStringLiteral("The note could not be stored: the book is open read-only."));
    const std::vector<NoteChange> change{{d->index.id(index), note, seen}};
    std::vector<NoteChange> heldOther;
    if (!storeNoteChanges(d->db, d->fileName, change, replacedNoteKeeper(), &heldOther, error))
        return false;
    // Without a keeper another writer's note stays where it is.
    if (!heldOther.empty() && !sameNote(heldOther.front().seen, note) && !replacedNoteKeeper()) {
        d->noteStored(index, heldOther.front().seen);
        return fail(QStringLiteral("The note could not be stored: another program changed it "
                                   "while you typed."));
    }
    d->noteStored(index, note);
    return true;
}

bool BookDatabase::writeNoteChanges(const std::vector<NoteChange>& changes,
                                    std::vector<NoteChange>* heldOther, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    std::vector<std::size_t> places;
    places.reserve(changes.size());
    for (const NoteChange& change : changes) {
        const std::optional<std::size_t> at = indexOfId(change.id);
        if (!at)
            return fail(
                QStringLiteral("The note could not be stored: the section is not in the book."));
        places.push_back(*at);
    }
    if (d->readOnly && !changes.empty())
        return fail(QStringLiteral("The note could not be stored: the book is open read-only."));
    std::vector<NoteChange> others;
    if (!storeNoteChanges(d->db, d->fileName, changes, {}, &others, error))
        return false;
    // What another writer holds is the index's now too; the rest is stored.
    std::size_t other = 0;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (other < others.size() && others[other].id == changes[k].id) {
            d->noteStored(places[k], others[other].seen);
            ++other;
        } else {
            d->noteStored(places[k], changes[k].note);
        }
    }
    if (heldOther)
        *heldOther = std::move(others);
    return true;
}

bool BookDatabase::readNotesChangedElsewhere()
{
    const std::optional<qint64> version = d->readDataVersion();
    if (!version || version == d->dataVersion)
        return false;
    d->dataVersion = version;
    // The worker may have read a section before the other writer changed
    // it: the notes are read again over the whole book.
    d->awaitWholeBook();
    return d->reloadNotes();
}

} // namespace platform
