// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-file writers of the program (the page export and the feast
// document, the settings file, the note recovery file) on a short write, in
// a folder that takes no new file, and the modes of what they create.
#include "platform/files/textfile.h"
#include "platform/files/leftoverwrites.h"
#include "platform/files/noterecoveryfile.h"
#include "platform/files/replacefile.h"
#include "platform/settings/inisettingsstore.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

#include <csignal>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileAccess;
using platform::FileEndCallsInPlace;
using platform::replaceFile;
using testsupport::asUnprivilegedUser;
using testsupport::fileBytes;
using testsupport::fileMode;
using testsupport::FileSizeLimit;
using testsupport::Umask;
using testsupport::writeBytes;

namespace {

// A whole-file writer: where it writes under a folder, and a write of a
// text there; false with the reason on a failure.
struct Writer {
    std::function<QString(const QString& folder)> pathIn;
    std::function<bool(const QString& path, const QString& text, QString* error)> write;
};

// A text of about `bytes` bytes in every writer's file, in lines.
QString textOf(int bytes)
{
    const QString line = QStringLiteral("Caf\u00e9 and a reading of the book.\r\n");
    return line.repeated(bytes / int(line.size()));
}

Writer writer(const QString& name)
{
    const auto named = [](const QString& file) {
        return [file](const QString& folder) { return folder + u'/' + file; };
    };
    if (name == QLatin1String("text file"))
        return {named(QStringLiteral("page.txt")),
                [](const QString& path, const QString& text, QString* error) {
                    return platform::writeTextFile(path, text, error);
                }};
    if (name == QLatin1String("settings"))
        return {named(QStringLiteral("morvak/morvak.conf")),
                [](const QString& path, const QString& text, QString* error) {
                    // The store's folder holds morvak/morvak.conf.
                    platform::IniSettingsStore store(QFileInfo(path).dir().absolutePath() +
                                                     QStringLiteral("/.."));
                    store.WriteSetting(QStringLiteral("morvak"), QStringLiteral("Settings"),
                                       QStringLiteral("BookMarkText0"), text);
                    const bool synced = store.sync();
                    *error = store.syncError();
                    return synced;
                }};
    return {named(QStringLiteral("morvak/unsaved-note.json")),
            [](const QString& path, const QString& text, QString* error) {
                return platform::NoteRecoveryFile(path).write({7, text, QVariant()}, error);
            }};
}

const QStringList WriterNames = {QStringLiteral("text file"), QStringLiteral("settings"),
                                 QStringLiteral("note recovery")};

// An old file every writer reads as whole (the settings store reads it
// before it writes).
const QByteArray OldBytes = "[Settings]\nFontName=\"Old\"\n";

// The files of a folder, dot files included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class ReplaceFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void shortWrite_failsAndLeavesTheOldFileWhole_data();
    void shortWrite_failsAndLeavesTheOldFileWhole();
    void write_withoutLimit_holdsEveryByte_data();
    void write_withoutLimit_holdsEveryByte();
    void symbolicLink_replacesTheFileItNames();
    void danglingSymbolicLink_createsTheFileItLeadsTo();
    void specialFile_refusedAndLeftAsItIs_data();
    void specialFile_refusedAndLeftAsItIs();
    void killedWrite_itsNewFileRemovedAtTheNextStart_data();
    void killedWrite_itsNewFileRemovedAtTheNextStart();
    void endCalls_madeInOrderAndChecked_data();
    void endCalls_madeInOrderAndChecked();

    void longName_noNameFreeBeside_isWrittenInPlace();
    void lockedFolder_writableFile_isWrittenInPlace();
    void lockedFolder_shortWriteInPlace_putsTheOldBytesBack();
    void lockedFolder_missingOrReadOnlyFile_failsWithTheReason();
    void readOnlyFile_writableFolder_isRefused();

    void modes_underUmask022_data();
    void modes_underUmask022();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ReplaceFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Reachable by the second account of the locked-folder cases.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
}

