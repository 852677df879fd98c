// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesfile.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace annotations {

// One automatic backup of the notes: notes-YYYYMMDD-HHMMSS.json (UTC) in the
// backups folder; or, under another prefix, another file kept by the same
// rotation (the notes an import could not place).
struct BackupFile {
    QString path;
    QDateTime taken; // UTC, from the name
    int sequence = 1; // 2, 3 ... for a second backup within one second
};

// How many backups are kept whatever their age, and for how many months
// the newest of each month is kept besides.
constexpr int KeptBackups = 20;
constexpr int KeptMonths = 24;

inline const QString BackupPrefix = QStringLiteral("notes");

// The backups in `folder` (the files named <prefix>-YYYYMMDD-HHMMSS.json),
// newest first. Other files are not backups.
std::vector<BackupFile> listBackups(const QString& folder, const QString& prefix = BackupPrefix);

// The backups the rotation removes at `now`: all but the newest KeptBackups
// and the newest of each of the last KeptMonths months (this one included).
// A clock set back (a dead battery) must not take the history away: a
// backup dated after `now` is never removed, and while one is, at most one
// backup goes, as many as a run adds.
std::vector<QString> backupsToRemove(std::vector<BackupFile> backups, const QDateTime& now);

// Whether two notes files hold the same notes of the same book (when was
// not asked).
bool sameNotes(const NotesFile& a, const NotesFile& b);

struct BackupResult {
    enum class Outcome { Written, Unchanged, NoNotes, Failed };
    Outcome outcome = Outcome::NoNotes;
    QString path;  // of the backup written
    QString error; // why it failed
};

// Backs up `notes` into `folder` when they hold notes and differ from the
// newest backup, then removes the backups the rotation no longer keeps.
// The folder is the owner's alone, and so is each file.
BackupResult backUpNotes(const NotesFile& notes, const QString& folder, const QDateTime& now);

// A backup of notes made in another copy of the book, offered to a book
// that holds no notes.
struct NewEditionOffer {
    QString backupPath;
    QDateTime taken;
    int notes = 0;
};

// The offer for a book of `identity` holding no notes: the newest backup,
// when it was made from a book with other contents and the reader has not
// declined it for this book.
std::optional<NewEditionOffer> newEditionOffer(const BookIdentity& identity, const QString& folder);
// The reader answered No: the offer is not made again for this book and
// this backup.
bool declineNewEdition(const BookIdentity& identity, const NewEditionOffer& offer,
                       const QString& folder, QString* error);
// The question the offer asks.
QString newEditionQuestion(const NewEditionOffer& offer);

} // namespace annotations
