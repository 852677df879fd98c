// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Why `path` cannot be read or written as a file: it names a folder, a
// device, a named pipe or a socket (through any symbolic link). Empty for a
// regular file, and for nothing at all. Reading a device or a pipe may never
// end, and replacing one would put a file where the system keeps its node.
QString specialFileReason(const QString& path);

// Reads the whole of a regular file of at most `mostBytes` bytes, never
// holding more: a special file, or a file over the limit (by its size, or
// by what it gives when it grows as it is read), is refused before it is
// read whole. False with `error` set to the reason otherwise.
bool readBoundedFile(const QString& path, qint64 mostBytes, QByteArray* bytes, QString* error);

} // namespace platform
