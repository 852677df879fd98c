#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform {

// String values by section and key, both matched without regard to case.
// A write keeps the section and key as the caller spells them, replacing
// any spelling stored before.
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

private:
    std::vector<Entry> m_entries;
};

} // namespace platform
