#include "annotations/carriednotes/notesources.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/emptynote.h"
#include "platform/jet/jetreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace annotations {
namespace {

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
        if (!platform::holdsReadersWords(row.note))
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
    BookIdentityBuilder identity;
    NotesFile read;
    QString reason;
    const bool scanned = book.scan(platform::BookFile::Rows::All, [&](const platform::BookRow& row) {
        std::optional<QByteArray> sha;
        if (row.body)
            sha = sha256Hex(QByteArrayView(row.body->data(), qsizetype(row.body->size())));
        identity.add(sha);
        if (!platform::holdsReadersWords(row.note))
            return;
        NoteEntry entry = entryFor(row.id, row.page, row.roman, std::nullopt, row.note.toString());
        if (row.body)
            entry.opening = openingOf(QString::fromUtf8(
                row.body->data(), qsizetype(std::min<std::size_t>(row.body->size(), 4 * OpeningLength))));
        entry.bodySha256 = sha;
        read.notes.push_back(std::move(entry));
    }, &reason);
    if (!scanned)
        return fail(error, bookPath, reason);
    read.book = identity.result();
    read.written = QDateTime::currentDateTimeUtc();
    *notes = std::move(read);
    return true;
}

NotesFile openBookNotes(const platform::BookDatabase& book,
                        const std::optional<BookIdentity>& identity)
{
    NotesFile notes;
    notes.book = identity;
    notes.written = QDateTime::currentDateTimeUtc();
    const platform::BookIndex& index = book.index();
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (!platform::holdsReadersWords(index.note(i)))
            continue;
        const QVariant body = book.body(i);
        notes.notes.push_back(entryFor(index.id(i), index.page(i), index.roman(i),
                                       body.isNull() ? std::nullopt : std::optional(body.toString()),
                                       index.note(i).toString()));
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
