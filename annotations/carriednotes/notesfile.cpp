// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notesfile.h"

#include "platform/book/charactercut.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace annotations {
namespace {

// Turns a NotesFile into JSON bytes and back, and makes the hashes that tell bodies and books
// apart. Writing is done by hand into one string, with the texts escaped on the way; reading goes
// through Qt's JSON reader, after which each field is checked by the helpers here. The two sides
// must agree: IDs travel as decimal strings, hashes as 64 lowercase hex digits. Parsing fills a
// local NotesFile and hands it over only when the whole text has passed, so a refused file leaves
// the caller's object as it was.
const QLatin1String Format("velmarin-notes");

// Whether any of the eight bytes of `word` is a control character, a quote
// or a backslash: eight bytes tested at once, since most of a text needs
// nothing.
bool needsEscape(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    // Not zero exactly when some byte of x is zero. Taking 1 from a zero byte borrows and sets its
    // high bit, while ~x drops bytes whose high bit was set already. A borrow can also mark the
    // byte above a zero one, which does no harm, as only "any or none" is asked.
    const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    // A byte below 0x20 has no bit of 0xe0 set, so masking leaves it zero;
    // bytes from 0x80 have the high bit and never count as below.
    const std::uint64_t controls = hasZero(word & (0xe0 * ones));
    // XOR with a repeated character makes a byte zero just where it equals that character: 0x22 ^
    // 0x22 is 0 for a quote. The order of the bytes in the word plays no part, so the test holds
    // on either endianness.
    return (controls | hasZero(word ^ ('"' * ones)) | hasZero(word ^ ('\\' * ones))) != 0;
}

// Appends `utf8` as a JSON string: quotes, backslashes and control
// characters escaped, everything else as it is.
void appendString(std::string& out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    // Start of the bytes looked at but not yet copied. For a"b the quote first sends out "a", then
    // its escape, and run moves on to "b", which the append after the loop writes.
    const char* run = utf8.begin();
    for (const char* c = utf8.begin(); c != utf8.end(); ++c) {
        std::uint64_t word;
        while (utf8.end() - c >= qsizetype(sizeof word)) {
            // Copied rather than read through a cast pointer, since c may stand at an address not
            // aligned for eight bytes.
            std::memcpy(&word, c, sizeof word);
            if (needsEscape(word))
                break;
            c += sizeof word;
        }
        // The jumps of eight may land exactly on the end; going on would read past the text, and
        // the ++c would then step over the end the loop tests for.
        if (c == utf8.end())
            break;
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        // The bytes that need nothing go in one piece.
        out.append(run, c - run);
        run = c + 1;
        switch (byte) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.push_back(hex[(byte >> 4) & 0xf]);
            out.push_back(hex[byte & 0xf]);
        }
    }
    // What follows the last escape, or the whole text when nothing needed one.
    out.append(run, utf8.end() - run);
    out.push_back('"');
}

void appendString(std::string& out, const QString& text)
{
    // Encoded into one buffer kept for the file, not a new one per text.
    static thread_local QByteArray utf8;
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the buffer is usually longer than the result; the
    // pointer returned by appendToBuffer marks the real end. Taking the whole buffer would add
    // leftover bytes to the string.
    utf8.resize(encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(utf8.data(), text);
    appendString(out, QByteArrayView(utf8.constData(), end - utf8.constData()));
}

void appendValue(std::string& out, const QVariant& value)
{
    // Keeps the kind of the value in the JSON: a page held as an integer is written as a bare
    // number, a page such as "iv" in quotes, so that parseNotesFile gets back the same kind.
    if (value.isNull())
        out.append("null");
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        out.append(std::to_string(value.toLongLong()));
    else
        appendString(out, value.toString());
}

// "line L, column C" of a byte offset into the text.
QString placeOf(const QByteArray& bytes, qsizetype offset)
{
    // An offset past the end is held to the size, as first() must not be asked for more bytes than
    // there are.
    const QByteArrayView before = QByteArrayView(bytes).first(qMin(offset, bytes.size()));
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// QChar::isDigit would also take the decimal digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// 64 hex digits, in either case.
bool isHexSha256(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        // Setting bit 0x20 turns A to F into a to f. Digits are tested on c itself, since the same
        // bit would turn the control character 0x10 into "0".
        const QChar lower = QChar(c.unicode() | 0x20);
        if (!(isAsciiDigit(c) || (lower >= u'a' && lower <= u'f')))
            return false;
    }
    return true;
}

// A section ID: a decimal string as the program writes it (ASCII digits,
// a minus sign for a negative ID, no leading zero, no blank, in range).
std::optional<qint64> idOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const qsizetype digits = text.startsWith(u'-') ? 1 : 0;
    // The length is tested first: for "" and "-" there is no character at text[digits]. "0"
    // passes; "007", "-07" and "-0" do not, so each ID has just one accepted spelling, the one
    // std::to_string gives in notesFileBytes.
    if (text.size() == digits || (text[digits] == u'0' && text.size() > digits + 1) ||
        text == QLatin1String("-0") ||
        !std::all_of(text.begin() + digits, text.end(), isAsciiDigit))
        return std::nullopt;
    // Digits alone do not prove the range: 9223372036854775808 is one above the largest qint64 and
    // is refused here.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    return ok ? std::optional(id) : std::nullopt;
}

