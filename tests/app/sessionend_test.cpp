// SPDX-License-Identifier: GPL-3.0-or-later
// The program ended from outside, as a reader's machine ends it: a signal, a
// display that goes away, a kill while a note is being typed; and settings
// files that are damaged or cannot be written; and its start on a real
// display with a window manager, where the splash must still be seen. Each
// case runs the real program in a child process over a fixture book.

#include "tests/support/bookfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int StartTimeoutMs = 20000;

QList<testsupport::Row> rows()
{
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 6; ++id)
        rows.append({id, QStringLiteral("Section %1 text").arg(id), 3 + id, QStringLiteral("Part"),
                     {}});
    return rows;
}

int roundsFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue(name, &ok);
    return ok && rounds > 0 ? rounds : fallback;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A virtual X display of its own while the object lives, on a number that
// no other X server holds (underdesktop.sh claims it), ended with SIGTERM
// so that the server removes its socket and lock.
class VirtualDisplay {
public:
    // Its number, or nothing when the test was skipped (Xvfb missing) or
    // failed.
    QByteArray start()
    {
        m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_script.start(QStringLiteral("bash"),
                       {QStringLiteral(VELMARIN_UNDER_DESKTOP), QStringLiteral("display")});
        if (!m_script.waitForStarted(StartTimeoutMs)) {
            QTest::qFail("the display's script did not start", __FILE__, __LINE__);
            return {};
        }
        QElapsedTimer clock;
        clock.start();
        while (!m_script.canReadLine() && m_script.state() == QProcess::Running &&
               clock.elapsed() < StartTimeoutMs)
            m_script.waitForReadyRead(100);
        const QByteArray line = m_script.readLine().trimmed();
        if (line.startsWith("SKIP: ")) {
            QTest::qSkip(line.mid(6).constData(), __FILE__, __LINE__);
            return {};
        }
        if (line.isEmpty())
            QTest::qFail("Xvfb gave no display number", __FILE__, __LINE__);
        return line;
    }
    // Ends the server; it is gone when this returns.
    void end()
    {
        if (m_script.state() == QProcess::NotRunning)
            return;
        m_script.terminate();
        m_script.waitForFinished(StartTimeoutMs);
    }
    ~VirtualDisplay() { end(); }

private:
    QProcess m_script;
};

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void signal_storesTheNoteSavesTheSettingsAndEndsWithZero_data();
    void signal_storesTheNoteSavesTheSettingsAndEndsWithZero();
    void signalWhileStarting_endsOnceStartedAndSavesTheSettings();
    void splashOnARealDisplay_paintedBeforeTheMainWindow();
    void mainWindowOnARealDisplay_mappedAtItsFinalSize();
    void lostDisplay_storesTheNoteAndSavesTheSettings();
    void killWhileTyping_noteIsOfferedAtTheNextStart();
    void signalAtTheJetQuestion_endsWithZeroAndWritesNothing();
    void signalWithANoteTheBookRefuses_keepsItAndEndsWithoutAsking();
    void signalWhileClosingWaitsOnAMessage_endsAndKeepsTheNote_data();
    void signalWhileClosingWaitsOnAMessage_endsAndKeepsTheNote();
    void walBook_endedAndCopiedAlone_holdsTheNote_data();
    void walBook_endedAndCopiedAlone_holdsTheNote();
    void damagedSettings_keepTheBookmarksAndAreReportedOnce();
    void unwritableSettings_areReportedAtExit();
    void unwritableSettingsAtASignal_reportedOnStandardErrorWithoutWaiting();

private:
    QString bookPath() const { return m_dir->filePath(QStringLiteral("data/morvak/morvak.mdb")); }
    QString settingsPath() const
    {
        return m_dir->filePath(QStringLiteral("config/morvak/morvak.conf"));
    }
    QString recoveryPath() const
    {
        return m_dir->filePath(QStringLiteral("data/morvak/unsaved-note.json"));
    }
    // Starts the program with the environment of this test's folders and the
    // driver's settings; `extra` adds or overrides variables.
    void start(QProcess& child, const QString& type, const QStringList& extra = {});
    static void waitFor(QProcess& child, const QByteArray& line);
    // Runs the program under a virtual display with openbox until its first
    // page, and closes it; what it printed, or nothing when the test was
    // skipped or failed.
    QByteArray startOnARealDisplay();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SessionEndTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(QFileInfo(bookPath()).absolutePath()));
    testsupport::writeBook(bookPath(), rows());
}

