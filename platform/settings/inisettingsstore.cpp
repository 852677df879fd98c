// SPDX-License-Identifier: GPL-3.0-or-later
#include "inisettingsstore.h"

#include "inireader.h"
#include "platform/files/filekind.h"
#include "platform/files/replacefile.h"

#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStandardPaths>

#include <algorithm>

namespace platform {
namespace {

// Whether a line can stand in a settings file: blank, a comment, a section
// header or a key with its value, in UTF-8 without control characters. A
// comment after '#' carries nothing and is dropped: the INI reader takes it
// for a malformed line.
enum class LineKind { Kept, Comment, CutHeader, Damaged };

// Whether a key's line is whole: every quote it opens is closed, it does
// not end in an escape, and a value in quotes, as this store writes every
// value, is all the line holds after its '=' (but blanks or a comment). The
// INI reader carries an open quote or an escaped line break on into the next
// lines, so one cut value would take every later key with it; and two lines
// run together by a lost line break would read as one value.
bool endsWhole(const QByteArray& text)
{
    const qsizetype equals = text.indexOf('=');
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t'))
        ++valueStart;
    const bool quotedValue = valueStart < text.size() && text[valueStart] == '"';
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            if (++i == text.size())
                return false;
        } else if (text[i] == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes && quotedValue && i > valueStart) {
                const QByteArray rest = text.sliced(i + 1).trimmed();
                return rest.isEmpty() || rest.startsWith(';');
            }
        }
    }
    return !inQuotes;
}

LineKind kindOf(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text.startsWith('#'))
        return LineKind::Comment;
    if (text.isEmpty() || text.startsWith(';'))
        return LineKind::Kept;
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7F)
            return LineKind::Damaged;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return LineKind::Damaged;
    if (text.startsWith('[')) {
        // A '[' alone names no section: taken for a header, it would put
        // every line after it in a section of no name.
        if (text.sliced(1).trimmed().isEmpty())
            return LineKind::Damaged;
        return text.endsWith(']') ? LineKind::Kept : LineKind::CutHeader;
    }
    return text.contains('=') && endsWhole(text) ? LineKind::Kept : LineKind::Damaged;
}

// The lines of a file that can be trusted. A damaged line goes; so does a
// header cut short, whose keys then stay in the section before it, unless
// it opens the file: there it is closed, since its keys can be in no other
// section, and its name goes to `cutHeaders`: the section it named begins
// so.
QByteArray trustedLines(const QByteArray& text, bool* damaged, QStringList* cutHeaders)
{
    QByteArray kept;
    bool inSection = false;
    // Each key once in its section, names matched without regard to case:
    // a key given twice keeps its later value, and the file is damaged.
    QByteArray section;
    QSet<QByteArray> keys;
    const auto seeKey = [&](const QByteArray& line) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('['))
            section = text.sliced(1, text.size() - 2).trimmed().toLower();
        else if (const qsizetype equals = text.indexOf('='); equals > 0) {
            const QByteArray key = section + '\0' + text.first(equals).trimmed().toLower();
            if (keys.contains(key))
                *damaged = true;
            keys.insert(key);
        }
    };
    // A byte-order mark stands before the first line's header, if any.
    const QByteArray lines = text.startsWith("\xef\xbb\xbf") ? text.sliced(3) : text;
    for (const QByteArray& line : lines.split('\n')) {
        switch (kindOf(line)) {
        case LineKind::Kept:
            inSection = inSection || line.trimmed().startsWith('[');
            kept += line + '\n';
            seeKey(line);
            break;
        case LineKind::Comment: break;
        case LineKind::CutHeader:
            *damaged = true;
            if (!inSection) {
                kept += line.trimmed() + "]\n";
                cutHeaders->append(QString::fromUtf8(line.trimmed().sliced(1)).trimmed());
                seeKey(line.trimmed() + ']');
            }
            inSection = true;
            break;
        case LineKind::Damaged: *damaged = true; break;
        }
    }
    return kept;
}

