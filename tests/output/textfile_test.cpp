// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/savetextfile.h"
#include "platform/files/textfile.h"

#include "platform/desktop/doubles/testplatform.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::encodeTextFile;
using platform::writeTextFile;
using testsupport::fileBytes;
using testsupport::FileSizeLimit;
using testsupport::writeBytes;

// Checks how a text becomes bytes, how those bytes replace a file, and how output::saveTextFile
// puts the dialogs around it. Text is stored as Windows-1252 if every character has a byte there,
// and otherwise as UTF-8 with a byte-order mark. The save tests script the path and any overwrite
// answer on a platform double before the call, then read the recorded boxes and the file itself.
// saveTextFile gives the path only after a successful write; cancelling, answering No and failing
// all give nullopt. The files lie in one shared temporary folder, so each test uses its own name.
class TextFileTest : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();

    void write_replacesTheWholeFile();
    void write_failedWrite_leavesTheOldFileWhole();
    void write_noFolder_givesTheReasonAndNoFile();

    void save_asksWithTheCallersDialogAndGivesThePath();
    void save_existingFile_isReplacedOnlyOnYes();
    void save_existingUnreadableFile_isAskedAbout();
    void save_cancelled_writesAndShowsNothing();
    void save_failure_isShownWithTheReason();

private:
    QTemporaryDir m_dir;
};

void TextFileTest::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain text and CR LF") << "Alpha\r\nBeta" << QByteArray("Alpha\r\nBeta");
    QTest::newRow("accented letters in Windows-1252")
        << QString::fromUtf8("Caf\u00e9 \u00c6r\u00f8 na\u00efve \u00df")
        << QByteArray("Caf\xe9 \xc6r\xf8 na\xefve \xdf");
    // These characters lie outside Latin-1 but have bytes in Windows-1252: the euro sign, U+20AC,
    // is stored as 0x80. A Latin-1 encoder would lose them.
    QTest::newRow("the code page's own 0x80 to 0x9F")
        << QString::fromUtf8("\u20ac \u201cquoted\u201d \u2014 \u2026 \u0153 \u0178")
        << QByteArray("\x80 \x93quoted\x94 \x97 \x85 \x9c \x9f");
    // One character without a byte changes the encoding of the whole text: the é that would be the
    // single byte E9 becomes C3 A9 here. The literal is split after \xbf because a hex escape
    // would otherwise swallow the "Caf" that follows as more digits.
    QTest::newRow("Greek is outside: UTF-8 with a byte-order mark")
        << QString::fromUtf8("Caf\u00e9 \u03bb\u03cc\u03b3\u03bf\u03c2")
        << QByteArray("\xef\xbb\xbf"
                      "Caf\xc3\xa9 \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82");
    QTest::newRow("the ends of Latin-1: a no-break space and y diaeresis, DEL")
        << QString::fromUtf8("a\u00a0b \u00ff\u007f")
        << QByteArray("a\xa0"
                      "b \xff\x7f");
    // U+0081 sends the text to UTF-8, where it takes the two bytes C2 81 after the mark.
    QTest::newRow("a control character Windows-1252 has no byte for")
        << QString(QChar(0x81)) << QByteArray("\xef\xbb\xbf\xc2\x81");
    // The character is two UTF-16 units in the QString but must come out as one sequence of four
    // bytes, not as two halves.
    QTest::newRow("a character beyond the basic plane") << QString::fromUtf8("a\U0001F600")
                                                        << QByteArray("\xef\xbb\xbf"
                                                                      "a\xf0\x9f\x98\x80");
    // An empty text gives an empty file, without a byte-order mark.
    QTest::newRow("empty") << "" << QByteArray();
}

void TextFileTest::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeTextFile(text), bytes);
}

void TextFileTest::write_replacesTheWholeFile()
{
    const QString path = m_dir.filePath(QStringLiteral("replace.txt"));
    // The old content is much longer than the new, so a write that did not drop the rest would
    // leave a tail of x's after "short".
    writeBytes(path, QByteArray(1000, 'x'));
    QString error;
    QVERIFY(writeTextFile(path, QStringLiteral("short"), &error));
    QCOMPARE(fileBytes(path), QByteArray("short"));
}

void TextFileTest::write_failedWrite_leavesTheOldFileWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("whole.txt"));
    writeBytes(path, "the old text");
    QString error;
    {
        // The text takes 100000 bytes, far above the limit of 4096, so the write fails partway and
        // not at opening. The inner block keeps the limit object to this one call.
        const FileSizeLimit limit(4096);
        QVERIFY(!writeTextFile(path, QString(100000, u'y'), &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), QByteArray("the old text"));
    // No half-written file is left beside it either.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("whole*")}, QDir::Files),
             QStringList{QStringLiteral("whole.txt")});
}

