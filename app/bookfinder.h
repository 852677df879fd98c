#pragma once

#include <QString>
#include <QStringList>

namespace platform {
struct BookOpenError;
struct Locations;
} // namespace platform

inline const QString BookFileName = QStringLiteral("morvak.mdb");

// The places where the book is looked for, in the order they are tried,
// mapped to paths here. The third is the bare file name, relative to the
// current directory.
QStringList bookPlaces(const platform::Locations& locations);

// The first place holding the book (by FileExists), or an empty name.
QString findBook(const platform::Locations& locations);

// What the reader is told when no place holds the book.
QString bookNotFoundMessage();
// ... when the file found cannot be opened as a book.
QString bookUnreadableMessage(const platform::BookOpenError& error);
// ... when the book can be read but not written.
QString readOnlyBookMessage(const QString& fileName);
// ... when part of the book file is damaged; `report` says what was read.
QString damagedBookMessage(const QString& fileName, const QString& report);
