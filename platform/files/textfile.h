// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/replacefile.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The bytes of a text file as the program writes it. Windows-1252 when every
// character of the text has a place there, so that the book's accented
// letters read as the same letters in any Western editor; otherwise the
// whole text as UTF-8 after a byte-order mark, so that nothing is lost or
// replaced. The text's line breaks are kept as they are (CR LF).
QByteArray encodeTextFile(const QString& text);

// Creates the file, or replaces the whole of an existing one, with the text
// encoded so. A failed write leaves an existing file as it was and no new
// file behind; a new file gets `access`. False with `error` set to the
// reason otherwise.
bool writeTextFile(const QString& path, const QString& text, QString* error,
                   FileAccess access = FileAccess::Usual);

} // namespace platform
