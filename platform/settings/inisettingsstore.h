// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settingsstore.h"
#include "settingstable.h"

#include "platform/files/keptfiles.h"

#include <QSet>
#include <QStringList>

#include <map>
#include <memory>

namespace platform {

// The settings store on disk: application A keeps its values in the INI file
// <configFolder>/A/A.conf, one group per section. A file is read when its
// application is first used; writes stay in memory until sync(), which
// replaces the whole file atomically. A file that cannot be read reads as
// empty, so every read gives the caller's default. Of a damaged file every
// key read whole is kept, and the file is copied to <file>.damaged before
// anything can replace it.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString configFolder);

    // The per-user config folder ($XDG_CONFIG_HOME, by default ~/.config).
    static QString userConfigFolder();

    QString filePath(const QString& application) const;

    QString ReadSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& value) override;
    bool sync() override;
    QString syncError() const override;
    std::optional<SettingsDamage> damage(const QString& application) override;

private:
    struct File {
        SettingsTable table;
        bool changed = false;
        std::optional<SettingsDamage> damage;
        // Of a damaged file: the names of headers cut short, the keys under
        // them read as part of the section they began to name, and the keys
        // found (each as folded section and key).
        QStringList cutHeaders;
        QSet<QString> movedFromCutHeaders;
        QSet<QString> keptKeys;
        // No export or save writes over the file while the store uses it.
        std::shared_ptr<KeptFile> kept;
    };

    File& file(const QString& application);
    static SettingsTable withoutMovedKeys(const File& stored);

    QString m_configFolder;
    std::map<QString, File> m_files; // by application
    QString m_syncError;
};

} // namespace platform
