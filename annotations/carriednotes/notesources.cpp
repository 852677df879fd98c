#include "annotations/carriednotes/notesources.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/files/filekind.h"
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
    BookIdentityBuilder identity;
    NotesFile read;
    QString reason;
    const bool scanned = book.scan(platform::BookFile::Rows::All, [&](const platform::BookRow& row) {
        std::optional<QByteArray> sha;
        if (row.body)
            sha = sha256Hex(QByteArrayView(row.body->data(), qsizetype(row.body->size())));
        identity.add(sha);
        if (!holdsNote(row.note))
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

NotesFile openBookNotes(platform::BookDatabase& book,
                        const std::optional<BookIdentity>& identity)
{
    book.readNotesChangedElsewhere();
    NotesFile notes;
    notes.book = identity;
    notes.written = QDateTime::currentDateTimeUtc();
    const platform::BookIndex& index = book.index();
    for (const auto& [at, note] : index.notes()) {
        if (holdsNote(note))
            notes.notes.push_back(openBookEntry(book, at, note.toString()));
    }
    return notes;
}

NoteEntry openBookEntry(const platform::BookDatabase& book, std::size_t index, const QString& note)
{
    const platform::BookIndex& sections = book.readIndex();
    const QVariant body = book.body(index);
    return entryFor(sections.id(index), sections.page(index), sections.roman(index),
                    body.isNull() ? std::nullopt : std::optional(body.toString()), note);
}

namespace {

bool isSqliteHead(const QByteArray& head)
{
    return head.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

} // namespace

bool isBookSource(const QString& path)
{
    if (!platform::specialFileReason(path).isEmpty())
        return false;
    if (platform::isJetFile(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSqliteHead(file.peek(16));
}

bool readIncomingNotes(const QString& path, IncomingNotes* incoming, QString* error)
{
    // A device or a pipe may give bytes without end, or wait for ever.
    if (const QString special = platform::specialFileReason(path); !special.isEmpty())
        return fail(error, path, special);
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
        file.close();
        QByteArray bytes;
        QString reason;
        if (!platform::readBoundedFile(path, MostNotesFileBytes, &bytes, &reason))
            return fail(error, path, reason);
        NotesFile notes;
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
