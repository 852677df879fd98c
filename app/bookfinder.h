// SPDX-License-Identifier: GPL-3.0-or-later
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

// The per-user place, looked in first: where the reader's own book is kept,
// and a copy of the sample book. Empty when there is no per-user folder.
QString readerBookPlace(const platform::Locations& locations);
// Where the sample book is installed with the program (in the build tree,
// its share folder).
QString sampleBookPlace(const platform::Locations& locations);

// The book start-up opens.
struct ReaderBook {
    QString path;       // the book found, or the copy of it made now
    QString copiedFrom; // the sample book, when `path` is a copy of it made now
    QString copyError;  // why a sample book this reader cannot write was not copied
};

// The book `found`; but when that is the installed sample book and this
// reader cannot write it, a copy of it made at the per-user place, so that
// their notes can be kept (the next start finds the copy first). A book
// already at the per-user place is never touched.
ReaderBook bookForReader(const platform::Locations& locations, const QString& found);

// What the reader is told when no place holds the book.
QString bookNotFoundMessage();
// ... when the file found cannot be opened as a book.
QString bookUnreadableMessage(const platform::BookOpenError& error);
// ... when the book can be read but not written: also where a copy it can
// change would be read from, or why the sample book was not copied there.
QString readOnlyBookMessage(const QString& fileName, const platform::Locations& locations,
                            const QString& copyError = {});
// ... once, when the sample book has been copied for the reader.
QString sampleBookCopiedMessage(const ReaderBook& book);
// ... when part of the book file is damaged; `report` says what was read.
QString damagedBookMessage(const QString& fileName, const QString& report);