// A JSON number that is a whole number no reader rounds (below 2^53 in
// size), as a count or a page is written.
std::optional<qint64> wholeNumberOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    constexpr double Exact = 9007199254740992.0; // 2^53
    const double number = value.toDouble();
    // Put as a negated "within", so that a NaN would be refused too. The bound itself is left out
    // because 2^53 + 1 reads as 2^53 in a double, and the two could not be told apart. 5.0 passes
    // as 5; 1.5 does not.
    if (!(number > -Exact && number < Exact) || number != std::trunc(number))
        return std::nullopt;
    return qint64(number);
}

// Returns nothing in two cases that the caller must tell apart by `problem`: left alone when the
// file names no book, which is allowed, and set when "book" is there but malformed. `problem` must
// not be null.
std::optional<BookIdentity> identityOf(const QJsonValue& value, QString* problem)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QJsonObject book = value.toObject();
    const QString sha = book.value(QLatin1String("bodies_sha256")).toString();
    const std::optional<qint64> sections = wholeNumberOf(book.value(QLatin1String("sections")));
    if (!value.isObject() || !sections || *sections < 0 || !isHexSha256(sha)) {
        *problem = QStringLiteral("\"book\" is not a section count and a fingerprint");
        return std::nullopt;
    }
    // Lowercased because BookIdentity compares the bytes as they are, and sha256Hex gives
    // lowercase.
    return BookIdentity{*sections, sha.toLower().toLatin1()};
}

// Whether the text holds half of a surrogate pair alone, which no UTF-8
// byte sequence stands for: written out, it would become another text.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A proper pair is stepped over as one, so its low half is not met alone on the next turn.
        // A high half at the very end has no partner and counts as lone.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// What a JSON text that is not an object holds, by its first character.
QString kindOfJson(const QByteArray& bytes)
{
    // Only the first character after blanks is looked at, so "nonsense" also counts as null. Empty
    // input and anything else not listed give an empty kind, which leaves the verdict to the JSON
    // reader.
    const QByteArray start = bytes.trimmed().left(1);
    if (start == "[")
        return QStringLiteral("a list");
    if (start == "n")
        return QStringLiteral("null");
    if (start == "t" || start == "f")
        return QStringLiteral("true or false");
    if (start == "\"")
        return QStringLiteral("a text");
    if (start == "-" || (!start.isEmpty() && start[0] >= '0' && start[0] <= '9'))
        return QStringLiteral("a number");
    return {};
}

// How a JSON value reads in a message: its text or number, or its kind.
QString describe(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return QStringLiteral("the text \"%1\"").arg(value.toString());
    case QJsonValue::Double:
        // The shortest form that reads back as the same number; the default six digits would show
        // 1234567 as 1.23457e+06.
        return QStringLiteral("the number %1")
            .arg(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

} // namespace

QString openingOf(const QString& body)
{
    return body.left(characterCut(body, OpeningLength));
}

QByteArray sha256Hex(QByteArrayView utf8)
{
    // Goes through the digest overload, so a hash taken from text and one taken earlier are
    // spelled alike.
    return sha256Hex(platform::bodySha256(std::string_view(utf8.data(), std::size_t(utf8.size()))));
}

QByteArray sha256Hex(const platform::BodySha256& digest)
{
    // toHex gives two lowercase digits a byte, so the 32 bytes of a SHA-256 become the 64 digits
    // isHexSha256 asks for.
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())).toHex();
}

struct BookIdentityBuilder::Impl {
    platform::Sha256 hash;
    qint64 sections = 0;
};

