/*
 * Writes to a temporary file that replaces the target only on commit, so a failed write leaves the
 * old contents.
 */
#include "replacefile.h"

#include <QSaveFile>

namespace platform {

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace platform
