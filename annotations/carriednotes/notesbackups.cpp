// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notesbackups.h"

#include "annotations/carriednotes/importsummary.h"
#include "platform/book/emptynote.h"
#include "platform/files/privatefiles.h"

#include "platform/files/filekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace annotations {
namespace {

// Keeps timestamped backups of the notes in one folder and offers the newest to a book that has
// other contents. The file name carries the time, so listing, ordering and rotation work from
// names alone, and contents are read only to compare notes or make an offer. A backup run compares
// with the newest file, writes, and only then rotates. The offer draws on the same listing, and a
// refusal is remembered in a text file beside the backups.
const QString DeclinedFileName = QStringLiteral("declined-new-editions.txt");

bool readNotesFile(const QString& path, NotesFile* notes)
{
    QByteArray bytes;
    return platform::readBoundedFile(path, MostNotesFileBytes, &bytes, nullptr) &&
           parseNotesFile(bytes, notes, nullptr);
}

// The backup's file name is stored without its folder, so a refusal still matches if the folder is
// reached by another path.
QByteArray declinedLine(const BookIdentity& identity, const QString& backupPath)
{
    return identity.bodiesSha256 + ' ' + QFileInfo(backupPath).fileName().toUtf8();
}

// A file that cannot be opened counts as no refusals. The newline that ends the file yields one
// empty last element.
QList<QByteArray> declinedLines(const QString& folder)
{
    QFile file(QDir(folder).filePath(DeclinedFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

} // namespace

std::vector<BackupFile> listBackups(const QString& folder, const QString& prefix)
{
    // For example, notes-20240131-094500-2.json gives the time 20240131-094500 and sequence 2. The
    // prefix is escaped so that its characters match literally.
    const QRegularExpression name(QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?\\.json$")
                                      .arg(QRegularExpression::escape(prefix)));
    std::vector<BackupFile> backups;
    // QDir would take an empty path as the current directory.
    if (folder.isEmpty())
        return backups;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({prefix + QStringLiteral("-*.json")}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        QDateTime taken = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        // Eight digits can pass the pattern and still be no date, as with month 13.
        if (!taken.isValid())
            continue;
        // The parsed value is in local time; this relabels the same digits as UTC, where toUTC()
        // would shift them.
        taken.setTimeSpec(Qt::UTC);
        const int sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        backups.push_back({dir.filePath(file), taken, sequence});
    }
    std::sort(backups.begin(), backups.end(), [](const BackupFile& a, const BackupFile& b) {
        // The sequence is compared as a number, so 10 counts as newer than 9.
        return std::tie(a.taken, a.sequence) > std::tie(b.taken, b.sequence);
    });
    return backups;
}

std::vector<QString> backupsToRemove(std::vector<BackupFile> backups, const QDateTime& now)
{
    std::sort(backups.begin(), backups.end(), [](const BackupFile& a, const BackupFile& b) {
        return std::tie(a.taken, a.sequence) > std::tie(b.taken, b.sequence);
    });
    const QDate today = now.toUTC().date();
    // Months are numbered consecutively across years: January 2024 is 2024 * 12 + 0 = 24288, so
    // with 24 months kept the oldest is 24265, February 2022.
    const int thisMonth = today.year() * 12 + today.month() - 1;
    QSet<int> monthsKept;
    std::vector<QString> removed;
    // The list is newest first, so the front alone tells whether any backup lies in the future.
    const bool clockSetBack = !backups.empty() && backups.front().taken > now;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        // Skipped backups still use up an index, so they count towards KeptBackups.
        if (backups[i].taken > now)
            continue;
        const QDate day = backups[i].taken.toUTC().date();
        const int month = day.year() * 12 + day.month() - 1;
        const bool recentMonth = month <= thisMonth && month > thisMonth - KeptMonths;
        const bool newestOfItsMonth = recentMonth && !monthsKept.contains(month);
        // Marked even for a backup kept by its index, so an older one of the same month gains no
        // place of its own.
        if (newestOfItsMonth)
            monthsKept.insert(month);
        if (i >= std::size_t(KeptBackups) && !newestOfItsMonth)
            removed.push_back(backups[i].path);
    }
    // Only the oldest, then: the clock may be wrong about every other.
    if (clockSetBack && removed.size() > 1)
        removed.erase(removed.begin(), removed.end() - 1);
    return removed;
}

bool sameNotes(const NotesFile& a, const NotesFile& b)
{
    if (a.book != b.book || a.notes.size() != b.notes.size())
        return false;
    // Notes are compared pairwise, so the same notes in another order count as different.
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        const NoteEntry& x = a.notes[i];
        const NoteEntry& y = b.notes[i];
        if (x.id != y.id || x.note != y.note || x.bodySha256 != y.bodySha256 ||
            x.page != y.page || x.part != y.part)
            return false;
    }
    return true;
}

BackupResult backUpNotes(const NotesFile& notes, const QString& folder, const QDateTime& now)
{
    BackupResult result;
    if (notes.notes.empty() || folder.isEmpty())
        return result;
    const std::vector<BackupFile> backups = listBackups(folder);
    NotesFile newest;
    // A newest backup that cannot be read does not count as unchanged, so a fresh one is written.
    if (!backups.empty() && readNotesFile(backups.front().path, &newest) && sameNotes(newest, notes)) {
        result.outcome = BackupResult::Outcome::Unchanged;
        return result;
    }
    NotesFile written = notes;
    written.written = now.toUTC();
    result.path = platform::timestampedPath(folder, QStringLiteral("notes"), written.written);
    if (!platform::makeBackupsFolder(folder, &result.error) ||
        !platform::writePrivateFile(result.path, notesFileBytes(written), &result.error)) {
        result.outcome = BackupResult::Outcome::Failed;
        result.path.clear();
        return result;
    }
    result.outcome = BackupResult::Outcome::Written;
    // Listed again so that the new backup counts in the rotation. Removal comes after the write,
    // so a failed write costs no older backup.
    for (const QString& old : backupsToRemove(listBackups(folder), now))
        QFile::remove(old);
    return result;
}

std::optional<NewEditionOffer> newEditionOffer(const BookIdentity& identity, const QString& folder)
{
    const std::vector<BackupFile> backups = listBackups(folder);
    if (backups.empty())
        return std::nullopt;
    NotesFile newest;
    // Only the newest backup is tried: when it is unreadable or names no book, no older one is
    // offered.
    if (!readNotesFile(backups.front().path, &newest) || !newest.book || *newest.book == identity)
        return std::nullopt;
    // A backup written before the empty note was left out may hold it.
    const auto notes =
        std::count_if(newest.notes.begin(), newest.notes.end(), [](const NoteEntry& entry) {
            return platform::holdsReadersWords(entry.note);
        });
    if (notes == 0 || declinedLines(folder).contains(declinedLine(identity, backups.front().path)))
        return std::nullopt;
    return NewEditionOffer{backups.front().path, backups.front().taken, int(notes)};
}

bool declineNewEdition(const BookIdentity& identity, const NewEditionOffer& offer,
                       const QString& folder, QString* error)
{
    QList<QByteArray> lines = declinedLines(folder);
    // Drops the empty element left by the final newline; otherwise each refusal would add a blank
    // line.
    lines.removeAll(QByteArray());
    lines.append(declinedLine(identity, offer.backupPath));
    return platform::makeBackupsFolder(folder, error) &&
           platform::writePrivateFile(QDir(folder).filePath(DeclinedFileName), lines.join('\n') + '\n', error);
}

QString newEditionQuestion(const NewEditionOffer& offer)
{
    const QString date = QLocale().toString(offer.taken.toLocalTime(), QLocale::ShortFormat);
    // One arg() call fills all three places in a single pass, so a percent sign in the date text
    // is not taken for a placeholder.
    return QStringLiteral("This book holds no notes, but your notes backup of %1 holds %2 "
                          "made in another copy of the book. Bring %3 into this book now?")
        .arg(date, notesCount(offer.notes),
             offer.notes == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

} // namespace annotations