BookIdentityBuilder::BookIdentityBuilder()
    : d(std::make_unique<Impl>())
{
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
BookIdentityBuilder::~BookIdentityBuilder() = default;

// The digits are hashed as given, so the same hash in uppercase, or the same sections in another
// order, would yield another fingerprint.
void BookIdentityBuilder::add(std::optional<QByteArrayView> bodySha256)
{
    if (bodySha256)
        d->hash.add(std::string_view(bodySha256->data(), std::size_t(bodySha256->size())));
    // Added for a NULL body too, so that it leaves a trace: a section x and then a NULL one hash
    // as "x\n\n", x alone as "x\n".
    d->hash.add("\n");
    ++d->sections;
}

BookIdentity BookIdentityBuilder::result() const
{
    return {d->sections, sha256Hex(d->hash.result())};
}

QByteArray notesFileBytes(const NotesFile& file)
{
    // Built in a standard string, whose appends of a few bytes cost next
    // to nothing, and copied once.
    std::string out;
    // A guess to spare regrowing, not a limit: two bytes for each UTF-16 unit and 200 for an
    // entry's names and hashes. A note of 100 units with an opening of 80 and no body adds 2 * 180
    // + 200 = 560. The string still grows where escapes or three-byte characters need more.
    qsizetype size = 256;
    for (const NoteEntry& entry : file.notes)
        size +=
            2 * (entry.note.size() + entry.opening.size() + (entry.body ? entry.body->size() : 0)) +
            200;
    out.reserve(std::size_t(size));

    // The format name is spelled out again here; it must stay equal to Format, or parseNotesFile
    // refuses what this writes.
    out.append("{\n  \"format\": \"velmarin-notes\",\n  \"version\": ");
    out.append(std::to_string(NotesFileVersion));
    out.append(",\n  \"written\": ");
    appendString(out, file.written.toUTC().toString(Qt::ISODate));
    out.append(",\n  \"book\": ");
    if (file.book) {
        out.append("{\"sections\": ");
        out.append(std::to_string(file.book->sections));
        out.append(", \"bodies_sha256\": ");
        appendString(out, QByteArrayView(file.book->bodiesSha256));
        out.append("}");
    } else {
        out.append("null");
    }
    out.append(",\n  \"notes\": [");
    bool first = true;
    for (const NoteEntry& entry : file.notes) {
        // The comma goes before every entry but the first, so none trails after the last. The ID
        // is quoted because many JSON readers hold numbers as doubles, which round beyond 2^53;
        // idOf accepts nothing but a string.
        out.append(first ? "\n    {\"id\": \"" : ",\n    {\"id\": \"");
        first = false;
        out.append(std::to_string(entry.id));
        out.append("\", \"page\": ");
        appendValue(out, entry.page);
        out.append(", \"part\": ");
        appendValue(out, entry.part);
        out.append(", \"opening\": ");
        appendString(out, entry.opening);
        out.append(", \"body_sha256\": ");
        if (entry.bodySha256)
            appendString(out, QByteArrayView(*entry.bodySha256));
        else
            out.append("null");
        // An empty body is written as "", while a missing one leaves the field out, so the two
        // stay apart when read back.
        if (entry.body) {
            out.append(", \"body\": ");
            appendString(out, *entry.body);
        }
        if (!entry.reason.isEmpty()) {
            out.append(", \"reason\": ");
            appendString(out, entry.reason);
        }
        out.append(", \"note\": ");
        appendString(out, entry.note);
        out.append("}");
    }
    // With no entries `first` is still true and the list closes at once as [].
    out.append(first ? "]\n}\n" : "\n  ]\n}\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool parseNotesFile(const QByteArray& bytes, NotesFile* file, QString* error)
{
    // Returns false so that each check can end with `return refuse(...)`. A null `error` is
    // allowed and just loses the message.
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A JSON text that is not an object is no notes file, whether or not
    // the JSON reader takes it.
    if (const QString kind = kindOfJson(bytes); !kind.isEmpty())
        return refuse(
            QStringLiteral("This is not a notes file: it holds %1, not a JSON object.").arg(kind));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("This is not a notes file: the JSON is malformed at %1 (%2).")
                          .arg(placeOf(bytes, parseError.offset), parseError.errorString()));
    const QJsonObject top = document.object();
    // object() of a document that is not an object is empty, so the lookup before this test does
    // no harm.
    if (!document.isObject() || top.value(QLatin1String("format")).toString() != Format)
        return refuse(QStringLiteral(
            "This is not a notes file: \"format\" is not \"velmarin-notes\"."));
    const QJsonValue versionValue = top.value(QLatin1String("version"));
    const std::optional<qint64> version = wholeNumberOf(versionValue);
    if (versionValue.isUndefined())
        return refuse(QStringLiteral("This notes file cannot be read: it has no \"version\"."));
    if (!version)
        return refuse(QStringLiteral("This notes file cannot be read: its \"version\" is %1, not a "
                                     "whole number.")
                          .arg(describe(versionValue)));
    if (*version != 1 && *version != NotesFileVersion)
        return refuse(
            QStringLiteral("This notes file is of version %1; Velmarin reads versions 1 and %2.")
                .arg(*version)
                .arg(NotesFileVersion));
    QString problem;
    NotesFile read;
    // A missing or unreadable time gives an invalid QDateTime and is no ground for refusing the
    // notes.
    read.written = QDateTime::fromString(top.value(QLatin1String("written")).toString(),
                                         Qt::ISODate);
    read.book = identityOf(top.value(QLatin1String("book")), &problem);
    if (!problem.isEmpty())
        return refuse(QStringLiteral("This notes file cannot be read: %1.").arg(problem));
    const QJsonValue notes = top.value(QLatin1String("notes"));
    if (!notes.isArray())
        return refuse(QStringLiteral("This notes file cannot be read: it has no \"notes\" list."));
    const QJsonArray list = notes.toArray();
    read.notes.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto refuseEntry = [&](const QString& why) {
            // The first entry reads as note 1 and "notes"[0]. `why` is filled in last because it
            // may quote text from the file: a "%2" in there, put in earlier, would be taken for a
            // place marker.
            return refuse(
                QStringLiteral("This notes file cannot be read: note %1 of the list (\"notes\"[%2]) %3.")
                    .arg(i + 1)
                    .arg(i)
                    .arg(why));
        };
        const QJsonObject object = list.at(i).toObject();
        if (!list.at(i).isObject())
            return refuseEntry(QStringLiteral("is not an object"));
        const QJsonValue idValue = object.value(QLatin1String("id"));
        const std::optional<qint64> id = idOf(idValue);
        if (!id)
            return refuseEntry(idValue.isUndefined()
                                   ? QStringLiteral("has no \"id\"")
                                   : QStringLiteral("has an \"id\" that is %1, not a section ID "
                                                    "written as a decimal string such as \"105\"")
                                         .arg(describe(idValue)));
        const QJsonValue note = object.value(QLatin1String("note"));
        if (!note.isString())
            return refuseEntry(QStringLiteral("has no \"note\" text"));
        NoteEntry entry;
        entry.id = *id;
        entry.note = note.toString();
        if (hasLoneSurrogate(entry.note))
            return refuseEntry(QStringLiteral("has a \"note\" holding half of a surrogate pair "
                                              "(\\ud800 to \\udfff alone), which is not text"));
        // A page is a whole number, or the text a book holds where its page
        // is no number ("iv").
        const QJsonValue page = object.value(QLatin1String("page"));
        if (const std::optional<qint64> number = wholeNumberOf(page))
            entry.page = *number;
        else if (page.isString())
            entry.page = page.toString();
        else if (!page.isNull() && !page.isUndefined())
            return refuseEntry(QStringLiteral("has a \"page\" that is %1, not a whole number, a "
                                              "text or null")
                                   .arg(describe(page)));
        const QJsonValue part = object.value(QLatin1String("part"));
        // A part of another kind is passed over, and an opening or reason that is no text becomes
        // empty; unlike ID, note, page, hash and body, these never cause a refusal.
        if (part.isString())
            entry.part = part.toString();
        entry.opening = object.value(QLatin1String("opening")).toString();
        entry.reason = object.value(QLatin1String("reason")).toString();
        const QJsonValue sha = object.value(QLatin1String("body_sha256"));
        if (sha.isString()) {
            if (!isHexSha256(sha.toString()))
                return refuseEntry(QStringLiteral("has a \"body_sha256\" that is not 64 hex digits"));
            // Lowercased to the spelling sha256Hex gives, so that equal hashes are equal bytes.
            entry.bodySha256 = sha.toString().toLower().toLatin1();
        } else if (!sha.isNull() && !sha.isUndefined()) {
            return refuseEntry(QStringLiteral("has a \"body_sha256\" that is not text"));
        }
        // Version 1 carries no body; another tool's field of that name in
        // such a file is not read.
        const QJsonValue body = object.value(QLatin1String("body"));
        if (*version >= 2 && body.isString())
            entry.body = body.toString();
        else if (*version >= 2 && !body.isNull() && !body.isUndefined())
            return refuseEntry(QStringLiteral("has a \"body\" that is not text"));
        read.notes.push_back(std::move(entry));
    }
    *file = std::move(read);
    return true;
}

} // namespace annotations