void SessionEndTest::start(QProcess& child, const QString& type, const QStringList& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    const QString runtime = m_dir->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMARIN_CHILD_TYPE"), type);
    for (const QString& setting : extra)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(m_dir->path());
    child.start(QStringLiteral(VELMARIN_CHILD), {});
    QVERIFY2(child.waitForStarted(StartTimeoutMs), qPrintable(child.errorString()));
}

void SessionEndTest::waitFor(QProcess& child, const QByteArray& line)
{
    QElapsedTimer clock;
    clock.start();
    while (!child.canReadLine() || !child.peek(1 << 16).contains(line + '\n')) {
        QVERIFY2(clock.elapsed() < StartTimeoutMs && child.state() == QProcess::Running,
                 qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        child.waitForReadyRead(100);
    }
}

void SessionEndTest::signal_storesTheNoteSavesTheSettingsAndEndsWithZero_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGQUIT") << SIGQUIT;
}

void SessionEndTest::signal_storesTheNoteSavesTheSettingsAndEndsWithZero()
{
    QFETCH(int, signalNumber);
    QProcess child;
    start(child, QStringLiteral("kept through a signal"));
    waitFor(child, "typed");

    ::kill(pid_t(child.processId()), signalNumber);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "kept through a signal");
    QVERIFY(fileBytes(settingsPath()).contains("ParagraphsPerPage"));
    QVERIFY(!QFile::exists(recoveryPath()));
}

// The splash lets window events run before the main window is there to
// close: a signal read then must still end the program.
void SessionEndTest::signalWhileStarting_endsOnceStartedAndSavesTheSettings()
{
    QProcess child;
    start(child, QString(), {QStringLiteral("VELMARIN_CHILD_SIGNAL_AT_SPLASH=1")});
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(fileBytes(settingsPath()).contains("ParagraphsPerPage"));
}

