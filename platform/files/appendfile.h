// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Appends `bytes` at the end of the file, creating it for the owner alone
// (0600) when it is missing, and returns only once they are on disk
// (fdatasync), so that what the caller reports done survives a power cut.
// A short write goes on until the system refuses one; then the file is cut
// back to its old length, so that no part of `bytes` stays behind. False
// with `error` set to the reason otherwise.
bool appendToFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace platform
