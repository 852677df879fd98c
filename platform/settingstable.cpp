#include "settingstable.h"

#include <algorithm>

namespace platform {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> SettingsTable::value(const QString& section, const QString& key) const
{
    for (const Entry& entry : m_entries)
        if (sameName(entry.key, key) && sameName(entry.section, section))
            return entry.value;
    return std::nullopt;
}

void SettingsTable::setValue(const QString& section, const QString& key, const QString& value)
{
    const auto matches = [&](const Entry& entry) {
        return sameName(entry.key, key) && sameName(entry.section, section);
    };
    const auto first = std::find_if(m_entries.begin(), m_entries.end(), matches);
    if (first == m_entries.end()) {
        m_entries.push_back({section, key, value});
        return;
    }
    *first = {section, key, value};
    // A file edited by hand may hold the key in more than one spelling; the
    // write leaves only the new one.
    m_entries.erase(std::remove_if(std::next(first), m_entries.end(), matches), m_entries.end());
}

} // namespace platform
