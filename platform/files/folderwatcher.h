// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

// Watches a folder and the files in it, and says so when anything there may
// have changed: on the system's change notices, and every `rescanMs` besides,
// for the folders where notices never arrive (network shares). A folder that
// goes away and comes back is watched again.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    FolderWatcher(QString folder, int rescanMs, QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }

signals:
    void changed();

private:
    void watchWhatIsThere();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_rescan;
};

} // namespace platform
