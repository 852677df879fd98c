// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Reads, writes and inspects files for tests, and changes the conditions they are used under.
// Umask and FileSizeLimit set a process-wide value when built and put the old one back when
// destroyed, so nested ones must end in reverse order. The two functions for the unprivileged user
// share one account number, so that what one hands over belongs to the account the other runs its
// check as.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t fileMode(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

Umask::Umask(mode_t mask) : m_saved(::umask(mask)) {}

Umask::~Umask()
{
    ::umask(m_saved);
}

namespace {

constexpr uid_t Nobody = 65534;

} // namespace

// The forked child works on a copy of memory: only the result comes back, as its exit code, and
// variables set by `check` stay unchanged in the test.
bool asUnprivilegedUser(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since the process may no longer change it once it has given up
        // root.
        const bool dropped = setgid(Nobody) == 0 && setuid(Nobody) == 0;
        // _exit() keeps the child from running the exit handlers it inherited from the test.
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void giveToUnprivilegedUser(const QString& path)
{
    if (geteuid() != 0)
        return;
    const auto give = [](const QString& name) {
        QVERIFY2(::lchown(QFile::encodeName(name).constData(), Nobody, Nobody) == 0,
                 qPrintable(name));
    };
    give(path);
    QDirIterator inside(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        give(inside.next());
    // The closing slash ends the climb: for /tmp/a/b it visits /tmp/a if that is the parent, then
    // stops at /tmp, which does not start with "/tmp/".
    const QString temporary = QDir(QDir::tempPath()).canonicalPath() + u'/';
    for (QString above = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
         above.startsWith(temporary); above = QFileInfo(above).path()) {
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(above).constData(), &status) == 0);
        QVERIFY(::chmod(QFile::encodeName(above).constData(), (status.st_mode & 07777) | S_IXOTH) ==
                0);
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    // Only the soft limit is lowered, so the destructor can raise it again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

bool isOwnersAlone(const QString& path)
{
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return (permissions & QFileDevice::ReadOwner) && !(permissions & others);
}

} // namespace testsupport
