// SPDX-License-Identifier: GPL-3.0-or-later
// The sample book as a reader of the installed program meets it: the real
// program, copied into a prefix of its own with the sample book in the
// prefix's share folder, started over the reader's own folders. A reader who
// cannot write the sample gets a copy of it at the per-user place. When the
// test runs as root, the program runs as nobody, so that file permissions
// hold.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RunTimeoutMs = 30000;
constexpr uid_t Nobody = 65534;

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Gives `path` to the account the program runs as (nobody when the test
// runs as root), with `mode`.
void giveToReader(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (runsAsRoot())
        QVERIFY(::chown(name.constData(), Nobody, Nobody) == 0);
    QVERIFY(::chmod(name.constData(), mode) == 0);
}

// Keeps `path` from the reader: root's own when the test runs as root, else
// only without write permission.
void keepFromReader(const QString& path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), runsAsRoot() ? mode : mode & ~0222) == 0);
}

QList<testsupport::Row> sampleRows()
{
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 6; ++id)
        rows.append({id, QStringLiteral("Sample section %1").arg(id), 3 + id,
                     QStringLiteral("Part"), {}});
    return rows;
}

// What one run of the program printed and how it ended.
struct Run {
    int exitCode = -1;
    QStringList messages;
};

} // namespace

class SampleBookCopyTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unwritableSample_isCopiedOpenedAndToldOnce_data();
    void unwritableSample_isCopiedOpenedAndToldOnce();
    void writableSample_isOpenedWhereItIs();
    void ownBook_isNeverTouched();
    void noPlaceForTheCopy_saysWhy();
    void unwritableBookElsewhere_saysWhereACopyWouldBeRead();

private:
    QString samplePath() const { return m_dir->filePath(QStringLiteral("usr/share/morvak/morvak.mdb")); }
    QString sampleFolder() const { return m_dir->filePath(QStringLiteral("usr/share/morvak")); }
    QString dataHome() const { return m_dir->filePath(QStringLiteral("home/data")); }
    QString copyPath() const { return dataHome() + QStringLiteral("/morvak/morvak.mdb"); }
    // Runs the program over the reader's folders until it closes itself
    // after the first page, typing `note` into the note box first.
    Run run(const QString& note = {}, const QStringList& extra = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SampleBookCopyTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The reader passes through the test's folder to their own.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);

    const QString program = m_dir->filePath(QStringLiteral("usr/bin/velmarin"));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(VELMARIN_CHILD), program));
    QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(sampleFolder()));
    testsupport::writeBook(samplePath(), sampleRows());
    QVERIFY(::chmod(QFile::encodeName(samplePath()).constData(), 0644) == 0);

    const QString home = m_dir->filePath(QStringLiteral("home"));
    for (const char* folder : {"", "/data", "/config", "/runtime", "/work"}) {
        QVERIFY(QDir().mkpath(home + QLatin1String(folder)));
        giveToReader(home + QLatin1String(folder), 0700);
    }
}

void SampleBookCopyTest::cleanup()
{
    // Writable again, so that the folder can be removed.
    ::chmod(QFile::encodeName(sampleFolder()).constData(), 0755);
    m_dir.reset();
}

Run SampleBookCopyTest::run(const QString& note, const QStringList& extra)
{
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMARIN_CHILD_CLOSE"), QStringLiteral("1"));
    if (!note.isEmpty())
        env.insert(QStringLiteral("VELMARIN_CHILD_TYPE"), note);
    for (const QString& setting : extra)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home + QStringLiteral("/work"));
    child.setChildProcessModifier([] {
        if (runsAsRoot() && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(127);
    });
    child.start(m_dir->filePath(QStringLiteral("usr/bin/velmarin")), {});
    Run result;
    if (!child.waitForFinished(RunTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (result.exitCode != 0)
        qWarning().noquote() << child.readAllStandardError();
    for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("message: ")))
            result.messages.append(line.mid(9));
    return result;
}

void SampleBookCopyTest::unwritableSample_isCopiedOpenedAndToldOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a read-only sample book") << "read-only file";
    QTest::newRow("a second account's sample book") << "second account";
    QTest::newRow("a sample book in a read-only folder") << "read-only folder";
}

