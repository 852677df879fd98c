// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/notesfolder.h"

#include "platform/files/privatefiles.h"
#include "platform/files/randomid.h"
#include "platform/files/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <map>

namespace annotations {
namespace {

// Files larger than this are not a journal the program wrote.
constexpr qint64 LargestJournal = qint64(512) << 20;

// Accepts exactly 16 lowercase hex digits. The id goes into the journal's file name as it stands,
// without the replacing that the machine's name gets, and thisMachine makes a new id when the kept
// one fails this test.
bool isIdText(const QString& id)
{
    if (id.size() != 16)
        return false;
    for (const QChar c : id) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    // canonicalFilePath() resolves links but is empty for a path that does not exist; then the
    // cleaned absolute path is compared instead.
    return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
}

bool isWithin(const QString& path, const QString& folder)
{
    // The slash keeps siblings apart: "/data/notes-old" starts with "/data/notes" but is not
    // inside it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool thisMachine(const QString& userDataRoot, ThisMachine* machine, QString* error)
{
    if (userDataRoot.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no per-user data folder to keep this machine's name in.");
        return false;
    }
    const QString folder = QDir(userDataRoot).filePath(QStringLiteral("morvak"));
    const QString path = QDir(folder).filePath(QStringLiteral("notes-machine"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Text that is not valid JSON gives an empty object, hence an empty id, and ends in making
        // a new one below.
        const QJsonObject kept = QJsonDocument::fromJson(file.read(4096)).object();
        const QString id = kept.value(QStringLiteral("id")).toString();
        // The name comes back as it was kept, even if the host has since been renamed.
        if (isIdText(id)) {
            *machine = {id, kept.value(QStringLiteral("name")).toString()};
            return true;
        }
    }
    // Made once: the id names this machine's journal for good.
    ThisMachine made{platform::randomHexId(8), QSysInfo::machineHostName()};
    if (made.name.isEmpty())
        made.name = QStringLiteral("machine");
    const QJsonObject kept{{QStringLiteral("id"), made.id}, {QStringLiteral("name"), made.name}};
    // The folder must exist before the file can be written. `machine` is set only once both have
    // succeeded, so no caller uses an id that the next start would not find again.
    if (!platform::makePrivateFolder(folder, error) ||
        !platform::writePrivateFile(path, QJsonDocument(kept).toJson(), error))
        return false;
    *machine = made;
    return true;
}

FolderContents readNotesFolder(const QString& folder, const QString& ownFileName)
{
    FolderContents contents;
    const QDir dir(folder);
    // The empty path is tested by itself because QDir takes it for the current directory, which
    // exists.
    contents.folderThere = !folder.isEmpty() && dir.exists();
    if (!contents.folderThere)
        return contents;
    // By (clock, machine): the clocks tell nearly every change apart at once.
    std::map<std::pair<qint64, QString>, std::size_t> seen;
    std::map<QString, OtherMachine> machines;
    const auto add = [&](JournalRecord&& record, bool own) {
        // Taken from each record, repeated ones included, before duplicates are dropped.
        contents.latestClock = std::max(contents.latestClock, record.clock);
        OtherMachine& origin = machines[record.machine];
        origin.id = record.machine;
        origin.lastClock = std::max(origin.lastClock, record.clock);
        // Stores the position the record will get if it is new. A position stays right when the
        // vector grows, where a pointer would not.
        const auto [at, fresh] =
            seen.emplace(std::make_pair(record.clock, record.machine), contents.records.size());
        if (fresh) {
            // Both lists grow together, so one index serves for a record and its own-journal flag.
            contents.records.push_back(std::move(record));
            contents.inOwnJournal.push_back(own);
            return;
        }
        JournalRecord& kept = contents.records[at->second];
        // Copies of one change may list different versions, as compacting folds several into one.
        // The kept record gets the union: [v1] met by [v1, v2] becomes [v1, v2].
        for (QByteArray& version : record.replaces) {
            if (std::find(kept.replaces.begin(), kept.replaces.end(), version) == kept.replaces.end())
                kept.replaces.push_back(std::move(version));
        }
        // A journal carries a body once for each section, so a later copy may be the one that has
        // it.
        if (!kept.section.body && record.section.body)
            kept.section.body = std::move(record.section.body);
        if (own)
            contents.inOwnJournal[at->second] = true;
    };
    // The own journal first, so that its records are the ones kept.
    QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    names.removeIf([](const QString& name) { return !isJournalFileName(name); });
    // Prepended only if it was really there, so a missing own journal is not reported as a
    // problem.
    if (names.removeOne(ownFileName))
        names.prepend(ownFileName);
    for (const QString& name : names) {
        const bool own = name == ownFileName;
        QFile file(dir.filePath(name));
        QString problem;
        JournalFile journal;
        // The size is asked before opening, so a file over the limit of 536870912 bytes is never
        // loaded; one of exactly that size still is.
        if (file.size() > LargestJournal || !file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("%1 could not be read.").arg(name);
        } else {
            switch (parseJournal(file.readAll(), &journal)) {
            case JournalRead::Read: break;
            case JournalRead::NotAJournal:
                problem = QStringLiteral("%1 is not a notes journal.").arg(name);
                break;
            case JournalRead::LaterVersion:
                problem = QStringLiteral("%1 was written by a later version of Velmarin.").arg(name);
                break;
            }
        }
        // A file that cannot be used costs only its own records: the problem is noted and the
        // others are still read.
        if (!problem.isEmpty()) {
            contents.problems.push_back(problem);
            continue;
        }
        if (journal.damagedLines > 0)
            contents.problems.push_back(
                QStringLiteral("%1: %2 damaged line(s) could not be read.").arg(name).arg(journal.damagedLines));
        if (own)
            contents.ownRecordLines = int(journal.records.size());
        // Lists the writer even when its journal holds no records. A machine known only from
        // records in another's journal has an id and a clock but no name.
        OtherMachine& writer = machines[journal.machine];
        writer.id = journal.machine;
        if (!journal.name.isEmpty())
            writer.name = journal.name;
        for (JournalRecord& record : journal.records)
            add(std::move(record), own);
    }
    // The map is ordered by id, so the list comes out in the same order on each read.
    for (auto& [id, machine] : machines)
        contents.machines.push_back(std::move(machine));
    return contents;
}

QString bookAndFolderClash(const QString& bookPath, const QString& folder)
{
    // Resolved paths are compared, so a link cannot hide a clash, while the messages show the
    // paths as they were given.
    const QString book = canonical(bookPath);
    const QString notes = canonical(folder);
    if (isWithin(book, notes))
        return QStringLiteral("The book %1 is inside the notes folder %2. A sync tool copying an "
                              "open book can leave a damaged copy; choose a notes folder that "
                              "does not hold the book.")
            .arg(QDir::toNativeSeparators(bookPath), QDir::toNativeSeparators(folder));
    // The other direction: with the book at "/books/main.db", a notes folder "/books/sync" clashes
    // and "/sync/notes" does not. An empty answer means no clash.
    if (isWithin(notes, canonical(QFileInfo(bookPath).absolutePath())))
        return QStringLiteral("The notes folder %1 is inside the folder of the book %2. A sync "
                              "tool keeping that folder the same could copy the open book and "
                              "leave a damaged copy; choose a notes folder outside it.")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(bookPath));
    return {};
}

} // namespace annotations
