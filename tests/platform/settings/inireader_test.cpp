// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/inireader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using platform::IniRead;
using platform::readIniText;
using platform::SettingsTable;

namespace {

// The table as one text: every entry in order, with its section.
QString entriesText(const SettingsTable& table)
{
    // Each entry becomes one line, such as [Settings]A=1, so a difference in section, key
    // spelling, value or order shows in a single string comparison.
    QString text;
    for (const SettingsTable::Entry& entry : table.entries())
        text += u'[' + entry.section + u']' + entry.key + u'=' + entry.value + u'\n';
    return text;
}

// What QSettings reads of `text`, from a file at a path it has never read.
IniRead qsettingsRead(const QTemporaryDir& dir, const QByteArray& text)
{
    // QSettings keeps parsed files in a process-wide cache by path. The counter is shared by both
    // tests that call this, so the names run read1.conf, read2.conf and on, and no text is
    // answered from an earlier one.
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("read%1.conf").arg(++files));
    QFile file(path);
    // A short write counts as a failure too, so QSettings is not asked to read half a text.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    // Closing flushes QFile's buffer; without it QSettings could open a file that is still empty.
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    IniRead read;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        // QSettings joins section and key with slashes. The split is at the last one: a/b/c gives
        // section a/b and key c, and a key without a slash goes to the empty section.
        const qsizetype slash = key.lastIndexOf(u'/');
        // An unquoted comma makes QSettings return a list, which is joined here because the table
        // holds plain strings. A type with no text form, such as the rectangle from @Rect(1 2 3
        // 4), becomes empty text.
        read.table.setValue(slash < 0 ? QString() : key.left(slash), key.mid(slash + 1),
                            value.typeId() == QMetaType::QStringList
                                ? value.toStringList().join(QStringLiteral(", "))
                                : value.toString());
    }
    read.wellFormed = settings.status() == QSettings::NoError;
    return read;
}

} // namespace

// QSettings itself is the reference for the first two tests, so they hold no expected values. The
// last one states its values outright and checks the lookup without regard to case as well.
class IniReaderTest : public QObject {
    Q_OBJECT

private slots:
    void read_givesWhatQSettingsReads_data();
    void read_givesWhatQSettingsReads();
    void read_mixedPieces_givesWhatQSettingsReads();
    void read_writtenForm_givesValuesBack();

private:
    // One folder serves the whole run, which is why qsettingsRead must number its files.
    QTemporaryDir m_dir;
};

// A row needs only a text: the expected result is worked out by QSettings when the row runs.
void IniReaderTest::read_givesWhatQSettingsReads_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("as the store writes it")
        << QByteArray("FontName=\"Arial\"\n\n[Settings]\nBookMarkText0=\"say \\\"hi\\\" \\\\ "
                      "there\"\nNote%20%C9t%E9=\"@@Variant(x)\"\nLine=\"one\\xd\\xa\\x1\\x32b\"\n"
                      "Dove=\"\xf0\x9f\x95\x8a peace\"\n\n[%General]\nFontSize=\"12\"\n");
    QTest::newRow("typed by hand") << QByteArray("[Settings]\nFontName = Arial  \nList=a, b ,c\n"
                                                 "Blank=\nQuoted=\" x \" , y\n");
    QTest::newRow("comments") << QByteArray("; kept by hand\n[Settings]\nA=1 ; after\n;B=2\nC=\"3;4\"\n");
    QTest::newRow("hash line") << QByteArray("[Settings]\n# not a comment to QSettings\nA=1\n");
    QTest::newRow("line without equals") << QByteArray("[Settings]\nA=1\nloose\nB=2\n");
    QTest::newRow("header cut short") << QByteArray("[Settings\nA=1\n");
    QTest::newRow("spellings and repeats")
        << QByteArray("[Settings]\nForecolor=255\nFORECOLOR=65280\nA=1\n[SETTINGS]\nA=2\n"
                      "[Settings]\nA=3\n");
    QTest::newRow("general sections") << QByteArray("A=0\n[General]\nB=1\n[general]\nA=2\n");
    QTest::newRow("slashes in names") << QByteArray("[a]\nb\\c=1\n[a/b]\nc=2\nd\\\\e=3\n\\=4\n=5\n");
    QTest::newRow("percent escapes")
        << QByteArray("[%41%zz%4]\n%U00e9%U00=1\n100%=2\n%0x1F=3\n");
    // An octal escape takes octal digits only: \101 is A, and \1019 is A followed by a plain 9. A
    // hex escape ends at the first character that is no hex digit, so \x4g is character 4 and then
    // g.
    QTest::newRow("escapes") << QByteArray("A=\\a\\b\\f\\n\\r\\t\\v\\?\\'\\q\\101\\1019\\x4g\\x41x\n"
                                          "B=tail \\\nC=\"open\n");
    QTest::newRow("an octal escape ends before 8") << QByteArray("A=\\18\nB=\\78\n");
    QTest::newRow("blanks of quoted items") << QByteArray("k=\"a \" , b\nl=b, \"a \"  \n");
    QTest::newRow("continued lines") << QByteArray("A=one\\\ntwo\nB=\"x\ny\"\nC=3\r\nD=4\r\n");
    QTest::newRow("typed values")
        << QByteArray("A=@ByteArray(bytes)\nB=@Rect(1 2 3 4)\nC=@Rect(1 2)\nD=@Size(5 6)\n"
                      "E=@Point(7 8)\nF=@Invalid()\nG=@@twice\nH=@x, @@y\nI=@@a, b\n"
                      "J=@Variant(\\0\\0\\0\\n\\x1)\n");
    QTest::newRow("byte order mark before a header")
        << QByteArray("\xef\xbb\xbf[Settings]\nA=1\n");
    // The blank also keeps A out of the C++ escape before it, since \xbfA would be read as one hex
    // number.
    QTest::newRow("byte order mark before a key") << QByteArray("\xef\xbb\xbf A=1\n[S]\nB=2\n");
    QTest::newRow("empty") << QByteArray();
}

