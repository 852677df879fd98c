#include "bookdatabase.h"

#include "sqlite.h"
#include "textmatch.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace platform {
namespace {

constexpr std::array<const char*, 5> RequiredFields = {"ID", "body", "note", "page", "roman"};

// Read at open: more than the largest page (ten sections and the one after).
constexpr int FirstRead = 64;
// How long after open the worker starts unless it is needed sooner.
constexpr std::chrono::milliseconds WorkerStartDelay{100};
// Read by the worker per statement. Each statement is a read transaction of
// its own, so a note written meanwhile waits a few milliseconds at most.
constexpr int RestChunk = 4096;

constexpr const char* SectionsBetween = "SELECT ID, body, note, page, roman FROM tblMain "
                                        "WHERE ID > ?1 AND ID <= ?3 ORDER BY ID LIMIT ?2";
constexpr const char* AllSections =
    "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID LIMIT ?1";

// Adds the rows of a statement of the form above; the number added.
int appendRows(SqliteStatement& rows, BookIndex& index)
{
    int added = 0;
    while (rows.next()) {
        index.append(rows.integer(0), rows.value(3), rows.value(4), rows.value(2), rows.utf8(1));
        ++added;
    }
    return added;
}

// Reads into `index` every section with an ID after `after` and up to
// `upTo`, chunk by chunk, on a connection of its own. False when reading
// failed or the book was closed before the range was read.
bool readRange(const QString& path, SqliteConnection::Access access, qint64 after, qint64 upTo,
               BookIndex& index, const std::atomic<bool>& closing)
{
    SqliteConnection db;
    if (!db.open(path, access))
        return false;
    // Each page is read once, in order: a large cache would only hold the
    // book a second time while it is read.
    db.exec("PRAGMA cache_size = -256");
    SqliteStatement rows(db, SectionsBetween);
    qint64 last = after;
    while (!closing) {
        rows.reset();
        if (!rows.bind(1, last) || !rows.bind(2, RestChunk) || !rows.bind(3, upTo))
            return false;
        const int added = appendRows(rows, index);
        if (rows.failed())
            return false;
        if (added < RestChunk)
            return true;
        last = index.lastId();
    }
    return false;
}

// What the worker does: reads every section after those already in
// `index`, in a few key ranges read side by side, each on a connection and
// thread of its own, and joins them in key order. A range that could not be
// read ends the index there, so it never has a gap.
BookIndex readRest(const QString& path, SqliteConnection::Access access, BookIndex index,
                   std::shared_future<void> startReading, const std::atomic<bool>& closing)
{
    using namespace std::chrono_literals;
    if (startReading.valid()) {
        while (startReading.wait_for(10ms) != std::future_status::ready) {
            if (closing)
                return index;
        }
    }
    qint64 lastId = index.lastId();
    {
        SqliteConnection db;
        if (db.open(path, access)) {
            SqliteStatement last(db, "SELECT max(ID) FROM tblMain");
            if (last.next())
                lastId = std::max(lastId, last.integer(0));
        }
    }
    const int parts = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u));
    std::vector<qint64> bounds;
    for (int k = 0; k <= parts; ++k) {
        const __int128 span = __int128(lastId) - index.lastId();
        bounds.push_back(index.lastId() + qint64(span * k / parts));
    }
    // Room for each range, as address space only: the folded text is about
    // as long as the text, and IDs are mostly dense (each row takes some
    // bytes of the file, which bounds a guess from sparse ones).
    const std::size_t fileBytes = std::size_t(QFileInfo(path).size());
    const auto reserve = [&](BookIndex& into, int from, int to) {
        const std::size_t span = std::size_t(bounds[std::size_t(to)] - bounds[std::size_t(from)]);
        into.reserve(std::min(span, fileBytes / 16), fileBytes / std::size_t(parts) * 2);
    };
    std::vector<BookIndex> pieces(std::size_t(parts - 1));
    std::vector<char> complete(std::size_t(parts), 0);
    std::vector<std::thread> readers;
    for (int k = 1; k < parts; ++k) {
        readers.emplace_back([&, k] {
            BookIndex& piece = pieces[std::size_t(k - 1)];
            reserve(piece, k, k + 1);
            complete[std::size_t(k)] = readRange(path, access, bounds[std::size_t(k)],
                                                 bounds[std::size_t(k + 1)], piece, closing);
        });
    }
    reserve(index, 0, parts);
    complete[0] = readRange(path, access, bounds[0], bounds[1], index, closing);
    for (std::thread& reader : readers)
        reader.join();
    for (int k = 1; k < parts && complete[std::size_t(k - 1)]; ++k)
        index.append(std::move(pieces[std::size_t(k - 1)]));
    index.finishPageIndex();
    return index;
}
// The reader's wording for an SQLite failure while reading the book.
QString readFailureReason(const SqliteConnection& db)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_NOTADB: return QStringLiteral("This file is not a book database.");
    case SQLITE_CORRUPT: return QStringLiteral("The book file is damaged.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("The book is in use by another program.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("The file cannot be read.");
    default: return QStringLiteral("The book cannot be read: %1").arg(db.lastMessage());
    }
}

