#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Creates the file, or replaces the whole of an existing one, with `bytes`.
// The bytes are written beside it and renamed over it only once every byte
// is on disk, so a failure leaves an old file whole and never half a new
// one. False with `error` set to the reason (from the system) otherwise.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error);

// A name beside `path` for a damaged file set aside: <path>.damaged, or
// <path>.damaged-2 and so on when that is taken, so that no earlier copy is
// ever replaced. Empty when none is free.
QString damagedCopyPath(const QString& path);

} // namespace platform
