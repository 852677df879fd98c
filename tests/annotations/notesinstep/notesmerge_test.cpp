// SPDX-License-Identifier: GPL-3.0-or-later
// The merge of several machines' notes through their journals, as a table:
// each case is steps on machines A, B and C (each with its own book and its
// own copy of the notes folder, which a step carries files between, as a
// sync tool would), then what each machine's book holds. The table runs
// twice: with the book read from the file at each sync, and with it open as
// in the window, its index read once and handed to each sync.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include "annotations/notesinstep/notesinstep.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace annotations;

namespace {

// The shared clock of each row starts here and not at the real time, so the times the engines read
// are the same on every run.
constexpr qint64 Start = 1'800'000'000'000; // ms, some day in 2027
// The LL suffix makes the whole product 64-bit: 31,536,000,000 ms does not fit in a 32-bit int.
constexpr qint64 Year = 365LL * 24 * 3600 * 1000;

// Takes n from 1 to 4, the section number and not an index. The four bodies share few words, so a
// note placed by body has one clear home.
QString bodyOf(int n)
{
    static const QStringList words = {
        QStringLiteral("the light of the morning falls upon the quiet valley and every stone "
                       "is warm"),
        QStringLiteral("a river runs between the hills carrying the songs of those who walk "
                       "beside it"),
        QStringLiteral("in the evening the lamps are lit and the readers gather to hear the "
                       "old words"),
        QStringLiteral("patience is the garden where understanding grows slowly through many "
                       "seasons of rain"),
    };
    return words[n - 1];
}

// The first edition: sections 1 to 4.
QList<testsupport::Row> firstEdition()
{
    QList<testsupport::Row> rows;
    // Section 2, for example, becomes ID 2 on page 12 with no note. The books start without notes,
    // so a note found later came from a step or from a merge.
    for (int n = 1; n <= 4; ++n)
        rows.append({n, bodyOf(n), 10 + n, QStringLiteral("Part One"), {}});
    return rows;
}

// Another edition: sections 1 to 3 as 101 to 103, the second with one word
// corrected; section 4 is not in it.
QList<testsupport::Row> secondEdition()
{
    QList<testsupport::Row> rows;
    // IDs 101 to 103 and pages 21 to 23 have nothing in common with the first edition's 1 to 4 and
    // 11 to 14, so only the body can link a section to its twin.
    for (int n = 1; n <= 3; ++n) {
        QString body = bodyOf(n);
        if (n == 2)
            body.replace(QStringLiteral("songs"), QStringLiteral("hymns"));
        rows.append({100 + n, body, 20 + n, QStringLiteral("Part One"), {}});
    }
    return rows;
}

// What one machine owns for the length of a row. machine() fills it on first mention, and the
// engine's clock keeps a reference to it, so it must stay where it is in memory once set up.
struct Machine {
    QString book;
    // Holds this machine's own journal and the copies of other machines' journals that carry steps
    // put here.
    QString folder;
    // The book open as in the window, when the table runs so.
    std::shared_ptr<platform::BookDatabase> open;
    // Milliseconds added to the shared clock for this machine alone; "A clock +1y" sets it to
    // Year.
    qint64 offset = 0;
    // Null until machine() has set the rest up, which is how a first mention is recognised.
    std::unique_ptr<NotesInStep> engine;
    // Bookmarks live in memory here and not in the book: a mark step writes them, sync gets a
    // pointer to them, and check() reads them back.
    BookmarkSlots marks;
    // Filled by each sync and by nothing else. A settle step finds its conflict here, and the
    // count expectations read it, so both speak of the machine's latest sync.
    SyncReport last;
    // A section another writer stores in while the next sync runs.
    std::optional<qint64> typing;
    // The bytes of this machine's journal as one carry found them, for a
    // sync tool that puts an older file back later.
    QByteArray carriedBefore;
};

} // namespace

// A small interpreter for the table. merge() gives each step string to run(), which acts on the
// machines, then each expectation string to check(), which reads their books, bookmarks and last
// reports. Machines come into being the first time a string names them, and all share one clock
// that moves only with steps.
class NotesMergeTest : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void merge_withTheBookOpen_data() { merge_data(); }
    void merge_withTheBookOpen();