void ReplaceFileTest::shortWrite_failsAndLeavesTheOldFileWhole_data()
{
    QTest::addColumn<QString>("writerName");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<bool>("oldFile");
    // The system takes writes up to the limit and refuses the rest: as a
    // disk with that much room left. A text shorter than a buffered write
    // (16 KB) goes out in one write at the end; a longer one in several.
    for (const QString& name : WriterNames)
        for (const int limit : {0, 1, 4095, 4096, 16000})
            for (const int textBytes : {14000, 20000})
                for (const bool oldFile : {true, false})
                    if (limit < textBytes)
                        QTest::addRow("%s, %d of %d bytes, %s", qPrintable(name), limit, textBytes,
                                      oldFile ? "over an old file" : "new file")
                            << name << limit << textBytes << oldFile;
}

void ReplaceFileTest::shortWrite_failsAndLeavesTheOldFileWhole()
{
    QFETCH(QString, writerName);
    QFETCH(int, limit);
    QFETCH(int, textBytes);
    QFETCH(bool, oldFile);
    const QString text = textOf(textBytes);
    QVERIFY(platform::encodeTextFile(text).size() > limit);
    const Writer w = writer(writerName);
    const QString path = w.pathIn(m_dir->path());
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (oldFile)
        writeBytes(path, OldBytes);

    QString error;
    bool written = false;
    {
        const FileSizeLimit sizeLimit{rlim_t(limit)};
        written = w.write(path, text, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(QLatin1String("File too large")), qPrintable(error));
    QCOMPARE(QFile::exists(path), oldFile);
    if (oldFile)
        QCOMPARE(fileBytes(path), OldBytes);
    // The new file is gone.
    QCOMPARE(filesIn(QFileInfo(path).absolutePath()),
             oldFile ? QStringList{QFileInfo(path).fileName()} : QStringList());
}

void ReplaceFileTest::write_withoutLimit_holdsEveryByte_data()
{
    QTest::addColumn<QString>("writerName");
    for (const QString& name : WriterNames)
        QTest::newRow(qPrintable(name)) << name;
}

void ReplaceFileTest::write_withoutLimit_holdsEveryByte()
{
    QFETCH(QString, writerName);
    const Writer w = writer(writerName);
    const QString path = w.pathIn(m_dir->path());
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeBytes(path, OldBytes);

    QString error;
    QVERIFY2(w.write(path, textOf(20000), &error), qPrintable(error));
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.size() > 19000);
    QVERIFY(bytes.endsWith(writerName == QLatin1String("text file") ? "book.\r\n" : "\n"));
    QCOMPARE(filesIn(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
}

void ReplaceFileTest::symbolicLink_replacesTheFileItNames()
{
    const QString target = m_dir->filePath(QStringLiteral("target.txt"));
    const QString link = m_dir->filePath(QStringLiteral("link.txt"));
    writeBytes(target, "old");
    QVERIFY(QFile::link(target, link));

    QString error;
    QVERIFY2(replaceFile(link, "new", &error), qPrintable(error));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("new"));
}

// A link that leads to nothing yet: the write makes the file it names, and
// the link stays, now leading to it.
void ReplaceFileTest::danglingSymbolicLink_createsTheFileItLeadsTo()
{
    const QString target = m_dir->filePath(QStringLiteral("not-yet.txt"));
    const QString link = m_dir->filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(target, link));

    QString error;
    QVERIFY2(replaceFile(link, "new", &error), qPrintable(error));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("new"));
}

void ReplaceFileTest::specialFile_refusedAndLeftAsItIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a device that takes bytes without end") << "device" << "This is a device, not a file.";
    QTest::newRow("a link to such a device") << "link to device" << "This is a device, not a file.";
    QTest::newRow("a named pipe") << "pipe" << "This is a named pipe, not a file.";
    QTest::newRow("a folder") << "folder" << "This is a folder, not a file.";
}

