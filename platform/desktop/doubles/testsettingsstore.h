// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/settings/settingsstore.h"
#include "platform/settings/settingstable.h"

#include <QList>
#include <QStringList>

#include <map>

namespace platform {

// A settings store in memory that matches keys as the real one does
// (without regard to case, keeping the writer's spelling) and records every
// read and write in the order they happen.
class TestSettingsStore final : public SettingsStore {
public:
    struct Access {
        QString application;
        QString section;
        QString key;
        QString value; // the value written, or the default a read gave
    };

    QString ReadSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) override;
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& value) override;
    // Counts the call; succeeds unless the test says otherwise.
    bool sync() override;
    QString syncError() const override { return m_syncSucceeds ? QString() : m_syncError; }
    std::optional<SettingsDamage> damage(const QString&) override { return m_damage; }

    // Puts a value in place as an earlier run left it; not recorded.
    void preset(const QString& application, const QString& section, const QString& key,
                const QString& value);
    std::optional<QString> stored(const QString& application, const QString& section,
                                  const QString& key) const;

    const QList<Access>& reads() const { return m_reads; }
    const QList<Access>& writes() const { return m_writes; }
    QStringList readKeys() const { return keysOf(m_reads); }
    QStringList writtenKeys() const { return keysOf(m_writes); }

    int syncs() const { return m_syncs; }
    void setSyncSucceeds(bool succeeds, const QString& error = QStringLiteral("Disk full"))
    {
        m_syncSucceeds = succeeds;
        m_syncError = error;
    }
    void setDamage(const SettingsDamage& damage) { m_damage = damage; }

private:
    static QStringList keysOf(const QList<Access>& accesses);

    std::map<QString, SettingsTable> m_applications;
    QList<Access> m_reads;
    QList<Access> m_writes;
    int m_syncs = 0;
    bool m_syncSucceeds = true;
    QString m_syncError;
    std::optional<SettingsDamage> m_damage;
};

} // namespace platform
