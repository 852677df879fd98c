// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notesources.h"

#include "annotations/carriednotes/importsummary.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/files/filekind.h"
#include "platform/book/emptynote.h"
#include "platform/jet/jetreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace annotations {
namespace {

// The entry of a note on a section whose body is `utf8` as the book holds
// it, carrying the whole body.
NoteEntry entryFor(qint64 id, const QVariant& page, const QVariant& roman,
                   const std::optional<QByteArrayView>& utf8, const QString& note)
{
    NoteEntry entry;
    entry.id = id;
    // A null value of whatever type becomes an invalid QVariant, so a missing page or part has one
    // form in an entry, whichever reader it came from.
    entry.page = page.isNull() ? QVariant() : page;
    entry.part = roman.isNull() ? QVariant() : QVariant(roman.toString());
    if (utf8) {
        entry.body = QString::fromUtf8(*utf8);
        entry.opening = openingOf(*entry.body);
        // The hash is taken over the bytes as given, not over the decoded text: fromUtf8 replaces
        // bytes that are not UTF-8, and encoding that text again would give another hash.
        entry.bodySha256 = sha256Hex(*utf8);
    }
    entry.note = note;
    return entry;
}

// The view points into the row's own buffer and copies nothing, so it is good only as long as the
// row; a caller that keeps the body must copy it. A NULL body gives nothing, while an empty one
// gives a view of length 0.
std::optional<QByteArrayView> bodyOf(const platform::BookRow& row)
{
    if (!row.body)
        return std::nullopt;
    return QByteArrayView(row.body->data(), qsizetype(row.body->size()));
}

// Returns false in every case, so that a reader can report and leave in one statement; `error` may
// be null.
bool fail(QString* error, const QString& path, const QString& reason)
{
    if (error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    return false;
}

// Why a note that is not text cannot leave the book: a notes file holds
// text, and would carry another note in its place.
QString notTextReason(const NoteEntry& entry, const QVariant& note)
{
    const QString place = missedPlace(entry);
    return QStringLiteral(
               "the note of section %1%2 is %3, which a notes file, holding text in UTF-8, "
               "cannot carry exactly; no note was read. Type that note again in the book, "
               "then try again.")
        .arg(entry.id)
        .arg(place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(place))
        .arg(note.typeId() == QMetaType::QByteArray
                 ? QStringLiteral("a BLOB, not text")
                 : QStringLiteral("text whose bytes are not UTF-8"));
}

// The row callback writes only to the slots of its own part, so parts read at the same time share
// nothing and need no lock. Joining the parts in their order afterwards gives the notes in ID
// order, whichever part was finished first.
bool readSqliteBook(const QString& path, IncomingNotes* incoming, QString* error)
{
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(path, false, &openError))
        return fail(error, path, openError.reason);
    QString reason;
    std::vector<std::vector<IncomingNote>> parts; // in ID order
    std::vector<QString> notText;                 // by part: the first note that is not text
    const bool read = book.scanInParts(
        platform::BookFile::Rows::Noted,
        [&](std::size_t count) {
            // Both vectors get their size here because the row callback indexes them without a
            // check, and growing them there would move slots another part is writing to.
            parts.assign(count, {});
            notText.assign(count, {});
        },
        [&](std::size_t part, const platform::BookRow& row) {
            if (!platform::holdsReadersWords(row.note))
                return;
            const std::optional<QByteArrayView> utf8 = bodyOf(row);
            // The body is copied out of the row here, since the view ends with it.
            IncomingNote note{entryFor(row.id, row.page, row.roman, utf8, row.note.toString()),
                              utf8 ? std::optional(utf8->toByteArray()) : std::nullopt};
            // Built while the entry is still whole, before its body is dropped and the note is
            // moved away. Only the first such note of a part is kept; the scan goes on.
            if (!row.noteIsText && notText[part].isEmpty())
                notText[part] = notTextReason(note.entry, row.note);
            // The body goes with the note, for placing, not in its entry too.
            note.entry.body.reset();
            parts[part].push_back(std::move(note));
        },
        &reason);
    if (!read)
        return fail(error, path, reason);
    // One note that is not text refuses the whole book. Going through the parts in order names the
    // note with the lowest ID, whatever order the threads ran in, and nothing has been added to
    // `incoming` yet.
    for (const QString& why : notText) {
        if (!why.isEmpty())
            return fail(error, path, why);
    }
    for (std::vector<IncomingNote>& part : parts)
        std::move(part.begin(), part.end(), std::back_inserter(incoming->notes));
    return true;
}

// Reads row by row on the calling thread. Jet bodies arrive as text, so they are encoded to UTF-8
// first, and their hashes then cover the same kind of bytes as those of a SQLite book.
bool readJetBook(const QString& path, IncomingNotes* incoming, QString* error)
{
    platform::JetReader reader;
    if (!reader.open(path))
        return fail(error, path, reader.reason());
    platform::Section row;
    while (reader.next(row)) {
        if (!platform::holdsReadersWords(row.note))
            continue;
        std::optional<QByteArray> utf8;
        if (!row.body.isNull())
            utf8 = row.body.toString().toUtf8();
        IncomingNote note{entryFor(row.id, row.page, row.roman, utf8, row.note.toString()), utf8};
        note.entry.body.reset();
        incoming->notes.push_back(std::move(note));
    }
    // The loop ends in the same way at the last row and at a failure, so its end alone does not
    // prove that every row was read; notes gathered from a book cut short must not pass for all of
    // them.
    if (reader.failed() || !reader.checkComplete())
        return fail(error, path, reader.reason());
    // Jet gives its rows in the order they lie in the file.
    std::stable_sort(incoming->notes.begin(), incoming->notes.end(),
                     [](const IncomingNote& a, const IncomingNote& b) {
                         // Only the ID is compared; with a stable sort, rows that share an ID keep
                         // the order they had in the file.
                         return a.entry.id < b.entry.id;
                     });
    return true;
}

} // namespace

