#include "bookdatabase.h"

#include "sqlite.h"
#include "textmatch.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>

namespace platform {
namespace {

constexpr std::array<const char*, 5> RequiredFields = {"ID", "body", "note", "page", "roman"};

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
    bool readOnly = false;
    std::vector<Section> sections;
    mutable std::unique_ptr<FoldedBodies> foldedBodies;

    // Empty when the book holds tblMain with all five fields; the reason
    // otherwise.
    QString checkSchema();
    bool loadSections();
};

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

bool BookDatabase::Impl::loadSections()
{
    SqliteStatement rows(db, "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID");
    while (rows.next())
        sections.push_back(
            {rows.integer(0), rows.value(3), rows.value(1), rows.value(2), rows.value(4)});
    return !rows.failed();
}

std::shared_ptr<BookDatabase> BookDatabase::open(const QString& path, BookOpenError* error,
                                                 OpenMode mode)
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
    if (!impl->db.open(path, access))
        return fail(readFailureReason(impl->db));
    impl->readOnly = !writable || impl->db.isReadOnly();

    const QString schemaProblem = impl->checkSchema();
    if (!schemaProblem.isEmpty())
        return fail(schemaProblem);
    if (!impl->loadSections())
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

const std::vector<Section>& BookDatabase::sections() const
{
    return d->sections;
}

FoldedBodies::FoldedBodies(const std::vector<Section>& sections)
{
    std::size_t units = 0;
    for (const Section& section : sections)
        units += std::size_t(section.body.toString().size());
    m_text.reserve(units); // exact for ASCII, a first guess otherwise
    m_starts.reserve(sections.size() + 1);
    m_starts.push_back(0);
    for (const Section& section : sections) {
        const QByteArray folded = foldCase(section.body.toString()).toUtf8();
        m_text.append(folded.constData(), std::size_t(folded.size()));
        m_starts.push_back(m_text.size());
    }
}

const FoldedBodies& BookDatabase::foldedBodies() const
{
    if (!d->foldedBodies)
        d->foldedBodies = std::make_unique<FoldedBodies>(d->sections);
    return *d->foldedBodies;
}

bool BookDatabase::writeNote(std::size_t index, const QVariant& note, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (index >= d->sections.size())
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
        update.bind(1, stored) && update.bind(2, d->sections[index].id) && update.run();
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
    d->sections[index].note = stored;
    return true;
}

} // namespace platform