// Nothing is written to a node, nor put in its place: a device may take
// bytes without end, and its node is the system's. The nodes are the
// test's own, made in its folder (as root, which CI runs as).
void ReplaceFileTest::specialFile_refusedAndLeftAsItIs()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString node = m_dir->filePath(QStringLiteral("node"));
    const QByteArray name = QFile::encodeName(node);
    if (kind.endsWith(QLatin1String("device")))
        QVERIFY2(::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0,
                 "device nodes are made as root");
    else if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    else
        QVERIFY(QDir().mkdir(node));
    const QString path = kind.startsWith(QLatin1String("link"))
                             ? m_dir->filePath(QStringLiteral("link"))
                             : node;
    if (path != node)
        QVERIFY(QFile::link(node, path));
    struct stat before {};
    QVERIFY(::lstat(name.constData(), &before) == 0);

    for (const FileAccess access : {FileAccess::Usual, FileAccess::OwnerOnly}) {
        QString error;
        QVERIFY(!replaceFile(path, "bytes", &error, access));
        QCOMPARE(error, reason);
    }
    struct stat after {};
    QVERIFY(::lstat(name.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    // Nothing made beside it: the link, if any, is all there is.
    QCOMPARE(filesIn(m_dir->path()),
             path == node ? QStringList() : QStringList{QStringLiteral("link")});
}

void ReplaceFileTest::killedWrite_itsNewFileRemovedAtTheNextStart_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("namesANewFile"); // else a file no write makes
    QTest::newRow("the writer killed") << true << true;
    QTest::newRow("the writer still running") << false << true;
    QTest::newRow("a record naming a file no write makes") << true << false;
}

// A write recorded in a child process that is killed (SIGKILL) once its new
// file is there: the next start removes that file and the record; a writer
// that still runs, or a file no write of the program makes, is left alone.
void ReplaceFileTest::killedWrite_itsNewFileRemovedAtTheNextStart()
{
    QFETCH(bool, killed);
    QFETCH(bool, namesANewFile);
    const QString records = m_dir->filePath(QStringLiteral("data/morvak/writes"));
    const QString newFile =
        m_dir->filePath(namesANewFile ? QStringLiteral("out.json.AbC123") : QStringLiteral("notes.json"));
    writeBytes(newFile, "half of an export");
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        platform::recordWritesIn(records);
        platform::WriteInProgress write;
        write.names(QFile::encodeName(newFile));
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) == 1)
            for (;;)
                ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);
    if (killed) {
        ::kill(child, SIGKILL);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
    }

    platform::recordWritesIn(records);
    const int removed = platform::removeLeftoverWrites();
    if (!killed) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    platform::recordWritesIn({});
    QCOMPARE(removed, killed && namesANewFile ? 1 : 0);
    QCOMPARE(QFileInfo::exists(newFile), !(killed && namesANewFile));
    QCOMPARE(QDir(records).isEmpty(), killed);
}

namespace {

// The sync and the close of what a write ends with, as "sync new file",
// "close folder" and so on, in the order made; `failing` names the one
// call made to fail (with EIO), the first time it comes.
class EndCallLog {
public:
    EndCallLog(const QString& target, const QString& failing)
        : m_target(QFile::encodeName(target))
        , m_folder(
              QFile::encodeName(QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath()))
        , m_failing(failing)
        , m_inPlace({[this](int fd) { return made(QStringLiteral("sync"), fd, ::fsync); },
                     [this](int fd) { return made(QStringLiteral("close"), fd, ::close); }})
    {
    }

    QString calls() const { return m_log.join(QStringLiteral(", ")); }

private:
    int made(const QString& call, int fd, int (*system)(int))
    {
        const QString entry = call + u' ' + nameOf(fd);
        m_log.append(entry);
        const int result = system(fd);
        if (entry != m_failing)
            return result;
        m_failing.clear();
        errno = EIO;
        return -1;
    }

    QString nameOf(int fd) const
    {
        char name[4096];
        const ssize_t size = ::readlink(
            QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), name, sizeof name);
        const QByteArray path(name, size > 0 ? size : 0);
        if (path == m_target)
            return QStringLiteral("file");
        if (path == m_folder)
            return QStringLiteral("folder");
        if (path.startsWith(m_target + '.'))
            return QStringLiteral("new file");
        return QString::fromLocal8Bit(path);
    }

    QByteArray m_target;
    QByteArray m_folder;
    QString m_failing;
    QStringList m_log;
    const FileEndCallsInPlace m_inPlace;
};

} // namespace

