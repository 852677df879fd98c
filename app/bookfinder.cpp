#include "bookfinder.h"

#include "platform/book/bookdatabase.h"
#include "platform/files/locations.h"

#include <QFileInfo>

QStringList bookPlaces(const platform::Locations& locations)
{
    const auto under = [&](const QString& prefix) {
        return locations.map(prefix + QStringLiteral("morvak\\") + BookFileName);
    };
    return {
        under(QStringLiteral("c:\\")),
        under(QStringLiteral("d:\\")),
        BookFileName,
        locations.currentDirectory.trimmed() + QLatin1Char('/') + BookFileName,
        under(QStringLiteral("c:\\hvlyn\\")),
        under(QStringLiteral("d:\\hvlyn\\")),
        under(QStringLiteral("c:\\ovrant\\")),
        under(QStringLiteral("d:\\ovrant\\")),
        under(QStringLiteral("c:\\mosvar\\")),
        under(QStringLiteral("d:\\mosvar\\")),
    };
}

QString findBook(const platform::Locations& locations)
{
    for (const QString& place : bookPlaces(locations)) {
        if (platform::FileExists(place))
            return place;
    }
    return {};
}

QString bookNotFoundMessage()
{
    return QStringLiteral("Unable to find: ") + BookFileName +
           QStringLiteral("\r\n\r\nPlease make sure it is in the same directory as this program.");
}

QString bookUnreadableMessage(const platform::BookOpenError& error)
{
    return QStringLiteral("Unable to open: ") + error.message();
}

QString readOnlyBookMessage(const QString& fileName)
{
    // Changing the book writes a journal beside it, so its folder counts too.
    const QFileInfo file(fileName);
    const QString why = !file.isWritable()
                            ? QStringLiteral("The book file cannot be written. ")
                        : !QFileInfo(file.absolutePath()).isWritable()
                            ? QStringLiteral("The folder that holds it cannot be written. ")
                            : QString();
    return QStringLiteral("The book can be read but not changed: ") + fileName +
           QStringLiteral("\r\n\r\n") + why + QStringLiteral("Notes you type cannot be kept.");
}

QString damagedBookMessage(const QString& fileName, const QString& report)
{
    return fileName + QStringLiteral("\r\n\r\n") + report;
}
