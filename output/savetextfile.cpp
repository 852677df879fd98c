// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/savetextfile.h"

#include "platform/files/textfile.h"

#include "core/messages.h"

#include "platform/files/keptfiles.h"
#include "platform/files/locations.h"
#include "platform/files/replacefile.h"
#include "platform/desktop/platform.h"

namespace output {

// Saves a file under a name the reader picks. saveTextFile supplies a writer for text, and
// saveFileWith does the rest in a fixed order: dialog, refusal check, question before overwriting,
// writer. An empty result means that one of these steps ended the save.
platform::SaveFileRequest textFileRequest(const QString& title)
{
    return {title, platform::homeFolder(), QStringLiteral("Text File (*.txt)")};
}

std::optional<QString> saveTextFile(platform::Platform& platform, QWidget* parent,
                                    const platform::SaveFileRequest& request, const QString& text)
{
    // Holding the text by reference is enough, as the writer runs before saveFileWith returns.
    return saveFileWith(platform, parent, request, [&text](const QString& path, QString* error) {
        return platform::writeTextFile(path, text, error);
    });
}

std::optional<QString> saveFileWith(platform::Platform& platform, QWidget* parent,
                                    const platform::SaveFileRequest& request,
                                    const FileWriter& write)
{
    const std::optional<QString> path = platform.dialogs().saveFileName(parent, request);
    if (!path)
        return std::nullopt;
    // Both values go into one arg call, which fills the places in a single pass, so a path that
    // contains "%2" is not filled in itself.
    const auto refuse = [&](const QString& reason) {
        showMessage(platform.messageBox(), parent,
                    QStringLiteral("The file %1 could not be saved.\r\n\r\n%2").arg(*path, reason),
                    platform::MessageIcon::None);
        return std::nullopt;
    };
    // Comes before the overwrite question, so the reader is not asked to confirm a file that is
    // then refused.
    if (const QString refusal = platform::refusalToWrite(*path); !refusal.isEmpty())
        return refuse(refusal);
    if (platform::FileExists(*path) &&
        !askYesNo(platform.messageBox(), parent, QStringLiteral("File Exists. Overwrite it?")))
        return std::nullopt;
    QString reason;
    // The whole-file replace leaves a file that was there whole.
    if (!write(*path, &reason))
        return refuse(reason + QStringLiteral("\r\n\r\n") + platform::keptWholeNotice());
    return path;
}

} // namespace output
