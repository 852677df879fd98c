// SPDX-License-Identifier: GPL-3.0-or-later
// The real thing: two programs, each with a home of its own, their notes
// folders kept the same by two Syncthing daemons on this machine. Each
// daemon has its own home and folder in the test's temporary folder, listens
// on a free loopback port and knows the other by device id and address;
// discovery, relays and the web interface are off. Each is started in a
// process group of its own and ended by it (the daemon may start a child),
// whatever way the test ends. Every wait is on a condition, with a deadline.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Well within ctest's 300 s for the whole test.
constexpr int ArrivalMs = 90000;

// A port on the loopback address that nothing listens on now.
quint16 freeLoopbackPort()
{
    // The zeroed address leaves sin_port at 0, which asks the kernel to pick an unused port at
    // bind(). getsockname() then reads the choice back, in network byte order, so ntohs() turns it
    // round. If any of the calls fails the result stays 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// A child in a process group of its own, ended with the whole group.
class GroupProcess : public QProcess {
public:
    GroupProcess()
    {
        // The modifier runs in the child between fork and exec. setpgid(0, 0) makes the child's
        // own pid its group id, which is why end() can use processId() as the group.
        setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    // Ends the whole group before the QProcess destructor runs, since that one kills the direct
    // child only.
    ~GroupProcess() override { end(); }
    void end()
    {
        // This return also guards the kill below: processId() is 0 once the process is gone, and
        // kill(-0, SIGTERM) would signal the test's own group.
        if (state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(processId());
        ::kill(-group, SIGTERM);
        // The group has 10 s to close in order after SIGTERM; after that SIGKILL, which cannot be
        // caught, goes to the same group. The last wait lets QProcess collect the exit.
        if (!waitForFinished(10000)) {
            ::kill(-group, SIGKILL);
            waitForFinished(5000);
        }
    }
};

// `home` holds Syncthing's keys, config and log, `folder` the notes it shares. They are kept
// apart, so the daemon's own files are never part of what is synced. The id and the port must be
// set for both daemons before either config is written.
struct Daemon {
    QString home;
    QString folder;
    QString deviceId;
    quint16 port = 0;
    std::unique_ptr<GroupProcess> process;
};

// A Velmarin window with its own home, driven through its standard input.
struct Reader {
    QString root;
    QString folder;
    std::unique_ptr<GroupProcess> process;
    // Output read from the child but not yet taken by answer(). A line still without its newline
    // waits here until the rest of it comes.
    QByteArray seen;

    // Must agree with startReader(), which points XDG_DATA_HOME at root + "/data" and writes the
    // book here before the program starts.
    QString book() const { return root + QStringLiteral("/data/morvak/morvak.mdb"); }

    void send(const QByteArray& line) { process->write(line + '\n'); }
    // The rest of the next line starting with `prefix`; nothing past the
    // deadline.
    std::optional<QString> answer(const QByteArray& prefix, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // Lines that do not match are dropped for good, so answers have to be asked for in the
            // order the child prints them. With "note: a\nstored\n" in `seen`, answer("stored")
            // throws the note line away. A match with nothing after the prefix gives an empty
            // string, which still counts as an answer.
            for (qsizetype end; (end = seen.indexOf('\n')) >= 0;) {
                const QByteArray line = seen.left(end);
                seen.remove(0, end + 1);
                if (line.startsWith(prefix))
                    return QString::fromUtf8(line.mid(prefix.size()));
            }
            // Waits in slices of at most 200 ms so that the deadline is looked at often. The lower
            // bound of 1 keeps the value from being negative, which waitForReadyRead() takes as no
            // time limit.
            process->waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(200, deadline.remainingTime()))));
            seen += process->readAllStandardOutput();
        }
        return std::nullopt;
    }
    // Asks `command` until the answer after `prefix` is `wanted`.
    bool waitFor(const QByteArray& command, const QByteArray& prefix, const QString& wanted)
    {
        // The question is put anew each round because the answer changes only when a sync has
        // arrived. A missing answer is std::nullopt, which never equals `wanted`, so a silent
        // child just leads to the next round.
        QDeadlineTimer deadline(ArrivalMs);
        while (!deadline.hasExpired()) {
            send(command);
            if (answer(prefix) == std::optional<QString>(wanted))
                return true;
            QTest::qWait(200);
        }
        return false;
    }
};

} // namespace

// The two test functions share the daemons and readers started once in initTestCase(), and run in
// the order declared: the second finds both books already holding the note of the first.
class NotesThroughSyncthingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noteTypedInOne_showsInTheOther();
    void sameNoteTypedInBoth_isOneConflictWithBothTexts();

