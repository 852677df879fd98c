#include "inisettingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace platform {
namespace {

// QSettings reads an unquoted value holding commas (typed into the file by
// hand) as a list; it was one text.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

SettingsTable parseIni(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    SettingsTable table;
    const QStringList keys = file.allKeys();
    for (const QString& key : keys) {
        const qsizetype slash = key.lastIndexOf(u'/');
        table.setValue(slash < 0 ? QString() : key.left(slash), key.mid(slash + 1),
                       textOf(file.value(key)));
    }
    // Part of a damaged file may parse; none of it is trusted.
    if (file.status() != QSettings::NoError)
        return {};
    return table;
}

// QSettings keeps what it read of a file for the whole process and reads it
// again only when the file's size or time stamp changed, which a rewrite
// within the same millisecond may not do. So the file is parsed from a copy
// under a name never used before.
SettingsTable readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QTemporaryDir scratch;
    QFile copy(scratch.filePath(QStringLiteral("settings.conf")));
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
        return {};
    copy.close();
    return parseIni(copy.fileName());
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

// QSaveFile writes beside the file and renames over it only when every byte
// was written, so a failure or a crash leaves the old file whole.
bool replaceFile(const QString& path, const QByteArray& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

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
    return file(application).table.value(section, key).value_or(defaultValue);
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
    bool allWritten = true;
    for (auto& [application, stored] : m_files) {
        if (!stored.changed)
            continue;
        if (replaceFile(filePath(application), iniText(stored.table)))
            stored.changed = false;
        else
            allWritten = false;
    }
    return allWritten;
}

IniSettingsStore::File& IniSettingsStore::file(const QString& application)
{
    auto found = m_files.find(application);
    if (found == m_files.end())
        found = m_files.emplace(application, File{readFile(filePath(application))}).first;
    return found->second;
}

} // namespace platform
