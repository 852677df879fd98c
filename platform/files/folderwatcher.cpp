// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/folderwatcher.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

FolderWatcher::FolderWatcher(QString folder, int rescanMs, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    const auto notice = [this] {
        watchWhatIsThere();
        emit changed();
    };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, notice);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, notice);
    m_rescan.setInterval(rescanMs);
    connect(&m_rescan, &QTimer::timeout, this, notice);
    m_rescan.start();
    watchWhatIsThere();
}

void FolderWatcher::watchWhatIsThere()
{
    // A file appended to in place changes no folder entry, so the files
    // are watched as well; a removed one drops out of the watcher itself.
    QStringList paths;
    if (QFileInfo(m_folder).isDir()) {
        paths << m_folder;
        const QDir dir(m_folder);
        for (const QString& name : dir.entryList(QDir::Files))
            paths << dir.filePath(name);
    }
    QStringList watched = m_watcher.directories() + m_watcher.files();
    QStringList add;
    for (const QString& path : paths) {
        if (!watched.contains(path))
            add << path;
    }
    if (!add.isEmpty())
        m_watcher.addPaths(add);
}

} // namespace platform
