// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsnotsaved.h"

#include "platform/files/filekind.h"
#include "platform/files/replacefile.h"

#include <QDir>
#include <QFile>

namespace {

QString noticePath(const QString& userDataRoot)
{
    // An empty root gives an empty path, which both callers test for; QDir would take an empty
    // root as the current directory.
    return userDataRoot.isEmpty()
               ? QString()
               : QDir(userDataRoot).filePath(QStringLiteral("morvak/settings-not-saved.txt"));
}

// More than any reason the store gives.
constexpr qint64 MostNoticeBytes = 64 << 10;

} // namespace

// Keeps the reason as UTF-8 until takeSettingsNotSavedNotice reads it. False when there is no
// root, or the folder or the file could not be made.
bool keepSettingsNotSavedNotice(const QString& userDataRoot, const QString& reason)
{
    const QString path = noticePath(userDataRoot);
    return !path.isEmpty() && platform::makePrivateFolder(QFileInfo(path).absolutePath(), nullptr) &&
           platform::replaceFile(path, reason.toUtf8(), nullptr, platform::FileAccess::OwnerOnly);
}

std::optional<QString> takeSettingsNotSavedNotice(const QString& userDataRoot)
{
    const QString path = noticePath(userDataRoot);
    QByteArray bytes;
    if (path.isEmpty() || !QFile::exists(path) ||
        !platform::readBoundedFile(path, MostNoticeBytes, &bytes, nullptr))
        return std::nullopt;
    // Removed only once read, so that a notice is told once, while one that could not be read
    // stays on disk.
    QFile::remove(path);
    return QString::fromUtf8(bytes);
}