void ReplaceFileTest::endCalls_madeInOrderAndChecked_data()
{
    QTest::addColumn<QString>("place"); // "new", "over old" or "in place"
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("left"); // "new", "old", or "" when either will do

    const QString renamed =
        QStringLiteral("sync new file, close new file, sync folder, close folder");
    QTest::newRow("a new file") << "new"
                                << "" << renamed << true << "new";
    QTest::newRow("over an old file") << "over old"
                                      << "" << renamed << true << "new";
    QTest::newRow("in place") << "in place"
                              << ""
                              << "sync file, close file" << true << "new";

    QTest::newRow("the new file's sync fails") << "over old"
                                               << "sync new file"
                                               << "sync new file" << false << "old";
    QTest::newRow("the new file's close fails")
        << "over old"
        << "close new file"
        << "sync new file, close new file" << false << "old";
    // The new file is whole under its name already.
    QTest::newRow("the folder's sync fails") << "over old"
                                             << "sync folder" << renamed << true << "new";
    QTest::newRow("the sync in place fails, the old bytes put back")
        << "in place"
        << "sync file"
        << "sync file, sync file" << false << "old";
    QTest::newRow("the close in place fails") << "in place"
                                              << "close file"
                                              << "sync file, close file" << false << "";
}

// Each write ends with the file's sync and its checked close, and a rename
// with the folder's sync: a power cut then leaves the old file or the new.
void ReplaceFileTest::endCalls_madeInOrderAndChecked()
{
    QFETCH(QString, place);
    QFETCH(QString, failing);
    QFETCH(QString, calls);
    QFETCH(bool, written);
    QFETCH(QString, left);
    // A name of 255 bytes leaves no room for a file beside it.
    const QString path = m_dir->filePath(place == QLatin1String("in place")
                                             ? QString(251, u'n') + QStringLiteral(".txt")
                                             : QStringLiteral("page.txt"));
    if (place != QLatin1String("new"))
        writeBytes(path, "the old text");

    QString error;
    bool done = false;
    QString made;
    {
        const EndCallLog log(path, failing);
        done = replaceFile(path, "the new text", &error);
        made = log.calls();
    }

    QCOMPARE(made, calls);
    QCOMPARE(done, written);
    if (!written)
        QVERIFY2(error.contains(QLatin1String("Input/output error")), qPrintable(error));
    if (!left.isEmpty())
        QCOMPARE(fileBytes(path), left == QLatin1String("new") ? QByteArray("the new text")
                                                               : QByteArray("the old text"));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QFileInfo(path).fileName()});
}

// A name of 255 bytes leaves no room for the mark of a file beside it: the
// file is written in place, and a failed write leaves the old bytes, or no
// file when there was none.
void ReplaceFileTest::longName_noNameFreeBeside_isWrittenInPlace()
{
    const QString path = m_dir->filePath(QString(251, u'n') + QStringLiteral(".txt"));
    const QString newPath = m_dir->filePath(QString(251, u'm') + QStringLiteral(".txt"));
    QString error;
    QVERIFY2(replaceFile(path, "first", &error), qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("first"));
    {
        const FileSizeLimit limit(4096);
        QVERIFY(!replaceFile(newPath, QByteArray(20000, 'x'), &error));
        QVERIFY(!replaceFile(path, QByteArray(20000, 'x'), &error));
    }
    QVERIFY2(error.contains(QLatin1String("File too large")), qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("first"));
    QCOMPARE(filesIn(m_dir->path()), QStringList{QFileInfo(path).fileName()});
}

// The locked-folder cases run as an account that may not add files to a
// folder of the test's, but may write a file in it.
namespace {

struct LockedFolder {
    QString folder;
    QString file;
};

LockedFolder lockedFolder(const QString& root, const QByteArray& bytes)
{
    LockedFolder locked{root + QStringLiteral("/locked"),
                        root + QStringLiteral("/locked/page.txt")};
    writeBytes(locked.file, bytes);
    // Anyone may write the file; only the owner may add to the folder, and
    // the test drops to another account when it runs as root. Run as
    // another account already, the folder is closed to the owner too.
    QFile::setPermissions(locked.file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                           QFile::WriteOther);
    QFile::setPermissions(locked.folder, geteuid() == 0 ? QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther
                                                        : QFile::ReadOwner | QFile::ExeOwner);
    return locked;
}

} // namespace

