// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// String values by section and key, both matched without regard to case.
// A write keeps the section and key as the caller spells them, replacing
// any spelling stored before. Reads and writes take constant time, so a
// file of many keys loads in time linear in its length.
class SettingsTable {
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // In the order keys were first stored.
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index; // by folded section and key, into m_entries
};

} // namespace platform