private:
    void startDaemon(Daemon& daemon, const Daemon& other);
    void writeConfig(const Daemon& daemon, const Daemon& other);
    void startReader(Reader& reader, const QString& name, const QString& folder);

    QString m_syncthing;
    // Declared before the daemons and readers so that it is destroyed after them: the processes
    // are ended before their folders are removed.
    QTemporaryDir m_dir;
    Daemon m_daemons[2];
    Reader m_readers[2];
};

void NotesThroughSyncthingTest::initTestCase()
{
    m_syncthing = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
    QVERIFY2(!m_syncthing.isEmpty(), "syncthing is not installed (tools/setup.sh installs it)");
    QVERIFY(m_dir.isValid());
    // This loop must be done for both daemons before any is started, because each config names the
    // id and the port of both.
    for (int k = 0; k < 2; ++k) {
        Daemon& daemon = m_daemons[k];
        daemon.home = m_dir.filePath(QStringLiteral("syncthing-%1").arg(k));
        daemon.folder = m_dir.filePath(QStringLiteral("home-%1/notes").arg(k));
        daemon.port = freeLoopbackPort();
        // Syncthing does not sync a folder that lacks its .stfolder marker. mkpath() makes the
        // notes folder itself along the way.
        QVERIFY(QDir().mkpath(daemon.folder + QStringLiteral("/.stfolder")));
        QProcess generate;
        generate.setProcessChannelMode(QProcess::MergedChannels);
        // `generate` makes the key pair that the device id comes from, and a config that
        // writeConfig() later replaces. The channels are merged so that the id is found whichever
        // of them it is printed on.
        generate.start(m_syncthing, {QStringLiteral("generate"), QStringLiteral("--home=") + daemon.home,
                                     QStringLiteral("--no-default-folder")});
        QVERIFY(generate.waitForFinished(60000) && generate.exitCode() == 0);
        const QString said = QString::fromUtf8(generate.readAll());
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("Device ID: ([A-Z0-9-]+)")).match(said);
        QVERIFY2(id.hasMatch(), qPrintable(said));
        daemon.deviceId = id.captured(1);
    }
    // 1 - k is the other one: 0 is paired with 1, and 1 with 0.
    for (int k = 0; k < 2; ++k)
        startDaemon(m_daemons[k], m_daemons[1 - k]);
    for (int k = 0; k < 2; ++k)
        startReader(m_readers[k], QStringLiteral("home-%1").arg(k), m_daemons[k].folder);
}

void NotesThroughSyncthingTest::cleanupTestCase()
{
    // The readers go first and are asked to quit by themselves; end() does nothing if that worked.
    // A process is null when the set-up stopped before reaching it.
    for (Reader& reader : m_readers) {
        if (reader.process) {
            reader.send("quit");
            reader.process->waitForFinished(10000);
            reader.process->end();
        }
    }
    for (Daemon& daemon : m_daemons) {
        if (daemon.process)
            daemon.process->end();
    }
}

// The address given here for the other device has to match the listenAddress in that daemon's own
// config; both come from its `port`. The two free-space limits are 0 so that a nearly full disk
// does not stop the sync. Reconnecting every second matters because the daemon started first finds
// nobody at the other address yet.
void NotesThroughSyncthingTest::writeConfig(const Daemon& daemon, const Daemon& other)
{
    const auto device = [](const Daemon& d, const char* name) {
        return QStringLiteral("  <device id=\"%1\" name=\"%2\" compression=\"metadata\">"
                              "<address>tcp://127.0.0.1:%3</address></device>\n")
            .arg(d.deviceId, QLatin1String(name))
            .arg(d.port);
    };
    // Each arg() chain belongs to the literal just before it, so %1 starts afresh after the device
    // lines. The three strings go into one arg() call, so a percent sign in the folder's path is
    // not taken for a later marker.
    const QString config =
        QStringLiteral("<configuration version=\"36\">\n"
                       "  <folder id=\"velmarin-notes\" label=\"notes\" path=\"%1\" type=\"sendreceive\" "
                       "rescanIntervalS=\"5\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
                       "    <device id=\"%2\"></device><device id=\"%3\"></device>\n"
                       "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
                       "  </folder>\n")
            .arg(daemon.folder, daemon.deviceId, other.deviceId) +
        device(daemon, "this") + device(other, "other") +
        QStringLiteral("  <gui enabled=\"false\" tls=\"false\"><address>127.0.0.1:%1</address></gui>\n"
                       "  <options>\n"
                       "    <listenAddress>tcp://127.0.0.1:%2</listenAddress>\n"
                       "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
                       "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
                       "    <relaysEnabled>false</relaysEnabled>\n"
                       "    <natEnabled>false</natEnabled>\n"
                       "    <startBrowser>false</startBrowser>\n"
                       "    <urAccepted>-1</urAccepted>\n"
                       "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
                       "    <crashReportingEnabled>false</crashReportingEnabled>\n"
                       "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
                       "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
                       "  </options>\n"
                       "</configuration>\n")
            .arg(freeLoopbackPort())
            .arg(daemon.port);
    QFile file(daemon.home + QStringLiteral("/config.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config.toUtf8());
}

void NotesThroughSyncthingTest::startDaemon(Daemon& daemon, const Daemon& other)
{
    writeConfig(daemon, other);
    daemon.process = std::make_unique<GroupProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), daemon.home);
    environment.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    daemon.process->setProcessEnvironment(environment);
    daemon.process->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file because the test never reads it from a pipe. With merged channels
    // the error output lands there too.
    daemon.process->setStandardOutputFile(daemon.home + QStringLiteral("/log.txt"));
    daemon.process->start(m_syncthing, {QStringLiteral("serve"), QStringLiteral("--home=") + daemon.home,
                                        QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                        QStringLiteral("--no-upgrade")});
    QVERIFY(daemon.process->waitForStarted(30000));
}