void ReplaceFileTest::lockedFolder_writableFile_isWrittenInPlace()
{
    const LockedFolder locked = lockedFolder(m_dir->path(), QByteArray(5000, 'o'));

    QVERIFY(asUnprivilegedUser([&locked] {
        QString error;
        return replaceFile(locked.file, "the new and shorter text", &error);
    }));
    QCOMPARE(fileBytes(locked.file), QByteArray("the new and shorter text"));
    QCOMPARE(filesIn(locked.folder), QStringList{QStringLiteral("page.txt")});
    QFile::setPermissions(locked.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ReplaceFileTest::lockedFolder_shortWriteInPlace_putsTheOldBytesBack()
{
    const LockedFolder locked = lockedFolder(m_dir->path(), "the old text");

    QVERIFY(asUnprivilegedUser([&locked] {
        QString error;
        const FileSizeLimit limit(4096);
        return !replaceFile(locked.file, QByteArray(20000, 'n'), &error) &&
               error.contains(QLatin1String("File too large"));
    }));
    QCOMPARE(fileBytes(locked.file), QByteArray("the old text"));
    QFile::setPermissions(locked.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ReplaceFileTest::lockedFolder_missingOrReadOnlyFile_failsWithTheReason()
{
    const LockedFolder locked = lockedFolder(m_dir->path(), "the old text");
    QFile::setPermissions(locked.file, QFile::ReadOwner | QFile::ReadOther);
    const QString missing = locked.folder + QStringLiteral("/missing.txt");

    QVERIFY(asUnprivilegedUser([&locked, &missing] {
        QString missingError;
        QString readOnlyError;
        return !replaceFile(missing, "text", &missingError) &&
               missingError.contains(QLatin1String("Permission denied")) &&
               !replaceFile(locked.file, "text", &readOnlyError) &&
               readOnlyError.contains(QLatin1String("Permission denied"));
    }));
    QCOMPARE(fileBytes(locked.file), QByteArray("the old text"));
    QVERIFY(!QFile::exists(missing));
    QFile::setPermissions(locked.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file the reader may only read, in a folder they may add to: the rename
// would replace it, so it is refused, and the file keeps its bytes.
void ReplaceFileTest::readOnlyFile_writableFolder_isRefused()
{
    const QString folder = m_dir->filePath(QStringLiteral("open"));
    const QString path = folder + QStringLiteral("/page.txt");
    writeBytes(path, "the old text");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Anyone may add to the folder, the second account too.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);

    QVERIFY(asUnprivilegedUser([&path] {
        QString error;
        return !replaceFile(path, "text", &error) &&
               error.contains(QLatin1String("Permission denied"));
    }));
    QCOMPARE(fileBytes(path), QByteArray("the old text"));
    QCOMPARE(fileMode(path), mode_t(0444));
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page.txt")});
}

void ReplaceFileTest::modes_underUmask022_data()
{
    QTest::addColumn<QString>("writerName");
    QTest::addColumn<int>("oldMode"); // -1: no old file
    QTest::addColumn<int>("newFileMode");
    QTest::addColumn<int>("folderMode"); // of a folder the writer made

    QTest::newRow("settings, new") << "settings" << -1 << 0600 << 0700;
    QTest::newRow("settings, over a file of 0644") << "settings" << 0644 << 0644 << -1;
    QTest::newRow("note recovery, new") << "note recovery" << -1 << 0600 << 0700;
    QTest::newRow("note recovery, over a file of 0640") << "note recovery" << 0640 << 0640 << -1;
    // A document the reader saves is theirs to share as the umask says.
    QTest::newRow("text file, new") << "text file" << -1 << 0644 << -1;
    QTest::newRow("text file, over a file of 0600") << "text file" << 0600 << 0600 << -1;
}

void ReplaceFileTest::modes_underUmask022()
{
    QFETCH(QString, writerName);
    QFETCH(int, oldMode);
    QFETCH(int, newFileMode);
    QFETCH(int, folderMode);
    const Writer w = writer(writerName);
    // Two folders deep, where the writer makes its folders.
    const QString path = w.pathIn(m_dir->filePath(QStringLiteral("home/data")));
    if (folderMode < 0)
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (oldMode >= 0) {
        writeBytes(path, OldBytes);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
    }

    QString error;
    const bool written = [&] {
        const Umask umask(022);
        return w.write(path, QStringLiteral("text"), &error);
    }();

    QVERIFY2(written, qPrintable(error));
    QCOMPARE(int(fileMode(path)), newFileMode);
    if (folderMode >= 0) {
        QCOMPARE(int(fileMode(QFileInfo(path).absolutePath())), folderMode);
        QCOMPARE(int(fileMode(m_dir->filePath(QStringLiteral("home")))), folderMode);
    }
}

QTEST_GUILESS_MAIN(ReplaceFileTest)
#include "replacefile_test.moc"
