// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsettingsstore.h"

namespace platform {

// Keeps settings in memory, one table per application, and logs the access made through
// ReadSetting and WriteSetting. Both do their work through stored and preset, which touch only the
// tables, so a test can prepare or inspect values without adding to the log.
QString TestSettingsStore::ReadSetting(const QString& application, const QString& section,
                                       const QString& key, const QString& defaultValue)
{
    m_reads.append({application, section, key, defaultValue});
    return stored(application, section, key).value_or(defaultValue);
}

void TestSettingsStore::WriteSetting(const QString& application, const QString& section,
                                     const QString& key, const QString& value)
{
    m_writes.append({application, section, key, value});
    preset(application, section, key, value);
}

bool TestSettingsStore::sync()
{
    // Failed calls count too.
    ++m_syncs;
    return m_syncSucceeds;
}

void TestSettingsStore::preset(const QString& application, const QString& section,
                               const QString& key, const QString& value)
{
    // The first value for an application creates its table here.
    m_applications[application].setValue(section, key, value);
}

std::optional<QString> TestSettingsStore::stored(const QString& application, const QString& section,
                                                 const QString& key) const
{
    // A look-up with find leaves the map as it is, where operator[] would add an empty table.
    const auto found = m_applications.find(application);
    if (found == m_applications.end())
        return std::nullopt;
    return found->second.value(section, key);
}

QStringList TestSettingsStore::keysOf(const QList<Access>& accesses)
{
    // Keeps order and repeats: a key read twice is listed twice.
    QStringList keys;
    for (const Access& access : accesses)
        keys << access.key;
    return keys;
}

} // namespace platform
