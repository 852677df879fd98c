// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/journalrecord.h"

#include "annotations/carriednotes/notesfile.h"
#include "platform/book/bookindex.h"
#include "platform/book/emptynote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <cstring>

namespace annotations {
namespace {

// Turns journal records into single JSON lines and back, and works out the hashes by which notes,
// bookmarks and bodies are told apart. Writing goes through Qt's JSON classes, while reading walks
// the bytes with JsonCursor: parseRecordLine gives readObject a lambda for each nested object, and
// all of them move the same cursor, so each must consume exactly its value before it answers true.
// A record is filled aside and reaches the caller only after its required members are checked. The
// slot key and version are cached inside the record, so its fields must be settled before either
// is asked for.
QJsonValue jsonOf(const QVariant& value)
{
    if (value.isNull())
        return QJsonValue::Null;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QJsonValue(value.toLongLong());
}

// Lowercase hex of at most 64 digits (empty for the empty version).
bool isVersion(const QString& text)
{
    // An upper limit rather than an exact length, because the check serves both the 32 digits of
    // versionOf and the full hash of a body.
    if (text.size() > 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

bool isEmptyNote(const QString& note)
{
    return !platform::holdsReadersWords(note);
}

QByteArray versionOf(const std::optional<QString>& note)
{
    if (!note || isEmptyNote(*note))
        return {};
    // Cut to 32 hex digits, or 128 bits. A hash is never empty, so a note with words cannot share
    // the version of an empty one.
    return sha256Hex(note->toUtf8()).left(32);
}

QByteArray versionOf(const BookmarkValue& bookmark)
{
    if (bookmark.isEmpty())
        return {};
    // Hashed as a JSON array so that the borders between values count: text "a" with section "bc"
    // and text "ab" with section "c" would be the same if simply joined. The order is part of the
    // hash; changing it would no longer match versions already written in journals.
    const QJsonArray values{bookmark.text, bookmark.section, bookmark.page, bookmark.id};
    return sha256Hex(QJsonDocument(values).toJson(QJsonDocument::Compact)).left(32);
}

QByteArray bodySha256(QByteArrayView utf8)
{
    return sha256Hex(utf8);
}

QByteArray bodySha256(const platform::BookIndex& index, std::size_t at)
{
    // A NULL body gives no hash at all, which keeps it apart from an empty text, whose hash is
    // still a full one.
    return index.bodyIsNull(at) ? QByteArray() : sha256Hex(index.bodySha256(at));
}

const QString& JournalRecord::slotKey() const
{
    // An empty string can stand for "not built yet" because each key starts with "b:" or "n:".
    // Slot 3 gives "b:3"; section 17 with hash "ab12" gives "n:17:ab12", so the same id with
    // another body is another slot.
    if (m_slotKey.isEmpty())
        m_slotKey = kind == Kind::Bookmark
                        ? QStringLiteral("b:%1").arg(slot)
                        : QStringLiteral("n:%1:%2").arg(section.id).arg(QString::fromLatin1(section.bodySha256));
    return m_slotKey;
}

const QByteArray& JournalRecord::version() const
{
    // The cache is an optional, not a test for emptiness, because the empty version is itself a
    // valid result.
    if (!m_version)
        m_version = kind == Kind::Bookmark ? versionOf(bookmark) : versionOf(note);
    return *m_version;
}

QByteArray recordLine(const JournalRecord& record)
{
    // The clock, like the section id below, is written as a string: JSON readers that keep numbers
    // as doubles are exact only up to 2^53, and a clock may go far beyond that.
    QJsonObject object{{QStringLiteral("machine"), record.machine},
                       {QStringLiteral("clock"), QString::number(record.clock)}};
    QJsonArray replaces;
    for (const QByteArray& version : record.replaces)
        replaces.append(QString::fromLatin1(version));
    // Written even when the list is empty, since parseRecordLine refuses a line without this
    // member.
    object.insert(QStringLiteral("replaces"), replaces);
    if (record.kind == JournalRecord::Kind::Bookmark) {
        object.insert(QStringLiteral("bookmark"),
                      QJsonObject{{QStringLiteral("slot"), record.slot},
                                  {QStringLiteral("text"), record.bookmark.text},
                                  {QStringLiteral("section"), record.bookmark.section},
                                  {QStringLiteral("page"), record.bookmark.page},
                                  {QStringLiteral("id"), record.bookmark.id}});
    } else {
        QJsonObject section{{QStringLiteral("id"), QString::number(record.section.id)},
                            {QStringLiteral("page"), jsonOf(record.section.page)},
                            {QStringLiteral("part"), jsonOf(record.section.part)},
                            {QStringLiteral("body_sha256"),
                             QString::fromLatin1(record.section.bodySha256)}};
        // Left out when there is no body, not written as null: the reader takes only a string
        // here.
        if (record.section.body)
            section.insert(QStringLiteral("body"), *record.section.body);
        object.insert(QStringLiteral("section"), section);
        // An emptied note is written as null and not left out, because the reader needs the member
        // to be there to accept a note record.
        object.insert(QStringLiteral("note"),
                      record.note ? QJsonValue(*record.note) : QJsonValue(QJsonValue::Null));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

namespace {

// Reads one JSON text a value at a time, without building a document: a
// journal is read whole at every start, and most of it is notes and bodies
// to copy as they are.
class JsonCursor {
public:
    // Keeps two pointers into the caller's bytes and copies nothing, so those bytes must outlive
    // the cursor and the views it gives out.
    explicit JsonCursor(QByteArrayView text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    bool atEnd()
    {
        skipBlanks();
        return m_at == m_end;
    }
    // Steps over the character only if it matches. After a false answer only blanks have been
    // passed, so the caller can try something else at the same place.
    bool take(char c)
    {
        skipBlanks();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool peek(char c)
    {
        skipBlanks();
        return m_at != m_end && *m_at == c;
    }
    bool takeNull()
    {
        skipBlanks();
        // The length is checked first because the view need not end in a zero byte. Only four
        // bytes are compared; "nullx" is refused later, when the caller finds no comma or closing
        // bracket.
        if (m_end - m_at < 4 || std::memcmp(m_at, "null", 4) != 0)
            return false;
        m_at += 4;
        return true;
    }

    // A string value; false when there is none here or it is malformed.
    bool string(QString* value)
    {
        if (!take('"'))
            return false;
        const char* start = m_at;
        // The common case, a string without escapes, is copied once straight from the input. The
        // cast to uchar matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
        // and pass for control characters.
        while (m_at != m_end && *m_at != '"' && *m_at != '\\' && uchar(*m_at) >= 0x20)
            ++m_at;
        if (m_at != m_end && *m_at == '"') {
            *value = QString::fromUtf8(start, m_at - start);
            ++m_at;
            return true;
        }
        // Escapes: the rest of the string piece by piece, each run without
        // one copied whole.
        QByteArray utf8(start, m_at - start);
        while (m_at != m_end && *m_at != '"') {
            if (uchar(*m_at) < 0x20)
                return false;
            if (*m_at != '\\') {
                const char* run = m_at;
                while (m_at != m_end && *m_at != '"' && *m_at != '\\' && uchar(*m_at) >= 0x20)
                    ++m_at;
                utf8.append(run, m_at - run);
                continue;
            }
            // A backslash as the last byte has nothing to escape, and reading on would leave the
            // buffer.
            if (++m_at == m_end)
                return false;
            const char escape = *m_at++;
            switch (escape) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': {
                char16_t units[2];
                int count = 0;
                if (!hex4(&units[0]))
                    return false;
                count = 1;
                // A character beyond 0xFFFF is escaped as two units, which must be converted
                // together: d83d followed by de00 gives the single character U+1F600, while either
                // half alone is not valid text. Six bytes must remain for the second escape.
                if (QChar::isHighSurrogate(units[0]) && m_end - m_at >= 6 && m_at[0] == '\\' && m_at[1] == 'u') {
                    m_at += 2;
                    if (!hex4(&units[1]))
                        return false;
                    count = 2;
                }
                utf8 += QString(reinterpret_cast<const QChar*>(units), count).toUtf8();
                break;
            }
            default: return false;
            }
        }
        // The loop also ends when the input runs out, and a string without its closing quote is
        // malformed.
        if (m_at == m_end)
            return false;
        ++m_at;
        *value = QString::fromUtf8(utf8);
        return true;
    }

    // A member's name as its UTF-8 bytes: as they stand when the name holds
    // no escape (every name this format writes), else decoded into `held`.
    bool name(QByteArrayView* value, QByteArray* held)
    {
        skipBlanks();
        const char* start = m_at + 1;
        const char* end = start;
        while (end < m_end && *end != '"' && *end != '\\')
            ++end;
        // The scan has not moved the cursor yet, so when an escape stops it, string() below can
        // start again from the opening quote.
        if (m_at != m_end && *m_at == '"' && end < m_end && *end == '"') {
            *value = QByteArrayView(start, end - start);
            m_at = end + 1;
            return true;
        }
        // The decoded bytes go into the caller's `held` because the view in `value` must stay
        // valid after this call returns.
        QString decoded;
        if (!string(&decoded))
            return false;
        *held = decoded.toUtf8();
        *value = *held;
        return true;
    }

    // A number's text (the value checked by whoever reads it).
    bool number(QByteArrayView* text)
    {
        skipBlanks();
        const char* start = m_at;
        while (m_at != m_end && (std::isdigit(uchar(*m_at)) || *m_at == '-' || *m_at == '+' || *m_at == '.' ||
                                 *m_at == 'e' || *m_at == 'E'))
            ++m_at;
        *text = QByteArrayView(start, m_at - start);
        return m_at != start;
    }

    // Any value, passed over.
    bool skipValue()
    {
        skipBlanks();
        if (m_at == m_end)
            return false;
        QString ignored;
        QByteArrayView digits;
        switch (*m_at) {
        case '"': return string(&ignored);
        case '{':
        case '[': {
            const char close = *m_at == '{' ? '}' : ']';
            // For an object each value is preceded by a name and a colon, which are read and
            // dropped. A comma must be followed by another member, so a trailing comma is refused.
            const bool object = close == '}';
            ++m_at;
            // The empty container is settled here, since the loop below expects at least one
            // value.
            if (take(close))
                return true;
            do {
                if (object && !(string(&ignored) && take(':')))
                    return false;
                if (!skipValue())
                    return false;
            } while (take(','));
            return take(close);
        }
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return takeNull();
        // Any other byte lands here too; number() answers false when it finds no character of a
        // number, so stray punctuation is refused.
        default: return number(&digits);
        }
    }

private:
    void skipBlanks()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
    }
    bool word(const char* text)
    {
        const std::size_t size = std::strlen(text);
        if (std::size_t(m_end - m_at) < size || std::memcmp(m_at, text, size) != 0)
            return false;
        m_at += size;
        return true;
    }
    bool hex4(char16_t* unit)
    {
        if (m_end - m_at < 4)
            return false;
        bool ok = false;
        *unit = char16_t(QByteArrayView(m_at, 4).toUShort(&ok, 16));
        m_at += 4;
        return ok;
    }

    const char* m_at;
    const char* m_end;
};

// The members of an object, each handed to `member` with the cursor at its
// value, which `member` reads (or passes over) and answers true for.
template <typename Member>
bool readObject(JsonCursor& json, Member member)
{
    if (!json.take('{'))
        return false;
    if (json.take('}'))
        return true;
    do {
        QByteArrayView key;
        QByteArray held;
        // `key` may point into `held`, which lives for this round only, so `member` must not keep
        // the view.
        if (!json.name(&key, &held) || !json.take(':') || !member(key))
            return false;
    } while (json.take(','));
    return json.take('}');
}

// Takes a whole number bare or in quotes, since recordLine quotes the clock and section id but
// writes page and slot bare. Both 42 and "42" give 42; 4.5 or 1e3 is collected by number() and
// then refused by toLongLong. With neither form present `ok` stays false.
bool wholeNumber(JsonCursor& json, qint64* value)
{
    QString text;
    QByteArrayView digits;
    bool ok = false;
    if (json.peek('"')) {
        if (!json.string(&text))
            return false;
        *value = text.toLongLong(&ok);
    } else if (json.number(&digits)) {
        *value = digits.toLongLong(&ok);
    }
    return ok;
}

} // namespace

bool parseRecordLine(QByteArrayView line, JournalRecord* record)
{
    JsonCursor json(line);
    JournalRecord read;
    bool hasClock = false;
    bool hasReplaces = false;
    bool hasSection = false;
    bool hasNote = false;
    bool hasBookmark = false;
    const bool parsed = readObject(json, [&](QByteArrayView key) {
        if (key == "machine")
            return json.string(&read.machine);
        // The assignment is meant: it notes that the member was read and gives readObject its
        // answer at once.
        if (key == "clock")
            return hasClock = wholeNumber(json, &read.clock);
        if (key == "replaces") {
            // Says that the member is present, not that it lists anything, so an empty array is
            // accepted.
            hasReplaces = true;
            if (!json.take('['))
                return false;
            if (json.take(']'))
                return true;
            do {
                QString version;
                // The empty string passes isVersion, so a change may name the empty version as one
                // it replaces. Once checked, the text is plain ASCII and toLatin1 loses nothing.
                if (!json.string(&version) || !isVersion(version))
                    return false;
                read.replaces.push_back(version.toLatin1());
            } while (json.take(','));
            return json.take(']');
        }
        if (key == "note") {
            // Set before the value is read, so that null, an emptied note, can be told from a line
            // with no note member.
            hasNote = true;
            if (json.takeNull())
                return true;
            QString note;
            if (!json.string(&note))
                return false;
            read.note = std::move(note);
            return true;
        }
        if (key == "section") {
            bool hasId = false;
            bool hasSha = false;
            hasSection = readObject(json, [&](QByteArrayView field) {
                if (field == "id")
                    return hasId = wholeNumber(json, &read.section.id);
                if (field == "body_sha256") {
                    QString sha;
                    // An empty hash is accepted, as it stands for a NULL body, but the member
                    // itself must be there.
                    hasSha = json.string(&sha) && isVersion(sha);
                    read.section.bodySha256 = sha.toLatin1();
                    return hasSha;
                }
                if (field == "page") {
                    // Null leaves the variant unset, which jsonOf writes as null again.
                    if (json.takeNull())
                        return true;
                    qint64 page = 0;
                    if (!wholeNumber(json, &page))
                        return false;
                    read.section.page = page;
                    return true;
                }
                if (field == "part") {
                    if (json.takeNull())
                        return true;
                    QString part;
                    if (!json.string(&part))
                        return false;
                    read.section.part = part;
                    return true;
                }
                if (field == "body") {
                    QString body;
                    if (!json.string(&body))
                        return false;
                    read.section.body = std::move(body);
                    return true;
                }
                return json.skipValue();
            });
            // Only the id and the hash are required; page, part and body may be missing.
            return hasSection && hasId && hasSha;
        }
        if (key == "bookmark") {
            // A line that holds a bookmark counts as one even if it also has a section and a note.
            read.kind = JournalRecord::Kind::Bookmark;
            hasBookmark = readObject(json, [&](QByteArrayView field) {
                if (field == "slot") {
                    qint64 slot = -1;
                    // The range is checked on the 64-bit value, before it is narrowed to int, so a
                    // huge number cannot wrap into 0 to 8.
                    if (!wholeNumber(json, &slot) || slot < 0 || slot > 8)
                        return false;
                    read.slot = int(slot);
                    return true;
                }
                QString* value = field == "text"      ? &read.bookmark.text
                                 : field == "section" ? &read.bookmark.section
                                 : field == "page"    ? &read.bookmark.page
                                 : field == "id"      ? &read.bookmark.id
                                                                     : nullptr;
                return value ? json.string(value) : json.skipValue();
            });
            // The slot starts at -1, so a bookmark without one is refused. Its four texts may be
            // missing and then stay empty.
            return hasBookmark && read.slot >= 0;
        }
        // Unknown members are passed over, so a line with additional ones still reads.
        return json.skipValue();
    });
    // A clock beyond any a machine reaches would leave the others no clock
    // to move past it: the line is damaged.
    constexpr qint64 LatestClock = qint64(1) << 62;
    // atEnd() refuses anything but blanks after the closing brace. The clock must lie from 1 to
    // one below 2^62.
    if (!parsed || !json.atEnd() || read.machine.isEmpty() || !hasClock || read.clock <= 0 ||
        read.clock >= LatestClock || !hasReplaces)
        return false;
    // A note record needs both its section and its note; a bookmark stands alone.
    if (!hasBookmark && !(hasSection && hasNote))
        return false;
    *record = std::move(read);
    return true;
}

} // namespace annotations