// On a real display a window is put on the screen a moment after it is
// shown; the splash is painted before the program goes on all the same.
QByteArray SessionEndTest::startOnARealDisplay()
{
    VirtualDisplay display;
    const QByteArray number = display.start();
    if (number.isEmpty())
        return {}; // skipped or failed already

    // A window manager, as a reader has, is what puts a shown window on the
    // screen a moment later, framed; it says when it is running.
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        QTest::qSkip("openbox is not installed", __FILE__, __LINE__);
        return {};
    }
    QProcess manager;
    QProcessEnvironment managerEnvironment = QProcessEnvironment::systemEnvironment();
    managerEnvironment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number);
    manager.setProcessEnvironment(managerEnvironment);
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("echo running")});
    QElapsedTimer clock;
    clock.start();
    while (!manager.readAllStandardOutput().contains("running") &&
           clock.elapsed() < StartTimeoutMs)
        manager.waitForReadyRead(100);

    QProcess child;
    start(child, QString(),
          {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:") + number,
           QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
    const bool finished = child.waitForFinished(StartTimeoutMs);
    manager.terminate();
    manager.waitForFinished(StartTimeoutMs);
    display.end();
    if (!finished) {
        QTest::qFail("the program did not end", __FILE__, __LINE__);
        return {};
    }
    return child.readAllStandardOutput();
}

void SessionEndTest::splashOnARealDisplay_paintedBeforeTheMainWindow()
{
    const QByteArray output = startOnARealDisplay();
    if (output.isEmpty())
        return; // skipped or failed already
    QVERIFY2(output.contains("main window shown\n"), output.constData());
    QVERIFY2(output.contains("splash painted\n"), output.constData());
    QVERIFY(output.indexOf("splash painted\n") < output.indexOf("main window shown\n"));
}

// The window manager announces the frame before the window is shown, so the
// main window is mapped and first painted at the size that leaves its outer
// size, not framed first and resized after.
void SessionEndTest::mainWindowOnARealDisplay_mappedAtItsFinalSize()
{
    const QByteArray output = startOnARealDisplay();
    if (output.isEmpty())
        return; // skipped or failed already
    const auto sizeAfter = [&output](const QByteArray& line) {
        const qsizetype at = output.indexOf(line);
        if (at < 0)
            return QByteArray();
        const QByteArray rest = output.mid(at + line.size());
        return rest.left(rest.indexOf('\n'));
    };
    const QByteArray shown = sizeAfter("main window shown at ");
    QVERIFY2(!shown.isEmpty(), output.constData());
    QCOMPARE(sizeAfter("main window painted at "), shown);
}

void SessionEndTest::lostDisplay_storesTheNoteAndSavesTheSettings()
{
    VirtualDisplay display;
    const QByteArray number = display.start();
    if (number.isEmpty())
        return; // skipped or failed already

    QProcess child;
    start(child, QStringLiteral("kept though the display went"),
          {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:") + number});
    waitFor(child, "typed");
    display.end();

    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "kept though the display went");
    QVERIFY(fileBytes(settingsPath()).contains("ParagraphsPerPage"));
}

// The Jet question is up, before any window: a signal ends the program as
// it does once the window is there, and as No does, nothing written.
void SessionEndTest::signalAtTheJetQuestion_endsWithZeroAndWritesNothing()
{
    QVERIFY(QFile::remove(bookPath()));
    QVERIFY(QFile::copy(QStringLiteral(VELMARIN_JET_FIXTURES "/morvak-jet4.mdb"), bookPath()));
    const QByteArray jet = fileBytes(bookPath());
    QProcess child;
    start(child, QString(), {QStringLiteral("VELMARIN_CHILD_ANSWER=none")});
    waitFor(child, "Import the book now?"); // the end of the question's line

    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray said = child.readAllStandardOutput();
    QCOMPARE(said.count("message: "), 1); // nothing more was shown
    QCOMPARE(fileBytes(bookPath()), jet);
    QCOMPARE(QDir(QFileInfo(bookPath()).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"morvak.mdb"});
    QVERIFY(!QFile::exists(settingsPath()));
}

// A signal when the note typed cannot be stored (its section is gone from
// the file): no message waits for an answer nobody gives; the note goes to
// the recovery file and the program ends.
void SessionEndTest::signalWithANoteTheBookRefuses_keepsItAndEndsWithoutAsking()
{
    QProcess child;
    start(child, QStringLiteral("refused by the book"), {QStringLiteral("VELMARIN_CHILD_ANSWER=none")});
    waitFor(child, "typed");
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 1"));

    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!child.readAllStandardOutput().contains("message: "));
    QVERIFY(fileBytes(recoveryPath()).contains("refused by the book"));
    QVERIFY(fileBytes(settingsPath()).contains("ParagraphsPerPage"));
}

void SessionEndTest::signalWhileClosingWaitsOnAMessage_endsAndKeepsTheNote_data()
{
    QTest::addColumn<QString>("answer"); // the driver's answers
    QTest::addColumn<QByteArray>("upLast"); // the end of the message left up
    QTest::newRow("the store failure told") << "none" << QByteArray("refused here");
    QTest::newRow("the question asked") << "questions-up" << QByteArray("offers it again.");
}

// The window is closed with a note the book refuses, and a message waits for
// the reader; a signal then puts it away, and the program ends as a signal
// ends it: the note in the recovery file, the settings saved.
void SessionEndTest::signalWhileClosingWaitsOnAMessage_endsAndKeepsTheNote()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, upLast);
    testsupport::execSql(bookPath(),
                         QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblMain "
                                        "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    QProcess child;
    start(child, QStringLiteral("never taken"),
          {QStringLiteral("VELMARIN_CHILD_ANSWER=") + answer, QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
    waitFor(child, upLast);

    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(fileBytes(recoveryPath()).contains("never taken"));
    QVERIFY(fileBytes(settingsPath()).contains("ParagraphsPerPage"));
}

void SessionEndTest::walBook_endedAndCopiedAlone_holdsTheNote_data()
{
    QTest::addColumn<bool>("closeTheWindow"); // else SIGTERM
    QTest::newRow("the window closed") << true;
    QTest::newRow("SIGTERM") << false;
}

// A book kept in WAL mode: once the program has ended, the book file alone,
// copied without its -wal file, holds the note.
void SessionEndTest::walBook_endedAndCopiedAlone_holdsTheNote()
{
    QFETCH(bool, closeTheWindow);
    testsupport::execSql(bookPath(), QStringLiteral("PRAGMA journal_mode = WAL"));
    QProcess child;
    start(child, QStringLiteral("kept in the book file"),
          closeTheWindow ? QStringList{QStringLiteral("VELMARIN_CHILD_CLOSE=1")} : QStringList{});
    waitFor(child, "typed");
    if (!closeTheWindow)
        ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitCode(), 0);

    const QString copy = m_dir->filePath(QStringLiteral("copy.mdb"));
    QVERIFY(QFile::copy(bookPath(), copy));
    QVERIFY(!QFile::exists(copy + "-wal"));
    QCOMPARE(testsupport::storedNote(copy, 1).toString(), "kept in the book file");
}

void SessionEndTest::killWhileTyping_noteIsOfferedAtTheNextStart()
{
    // VELMARIN_RECOVERY_ROUNDS sets how many kills to try.
    const int rounds = roundsFromEnvironment("VELMARIN_RECOVERY_ROUNDS", 2);
    QRandomGenerator random(20261222);
    for (int round = 0; round < rounds; ++round) {
        const QString text = QStringLiteral("round %1, typed and never stored").arg(round);
        QProcess typing;
        start(typing, text);
        waitFor(typing, "typed");
        // More than a second after the last key, at a random moment.
        QTest::qWait(1000 + int(random.bounded(1, 400)));
        typing.kill();
        QVERIFY(typing.waitForFinished(StartTimeoutMs));
        QVERIFY(testsupport::storedNote(bookPath(), 1).toString() != text);

        QProcess next;
        start(next, {}, {QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
        QVERIFY(next.waitForFinished(StartTimeoutMs));
        const QByteArray output = next.readAllStandardOutput();
        QVERIFY2(output.contains("message: A note you were typing when Velmarin last ended was "
                                 "not stored:\\n\\n" +
                                 text.toUtf8() + "\\n\\nStore it now?"),
                 output.constData());
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), text);
        QVERIFY(!QFile::exists(recoveryPath()));
    }
}

void SessionEndTest::damagedSettings_keepTheBookmarksAndAreReportedOnce()
{
    QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).absolutePath()));
    const QByteArray damaged = "[Settings]\nBookMarkText0=\"Fast\"\nBookMarkID0=\"2\"\n[Broken\n"
                               "BookMarkText1=\"Pray\"\nBookMarkID1=\"3\"\n"
                               "BookMarkText2=\"Teach\"\nBookMarkID2=\"4\"\n";
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        start(child, {}, {QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
        QVERIFY(child.waitForFinished(StartTimeoutMs));
        QCOMPARE(child.exitCode(), 0);
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(output.count("message: The settings file was damaged:"), run == 0 ? 1 : 0);
        if (run == 0)
            QVERIFY2(output.contains("kept the 6 settings it could read whole, among them 3 "
                                     "bookmarks") &&
                         output.contains(QFile::encodeName(settingsPath() + ".damaged")),
                     output.constData());
    }
    const QByteArray saved = fileBytes(settingsPath());
    for (const QByteArray mark : {"\"Fast\"", "\"Pray\"", "\"Teach\""})
        QVERIFY2(saved.contains(mark), saved.constData());
    QCOMPARE(fileBytes(settingsPath() + ".damaged"), damaged);
}