QString writeFailureReason(const SqliteConnection& db)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(
            "The note could not be stored: the book is in use by another program.");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return QStringLiteral("The note could not be stored: the book file cannot be written.");
    case SQLITE_FULL: return QStringLiteral("The note could not be stored: the disk is full.");
    default: return QStringLiteral("The note could not be stored: %1").arg(db.lastMessage());
    }
}

// SQLite writes its journal beside the file, so a book in a folder that
// cannot be written cannot be written either.
bool canWrite(const QFileInfo& file)
{
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

} // namespace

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

    ~Impl();

    bool reading() const { return rest.valid(); }
    // Empty when the book holds tblMain with all five fields; the reason
    // otherwise.
    QString checkSchema();
    // Whether ID is the table's integer key, so that the book can be read
    // in key order a part at a time.
    bool isKeyed();
    bool readFirstSections(bool keyed, std::shared_future<void> startReading);
    void startWorker();
    void takeOverWorkersIndex();
    void readWhatTheWorkerLeft();
    void awaitWholeBook();
};

BookDatabase::Impl::~Impl()
{
    closing = true;
    if (worker.joinable())
        worker.join();
}

QString BookDatabase::Impl::checkSchema()
{
    {
        SqliteStatement table(db, "SELECT name FROM sqlite_master "
                                  "WHERE type = 'table' AND name = 'tblMain' COLLATE NOCASE");
        const bool found = table.next();
        if (table.failed())
            return readFailureReason(db);
        if (!found)
            return QStringLiteral("The book has no table tblMain.");
    }
    SqliteStatement columns(db, "SELECT name FROM pragma_table_info('tblMain')");
    QStringList names;
    while (columns.next())
        names.append(columns.value(0).toString());
    if (columns.failed())
        return readFailureReason(db);
    for (const char* field : RequiredFields) {
        if (!names.contains(QLatin1String(field), Qt::CaseInsensitive))
            return QStringLiteral("The table tblMain has no field %1.").arg(QLatin1String(field));
    }
    return {};
}

bool BookDatabase::Impl::isKeyed()
{
    SqliteStatement key(db, "SELECT count(*) = 1 AND max(name = 'ID' COLLATE NOCASE "
                            "AND upper(type) = 'INTEGER') FROM pragma_table_info('tblMain') "
                            "WHERE pk > 0");
    return key.next() && key.integer(0) == 1;
}

