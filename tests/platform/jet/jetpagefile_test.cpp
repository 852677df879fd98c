// SPDX-License-Identifier: GPL-3.0-or-later
// The stream libmdb reads a Jet file's pages through: every byte where the
// file has it, across the cache's blocks and after they are reused.

#include "platform/jet/jetpagefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// A file whose every 4-byte word holds its own offset: any byte read from a
// wrong place shows.
QByteArray numberedBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int at = 0; at < size; ++at)
        bytes[at] = char((at / 4 >> (8 * (at % 4))) & 0xff);
    return bytes;
}

} // namespace

class JetPageFileTest : public QObject {
    Q_OBJECT

private slots:
    void pages_readAsTheFileHoldsThem_data();
    void pages_readAsTheFileHoldsThem();
    void endOfFile_seekAndShortRead();
    void missingFile_noStream();

private:
    QTemporaryDir m_folder;
};

void JetPageFileTest::pages_readAsTheFileHoldsThem_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("JET4 pages") << 4096;
    QTest::newRow("JET3 pages") << 2048;
    QTest::newRow("across blocks") << 5000;
}

// Pages in an order that goes back and forth, far enough apart to reuse
// every block of the cache more than once.
void JetPageFileTest::pages_readAsTheFileHoldsThem()
{
    QFETCH(int, pageSize);
    const int fileSize = 9 * 1024 * 1024 + 1000;
    const QByteArray bytes = numberedBytes(fileSize);
    const QString path = m_folder.filePath(QStringLiteral("pages.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(fileSize));
    file.close();

    Stream stream(platform::openJetPageStream(path));
    QVERIFY(stream);
    const int pages = fileSize / pageSize;
    std::vector<char> page(std::size_t(pageSize), 0);
    for (int step = 0; step < 600; ++step) {
        const int number = (step * 7919 + (step % 3) * 11) % pages;
        QCOMPARE(fseeko(stream.get(), 0, SEEK_END), 0);
        QCOMPARE(qint64(ftello(stream.get())), qint64(fileSize));
        QCOMPARE(fseeko(stream.get(), off_t(number) * pageSize, SEEK_SET), 0);
        QCOMPARE(std::fread(page.data(), 1, page.size(), stream.get()), page.size());
        QCOMPARE(QByteArray(page.data(), pageSize), bytes.mid(number * pageSize, pageSize));
    }
}

void JetPageFileTest::endOfFile_seekAndShortRead()
{
    const QByteArray bytes = numberedBytes(70000);
    const QString path = m_folder.filePath(QStringLiteral("short.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    Stream stream(platform::openJetPageStream(path));
    QVERIFY(stream);
    std::vector<char> page(4096, 0);
    QCOMPARE(fseeko(stream.get(), 69000, SEEK_SET), 0);
    QCOMPARE(std::fread(page.data(), 1, page.size(), stream.get()), std::size_t(1000));
    QCOMPARE(QByteArray(page.data(), 1000), bytes.mid(69000));
    QCOMPARE(fseeko(stream.get(), 80000, SEEK_SET), 0);
    QCOMPARE(std::fread(page.data(), 1, page.size(), stream.get()), std::size_t(0));
    QVERIFY(fseeko(stream.get(), -1, SEEK_SET) != 0);
}

void JetPageFileTest::missingFile_noStream()
{
    QVERIFY(!platform::openJetPageStream(m_folder.filePath(QStringLiteral("none.mdb"))));
}

QTEST_GUILESS_MAIN(JetPageFileTest)
#include "jetpagefile_test.moc"
