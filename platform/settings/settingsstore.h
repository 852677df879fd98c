// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace platform {

// A settings file that could be read only in part.
struct SettingsDamage {
    QString filePath;
    QString copyPath; // the damaged file as it was; empty when it could not be copied
    int keptCount = 0; // keys read whole and found by the reads made before any write
};

// Per-user store of string values by application, section and key. Sections
// and keys are matched without regard to case; a write keeps the key as the
// caller spells it. Writes are held until sync(), which replaces the file
// atomically.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or `defaultValue` when the key is absent.
    virtual QString ReadSetting(const QString& application, const QString& section,
                                const QString& key, const QString& defaultValue) = 0;
    virtual void WriteSetting(const QString& application, const QString& section,
                              const QString& key, const QString& value) = 0;
    // Writes what is pending to the file. False when it could not be written
    // (the old file is then left whole); syncError() then says why.
    virtual bool sync() = 0;
    virtual QString syncError() const = 0;

    // Whether the application's file was damaged when it was read.
    virtual std::optional<SettingsDamage> damage(const QString& application) = 0;
};

} // namespace platform
