#include "annotations/carriednotes/notesources.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/jet/jetreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace annotations {
namespace {

bool holdsNote(const QVariant& note)
{
    return !note.isNull() && !note.toString().isEmpty();
}

NoteEntry entryFor(qint64 id, const QVariant& page, const QVariant& roman,
                   const std::optional<QString>& body, const QString& note)
{
    NoteEntry entry;
    entry.id = id;
    entry.page = page.isNull() ? QVariant() : page;
    entry.part = roman.isNull() ? QVariant() : QVariant(roman.toString());
    if (body) {
        entry.opening = openingOf(*body);
        entry.bodySha256 = sha256Hex(body->toUtf8());
    }
    entry.note = note;
    return entry;
}

bool fail(QString* error, const QString& path, const QString& reason)
{
    if (error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    return false;
}

bool readSqliteBook(const QString& path, IncomingNotes* incoming, QString* error)
{
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(path, false, &openError))
        return fail(error, path, openError.reason);
    QString reason;
    std::vector<std::vector<IncomingNote>> parts; // in ID order
    const bool read = book.scanInParts(
        platform::BookFile::Rows::Noted,
        [&](std::size_t count) { parts.assign(count, {}); },
        [&](std::size_t part, const platform::BookRow& row) {
            std::optional<QString> body;
            if (row.body)
                body = QString::fromUtf8(row.body->data(), qsizetype(row.body->size()));
            parts[part].push_back(
                {entryFor(row.id, row.page, row.roman, body, row.note.toString()), body});
        },
        &reason);
    if (!read)
        return fail(error, path, reason);
    for (std::vector<IncomingNote>& part : parts)
        std::move(part.begin(), part.end(), std::back_inserter(incoming->notes));
    return true;
}

bool readJetBook(const QString& path, IncomingNotes* incoming, QString* error)
{
    platform::JetReader reader;
    if (!reader.open(path))
        return fail(error, path, reader.reason());
    platform::Section row;
    while (reader.next(row)) {
        if (!holdsNote(row.note))
            continue;
        std::optional<QString> body;
        if (!row.body.isNull())
            body = row.body.toString();
        incoming->notes.push_back(
            {entryFor(row.id, row.page, row.roman, body, row.note.toString()), body});
    }
    if (reader.failed() || !reader.checkComplete())
        return fail(error, path, reader.reason());
    // Jet gives its rows in the order they lie in the file.
    std::stable_sort(incoming->notes.begin(), incoming->notes.end(),
                     [](const IncomingNote& a, const IncomingNote& b) {
                         return a.entry.id < b.entry.id;
                     });
    return true;
}

} // namespace

bool readBookNotes(const QString& bookPath, NotesFile* notes, QString* error)
{
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(bookPath, false, &openError))
        return fail(error, bookPath, openError.reason);
    // Hashing every body is most of the work: it is done in the parts the
    // book is read in, each on its own thread, and the book's fingerprint
    // is then taken over the parts in ID order.
    struct Part {
        BodyHashes bodies;
        std::vector<NoteEntry> notes;
    };
    std::vector<Part> parts;
    QString reason;
    const bool scanned = book.scanInParts(
        platform::BookFile::Rows::All, [&](std::size_t count) { parts.assign(count, Part()); },
        [&](std::size_t part, const platform::BookRow& row) {
            Part& into = parts[part];
            std::optional<platform::BodySha256> sha;
            if (row.body)
                sha = platform::bodySha256(*row.body);
            into.bodies.push_back(sha);
            if (!holdsNote(row.note))
                return;
            NoteEntry entry = entryFor(row.id, row.page, row.roman, std::nullopt, row.note.toString());
            if (row.body)
                entry.opening = openingOf(QString::fromUtf8(
                    row.body->data(),
                    qsizetype(std::min<std::size_t>(row.body->size(), 4 * OpeningLength))));
            if (sha)
                entry.bodySha256 = sha256Hex(*sha);
            into.notes.push_back(std::move(entry));
        },
        &reason);
    if (!scanned)
        return fail(error, bookPath, reason);
    BodyHashes bodies;
    NotesFile read;
    for (Part& part : parts) {
        bodies.insert(bodies.end(), part.bodies.begin(), part.bodies.end());
        std::move(part.notes.begin(), part.notes.end(), std::back_inserter(read.notes));
    }
    read.book = identityOf(bodies);
    read.written = QDateTime::currentDateTimeUtc();
    *notes = std::move(read);
    return true;
}

BookIdentity identityOf(const BodyHashes& bodies)
{
    BookIdentityBuilder identity;
    for (const std::optional<platform::BodySha256>& sha : bodies)
        identity.add(sha ? std::optional<QByteArrayView>(sha256Hex(*sha)) : std::nullopt);
    return identity.result();
}

std::optional<BodyHashes> openBookHashes(const platform::BookDatabase& book)
{
    const platform::BookIndex& index = book.index();
    if (!book.damageReport().isEmpty())
        return std::nullopt;
    BodyHashes bodies(index.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (!index.bodyIsNull(i))
            bodies[i] = index.bodySha256(i);
    }
    return bodies;
}

std::optional<BookIdentity> openBookIdentity(const platform::BookDatabase& book)
{
    const std::optional<BodyHashes> bodies = openBookHashes(book);
    return bodies ? std::optional(identityOf(*bodies)) : std::nullopt;
}

NotesFile openBookNotes(const platform::BookDatabase& book,
                        const std::optional<BookIdentity>& identity)
{
    NotesFile notes;
    notes.book = identity;
    notes.written = QDateTime::currentDateTimeUtc();
    const platform::BookIndex& index = book.index();
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (!holdsNote(index.note(i)))
            continue;
        // The body is read for its opening alone: its hash was taken as the
        // book was read.
        const QVariant body = book.body(i);
        NoteEntry entry = entryFor(index.id(i), index.page(i), index.roman(i),
                                   std::nullopt, index.note(i).toString());
        if (!body.isNull())
            entry.opening = openingOf(body.toString());
        if (!index.bodyIsNull(i))
            entry.bodySha256 = sha256Hex(index.bodySha256(i));
        notes.notes.push_back(std::move(entry));
    }
    return notes;
}

namespace {

bool isSqliteHead(const QByteArray& head)
{
    return head.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

} // namespace

bool isBookSource(const QString& path)
{
    if (platform::isJetFile(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSqliteHead(file.peek(16));
}

bool readIncomingNotes(const QString& path, IncomingNotes* incoming, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, file.errorString());
    const QByteArray head = file.peek(16);
    IncomingNotes read;
    if (platform::isJetFile(path)) {
        file.close();
        read.fromBook = true;
        if (!readJetBook(path, &read, error))
            return false;
    } else if (isSqliteHead(head)) {
        file.close();
        read.fromBook = true;
        if (!readSqliteBook(path, &read, error))
            return false;
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return fail(error, path, file.errorString());
        NotesFile notes;
        QString reason;
        if (!parseNotesFile(bytes, &notes, &reason))
            return fail(error, path, reason);
        read.book = notes.book;
        for (NoteEntry& entry : notes.notes)
            read.notes.push_back({std::move(entry), std::nullopt});
    }
    *incoming = std::move(read);
    return true;
}

} // namespace annotations
