// SPDX-License-Identifier: GPL-3.0-or-later
#include "inireader.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace platform {
namespace {

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line: where it starts and ends in its text, and the place of
// its first '=' outside quotes (-1 when it has none), counted from its start.
struct IniLine {
    qsizetype start = 0;
    QByteArrayView text;
    qsizetype equals = -1;
    qsizetype end() const { return start + text.size(); }
};

// The logical lines of an INI text. A line ends at a line break or at a ';'
// outside quotes; a quoted part or an escaped line break carries it on to
// the next line; a ';' opening a line makes the rest of it a comment.
// Leading blanks are not part of a line. Read from `pos` on.
std::vector<IniLine> logicalLines(QByteArrayView data, qsizetype pos = 0)
{
    std::vector<IniLine> lines;
    const qsizetype size = data.size();
    for (;;) {
        qsizetype start = pos;
        while (start < size && isLineSpace(data[start]))
            ++start;
        bool inQuotes = false;
        bool ended = false;
        qsizetype equals = -1;
        qsizetype i = start;
        while (i < size && !ended) {
            const char c = data[i++];
            if (c == '=') {
                if (!inQuotes && equals < 0)
                    equals = i - 1;
            } else if (c == '\n' || c == '\r') {
                if (i == start + 1)
                    ++start;
                else if (!inQuotes)
                    ended = true;
            } else if (c == '\\') {
                if (i < size) {
                    const char escaped = data[i++];
                    if (i < size && ((escaped == '\n' && data[i] == '\r') ||
                                     (escaped == '\r' && data[i] == '\n')))
                        ++i;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';') {
                if (i == start + 1) {
                    while (i < size && data[i] != '\n' && data[i] != '\r')
                        ++i;
                    while (i < size && isLineSpace(data[i]))
                        ++i;
                    start = i;
                } else if (!inQuotes) {
                    ended = true;
                }
            }
        }
        if (ended)
            --i; // the break or ';' that ended the line starts the next
        pos = i;
        if (i <= start)
            return lines;
        lines.push_back({start, data.sliced(start, i - start), equals < 0 ? -1 : equals - start});
    }
}

// A section or key name: '\' stands for '/', %XX and %UXXXX for the
// character of that code.
QString unescapedName(QByteArrayView name)
{
    const QString decoded = QString::fromUtf8(name);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < decoded.size()) {
            const bool wide = decoded[i + 1] == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            if (first + digits <= decoded.size()) {
                bool ok = false;
                const ushort code = QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
                if (ok) {
                    result += QChar(code);
                    i = first + digits;
                    continue;
                }
            }
        }
        result += c;
        ++i;
    }
    return result;
}

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

