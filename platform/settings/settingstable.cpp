// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingstable.h"

namespace platform {
namespace {

// One name for a section and key, the same for every spelling of either.
QString foldedName(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QChar(u'\0') + key.toCaseFolded();
}

} // namespace

std::optional<QString> SettingsTable::value(const QString& section, const QString& key) const
{
    const auto found = m_index.constFind(foldedName(section, key));
    if (found == m_index.cend())
        return std::nullopt;
    return m_entries[*found].value;
}

void SettingsTable::setValue(const QString& section, const QString& key, const QString& value)
{
    // A file edited by hand may hold the key in more than one spelling; each
    // write leaves only the latest, in the place of the first.
    const QString name = foldedName(section, key);
    const auto found = m_index.constFind(name);
    if (found != m_index.cend()) {
        m_entries[*found] = {section, key, value};
        return;
    }
    m_index.insert(name, m_entries.size());
    m_entries.push_back({section, key, value});
}

} // namespace platform
