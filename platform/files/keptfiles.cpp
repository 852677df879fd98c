// SPDX-License-Identifier: GPL-3.0-or-later
#include "keptfiles.h"

#include "filekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace platform {
namespace {

// Holds a process-wide table of the files and folders that must not be written over, and checks
// the target of a write against it. A KeptFile adds its entry when it is built and takes it out
// when it is destroyed; refusalToWrite walks the table and returns the first refusal it meets. One
// mutex guards the table and the counter that hands out its keys. Links are resolved at each check
// and not at registration, so a link changed in between is judged as it stands at the check.
struct Kept {
    QString path;
    KeptFile::Kind kind;
    QString what;
};

std::mutex& keptLock()
{
    static std::mutex lock;
    return lock;
}

std::map<quint64, Kept>& keptFiles()
{
    static std::map<quint64, Kept> kept;
    return kept;
}

// The path with every symbolic link resolved, as far as it exists: a file
// not there yet is named inside its folder's real path, and a link that
// leads nowhere by the place it leads to.
QString realPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())
        return realPath(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

// Whether the two paths name one file: one real path, or one inode (a hard
// link).
bool sameFile(const QString& a, const QString& b)
{
    if (realPath(a) == realPath(b))
        return true;
    // Inode numbers are unique only within one device, so both numbers are compared. A path that
    // does not exist matches nothing here.
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The reason `target` may not be written over what `kept` keeps, if so.
QString refusalFor(const QString& target, const Kept& kept)
{
    const QString keeps = QStringLiteral(" Velmarin keeps it, and writes nothing over it.");
    switch (kept.kind) {
    case KeptFile::Kind::Folder: {
        const QString folder = realPath(kept.path);
        // The slash keeps a sibling out: with the folder /a/morvak, /a/morvak/x is refused and
        // /a/morvak2/x is not.
        if (realPath(target).startsWith(folder + QLatin1Char('/')))
            return QStringLiteral("This file is in %1 (%2).").arg(kept.what, native(kept.path)) +
                   keeps;
        return {};
    }
    case KeptFile::Kind::Book:
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            if (sameFile(target, kept.path + QLatin1String(companion)))
                return QStringLiteral("This file is the one SQLite keeps beside %1 (%2) to "
                                      "hold it whole.")
                           .arg(kept.what, native(kept.path)) +
                       keeps;
        }
        // No SQLite file matched, so the book itself is now compared as a single file is.
        [[fallthrough]];
    case KeptFile::Kind::File:
        if (sameFile(target, kept.path))
            return QStringLiteral("This file is %1 (%2).").arg(kept.what, native(kept.path)) +
                   keeps;
        return {};
    }
    return {};
}

} // namespace

KeptFile::KeptFile(const QString& path, Kind kind, const QString& what)
{
    static quint64 next = 0;
    // Taken before the counter moves, so that no two objects share a key.
    const std::lock_guard<std::mutex> hold(keptLock());
    m_key = ++next;
    // An empty path uses up a key but adds no entry, and the destructor's erase then finds
    // nothing. The path is made absolute now, so that a later change of the working folder does
    // not shift it.
    if (!path.isEmpty())
        keptFiles().emplace(m_key, Kept{QFileInfo(path).absoluteFilePath(), kind, what});
}

KeptFile::~KeptFile()
{
    const std::lock_guard<std::mutex> hold(keptLock());
    keptFiles().erase(m_key);
}

// KeptFile cannot be copied, so the result is built straight into the caller's object. The caller
// must hold it for as long as the folder is to be kept.
KeptFile keepOwnFolder(const QString& userDataRoot)
{
    return KeptFile(userDataRoot.isEmpty() ? QString() : QDir(userDataRoot).filePath(QStringLiteral("morvak")),
                    KeptFile::Kind::Folder, QStringLiteral("the folder of Velmarin's own files"));
}

QString refusalToWrite(const QString& target, const QString& source)
{
    if (const QString special = specialFileReason(target); !special.isEmpty())
        return special;
    if (!source.isEmpty()) {
        // The source counts as a Book without being registered, so the files SQLite keeps beside
        // it are refused too.
        const QString asSource =
            refusalFor(target, {QFileInfo(source).absoluteFilePath(), KeptFile::Kind::Book,
                                QStringLiteral("the book the notes are read from")});
        if (!asSource.isEmpty())
            return asSource;
    }
    // A file is named before a folder that holds it.
    const std::lock_guard<std::mutex> hold(keptLock());
    for (const bool folders : {false, true}) {
        // The mutex is not recursive: nothing called in this loop may build or destroy a KeptFile.
        for (const auto& [key, kept] : keptFiles()) {
            if ((kept.kind == KeptFile::Kind::Folder) != folders)
                continue;
            if (const QString refusal = refusalFor(target, kept); !refusal.isEmpty())
                return refusal;
        }
    }
    return {};
}

} // namespace platform
