// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesbackups.h"
#include "reading/readingcontext.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <thread>

namespace annotations {

class NotesCommands;

// The automatic backups of the reader's notes, and the offer to bring a
// backup into a new edition of the book.
//
// Once the book has been read (never before the first page is shown), a
// thread of its own knows the book by the hashes of its bodies that the
// read took, writes a backup when the notes differ from the newest one,
// and, when the book holds no notes but the newest backup comes from
// another copy of the book, the question is asked. At each end of the program that stores the note a
// backup is written from the book as it is then. A failed backup never
// stops the program; the reader is told once.
class NotesKeeper : public QObject {
    Q_OBJECT
public:
    NotesKeeper(reading::ReadingContext context, NotesCommands& commands, QObject* parent = nullptr);
    ~NotesKeeper() override;

    // Starts the backup at start, once the book is read.
    void startAfterReading();
    // The backup at an end of the program; tells the reader of a failure
    // (once) when `tell`.
    void backUpAtEnd(bool tell);

    // Whether the backup at start has come to its end (tests wait for it).
    bool startDone() const { return m_startDone; }

    static inline const QString FailedMessage =
        QStringLiteral("Velmarin could not back up your notes:");

private:
    struct StartResult;
    void startWorker();
    void startFinished(const StartResult& result);
    void reportFailure(const QString& error);
    QString folder() const;

    reading::ReadingContext m_context;
    NotesCommands& m_commands;
    QTimer m_waitForBook;
    std::thread m_worker;
    std::optional<BookIdentity> m_identity;
    bool m_startDone = false;
    bool m_told = false;
    // The program is ending: what the start found asks nothing any more.
    bool m_ending = false;
};

} // namespace annotations
