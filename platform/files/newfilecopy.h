// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// Copies the file `source` to `target`, a place that holds nothing yet, as a
// file of the reader's own: the folders missing on the way are made for the
// owner alone, the bytes go through the whole-file replace, and the copy is
// readable and writable by its owner only. A file already at `target` is
// never touched. False with `error` set to the reason otherwise.
bool copyToNewFile(const QString& source, const QString& target, QString* error);

} // namespace platform