void IniReaderTest::read_givesWhatQSettingsReads()
{
    QFETCH(QByteArray, text);

    const IniRead expected = qsettingsRead(m_dir, text);
    const IniRead read = readIniText(text);
    // The flag is compared apart from the entries, so a malformed text must match both in what it
    // yields and in being reported.
    QCOMPARE(entriesText(read.table), entriesText(expected.table));
    QCOMPARE(read.wellFormed, expected.wellFormed);
}

// Texts put together from pieces that each mean something to the INI form,
// in many orders: the reader and QSettings must agree on every one.
void IniReaderTest::read_mixedPieces_givesWhatQSettingsReads()
{
    // Many pieces are fragments on purpose. Joined, they make headers, continued lines or escapes
    // cut short, such as a backslash that happens to land before a line break.
    const char* const pieces[] = {
        "[", "]", "Settings", "general", "%General", "%41", "%U00e9", "%4", "%zz", "\\", "/",
        "=", "\"", ",", ";", "#", " ", "\t", "\n", "\r\n", "\r", "a", "B", "x", "\\x41", "\\x4g",
        "\\0", "\\101", "\\n", "\\\n", "@", "@@", "@ByteArray(hi)", "@Rect(1 2 3 4)", "@Size(1 2)",
        "@Invalid()", "key", "Key", "\xc3\xa9", "1", "[a]", "k=v\n", "k=\"a, b\"\n", ", ,"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated. Adding a
    // piece or another draw changes the texts that follow.
    QRandomGenerator random(14);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = random.bounded(4) == 0 ? "\xef\xbb\xbf" : "";
        // The upper bound is exclusive: a text has 1 to 24 pieces, after the byte order mark that
        // about one in four starts with.
        for (int count = random.bounded(1, 25); count > 0; --count)
            text += pieces[random.bounded(int(std::size(pieces)))];
        const IniRead expected = qsettingsRead(m_dir, text);
        const IniRead read = readIniText(text);
        // Line breaks and control characters show as %0A and the like, while the characters that
        // matter to the INI form stay readable. A percent sign becomes %25, so the text can be
        // recovered exactly from the message.
        QVERIFY2(entriesText(read.table) == entriesText(expected.table) &&
                     read.wellFormed == expected.wellFormed,
                 text.toPercentEncoding(" =[]\"\\,;#@").constData());
    }
}

void IniReaderTest::read_writtenForm_givesValuesBack()
{
    // The lookups below use other capitals than the text, and the section is asked for by its
    // decoded name, with %20 as a blank. The blank before the closing quote belongs to the value.
    const IniRead read = readIniText("Top=\"1\"\n\n[My%20Settings]\nNote=\"a, b; \\\"c\\\" \"\n");
    QVERIFY(read.wellFormed);
    QCOMPARE(read.table.value(QString(), QStringLiteral("top")), QStringLiteral("1"));
    QCOMPARE(read.table.value(QStringLiteral("my settings"), QStringLiteral("NOTE")),
             QStringLiteral("a, b; \"c\" "));
}

// The tests need no window system, so this main makes a QCoreApplication only. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(IniReaderTest)
#include "inireader_test.moc"