void NotesThroughSyncthingTest::startReader(Reader& reader, const QString& name, const QString& folder)
{
    reader.root = m_dir.filePath(name);
    reader.folder = folder;
    QVERIFY(QDir().mkpath(reader.root + QStringLiteral("/data/morvak")));
    QVERIFY(QDir().mkpath(reader.root + QStringLiteral("/config/morvak")));
    testsupport::writeBook(reader.book(), testsupport::simpleRows(5));
    QFile settings(reader.root + QStringLiteral("/config/morvak/morvak.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Settings]\nNotesFolder=" + folder.toUtf8() + "\n");
    // Closed before the program starts, so that the setting is on the disk and not in this
    // object's buffer when it is read.
    settings.close();
    reader.process = std::make_unique<GroupProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders are set so that the program finds this reader's book and settings,
    // not those of the user running the test or of the other reader.
    environment.insert(QStringLiteral("HOME"), reader.root);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), reader.root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), reader.root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    reader.process->setProcessEnvironment(environment);
    reader.process->setWorkingDirectory(reader.root);
    reader.process->start(QStringLiteral(NOTESINSTEP_CHILD), {});
    QVERIFY(reader.process->waitForStarted(30000));
    QVERIFY2(reader.answer("ready", 60000), "the window did not come up");
}

void NotesThroughSyncthingTest::noteTypedInOne_showsInTheOther()
{
    Reader& desk = m_readers[0];
    Reader& laptop = m_readers[1];
    desk.send("type from the desk");
    // Waits for the desk to report the note stored, so that the time allowed below is for the
    // journey alone.
    QVERIFY(desk.answer("stored"));
    QVERIFY2(laptop.waitFor("note", "note: ", QStringLiteral("from the desk")),
             "the note did not arrive through the sync tool");
    // The window's answer is not enough: the note must also have reached row 1 of the laptop's own
    // book.
    QCOMPARE(testsupport::storedNote(laptop.book(), 1).toString(), QStringLiteral("from the desk"));
}

void NotesThroughSyncthingTest::sameNoteTypedInBoth_isOneConflictWithBothTexts()
{
    Reader& desk = m_readers[0];
    Reader& laptop = m_readers[1];
    // Both commands go out before either "stored" is awaited, so that each side writes its text
    // without having seen the other's. Waiting for the desk first would give the sync time to
    // carry its note over, and there would be no conflict.
    desk.send("type desk says");
    laptop.send("type laptop says");
    QVERIFY(desk.answer("stored"));
    QVERIFY(laptop.answer("stored"));
    for (Reader* reader : {&desk, &laptop})
        QVERIFY2(reader->waitFor("conflicts", "conflicts: ", QStringLiteral("1")), "no conflict came");
    // Both texts are kept in each folder, and both books show the same one.
    for (const Reader* reader : {&desk, &laptop}) {
        QByteArray journals;
        const QDir folder(reader->folder);
        for (const QString& name : folder.entryList({QStringLiteral("notes-*.jsonl")}, QDir::Files))
            journals += testsupport::fileBytes(folder.filePath(name));
        QVERIFY(journals.contains("desk says") && journals.contains("laptop says"));
    }
    // Retried, because the two books may settle on the same text some time after both report the
    // conflict. Which text wins is left open; the lines below accept either one, but nothing
    // mixed.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::storedNote(desk.book(), 1), testsupport::storedNote(laptop.book(), 1),
                              ArrivalMs);
    const QString shown = testsupport::storedNote(desk.book(), 1).toString();
    QVERIFY(shown == QLatin1String("desk says") || shown == QLatin1String("laptop says"));
}

// No GUI application is needed in this process: the windows live in the child programs.
QTEST_GUILESS_MAIN(NotesThroughSyncthingTest)
#include "notesthroughsyncthing_test.moc"
