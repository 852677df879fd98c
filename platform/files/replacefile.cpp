#include "replacefile.h"

#include <QFileInfo>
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

QString damagedCopyPath(const QString& path)
{
    for (int n = 1; n < 1000; ++n) {
        const QString aside =
            path + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        if (!QFileInfo::exists(aside))
            return aside;
    }
    return {};
}

} // namespace platform