void SessionEndTest::unwritableSettings_areReportedAtExit()
{
    // The settings file's place is taken by a folder.
    QVERIFY(QDir().mkpath(settingsPath()));
    QProcess child;
    start(child, {}, {QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitCode(), 0);
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(output.contains("message: Velmarin could not save your settings and bookmarks:\\n\\n" +
                             QFile::encodeName(settingsPath()) + ": "),
             output.constData());
    QVERIFY2(output.contains("\\n\\nA file that was there before is kept whole, as it was."),
             output.constData());
}

// A signal when the settings cannot be saved: the reason goes to standard
// error, and no message waits for an answer nobody gives.
void SessionEndTest::unwritableSettingsAtASignal_reportedOnStandardErrorWithoutWaiting()
{
    QVERIFY(QDir().mkpath(settingsPath()));
    QProcess child;
    start(child, QStringLiteral("kept through a signal"),
          {QStringLiteral("VELMARIN_CHILD_ANSWER=none")});
    waitFor(child, "typed");

    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(StartTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!child.readAllStandardOutput().contains("message: "));
    const QByteArray said = child.readAllStandardError();
    QVERIFY2(said.contains("velmarin: Velmarin could not save your settings and bookmarks:\n\n" +
                           QFile::encodeName(settingsPath()) + ": "),
             said.constData());
    QVERIFY2(said.contains("kept whole, as it was."), said.constData());
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "kept through a signal");

    // The next start tells the reader, once.
    QVERIFY(QDir(settingsPath()).removeRecursively());
    for (const bool first : {true, false}) {
        QProcess next;
        start(next, {}, {QStringLiteral("VELMARIN_CHILD_CLOSE=1")});
        QVERIFY(next.waitForFinished(StartTimeoutMs));
        const QByteArray shown = next.readAllStandardOutput();
        QCOMPARE(shown.contains("message: When Velmarin was last ended by a signal, it could not "
                                "save your settings and bookmarks.\\n\\nVelmarin could not save "
                                "your settings and bookmarks:\\n\\n" +
                                QFile::encodeName(settingsPath()) + ": "),
                 first);
    }
}

QTEST_MAIN(SessionEndTest)
#include "sessionend_test.moc"