private:
    Machine& machine(const QString& name);
    void writeBook(Machine& m, const QList<testsupport::Row>& rows);
    void run(const QString& step);
    void check(const QString& expectation);

    // Declared before m_machines so that it is destroyed after them: engines and open books go
    // first, then the folder they work in.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A std::map never moves its elements when others are added. Engines rely on that, since their
    // clock holds a reference to their Machine, and so does a carry step, which holds two of them
    // at once.
    std::map<QString, Machine> m_machines;
    qint64 m_now = Start;
    bool m_bookOpen = false;
};

// Gives the machine a new book, at first mention and again for a change of edition. A failed check
// here returns only from this function; merge() notices it after the step.
void NotesMergeTest::writeBook(Machine& m, const QList<testsupport::Row>& rows)
{
    // Let go of the open book before its file is replaced, or its index would still describe the
    // sections of the former book.
    m.open.reset();
    testsupport::writeBook(m.book, rows);
    // In the table's first run open stays null, and that null is what the sync step passes on.
    if (!m_bookOpen)
        return;
    platform::BookOpenError error;
    m.open = platform::BookDatabase::open(m.book, &error);
    QVERIFY2(m.open, qPrintable(error.reason));
}

// Finds a machine by its letter, setting it up with the first edition and an empty notes folder if
// this is its first mention. Even a clock step or an expectation can be that first mention.
Machine& NotesMergeTest::machine(const QString& name)
{
    Machine& m = m_machines[name];
    if (!m.engine) {
        const QString root = m_dir->filePath(name);
        m.book = root + QStringLiteral("/morvak.mdb");
        m.folder = root + QStringLiteral("/notes");
        // Also creates the machine's root folder, which the book is written into next.
        QDir().mkpath(m.folder);
        writeBook(m, firstEdition());
        // Sixteen characters made from the letter: "A" becomes "aaaa", and arg() puts that in all
        // four places. Each machine thus has an id of its own that is the same on every run.
        const ThisMachine id{QStringLiteral("%1%1%1%1").arg(name.toLower().repeated(4)), name};
        // The clock is worked out at each call, so a clock step also takes effect on an engine
        // that already exists.
        m.engine = std::make_unique<NotesInStep>(m.folder, id, root + QStringLiteral("/backups"),
                                                 [this, &m] { return m_now + m.offset; });
    }
    return m;
}

