// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/randomid.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace platform {

// Draws each byte separately from the operating system's generator, then hex-encodes them, so 8
// bytes give 16 characters.
QString randomHexId(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace platform