void TextFileTest::write_noFolder_givesTheReasonAndNoFile()
{
    const QString path = m_dir.filePath(QStringLiteral("missing/folder.txt"));
    QString error;
    QVERIFY(!writeTextFile(path, QStringLiteral("text"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TextFileTest::save_asksWithTheCallersDialogAndGivesThePath()
{
    platform::TestPlatform platform;
    // The name has no ending, and the file is expected under exactly this name: no .txt is added
    // to what the reader chose.
    const QString path = m_dir.filePath(QStringLiteral("feast"));
    platform.dialogs().answerSaveFile(path);

    const platform::SaveFileRequest request =
        output::textFileRequest(QStringLiteral("Save Feast Writings"));
    QCOMPARE(request.title, QStringLiteral("Save Feast Writings"));
    QCOMPARE(request.filter, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(request.initialFolder, QDir::homePath());

    QCOMPARE(output::saveTextFile(platform, nullptr, request, QStringLiteral("A\r\n")),
             std::optional<QString>(path));
    QCOMPARE(platform.dialogs().saveFileRequests(), QList{request});
    // The CR LF pair is stored as it is, with no translation of line ends.
    QCOMPARE(fileBytes(path), QByteArray("A\r\n"));
    // The file did not exist before, so there is no question, and a successful save shows no
    // message either.
    QVERIFY(platform.messageBox().shown().isEmpty());
}

void TextFileTest::save_existingFile_isReplacedOnlyOnYes()
{
    platform::TestPlatform platform;
    const QString path = m_dir.filePath(QStringLiteral("existing.txt"));
    writeBytes(path, "old");
    const auto request = output::textFileRequest(QStringLiteral("Save"));

    platform.dialogs().answerSaveFile(path);
    platform.messageBox().answerNextQuestion(platform::MessageAnswer::No);
    // A No gives the same result as a cancelled dialog, so the caller cannot mistake it for a
    // finished save.
    QCOMPARE(output::saveTextFile(platform, nullptr, request, QStringLiteral("new")), std::nullopt);
    QCOMPARE(fileBytes(path), QByteArray("old"));

    platform.dialogs().answerSaveFile(path);
    platform.messageBox().answerNextQuestion(platform::MessageAnswer::Yes);
    QCOMPARE(output::saveTextFile(platform, nullptr, request, QStringLiteral("new")),
             std::optional<QString>(path));
    QCOMPARE(fileBytes(path), QByteArray("new"));

    const auto& shown = platform.messageBox().shown();
    // One question for each call: the earlier No is not remembered, and the second save asks
    // again.
    QCOMPARE(shown.size(), 2);
    for (const auto& box : shown) {
        QCOMPARE(box.title, QStringLiteral("Velmarin"));
        QCOMPARE(box.text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(box.icon, platform::MessageIcon::Question);
        QCOMPARE(box.buttons, platform::MessageButtons::YesNo);
    }
}

void TextFileTest::save_existingUnreadableFile_isAskedAbout()
{
    const QString path = m_dir.filePath(QStringLiteral("locked.txt"));
    writeBytes(path, "old");
    // Write permission alone: the file exists and could be overwritten, but cannot be read.
    // Whether a file exists must therefore not be judged by opening it for reading.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // Root can read a file whatever its permission bits say, so the file changes owner and the
    // check runs as an ordinary user.
    testsupport::giveToUnprivilegedUser(path);

    QVERIFY(testsupport::asUnprivilegedUser([&path] {
        platform::TestPlatform platform;
        platform.dialogs().answerSaveFile(path);
        platform.messageBox().answerNextQuestion(platform::MessageAnswer::No);
        // Confirms first that the file really cannot be read in this setting; otherwise the rest
        // would pass without testing the case.
        return !QFile(path).open(QIODevice::ReadOnly) &&
               output::saveTextFile(platform, nullptr, output::textFileRequest({}), "new") ==
                   std::nullopt &&
               platform.messageBox().texts() == QStringList{"File Exists. Overwrite it?"};
    }));
    // Gives read permission back so that the content can be compared afterwards.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(fileBytes(path), QByteArray("old"));
}

void TextFileTest::save_cancelled_writesAndShowsNothing()
{
    platform::TestPlatform platform;
    platform.dialogs().answerSaveFile(std::nullopt);
    // The empty request title does not matter here, since the scripted answer does not depend on
    // it.
    QCOMPARE(output::saveTextFile(platform, nullptr, output::textFileRequest({}), "text"),
             std::nullopt);
    QVERIFY(platform.messageBox().shown().isEmpty());
}

void TextFileTest::save_failure_isShownWithTheReason()
{
    platform::TestPlatform platform;
    // The folder "nowhere" does not exist, so there is no file to ask about, and the write itself
    // fails.
    const QString path = m_dir.filePath(QStringLiteral("nowhere/page.txt"));
    platform.dialogs().answerSaveFile(path);
    QCOMPARE(output::saveTextFile(platform, nullptr, output::textFileRequest({}), "text"),
             std::nullopt);
    const auto& shown = platform.messageBox().shown();
    // The failure box is the only one shown; no overwrite question comes before it.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QVERIFY2(shown[0].text.startsWith(
                 QStringLiteral("The file %1 could not be saved.\r\n\r\n").arg(path)),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].text.size() > path.size() + 30); // the reason follows
    QVERIFY(!QFile::exists(path));
}

// The dialogs are doubles and the parent is null, so no widgets are created and a core application
// without a display is enough.
QTEST_GUILESS_MAIN(TextFileTest)
#include "textfile_test.moc"
