// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settingstable.h"

#include <QByteArrayView>

namespace platform {

// What QSettings reads from the INI text `text` in its IniFormat, parsed
// here from the bytes already in memory. QSettings itself reads only files,
// and keeps what it read of a path for the whole process.
//
// The values are QSettings' values as text: an unquoted value holding
// commas, a list to QSettings, is its items joined by ", "; a typed value
// (@ByteArray(...), @Variant(...), ...) reads as QSettings converts it to a
// string. Keys come in QSettings' order (sorted, case kept); a key written
// more than once keeps the last value. `wellFormed` is false where QSettings
// would report a format error; every key read whole is kept all the same.
struct IniRead {
    SettingsTable table;
    bool wellFormed = true;
};

IniRead readIniText(QByteArrayView text);

} // namespace platform