// Gathers into a local NotesFile that is handed over only at the end, so a failure leaves `notes`
// as the caller had it.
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
        QString notText; // why the first note that is not text cannot be carried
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
            // Added before the test for a note, because the identity covers every section, noted
            // or not. A NULL body still takes its place, as an empty optional.
            into.bodies.push_back(sha);
            if (!platform::holdsReadersWords(row.note))
                return;
            // The entry keeps its body here, unlike in the readers for an import, so the notes
            // file can carry the text of the section along.
            NoteEntry entry = entryFor(row.id, row.page, row.roman, bodyOf(row), row.note.toString());
            if (!row.noteIsText && into.notText.isEmpty())
                into.notText = notTextReason(entry, row.note);
            into.notes.push_back(std::move(entry));
        },
        &reason);
    if (!scanned)
        return fail(error, bookPath, reason);
    BodyHashes bodies;
    NotesFile read;
    for (Part& part : parts) {
        if (!part.notText.isEmpty())
            return fail(error, bookPath, part.notText);
        // The order matters for the fingerprint: with parts of 3 and 2 rows, the hashes of rows 1
        // to 3 must come before those of rows 4 and 5, as openBookHashes lists them for the same
        // book.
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
    // The view lies over a temporary hex string that lives until the end of this statement; a view
    // kept in a variable for later would dangle.
    for (const std::optional<platform::BodySha256>& sha : bodies)
        identity.add(sha ? std::optional<QByteArrayView>(sha256Hex(*sha)) : std::nullopt);
    return identity.result();
}

std::optional<BodyHashes> openBookHashes(const platform::BookDatabase& book)
{
    const platform::BookIndex& index = book.index();
    if (!book.damageReport().isEmpty())
        return std::nullopt;
    // Every slot starts empty, so a NULL body needs no step of its own and hash i stays with
    // section i.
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

NotesFile openBookNotes(platform::BookDatabase& book,
                        const std::optional<BookIdentity>& identity)
{
    // Must come before the index's notes are gone through, or a note stored meanwhile by another
    // writer would be left out.
    book.readNotesChangedElsewhere();
    NotesFile notes;
    notes.book = identity;
    notes.written = QDateTime::currentDateTimeUtc();
    const platform::BookIndex& index = book.index();
    // `at` is a position in the index, not a section ID; openBookEntry looks the ID up from it.
    for (const auto& [at, note] : index.notes()) {
        if (platform::holdsReadersWords(note))
            notes.notes.push_back(openBookEntry(book, at, note.toString()));
    }
    return notes;
}

NoteEntry openBookEntry(const platform::BookDatabase& book, std::size_t index, const QString& note)
{
    const platform::BookIndex& sections = book.readIndex();
    const QVariant body = book.body(index);
    // A NULL body also gives empty bytes here, so the call below tests the variant itself to tell
    // NULL from an empty body. The bytes have a name because the view passed on needs them to
    // outlive it.
    const QByteArray utf8 = body.toString().toUtf8();
    return entryFor(sections.id(index), sections.page(index), sections.roman(index),
                    body.isNull() ? std::nullopt : std::optional(QByteArrayView(utf8)), note);
}

namespace {

bool isSqliteHead(const QByteArray& head)
{
    // The length is given so that the closing zero byte counts: the words are 15 characters and
    // the zero is the 16th. A shorter head simply does not match.
    return head.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

} // namespace

// Asks in the same order as readIncomingNotes (special file, Jet, SQLite), so that both take a
// file for the same kind; the two must be changed together.
bool isBookSource(const QString& path)
{
    if (!platform::specialFileReason(path).isEmpty())
        return false;
    if (platform::isJetFile(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSqliteHead(file.peek(16));
}

// What is neither Jet nor SQLite is taken for a notes file, so a file of some other kind fails in
// parseNotesFile with its reason. `incoming` is set only once the whole source has been read.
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
        // Closed first, as the reader opens the path for itself.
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
        // The size is bounded because the whole file is held in memory for parsing.
        if (!platform::readBoundedFile(path, MostNotesFileBytes, &bytes, &reason))
            return fail(error, path, reason);
        NotesFile notes;
        if (!parseNotesFile(bytes, &notes, &reason))
            return fail(error, path, reason);
        read.book = notes.book;
        for (NoteEntry& entry : notes.notes) {
            // The program's empty note, which older files may hold, is no note.
            if (!platform::holdsReadersWords(entry.note))
                continue;
            std::optional<QByteArray> body;
            if (entry.body)
                body = entry.body->toUtf8();
            // The body leaves the entry for the bytes beside it, so notes have the same shape from
            // all three kinds of source.
            entry.body.reset();
            read.notes.push_back({std::move(entry), std::move(body)});
        }
    }
    *incoming = std::move(read);
    return true;
}

} // namespace annotations