bool BookDatabase::Impl::readFirstSections(bool keyed, std::shared_future<void> startReading)
{
    // A table keyed otherwise is read whole here, as it cannot be read on
    // in key order.
    SqliteStatement rows(db, AllSections);
    if (!rows.bind(1, keyed ? FirstRead : -1))
        return false;
    const int added = appendRows(rows, index);
    if (rows.failed())
        return false;
    if (!keyed || added < FirstRead) {
        index.finishPageIndex();
        return true;
    }
    // The worker only reads; a book that can be read only as immutable is
    // read that way on every connection.
    const auto workerAccess = access == SqliteConnection::Access::Immutable
                                  ? SqliteConnection::Access::Immutable
                                  : SqliteConnection::Access::ReadOnly;
    std::packaged_task<BookIndex()> task(
        [path = fileName, access = workerAccess, first = index, startReading, this]() mutable {
            return readRest(path, access, std::move(first), std::move(startReading), closing);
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
    readWhatTheWorkerLeft();
    for (const auto& [at, note] : notesWhileReading)
        index.setNote(at, note);
    notesWhileReading.clear();
}

// A range the worker could not read (a connection refused, say) ends its
// index early. What it left is read here on the book's own connection, so
// the book is never shown short while it can be read at all; when the
// worker read everything this is one look-up past the last key.
void BookDatabase::Impl::readWhatTheWorkerLeft()
{
    SqliteStatement rows(db, SectionsBetween);
    bool added = false;
    for (;;) {
        rows.reset();
        if (!rows.bind(1, index.lastId()) || !rows.bind(2, RestChunk) ||
            !rows.bind(3, std::numeric_limits<qint64>::max()))
            break;
        const int count = appendRows(rows, index);
        added = added || count > 0;
        if (rows.failed() || count < RestChunk)
            break;
    }
    if (added)
        index.finishPageIndex();
}

void BookDatabase::Impl::awaitWholeBook()
{
    if (!reading())
        return;
    using namespace std::chrono_literals;
    startWorker();
    const bool busy = rest.wait_for(0s) != std::future_status::ready &&
                      qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    takeOverWorkersIndex();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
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
    auto fail = [&](const QString& reason) {
        if (error)
            *error = {QDir::toNativeSeparators(path), reason};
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

    auto impl = std::make_unique<Impl>();
    impl->fileName = path;
    const bool writable = mode == OpenMode::Normal && canWrite(file);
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
    if (!impl->readFirstSections(impl->isKeyed(), std::move(startReading)))
        return fail(readFailureReason(impl->db));
    // A stored note must survive a power cut; the journal mode of the file
    // is left as the file has it.
    if (!impl->readOnly)
        impl->db.exec("PRAGMA synchronous = FULL");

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

const FoldedBodies& BookDatabase::foldedBodies() const
{
    return index().foldedBodies();
}

bool BookDatabase::writeNote(std::size_t index, const QVariant& note, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!hasSection(index))
        return fail(
            QStringLiteral("The note could not be stored: the section is not in the book."));
    if (d->readOnly)
        return fail(QStringLiteral("The note could not be stored: the book is open read-only."));

    const QVariant stored = note.isNull() ? QVariant() : QVariant(note.toString());
    SqliteConnection& db = d->db;
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail(writeFailureReason(db));
    SqliteStatement update(db, "UPDATE tblMain SET note = ? WHERE ID = ?");
    const bool updated =
        update.bind(1, stored) && update.bind(2, d->index.id(index)) && update.run();
    if (!updated || db.changes() == 0) {
        const QString reason =
            updated ? QStringLiteral(
                          "The note could not be stored: the section is no longer in the book.")
                    : writeFailureReason(db);
        db.exec("ROLLBACK");
        return fail(reason);
    }
    if (!db.exec("COMMIT")) {
        const QString reason = writeFailureReason(db);
        db.exec("ROLLBACK");
        return fail(reason);
    }
    d->index.setNote(index, stored);
    if (d->reading())
        d->notesWhileReading.emplace_back(index, stored);
    if (d->sections)
        (*d->sections)[index].note = stored;
    return true;
}

} // namespace platform