struct ReadResult {
    SettingsTable table;
    bool damaged = false;
    QStringList cutHeaders;
};

// The file's trusted lines, parsed as QSettings reads them from the bytes
// already read: QSettings reads only files, and would take what it read of
// this path earlier in the process for the file as it is now unless its size
// or time stamp changed, which a rewrite within the same moment may not do.
ReadResult readFile(const QString& path, QByteArray* original)
{
    // A pipe or a device in the file's place would hold the start for ever,
    // or without end; it reads as no file, and the save reports it.
    if (!specialFileReason(path).isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    *original = file.readAll();
    bool damaged = false;
    QStringList cutHeaders;
    IniRead read = readIniText(trustedLines(*original, &damaged, &cutHeaders));
    return {std::move(read.table), damaged || !read.wellFormed, std::move(cutHeaders)};
}

// The file is written here rather than by QSettings: QSettings misses a
// short write of a long line (the file then loses its end without an
// error), and it keeps the first error it met, reading included, so over a
// damaged file it cannot report whether its own write succeeded. The text is
// the INI form that QSettings reads back exactly.

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A section or key name: letters, digits, '_', '-' and '.' as they are,
// every other character as %XX or %UXXXX.
QByteArray iniName(const QString& name)
{
    QByteArray result;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u < 128 && QChar::isLetterOrNumber(u)) || u == u'_' || u == u'-' || u == u'.')
            result += char(u);
        else if (u <= 0xFF)
            result += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            result += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return result;
}

QByteArray iniSectionHeader(const QString& section)
{
    // "[General]" would read as the keys outside any section.
    if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return "[%" + section.toLatin1() + "]\n";
    return '[' + iniName(section) + "]\n";
}

// A value, always in quotes so that blanks, commas and semicolons are kept.
QByteArray iniValue(const QString& value)
{
    QString result = QStringLiteral("\"");
    if (value.startsWith(u'@'))
        result += u'@'; // a leading @ marks a typed value; doubled, it is one @
    bool afterNumericEscape = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // A numeric escape goes on through every hex digit after it.
        if (u < 0x20 || u == 0x7F || (afterNumericEscape && isHexDigit(c))) {
            result += QStringLiteral("\\x") + QString::number(u, 16);
            afterNumericEscape = true;
            continue;
        }
        afterNumericEscape = false;
        if (u == u'"' || u == u'\\')
            result += u'\\';
        result += c;
    }
    result += u'"';
    return result.toUtf8();
}

QByteArray iniText(const SettingsTable& table)
{
    // One run of lines per section; keys outside any section sort first,
    // where QSettings looks for them.
    std::vector<SettingsTable::Entry> entries = table.entries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.section.compare(b.section, Qt::CaseInsensitive) < 0;
    });
    QByteArray text;
    std::optional<QString> section;
    for (const SettingsTable::Entry& entry : entries) {
        if (!section || entry.section.compare(*section, Qt::CaseInsensitive) != 0) {
            section = entry.section;
            if (!entry.section.isEmpty())
                text += (text.isEmpty() ? "" : "\n") + iniSectionHeader(entry.section);
        }
        text += iniName(entry.key) + '=' + iniValue(entry.value) + '\n';
    }
    return text;
}

QString foldedKey(const QString& section, const QString& key)
{
    return section.toCaseFolded() + u'\0' + key.toCaseFolded();
}

// Writes the whole file, creating its folder first, both for the reader
// alone (a settings file that exists keeps its mode); empty when the file
// was written, the reason otherwise.
QString writeWholeFile(const QString& path, const QByteArray& text)
{
    QString reason;
    if (!makePrivateFolder(QFileInfo(path).absolutePath(), &reason))
        return reason;
    return replaceFile(path, text, &reason, FileAccess::OwnerOnly) ? QString() : reason;
}

} // namespace

