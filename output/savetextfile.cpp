#include "output/savetextfile.h"

#include "platform/files/textfile.h"

#include "core/messages.h"

#include "platform/files/locations.h"
#include "platform/desktop/platform.h"

namespace output {

platform::SaveFileRequest textFileRequest(const QString& title)
{
    return {title, platform::homeFolder(), QStringLiteral("Text File (*.txt)")};
}

std::optional<QString> saveTextFile(platform::Platform& platform, QWidget* parent,
                                    const platform::SaveFileRequest& request, const QString& text)
{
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
    if (platform::FileExists(*path) &&
        !askYesNo(platform.messageBox(), parent, QStringLiteral("File Exists. Overwrite it?")))
        return std::nullopt;
    QString reason;
    if (!write(*path, &reason)) {
        showMessage(platform.messageBox(), parent,
                    QStringLiteral("The file %1 could not be saved.\r\n\r\n%2").arg(*path, reason),
                    platform::MessageIcon::None);
        return std::nullopt;
    }
    return path;
}

} // namespace output
