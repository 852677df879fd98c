// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/newfilecopy.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::copyToNewFile;
using testsupport::Umask;

// Checks copying a file to a place where nothing exists yet: the bytes and modes of a good copy,
// the refusal to replace whatever already has the name, and the error text and absence of
// leftovers on a failure. Each test starts from init, which makes a fresh temporary folder with a
// source file in it, so targets made by one test or row do not get in the way of the next.
class NewFileCopyTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void copy_isTheOwnersAloneWithTheFoldersMadeOnTheWay();
    void existingTarget_isNeverTouched_data();
    void existingTarget_isNeverTouched();
    void failure_leavesNoFileAndSaysWhy_data();
    void failure_leavesNoFileAndSaysWhy();

private:
    QString source() const { return m_dir->filePath(QStringLiteral("sample.mdb")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void NewFileCopyTest::init()
{
    // Assigning a new folder destroys the one before, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The length is given because of the zero byte in the middle: without it the array would end
    // after "book". The zero and the CR LF show that the copy is of bytes, not of text.
    testsupport::writeBytes(source(), QByteArray("book\0bytes\r\n", 12));
}

void NewFileCopyTest::copy_isTheOwnersAloneWithTheFoldersMadeOnTheWay()
{
    // Under this umask an ordinary new file would get 0644 and a new folder 0755. The 0600 and
    // 0700 expected below therefore come from the copy itself.
    const Umask umask(022);
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
    const QString target = data + QStringLiteral("/share/morvak/morvak.mdb");

    QString error;
    QVERIFY2(copyToNewFile(source(), target, &error), qPrintable(error));
    QCOMPARE(testsupport::fileBytes(target), testsupport::fileBytes(source()));
    QCOMPARE(testsupport::fileMode(target), mode_t(0600));
    QCOMPARE(testsupport::fileMode(data + QStringLiteral("/share")), mode_t(0700));
    QCOMPARE(testsupport::fileMode(data + QStringLiteral("/share/morvak")), mode_t(0700));
    // A folder that was there before keeps its mode; only those made on the way are closed to
    // others.
    QCOMPARE(testsupport::fileMode(data), mode_t(0755));
    // The target is alone in its folder, so no working file stays behind.
    QCOMPARE(QDir(data + QStringLiteral("/share/morvak")).entryList(QDir::Files),
             QStringList{QStringLiteral("morvak.mdb")});
}

void NewFileCopyTest::existingTarget_isNeverTouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file") << "file";
    QTest::newRow("a folder") << "folder";
    // QFile::exists() follows links and says no for this one, so a check by that means would take
    // the name for free.
    QTest::newRow("a link to nothing") << "link";
}

void NewFileCopyTest::existingTarget_isNeverTouched()
{
    QFETCH(QString, kind);
    const QString target = m_dir->filePath(QStringLiteral("morvak.mdb"));
    if (kind == QLatin1String("file"))
        testsupport::writeBytes(target, "the reader's own book");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(target));
    else
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nothing")), target));

    QString error;
    QVERIFY(!copyToNewFile(source(), target, &error));
    QCOMPARE(error, QDir::toNativeSeparators(target) + QStringLiteral(" already exists."));
    if (kind == QLatin1String("file"))
        QCOMPARE(testsupport::fileBytes(target), QByteArray("the reader's own book"));
    // For the link, this shows that the copy did not write through it and create the file it
    // names.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("nothing"))));
}

void NewFileCopyTest::failure_leavesNoFileAndSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no source") << "no source"
                               << "missing.mdb could not be read: ";
    QTest::newRow("a file where a folder must be made") << "file on the way"
                                                        << "is not a folder.";
}

void NewFileCopyTest::failure_leavesNoFileAndSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString from = source();
    QString target = m_dir->filePath(QStringLiteral("data/morvak/morvak.mdb"));
    if (kind == QLatin1String("no source")) {
        from = m_dir->filePath(QStringLiteral("missing.mdb"));
    } else {
        // A plain file now has the name of the first folder the copy would have to make.
        testsupport::writeBytes(m_dir->filePath(QStringLiteral("data")), "a file");
    }

    QString error;
    QVERIFY(!copyToNewFile(from, target, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!QFile::exists(target));
    // A source that cannot be read must be noticed before folders are made, or a failed copy would
    // leave empty ones.
    if (kind == QLatin1String("no source"))
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data"))));
}

QTEST_GUILESS_MAIN(NewFileCopyTest)
#include "newfilecopy_test.moc"
