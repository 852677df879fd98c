// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// What a section's `page` value is, as every find and every display of a
// page takes it.

// The whole number the value equals, as a find for "page =" compares it: an
// integer as it is; anything else (a real, a text such as "12") by its
// numeric value, when that is exactly a whole number in range. Nothing for
// NULL, a fraction (2.5), text that is no number ("iv") and values past the
// range of a 64-bit integer.
std::optional<qint64> pageNumber(const QVariant& page);

// The page as the caption, the headers index and a printed page show it:
// empty for NULL, otherwise the whole number it holds.
QString pageText(const QVariant& page);

} // namespace platform