void SampleBookCopyTest::unwritableSample_isCopiedOpenedAndToldOnce()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("read-only file")) {
        giveToReader(sampleFolder(), 0755);
        giveToReader(samplePath(), 0444);
    } else if (kind == QLatin1String("second account")) {
        if (!runsAsRoot())
            QSKIP("A second account is had by running the test as root");
    } else {
        giveToReader(samplePath(), 0644);
        keepFromReader(sampleFolder(), 0755);
    }
    const QByteArray sample = testsupport::fileBytes(samplePath());

    const Run first = run(QStringLiteral("kept in my copy"));
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.messages.size(), 1);
    QCOMPARE(first.messages[0],
             QStringLiteral("The sample book is installed where you cannot change it:\\n%1\\n\\n"
                            "So that your notes can be kept, Velmarin has copied it to:\\n%2\\n"
                            "and opens that copy from now on.")
                 .arg(samplePath(), copyPath()));
    QCOMPARE(testsupport::storedNote(copyPath(), 1).toString(), QStringLiteral("kept in my copy"));
    QCOMPARE(testsupport::fileMode(copyPath()), mode_t(0600));
    QCOMPARE(testsupport::fileMode(dataHome() + QStringLiteral("/morvak")), mode_t(0700));
    QCOMPARE(testsupport::fileBytes(samplePath()), sample);

    // The next start opens the copy, and says nothing.
    const Run second = run();
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.messages, QStringList());
    QCOMPARE(testsupport::storedNote(copyPath(), 1).toString(), QStringLiteral("kept in my copy"));
    QCOMPARE(testsupport::fileBytes(samplePath()), sample);
}

// As in the build tree, or for the account the sample belongs to.
void SampleBookCopyTest::writableSample_isOpenedWhereItIs()
{
    giveToReader(sampleFolder(), 0755);
    giveToReader(samplePath(), 0644);
    const Run result = run(QStringLiteral("kept in the sample"));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.messages, QStringList());
    QCOMPARE(testsupport::storedNote(samplePath(), 1).toString(),
             QStringLiteral("kept in the sample"));
    QVERIFY(!QFile::exists(copyPath()));
}

void SampleBookCopyTest::ownBook_isNeverTouched()
{
    QVERIFY(QDir().mkpath(QFileInfo(copyPath()).absolutePath()));
    testsupport::writeBook(copyPath(), testsupport::simpleRows(4));
    giveToReader(copyPath(), 0600);
    giveToReader(QFileInfo(copyPath()).absolutePath(), 0700);
    const QByteArray own = testsupport::fileBytes(copyPath());

    const Run result = run();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.messages, QStringList());
    QCOMPARE(testsupport::fileBytes(copyPath()), own);
}

// The per-user data folder is a file: no copy can be made, and the sample is
// read as it is.
void SampleBookCopyTest::noPlaceForTheCopy_saysWhy()
{
    keepFromReader(samplePath(), 0644);
    const QString blocked = m_dir->filePath(QStringLiteral("home/blocked"));
    testsupport::writeBytes(blocked, "not a folder");
    const Run result = run({}, {QStringLiteral("XDG_DATA_HOME=") + blocked});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.messages.size(), 1);
    const QString& text = result.messages[0];
    QVERIFY2(text.startsWith(QStringLiteral("The book can be read but not changed: ") +
                             samplePath() +
                             QStringLiteral("\\n\\nThe book file cannot be written. "
                                            "Notes you type cannot be kept.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Velmarin could not copy it to a place of your own:\\n") +
                           blocked + QStringLiteral(" is not a folder.")),
             qPrintable(text));
    QCOMPARE(testsupport::fileBytes(blocked), QByteArray("not a folder"));
}

// A book the reader put elsewhere is theirs to place: it is read as it is,
// and the message says where a copy they can change would be read from.
void SampleBookCopyTest::unwritableBookElsewhere_saysWhereACopyWouldBeRead()
{
    const QString book = m_dir->filePath(QStringLiteral("home/work/morvak.mdb"));
    testsupport::writeBook(book, testsupport::simpleRows(4));
    QVERIFY(::chmod(QFile::encodeName(book).constData(), 0444) == 0);
    QVERIFY(QFile::remove(samplePath()));

    const Run result = run();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.messages,
             QStringList{QStringLiteral("The book can be read but not changed: morvak.mdb\\n\\n"
                                        "The book file cannot be written. "
                                        "Notes you type cannot be kept.\\n\\n"
                                        "To keep notes, put a copy of the book that you can "
                                        "change at:\\n%1\\nVelmarin reads the book from there "
                                        "first.")
                             .arg(copyPath())});
    QVERIFY(!QFile::exists(copyPath()));
}

QTEST_GUILESS_MAIN(SampleBookCopyTest)
#include "samplebookcopy_test.moc"