char simpleEscape(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

// Qt's arguments of @Rect(...), @Size(...) and @Point(...): the text after
// the '(' at `open`, split at blanks, each ')' ending an item.
QStringList typedArguments(const QString& s, qsizetype open)
{
    QStringList result;
    QString item;
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u')') {
            result.append(item);
        } else if (c == u' ') {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// A value as typed by its leading '@': "@@" stands for one '@'.
QVariant typedValue(const QString& s)
{
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(s).sliced(11).chopped(1).toLatin1();
        if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = s[1] == u'D';
            QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (s.startsWith(QLatin1String("@Rect("))) {
            const QStringList args = typedArguments(s, 5);
            if (args.size() == 4)
                return QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
        } else if (s.startsWith(QLatin1String("@Size("))) {
            const QStringList args = typedArguments(s, 5);
            if (args.size() == 2)
                return QSize(args[0].toInt(), args[1].toInt());
        } else if (s.startsWith(QLatin1String("@Point("))) {
            const QStringList args = typedArguments(s, 6);
            if (args.size() == 2)
                return QPoint(args[0].toInt(), args[1].toInt());
        } else if (s == QLatin1String("@Invalid()")) {
            return {};
        }
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

// A list of texts, unless one item is typed: then every item is typed.
QVariant listValue(const QStringList& items)
{
    QStringList texts = items;
    for (QString& text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (text.size() < 2 || text[1] != u'@') {
            QVariantList typed;
            typed.reserve(items.size());
            for (const QString& item : items)
                typed.append(typedValue(item));
            return typed;
        }
        text.remove(0, 1);
    }
    return texts;
}

// The value after a key's '='. Quotes keep blanks, commas and semicolons;
// C escapes stand for characters (\xHH... and \OOO run on while digits
// follow); an unquoted comma makes the value a list; blanks around an
// unquoted item go, unless an escape or quote came after them.
QVariant unescapedValue(QByteArrayView str)
{
    const qsizetype size = str.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t'))
            ++i;
    };
    QString current;
    QStringList items;
    bool isList = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    bool cutShort = false; // ended inside an escape: its trailing blanks stay
    qsizetype chopLimit = 0;
    auto chopTrailingBlanks = [&] {
        qsizetype n = current.size();
        while (n > chopLimit && (current[n - 1] == u' ' || current[n - 1] == u'\t'))
            --n;
        current.truncate(n);
    };
    // The digits of a numeric escape; true when they run to the end.
    auto numericEscape = [&](char16_t code, int base) {
        for (; i < size; ++i) {
            const int digit = digitValue(str[i], base);
            if (digit < 0) {
                current += QChar(code);
                return false;
            }
            code = char16_t(code * base + digit);
        }
        current += QChar(code);
        return true;
    };
    QStringDecoder utf8(QStringDecoder::Utf8);

    skipBlanks();
    while (i < size) {
        const char c = str[i];
        if (c == '\\') {
            if (++i >= size) {
                cutShort = true;
                break;
            }
            const char escaped = str[i++];
            if (const char plain = simpleEscape(escaped)) {
                current += QLatin1Char(plain);
            } else if (escaped == 'x') {
                if (i >= size) {
                    cutShort = true;
                    break;
                }
                if (digitValue(str[i], 16) >= 0 && numericEscape(0, 16)) {
                    cutShort = true;
                    break;
                }
            } else if (digitValue(escaped, 8) >= 0) {
                if (numericEscape(char16_t(digitValue(escaped, 8)), 8)) {
                    cutShort = true;
                    break;
                }
            } else if (escaped == '\n' || escaped == '\r') {
                if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != escaped)
                    ++i;
            } // any other escaped character is dropped
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingBlanks();
            isList = true;
            items.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && str[end] != '\\' && str[end] != '"' && str[end] != ',')
                ++end;
            current += utf8(str.sliced(i, end - i));
            i = end;
        }
    }
    if (!cutShort && !currentQuoted)
        chopTrailingBlanks();
    if (!isList)
        return typedValue(current);
    items.append(current);
    return listValue(items);
}

QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// Whether QSettings looks the key up as it stands: no leading, trailing or
// doubled '/'.
bool isNormalized(const QString& key)
{
    return !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QLatin1String("//"));
}

QString normalizedKey(const QString& key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

} // namespace

IniRead readIniText(QByteArrayView text)
{
    IniRead result;

    // The text of each section by its prefix ("" outside any section, else
    // the name and '/'), the texts of sections of the same name joined by a
    // line break, in the order of the names, as QSettings parses them. A
    // byte order mark is passed over in looking for section headers, but
    // stays at the start of the text before the first.
    std::map<QString, QByteArray> sections;
    QString prefix;
    qsizetype sectionStart = 0;
    auto endSection = [&](qsizetype end) {
        QByteArray& section = sections[prefix];
        if (!section.isEmpty())
            section += '\n';
        section += text.sliced(sectionStart, end - sectionStart);
    };
    for (const IniLine& line : logicalLines(text, text.startsWith("\xef\xbb\xbf") ? 3 : 0)) {
        if (!line.text.startsWith('['))
            continue;
        endSection(line.start);
        sectionStart = line.end();
        qsizetype close = line.text.indexOf(']');
        if (close < 0) {
            result.wellFormed = false;
            close = line.text.size();
        }
        const QByteArray name = line.text.first(close).sliced(1).trimmed().toByteArray();
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            prefix.clear();
            continue;
        }
        prefix = name.compare("%general", Qt::CaseInsensitive) == 0
                     ? QString::fromLatin1(name.sliced(1))
                     : unescapedName(name);
        prefix += u'/';
    }
    endSection(text.size());

    std::map<QString, QVariant> values; // by full key, case kept
    for (const auto& [sectionPrefix, sectionText] : sections) {
        for (const IniLine& line : logicalLines(sectionText)) {
            if (line.equals < 0) {
                result.wellFormed = false; // a '#' comment too: QSettings takes only ';'
                continue;
            }
            values[sectionPrefix + unescapedName(line.text.first(line.equals).trimmed())] =
                unescapedValue(line.text.sliced(line.equals + 1));
        }
    }

    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        const QString& key = entry->first;
        // A key QSettings cannot look up reads as empty.
        const auto found = key.isEmpty()         ? values.end()
                           : isNormalized(key) ? entry
                                               : values.find(normalizedKey(key));
        const qsizetype slash = key.lastIndexOf(u'/');
        result.table.setValue(slash < 0 ? QString() : key.left(slash), key.mid(slash + 1),
                              found == values.end() ? QString() : textOf(found->second));
    }
    return result;
}

} // namespace platform