// Carries out one step. The patterns are tried in order, and the one for repeated edits must come
// before the plain note edit: "A 1=v 100 times" fits both, and would otherwise store the text "v
// 100 times".
void NotesMergeTest::run(const QString& step)
{
    // One second for each step, nested ones included, so two syncs never happen at the same time
    // and the later one can be told.
    m_now += 1000;
    static const QRegularExpression noteEdit(QStringLiteral("^(\\w) (\\d+)=(.*)$"));
    static const QRegularExpression markEdit(QStringLiteral("^(\\w) mark (\\d)=(.*)$"));
    static const QRegularExpression carry(QStringLiteral("^(\\w)>(\\w)( cut| damaged| as conflict copy| kept| older)?$"));
    static const QRegularExpression settle(QStringLiteral("^(\\w) settle (\\d+)=(.*)$"));
    static const QRegularExpression clock(QStringLiteral("^(\\w) clock ([-+]\\d+)y$"));
    static const QRegularExpression edits(QStringLiteral("^(\\w) (\\d+)=(.*) (\\d+) times$"));
    QRegularExpressionMatch m;
    if ((m = edits.match(step)).hasMatch()) {
        // Edit after edit, each synced: the journal is compacted on the way.
        for (int n = 1; n <= m.captured(4).toInt() && !QTest::currentTestFailed(); ++n) {
            // "A 1=v 100 times" runs "A 1=v1", "A sync", "A 1=v2" and so on up to v100. A check
            // that fails in a nested run() returns only from that call, so the loop looks for a
            // failure itself.
            run(QStringLiteral("%1 %2=%3%4").arg(m.captured(1), m.captured(2), m.captured(3)).arg(n));
            run(m.captured(1) + QStringLiteral(" sync"));
        }
    } else if ((m = markEdit.match(step)).hasMatch()) {
        Machine& at = machine(m.captured(1));
        // Only the text comes from the step. The other fields are the same on all machines, so two
        // bookmarks set apart differ in their text alone.
        at.marks[std::size_t(m.captured(2).toInt())] = {m.captured(3), QStringLiteral("Part One"),
                                                        QStringLiteral("11"), QStringLiteral("1")};
    } else if ((m = settle.match(step)).hasMatch()) {
        Machine& at = machine(m.captured(1));
        const qint64 id = m.captured(2).toLongLong();
        // The conflict comes from the machine's last report, so a settle step needs an earlier
        // sync that found one for this section.
        const auto conflict = std::find_if(at.last.conflicts.begin(), at.last.conflicts.end(),
                                           [id](const NoteConflict& c) { return c.sectionId == id; });
        QVERIFY2(conflict != at.last.conflicts.end(), qPrintable(step));
        platform::BookFile book;
        platform::BookOpenError openError;
        QVERIFY2(book.open(at.book, true, &openError), qPrintable(openError.reason));
        QString error;
        // The report in last is not passed in and still lists the conflict afterwards; a row syncs
        // again before it expects no conflicts.
        QVERIFY2(at.engine->settle(book, storeInBookFile(book), *conflict, m.captured(3), &error),
                 qPrintable(error));
    } else if ((m = noteEdit.match(step)).hasMatch()) {
        // Any writer of the book: the sync takes it in as a change.
        Machine& at = machine(m.captured(1));
        // "A 1=" gives an empty text, which is written as NULL, the state of a section that never
        // had a note.
        const QString text = m.captured(3);
        testsupport::execSql(at.book, text.isEmpty()
                                          ? QStringLiteral("UPDATE tblMain SET note = NULL WHERE ID = %1").arg(m.captured(2))
                                          : QStringLiteral("UPDATE tblMain SET note = '%1' WHERE ID = %2")
                                                .arg(text, m.captured(2)));
    } else if ((m = carry.match(step)).hasMatch()) {
        // Copies the sender's own journal and nothing else from its folder. What the sender
        // learned from a third machine gets across only if its own journal holds it.
        Machine& from = machine(m.captured(1));
        Machine& to = machine(m.captured(2));
        const QString source = from.engine->journalPath();
        QByteArray bytes = testsupport::fileBytes(source);
        // A sender that has written no journal yet fails the row here; otherwise the carry would
        // bring nothing and the row would prove little.
        QVERIFY2(!bytes.isEmpty(), qPrintable(step));
        // The file keeps its name, so a later carry from the same machine takes the place of the
        // earlier copy.
        QString name = QFileInfo(source).fileName();
        if (m.captured(3) == QLatin1String(" cut"))
            bytes.chop(7); // the copy has not finished
        else if (m.captured(3) == QLatin1String(" damaged"))
            bytes.insert(bytes.indexOf('\n') + 1, "{\"machine\": broken\n");
        else if (m.captured(3) == QLatin1String(" kept"))
            from.carriedBefore = bytes;
        else if (m.captured(3) == QLatin1String(" older"))
            bytes = from.carriedBefore;
        else if (m.captured(3) == QLatin1String(" as conflict copy"))
            name.replace(QStringLiteral(".jsonl"), QStringLiteral(".sync-conflict-20270103-101010-ABCDEFG.jsonl"));
        testsupport::writeBytes(QDir(to.folder).filePath(name), bytes);
    } else if ((m = clock.match(step)).hasMatch()) {
        // Sets the offset and does not add to it: a second clock step would replace the first.
        machine(m.captured(1)).offset = m.captured(2).toLongLong() * Year;
    } else if (step.endsWith(QLatin1String(" sync"))) {
        Machine& at = machine(step.left(1));
        platform::BookFile book;
        platform::BookOpenError openError;
        QVERIFY2(book.open(at.book, true, &openError), qPrintable(openError.reason));
        // The plain store, wrapped below so that a typed note can land at the worst moment: after
        // the sync has worked out its changes and just before they are written.
        const StoreChanges inFile = storeInBookFile(book);
        // The reader typing there stores their own note first, as the
        // note box does.
        const StoreChanges store = [&](const std::vector<platform::NoteChange>& changes,
                                       std::vector<platform::NoteChange>* heldOther, QString* why) {
            if (at.typing)
                testsupport::execSql(at.book, QStringLiteral("UPDATE tblMain SET note = 'being typed' WHERE ID = %1")
                                                  .arg(*at.typing));
            return inFile(changes, heldOther, why);
        };
        QString error;
        QVERIFY2(at.engine->sync(book, store, &at.marks, &at.last, &error, at.open.get()), qPrintable(error));
        // A typing step counts for one sync only; the next sync of this machine stores
        // undisturbed.
        at.typing.reset();
    } else if (step.contains(QLatin1String(" typing in "))) {
        // "B typing in 1" only notes section 1 here. The text is written when B's next sync stores
        // its changes, and not before.
        machine(step.left(1)).typing = step.section(u' ', -1).toLongLong();
    } else if (step.endsWith(QLatin1String(" second edition"))) {
        // Only the book changes. The notes folder, the engine and the bookmarks stay, as when a
        // reader installs another edition over the first.
        writeBook(machine(step.left(1)), secondEdition());
    } else if (step.endsWith(QLatin1String(" later version"))) {
        // A file a later version of the program wrote beside the others.
        testsupport::writeBytes(QDir(machine(step.left(1)).folder).filePath(QStringLiteral("notes-new-0123456789abcdef.jsonl")),
                                "{\"format\":\"velmarin-notes-journal\",\"version\":2,\"machine\":\"0123456789abcdef\"}\n"
                                "{\"whatever\":1}\n");
    } else if (step.endsWith(QLatin1String(" loses the others"))) {
        Machine& at = machine(step.left(1));
        const QDir dir(at.folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            // Keeps the machine's own journal and removes the rest, conflict copies included, so
            // what was merged before must survive without the files it came from.
            if (name != at.engine->machine().journalName())
                QFile::remove(dir.filePath(name));
        }
    } else {
        // A misspelt step fails the row and does not pass as a step that did nothing.
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

// Compares one expectation with what the steps left behind. It neither syncs nor moves the clock,
// so the order of a row's expectations does not matter.
void NotesMergeTest::check(const QString& expectation)
{
    static const QRegularExpression note(QStringLiteral("^(\\w) (\\d+)=(.*)$"));
    static const QRegularExpression mark(QStringLiteral("^(\\w) mark (\\d)=(.*)$"));
    // In "A texts of 1 2" the first number is the section and the last the count wanted: section 1
    // holds two texts. The second group is then "texts of 1", which equals none of the fixed words
    // and so reaches the last branch.
    static const QRegularExpression count(
        QStringLiteral("^(\\w) (conflicts|problems|not placed|journal lines at most|texts of (\\d+)) (\\d+)$"));
    QRegularExpressionMatch m;
    if ((m = mark.match(expectation)).hasMatch()) {
        QCOMPARE(machine(m.captured(1)).marks[std::size_t(m.captured(2).toInt())].text, m.captured(3));
    } else if ((m = count.match(expectation)).hasMatch()) {
        const SyncReport& last = machine(m.captured(1)).last;
        const int want = m.captured(4).toInt();
        if (m.captured(2) == QLatin1String("conflicts"))
            QCOMPARE(last.conflictCount(), want);
        else if (m.captured(2) == QLatin1String("problems"))
            QCOMPARE(int(last.problems.size()), want);
        else if (m.captured(2) == QLatin1String("not placed"))
            QCOMPARE(last.notPlaced, want);
        else if (m.captured(2) == QLatin1String("journal lines at most"))
            QVERIFY(testsupport::fileBytes(machine(m.captured(1)).engine->journalPath()).count('\n') <= want);
        else {
            const qint64 id = m.captured(3).toLongLong();
            const auto conflict = std::find_if(last.conflicts.begin(), last.conflicts.end(),
                                               [id](const NoteConflict& c) { return c.sectionId == id; });
            QVERIFY2(conflict != last.conflicts.end(), qPrintable(expectation));
            QCOMPARE(int(conflict->texts.size()), want);
        }
    } else if ((m = note.match(expectation)).hasMatch()) {
        // Read from the book file and not through the open book, so the second run also proves
        // that the merge reached the file.
        const QVariant held = testsupport::storedNote(machine(m.captured(1)).book, m.captured(2).toLongLong());
        // A null and an empty QString compare equal, so "A 2=" stands for a section without a
        // note.
        QCOMPARE(held.isNull() ? QString() : held.toString(), m.captured(3));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown expectation: ") + expectation));
    }
}

void NotesMergeTest::merge_data()
{
    // Each row streams its steps first and its expectations second, in the order of these columns.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // Brings A and B to the same note x. Edits added after this start from a text both machines
    // have seen.
    const QStringList xEverywhere = {"A 1=x", "A sync", "A>B", "B sync"};

    QTest::newRow("two machines: a note goes from one to the other")
        << QStringList{"A 1=x", "A sync", "A>B", "B sync"}
        << QStringList{"B 1=x", "B conflicts 0", "A 2=", "B 2=", "A not placed 0", "B not placed 0"};
    // Each edit is made after its writer has merged the one before, so it replaces that text and
    // there is nothing to settle.
    QTest::newRow("two machines: edits in turn each replace the last")
        << (xEverywhere + QStringList{"B 1=y", "B sync", "B>A", "A sync", "A 1=z", "A sync", "A>B", "B sync"})
        << QStringList{"A 1=z", "B 1=z", "A conflicts 0", "B conflicts 0"};
    QTest::newRow("two machines: edits made apart, A synced first, are one conflict, B's shown")
        << QStringList{"A 1=x", "B 1=y", "A sync", "B sync", "A>B", "B>A", "A sync", "B sync"}
        << QStringList{"A 1=y", "B 1=y", "A conflicts 1", "B conflicts 1", "A texts of 1 2"};
    // The edits come in the same order as in the row above and only the syncs are swapped, yet the
    // shown text changes from y to x: the later sync decides, not the later typing.
    QTest::newRow("two machines: edits made apart, B synced first, are one conflict, A's shown")
        << QStringList{"A 1=x", "B 1=y", "B sync", "A sync", "B>A", "A>B", "B sync", "A sync"}
        << QStringList{"A 1=x", "B 1=x", "A conflicts 1", "B conflicts 1"};
    // A merges before its journal goes to B, so B reads a file that already knows of both texts.
    // That must not add a second conflict or change which text is shown.
    QTest::newRow("two machines: files arriving in the other order make the same conflict")
        << QStringList{"A 1=x", "B 1=y", "A sync", "B sync", "B>A", "A sync", "A>B", "B sync"}
        << QStringList{"A 1=y", "B 1=y", "A conflicts 1", "B conflicts 1"};
    QTest::newRow("the same edit twice is no conflict")
        << QStringList{"A 1=x", "B 1=x", "A sync", "B sync", "A>B", "B>A", "A sync", "B sync"}
        << QStringList{"A 1=x", "B 1=x", "A conflicts 0", "B conflicts 0"};
    QTest::newRow("a note emptied on one machine is emptied everywhere")
        << (xEverywhere + QStringList{"A 1=", "A sync", "A>B", "B sync"})
        << QStringList{"B 1=", "B conflicts 0"};
    // B syncs after A here, so y is shown. The emptied note still counts as the other side, and
    // the conflict is reported on both machines.
    QTest::newRow("a deletion against an edit is a conflict keeping the edit")
        << (xEverywhere + QStringList{"A 1=", "B 1=y", "A sync", "B sync", "A>B", "B>A", "A sync", "B sync"})
        << QStringList{"A 1=y", "B 1=y", "A conflicts 1", "B conflicts 1"};
    QTest::newRow("a note another writer stored while the merge ran stands beside the merged one")
        << QStringList{"A 1=x", "A sync", "A>B", "B typing in 1", "B sync", "B 1=typed", "B sync", "B>A", "A sync"}
        << QStringList{"B 1=typed", "A 1=typed", "B conflicts 1", "A conflicts 1"};
    QTest::newRow("the reader's choice settles a conflict everywhere")
        << QStringList{"A 1=x", "B 1=y", "A sync", "B sync", "A>B", "B>A", "A sync", "B sync",
                       "A settle 1=x and y", "A sync", "A>B", "B sync"}
        << QStringList{"A 1=x and y", "B 1=x and y", "A conflicts 0", "B conflicts 0"};
    // A's x is stamped a year ahead of B's y. B had read x before writing y, so y replaces it all
    // the same; comparing times alone would bring x back.
    QTest::newRow("a clock a year ahead does not win the edits made after it was read")
        << QStringList{"A clock +1y", "A 1=x", "A sync", "A>B", "B sync", "B 1=y", "B sync", "B>A", "A sync"}
        << QStringList{"A 1=y", "B 1=y", "A conflicts 0"};
    QTest::newRow("a clock a year behind loses nothing")
        << QStringList{"B clock -1y", "A 1=x", "A sync", "A>B", "B sync", "B 1=y", "B sync", "B>A", "A sync"}
        << QStringList{"A 1=y", "B 1=y", "A conflicts 0"};
    // C's journal goes to A but never back to B, which is why B is expected to stay at y.
    QTest::newRow("three machines: a note goes round")
        << QStringList{"A 1=x", "A sync", "A>B", "B sync", "B 1=y", "B sync", "B>C", "C sync", "C 1=z",
                       "C sync", "C>A", "A sync"}
        << QStringList{"A 1=z", "B 1=y", "C 1=z", "A conflicts 0", "C conflicts 0"};
    // B and C get A's file only and never each other's, so the third text reaches them through A's
    // merged journal. C synced its edit last, so z is shown.
    QTest::newRow("three machines: edits made apart on all three keep all three texts")
        << QStringList{"A 1=x", "B 1=y", "C 1=z", "A sync", "B sync", "C sync", "B>A", "C>A", "A sync",
                       "A>B", "A>C", "B sync", "C sync"}
        << QStringList{"A 1=z", "B 1=z", "C 1=z", "A texts of 1 3", "B texts of 1 3", "C texts of 1 3"};
    QTest::newRow("three machines: a note carried on by the second reaches the third")
        << QStringList{"A 1=x", "A 3=w", "A sync", "A>B", "B sync", "B>C", "C sync"}
        << QStringList{"C 1=x", "C 3=w", "C conflicts 0"};
    // Without its last bytes the line for section 2 is not read, and B's section 2 stays empty.
    // That is no problem to report, since the rest may still arrive.
    QTest::newRow("a cut last line is read again once whole, never taken as damage")
        << QStringList{"A 1=x", "A 2=v", "A sync", "A>B cut", "B sync"}
        << QStringList{"B 1=x", "B 2=", "B problems 0"};
    QTest::newRow("a cut last line: the rest arrives later")
        << QStringList{"A 1=x", "A 2=v", "A sync", "A>B cut", "B sync", "A>B", "B sync"}
        << QStringList{"B 1=x", "B 2=v", "B problems 0"};
    QTest::newRow("a damaged line is told and the rest is read")
        << QStringList{"A 1=x", "A sync", "A>B damaged", "B sync"}
        << QStringList{"B 1=x", "B problems 1"};
    QTest::newRow("a file of a later version is told and left alone")
        << QStringList{"B 1=y", "B later version", "B sync"}
        << QStringList{"B 1=y", "B problems 1", "B conflicts 0"};
    QTest::newRow("a sync tool's conflict copy is read like any other file")
        << QStringList{"A 1=x", "A sync", "A>B as conflict copy", "B sync"}
        << QStringList{"B 1=x", "B problems 0"};
    // C gets only B's journal, so x must have been written there when B merged it and not merely
    // read from A's file.
    QTest::newRow("another machine's file removed: nothing merged is lost")
        << QStringList{"A 1=x", "A sync", "A>B", "B sync", "B loses the others", "B sync", "B>C", "C sync"}
        << QStringList{"B 1=x", "C 1=x", "B conflicts 0"};
    // The older file holds x for section 1 and nothing for section 2. B must neither go back to x
    // nor drop z, and C, fed by B alone, must get the newer notes.
    QTest::newRow("another machine's file replaced by an older one: nothing merged is lost")
        << QStringList{"A 1=x", "A sync", "A>B kept", "B sync", "A 1=y", "A 2=z", "A sync", "A>B", "B sync",
                       "A>B older", "B sync", "B>C", "C sync"}
        << QStringList{"B 1=y", "B 2=z", "C 1=y", "C 2=z", "B conflicts 0", "C conflicts 0"};
    // Section 1 finds 101 by an equal body and section 2 finds 102 in spite of "hymns" for
    // "songs". Section 4 has no counterpart, so its note is counted as not placed.
    QTest::newRow("another edition: notes placed by body, one corrected word, a section it lacks")
        << QStringList{"C second edition", "A 1=x", "A 2=y", "A 4=w", "A sync", "A>C", "C sync"}
        << QStringList{"C 101=x", "C 102=y", "C 103=", "C not placed 1"};
    QTest::newRow("another edition: its edits come back to the first")
        << QStringList{"C second edition", "A 2=y", "A sync", "A>C", "C sync", "C 102=y2", "C sync", "C>A", "A sync"}
        << QStringList{"A 2=y2", "A conflicts 0", "C conflicts 0"};
    // B last saw v100 and next meets w300. The 401 synced edits must fit in 250 lines, yet the
    // journal must still show that v100 came before w300, or B would report a conflict.
    QTest::newRow("a compacted journal keeps where every note went, for a machine that saw only part")
        << QStringList{"A 1=v 100 times", "A>B", "B sync", "A 1=w 300 times", "A 2=u", "A sync", "A>B", "B sync"}
        << QStringList{"B 1=w300", "B 2=u", "B conflicts 0", "A journal lines at most 250"};
    QTest::newRow("bookmarks follow per slot")
        << QStringList{"A mark 0=Desk", "A sync", "A>B", "B sync", "B mark 1=Laptop", "B sync", "B>A", "A sync"}
        << QStringList{"B mark 0=Desk", "A mark 1=Laptop", "A mark 0=Desk"};
    // The conflict count covers bookmark slots as well as notes. B synced last, so its text is
    // shown on both.
    QTest::newRow("bookmarks changed apart are a conflict of their slot")
        << QStringList{"A mark 0=Desk", "B mark 0=Laptop", "A sync", "B sync", "A>B", "B>A", "A sync", "B sync"}
        << QStringList{"A mark 0=Laptop", "B mark 0=Laptop", "A conflicts 1", "B conflicts 1"};
}

// Runs one row on a new folder with no machines and the clock back at Start, so no row depends on
// another.
void NotesMergeTest::merge()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    m_dir = std::make_unique<QTemporaryDir>();
    m_machines.clear();
    m_now = Start;
    for (const QString& step : steps) {
        run(step);
        // A failed check inside run() or check() leaves only that function, so the loops must ask
        // for the failure themselves, or later steps would act on a broken state.
        if (QTest::currentTestFailed())
            return;
    }
    for (const QString& expectation : expected) {
        check(expectation);
        if (QTest::currentTestFailed())
            return;
    }
}

void NotesMergeTest::merge_withTheBookOpen()
{
    // Must be set before the first step, because machine() opens the book when it creates the
    // machine.
    m_bookOpen = true;
    merge();
    // Lets go of the open books while their folder still exists; merge() replaces the folder
    // before it clears the machines of the row before. A failed row gets here too, since merge()
    // simply returns.
    m_machines.clear();
    m_bookOpen = false;
}

// Only a QCoreApplication is created, so these tests run without a display.
QTEST_GUILESS_MAIN(NotesMergeTest)
#include "notesmerge_test.moc"