// The table to write: a key under a header cut short that was read as part
// of the section the header began to name has moved there, and is not
// written again under the cut name.
SettingsTable IniSettingsStore::withoutMovedKeys(const File& stored)
{
    if (stored.movedFromCutHeaders.isEmpty())
        return stored.table;
    SettingsTable table;
    for (const SettingsTable::Entry& entry : stored.table.entries()) {
        if (!stored.movedFromCutHeaders.contains(foldedKey(entry.section, entry.key)))
            table.setValue(entry.section, entry.key, entry.value);
    }
    return table;
}

IniSettingsStore::IniSettingsStore(QString configFolder)
    : m_configFolder(std::move(configFolder))
{
}

QString IniSettingsStore::userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniSettingsStore::filePath(const QString& application) const
{
    return m_configFolder + u'/' + application + u'/' + application + QStringLiteral(".conf");
}

QString IniSettingsStore::ReadSetting(const QString& application, const QString& section,
                                      const QString& key, const QString& defaultValue)
{
    File& stored = file(application);
    std::optional<QString> value = stored.table.value(section, key);
    // A key under a header cut short belongs to the section the header
    // began to name.
    for (qsizetype i = 0; !value && i < stored.cutHeaders.size(); ++i) {
        const QString& cut = stored.cutHeaders[i];
        if (section.startsWith(cut, Qt::CaseInsensitive)) {
            value = stored.table.value(cut, key);
            if (value) {
                stored.table.setValue(section, key, *value);
                stored.movedFromCutHeaders.insert(foldedKey(cut, key));
            }
        }
    }
    // What the reader gets of a damaged file: the keys asked for and found
    // before anything was written.
    if (value && stored.damage && !stored.changed)
        stored.keptKeys.insert(foldedKey(section, key));
    return value.value_or(defaultValue);
}

void IniSettingsStore::WriteSetting(const QString& application, const QString& section,
                                    const QString& key, const QString& value)
{
    File& target = file(application);
    target.table.setValue(section, key, value);
    target.changed = true;
}

bool IniSettingsStore::sync()
{
    m_syncError.clear();
    for (auto& [application, stored] : m_files) {
        if (!stored.changed)
            continue;
        const QString path = filePath(application);
        const QString reason = writeWholeFile(path, iniText(withoutMovedKeys(stored)));
        if (reason.isEmpty())
            stored.changed = false;
        else if (m_syncError.isEmpty())
            m_syncError = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    }
    return m_syncError.isEmpty();
}

QString IniSettingsStore::syncError() const
{
    return m_syncError;
}

std::optional<SettingsDamage> IniSettingsStore::damage(const QString& application)
{
    File& stored = file(application);
    if (stored.damage)
        stored.damage->keptCount = int(stored.keptKeys.size());
    return stored.damage;
}

IniSettingsStore::File& IniSettingsStore::file(const QString& application)
{
    auto found = m_files.find(application);
    if (found != m_files.end())
        return found->second;
    const QString path = filePath(application);
    QByteArray original;
    ReadResult read = readFile(path, &original);
    File& loaded = m_files
                       .emplace(application,
                                File{std::move(read.table), false, std::nullopt,
                                     std::move(read.cutHeaders), {}, {},
                                     std::make_shared<KeptFile>(path, KeptFile::Kind::File,
                                                                QStringLiteral("the settings file"))})
                       .first->second;
    if (read.damaged) {
        // The next sync replaces the file; the reader's copy of what it held
        // is kept beside it first, never over an earlier copy.
        const QString copyPath = damagedCopyPath(path);
        loaded.damage = SettingsDamage{QDir::toNativeSeparators(path),
                                       !copyPath.isEmpty() &&
                                               writeWholeFile(copyPath, original).isEmpty()
                                           ? QDir::toNativeSeparators(copyPath)
                                           : QString(),
                                       0};
    }
    return loaded;
}

} // namespace platform
