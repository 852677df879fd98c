// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookfinder.h"

#include "platform/book/bookdatabase.h"
#include "platform/files/locations.h"
#include "platform/files/newfilecopy.h"

#include <QDir>
#include <QFileInfo>

// Finds the book file, swaps an installed sample that cannot be written for a copy, and words the
// messages about the outcome. The ordered list built here is what the rest relies on: findBook()
// returns its first existing entry, while readerBookPlace() and sampleBookPlace() take entries 0
// and 1 by position, so reordering it changes which file is copied and where to. bookForReader()
// takes the path that was found and returns the one to open.
QStringList bookPlaces(const platform::Locations& locations)
{
    // For "c:\hvlyn\" this builds "c:\hvlyn\morvak\morvak.mdb", which map() then turns into a path
    // here.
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

QString readerBookPlace(const platform::Locations& locations)
{
    return bookPlaces(locations).constFirst();
}

QString sampleBookPlace(const platform::Locations& locations)
{
    return bookPlaces(locations).at(1);
}

// The sample is recognised by comparing path text, so `found` must be spelled as bookPlaces()
// spells it. If copying fails, `path` stays the sample and `copyError` says why, so the book can
// still be opened for reading.
ReaderBook bookForReader(const platform::Locations& locations, const QString& found)
{
    ReaderBook book{found, {}, {}};
    if (found.isEmpty() || found != sampleBookPlace(locations) ||
        platform::BookDatabase::canWrite(found))
        return book;
    const QString copy = readerBookPlace(locations);
    if (copy.isEmpty())
        book.copyError = QStringLiteral("There is no per-user folder to copy it to.");
    else if (platform::copyToNewFile(found, copy, &book.copyError))
        book = {copy, found, {}};
    return book;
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

QString readOnlyBookMessage(const QString& fileName, const platform::Locations& locations,
                            const QString& copyError)
{
    // Changing the book writes a journal beside it, so its folder counts too.
    const QFileInfo file(fileName);
    // The file is tested before its folder, and only the first obstacle is named; when neither
    // test fails, the message gives no cause.
    const QString why = !file.isWritable()
                            ? QStringLiteral("The book file cannot be written. ")
                        : !QFileInfo(file.absolutePath()).isWritable()
                            ? QStringLiteral("The folder that holds it cannot be written. ")
                            : QString();
    QString text = QStringLiteral("The book can be read but not changed: ") + fileName +
                   QStringLiteral("\r\n\r\n") + why + QStringLiteral("Notes you type cannot be kept.");
    const QString place = readerBookPlace(locations);
    // A failed copy replaces the advice to make one. The advice is also left out when there is no
    // per-user place or the book is already there; the name is made absolute for that comparison.
    if (!copyError.isEmpty())
        text += QStringLiteral("\r\n\r\nVelmarin could not copy it to a place of your own:\r\n") +
                copyError;
    else if (!place.isEmpty() && QFileInfo(fileName).absoluteFilePath() != place)
        text += QStringLiteral("\r\n\r\nTo keep notes, put a copy of the book that you can change "
                               "at:\r\n%1\r\nVelmarin reads the book from there first.")
                    .arg(QDir::toNativeSeparators(place));
    return text;
}

QString sampleBookCopiedMessage(const ReaderBook& book)
{
    // Both paths go in with one arg() call, so a "%2" inside the first is left alone.
    return QStringLiteral("The sample book is installed where you cannot change it:\r\n%1\r\n\r\n"
                          "So that your notes can be kept, Velmarin has copied it to:\r\n%2\r\n"
                          "and opens that copy from now on.")
        .arg(QDir::toNativeSeparators(book.copiedFrom), QDir::toNativeSeparators(book.path));
}

QString damagedBookMessage(const QString& fileName, const QString& report)
{
    return fileName + QStringLiteral("\r\n\r\n") + report;
}
