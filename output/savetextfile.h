// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/commondialogs.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class Platform;
}

namespace output {

// The save dialog for a text file: `title`, the one filter
// "Text File (*.txt)", starting in the reader's home folder. No extension is
// added to the name the reader gives.
platform::SaveFileRequest textFileRequest(const QString& title);

// Saves a text file the reader names: shows the save dialog for `request`;
// when the chosen file exists (FileExists), asks "File Exists. Overwrite
// it?"; then writes `text` with writeTextFile. Gives the path written, or
// nothing when the reader cancelled or answered No (nothing is shown) or the
// file could not be written (a message with the reason has been shown, and
// no file was made or changed).
std::optional<QString> saveTextFile(platform::Platform& platform, QWidget* parent,
                                    const platform::SaveFileRequest& request, const QString& text);

// The same for any file: `write` writes the file the reader chose, false
// with the reason when it could not.
using FileWriter = std::function<bool(const QString& path, QString* error)>;
std::optional<QString> saveFileWith(platform::Platform& platform, QWidget* parent,
                                    const platform::SaveFileRequest& request,
                                    const FileWriter& write);

} // namespace output
