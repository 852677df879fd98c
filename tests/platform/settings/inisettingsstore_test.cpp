// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/inisettingsstore.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <unistd.h>

using platform::IniSettingsStore;
using testsupport::fileBytes;
using testsupport::FileSizeLimit;
using testsupport::writeBytes;

namespace {

// The application name serves as both folder and file name, so this one is kept in
// morvak/morvak.conf under the store's base folder.
const QString App = QStringLiteral("morvak");
const QString Section = QStringLiteral("Settings");

} // namespace

// Most tests write through one store, sync it and read through a second one on the same folder.
// The second store shares no object with the first, so what it returns has to come from the file
// and not from the writer's memory.
class IniSettingsStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before every data row, while
    // initTestCase runs once for the whole class.
    void init();

    void read_afterSync_matchesKeyWithoutCase_data();
    void read_afterSync_matchesKeyWithoutCase();
    void value_roundTripsExactly_data();
    void value_roundTripsExactly();
    void read_missingKeyOrFile_givesCallerDefault();
    void write_otherSpelling_replacesStoredKeyWithCallersSpelling();
    void write_staysInMemoryUntilSync();
    void sync_createsMissingFolders();
    void sync_writeFails_leavesOldFileWhole();
    void load_damagedFile_keepsWholeKeysAndCopiesItAside_data();
    void load_damagedFile_keepsWholeKeysAndCopiesItAside();
    void load_cleanFile_reportsNoDamage();
    void load_noHeaderAndALoneBracket_givesTheDefaults();
    void sync_configPathIsFolder_failsWithReason();
    void load_unreadableFile_givesDefaults();
    void load_pipeInTheFilesPlace_givesDefaultsAndTheSaveSaysWhy();
    void load_fileReplacedWithSameSizeAndTime_readsNewText();
    void applications_keepSeparateFiles();
    void sectionsAndKeys_unusualNames_roundTrip_data();
    void sectionsAndKeys_unusualNames_roundTrip();

private:
    // Held by pointer so that init can replace it: assigning the new folder destroys the old one
    // and removes its files. The numbering of .damaged copies depends on this, since a copy left
    // by one row would change the name the next row gets.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void IniSettingsStoreTest::initTestCase()
{
    // Sends QStandardPaths to test locations, away from the user's own settings. The stores below
    // are given their folder explicitly as well.
    QStandardPaths::setTestModeEnabled(true);
}

void IniSettingsStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // When a check in init fails, Qt Test does not run the test function, so no test works on a
    // folder that could not be made.
    QVERIFY(m_dir->isValid());
}

void IniSettingsStoreTest::read_afterSync_matchesKeyWithoutCase_data()
{
    QTest::addColumn<QString>("writtenKey");
    QTest::addColumn<QString>("readKey");

    QTest::newRow("written ForeColor, read Forecolor") << "ForeColor"
                                                       << "Forecolor";
    QTest::newRow("written Communityname, read CommunityName") << "Communityname"
                                                               << "CommunityName";
    QTest::newRow("all capitals") << "fontname"
                                  << "FONTNAME";
    // The plain case, to tell a fault in matching without case from a fault in storing at all.
    QTest::newRow("same spelling") << "BookMarkID9"
                                   << "BookMarkID9";
}

void IniSettingsStoreTest::read_afterSync_matchesKeyWithoutCase()
{
    QFETCH(QString, writtenKey);
    QFETCH(QString, readKey);

    IniSettingsStore writer(m_dir->path());
    writer.WriteSetting(App, Section, writtenKey, QStringLiteral("16777215"));
    QVERIFY(writer.sync());

    // A new store has nothing pending, so it must find the key in the file under the spelling the
    // writer used.
    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, readKey, QStringLiteral("default")),
             QStringLiteral("16777215"));
    // Section names are matched without case too. The default is an empty string here, so a miss
    // cannot pass for the stored number.
    QCOMPARE(reader.ReadSetting(App, QStringLiteral("SETTINGS"), readKey, {}),
             QStringLiteral("16777215"));
}

void IniSettingsStoreTest::value_roundTripsExactly_data()
{
    QTest::addColumn<QString>("value");

    // This blank and the lone one in the next row would be trimmed from an unquoted INI value.
    QTest::newRow("trailing blank") << "The Local Spiritual Assembly of the Ostranis of ";
    QTest::newRow("single blank") << " ";
    QTest::newRow("empty") << "";
    // An unquoted comma would split the value into a list in the INI form.
    QTest::newRow("commas") << "Orm, Vell, and Tarn";
    QTest::newRow("equals and semicolon") << "a=b; c";
    // A leading @ introduces a typed value in the form QSettings reads; a literal one is written
    // as @@.
    QTest::newRow("leading at sign") << "@Variant(x)";
    QTest::newRow("quotes and backslash") << "say \"hi\" \\ there";
    QTest::newRow("accented") << "Éternité, façade";
    // A raw line break would end the entry, so it can only survive in the file as an escape.
    QTest::newRow("line breaks and tab") << "one\r\ntwo\tthree";
    // A hex escape runs on over every hex digit after it. Character 1 written as \x1 before a
    // plain 2b would be read back as the single character 12B, so the digits after the escape need
    // care.
    QTest::newRow("control character before digits")
        << QStringLiteral("a") + QChar(1) + QStringLiteral("2b");
    // This character lies above U+FFFF and takes two UTF-16 units in a QString, D83D and DD4A;
    // both must come back as one pair.
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F54A peace");
    QTest::newRow("non-breaking space") << QStringLiteral("p.\u00A012");
    QTest::newRow("negative number") << "-1";
    QTest::newRow("boolean word") << "False";
}

void IniSettingsStoreTest::value_roundTripsExactly()
{
    QFETCH(QString, value);

    IniSettingsStore writer(m_dir->path());
    writer.WriteSetting(App, Section, QStringLiteral("BookMarkText0"), value);
    QVERIFY(writer.sync());

    IniSettingsStore reader(m_dir->path());
    // The default differs from every row's value. In the empty row it tells a key stored with no
    // text from a key that is missing.
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("BookMarkText0"),
                                QStringLiteral("<absent>")),
             value);
}

void IniSettingsStoreTest::read_missingKeyOrFile_givesCallerDefault()
{
    IniSettingsStore store(m_dir->path());
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontName"),
                               QStringLiteral("Times New Roman")),
             QStringLiteral("Times New Roman"));
    // Reading alone must not create the file.
    QVERIFY(!QFile::exists(store.filePath(App)));

    store.WriteSetting(App, Section, QStringLiteral("FontSize"), QStringLiteral("14"));
    QVERIFY(store.sync());
    // Now the file exists but lacks the key, which is a different path from having no file at all.
    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Arial")),
             QStringLiteral("Arial"));
    // FontSize is stored under Settings only, so asking for it in another section must give the
    // default and not the 14.
    QCOMPARE(reader.ReadSetting(App, QStringLiteral("Other"), QStringLiteral("FontSize"),
                                QStringLiteral("12")),
             QStringLiteral("12"));
}

void IniSettingsStoreTest::write_otherSpelling_replacesStoredKeyWithCallersSpelling()
{
    IniSettingsStore store(m_dir->path());
    // The file holds the key in two spellings, neither of them the one written below. The single
    // write has to replace both.
    writeBytes(store.filePath(App), "[Settings]\nForecolor=255\nFORECOLOR=65280\nBackColor=1\n");

    store.WriteSetting(App, Section, QStringLiteral("ForeColor"), QStringLiteral("16711680"));
    // A pending value is seen by reads on the same store before it is synced.
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("forecolor"), {}),
             QStringLiteral("16711680"));
    QVERIFY(store.sync());

    const QByteArray text = fileBytes(store.filePath(App));
    // The line breaks around the text make this match a whole line, in the caller's spelling and
    // with the value quoted.
    QVERIFY2(text.contains("\nForeColor=\"16711680\"\n"), text.constData());
    // This search minds the case, so ForeColor, as written by the caller, does not match either of
    // the old spellings.
    QVERIFY2(!text.contains("Forecolor") && !text.contains("FORECOLOR"), text.constData());
    // A key that was not written is kept, though its line is put into the store's own quoted form:
    // BackColor=1 becomes BackColor="1".
    QVERIFY2(text.contains("\nBackColor=\"1\"\n"), text.constData());
}

void IniSettingsStoreTest::write_staysInMemoryUntilSync()
{
    IniSettingsStore store(m_dir->path());
    writeBytes(store.filePath(App), "[Settings]\nFontSize=12\n");
    const QByteArray before = fileBytes(store.filePath(App));

    store.WriteSetting(App, Section, QStringLiteral("FontSize"), QStringLiteral("30"));
    // Gives any write queued on the event loop its chance to run. Without this, a store that saved
    // from a timer or posted event would pass unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(fileBytes(store.filePath(App)), before);

    QVERIFY(store.sync());
    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("FontSize"), {}),
             QStringLiteral("30"));
}

void IniSettingsStoreTest::sync_createsMissingFolders()
{
    // Neither not nor yet exists, and the application's own folder is missing too, so sync has
    // three levels to create.
    IniSettingsStore store(m_dir->filePath(QStringLiteral("not/yet")));
    store.WriteSetting(App, Section, QStringLiteral("ViewNote"), QStringLiteral("True"));
    QVERIFY(store.sync());
    QCOMPARE(store.filePath(App), m_dir->filePath(QStringLiteral("not/yet/morvak/morvak.conf")));
    QVERIFY(QFile::exists(store.filePath(App)));
}

void IniSettingsStoreTest::sync_writeFails_leavesOldFileWhole()
{
    // A good file has to exist first, as the test is about what a failed save does to it.
    IniSettingsStore store(m_dir->path());
    store.WriteSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Arial"));
    QVERIFY(store.sync());
    const QByteArray before = fileBytes(store.filePath(App));

    // A value far larger than the file may grow: the write stops part way.
    const QString large(200000, u'x');
    store.WriteSetting(App, Section, QStringLiteral("BookMarkText0"), large);
    {
        // The limit of 4096 bytes is far below the 200000 characters waiting to be written. The
        // braces end it before the later sync, which has to write the whole value.
        FileSizeLimit limit(4096);
        QVERIFY(!store.sync());
    }
    QCOMPARE(fileBytes(store.filePath(App)), before);
    // Hidden files are listed too, so a partly written temporary file left in the folder would
    // show.
    QCOMPARE(QDir(QFileInfo(store.filePath(App)).absolutePath())
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("morvak.conf")});

    // The failed write is still pending and goes out at the next sync.
    QVERIFY(store.sync());
    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("BookMarkText0"), {}), large);
    // The older key must be in the new file as well: a save writes the whole table and not only
    // what changed.
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("FontName"), {}),
             QStringLiteral("Arial"));
}

void IniSettingsStoreTest::load_damagedFile_keepsWholeKeysAndCopiesItAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kept");

    // Together with FontName these make the four keys that every row expects to be kept, whatever
    // the damage.
    const QByteArray marks = "BookMarkText0=\"Fast\"\nBookMarkText1=\"Pray\"\n"
                             "BookMarkText2=\"Teach\"\n";
    // The header lacks its bracket but still opens the section: the keys below it are read from
    // Settings.
    QTest::newRow("section header without bracket")
        << QByteArray("[Settings\nFontName=Arial\n" + marks) << 4;
    // The cut header has no keys after it, so nothing is lost with it.
    QTest::newRow("cut in a header") << QByteArray("[Settings]\nFontName=Arial\n" + marks + "[Sett")
                                     << 4;
    // Unlike a broken header at the top, this one must not start a section. The two marks after it
    // are still expected in Settings.
    QTest::newRow("a broken header among the keys")
        << QByteArray("[Settings]\nFontName=Arial\nBookMarkText0=\"Fast\"\n[Broken\n"
                      "BookMarkText1=\"Pray\"\nBookMarkText2=\"Teach\"\n")
        << 4;
    // The bytes include brackets and end without a line break. None of them may count as a key or
    // harm the lines before.
    QTest::newRow("garbage tail")
        << QByteArray("[Settings]\nFontName=Arial\n" + marks + "\x01\xff\xfe[[\x7f\x02\n\xc3")
        << 4;
    // Bytes ahead of the first header must not hide that header or the keys under it.
    QTest::newRow("garbage head")
        << QByteArray("\x89PNG\r\n\x1a\n\x01\x02\n[Settings]\nFontName=Arial\n" + marks) << 4;
    // An open quote or a closing escape would carry the value on through
    // every later line; the line goes, the lines after it stay.
    QTest::newRow("a value whose closing quote is missing")
        << QByteArray("[Settings]\nBookMarkText3=\"Psalm of the morning\nFontName=Arial\n" + marks)
        << 4;
    // The trailing backslash would join the next line to this value, and FontName would be lost
    // with it.
    QTest::newRow("a value that ends in an escape")
        << QByteArray("[Settings]\nBookMarkText3=Psalm\\\nFontName=Arial\n" + marks) << 4;
    // The text after the closing quote makes the line doubtful as a whole. Neither BookMarkText3
    // nor BookMarkPage3 is kept, or the count would be above 4.
    QTest::newRow("two lines run together")
        << QByteArray("[Settings]\nFontName=Arial\nBookMarkText3=\"Psalm\"BookMarkPage3=\"7\"\n" +
                      marks)
        << 4;
    // The keys under it belong to the section it began to name.
    QTest::newRow("a header cut short at the top")
        << QByteArray("[Settin\nFontName=Arial\n" + marks) << 4;
    // A header of nothing names no section: it goes, and so do none of
    // the lines after it.
    QTest::newRow("a lone [ at the top")
        << QByteArray("[\n[Settings]\nFontName=Arial\n" + marks) << 4;
    // The mark comes before the bracket, so the line must be recognised as a lone [ with those
    // three bytes in front of it.
    QTest::newRow("a lone [ after a byte-order mark")
        << QByteArray("\xef\xbb\xbf[\n[Settings]\nFontName=Arial\n" + marks) << 4;
    // The marks after the lone bracket stay in Settings, the section opened before it.
    QTest::newRow("a lone [ after a header behind a byte-order mark")
        << QByteArray("\xef\xbb\xbf[Settings]\nFontName=Arial\n[\n" + marks) << 4;
    QTest::newRow("a lone [ among the keys")
        << QByteArray("[Settings]\nFontName=Arial\n[\n" + marks) << 4;
    // Blanks around the bracket do not make it a header with a name.
    QTest::newRow("a lone [ and blanks among the keys")
        << QByteArray("[Settings]\nFontName=Arial\n  [ \n" + marks) << 4;
    // The later value is kept, as the settings were read before; the reader
    // is told all the same.
    QTest::newRow("a key given twice")
        << QByteArray("[Settings]\nBookMarkText0=\"Old\"\nFontName=Arial\n" + marks) << 4;
    // Spellings that differ only in case are one key. The later value, Arial, wins, and the pair
    // counts once: one FontName and three marks make 4.
    QTest::newRow("a key given twice, spelt otherwise")
        << QByteArray("[Settings]\nFontName=Times\nfontname=Arial\n" + marks) << 4;
    // Both sections are one without regard to case, so the second FontName replaces the first and
    // again four keys remain.
    QTest::newRow("a key given twice in two sections of one name")
        << QByteArray("[Settings]\nFontName=Times\n" + marks + "[settings]\nFontName=Arial\n") << 4;
}

void IniSettingsStoreTest::load_damagedFile_keepsWholeKeysAndCopiesItAside()
{
    QFETCH(QByteArray, content);
    QFETCH(int, kept);

    IniSettingsStore store(m_dir->path());
    const QString path = store.filePath(App);
    writeBytes(path, content);

    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontName"), {}), "Arial");
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("BookMarkText0"), {}), "Fast");
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("BookMarkText1"), {}), "Pray");
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("BookMarkText2"), {}), "Teach");
    // A damaged value must read as absent and not as the part that could be made out. Rows without
    // this key give the same default.
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("BookMarkText3"), "none"), "none");
    // The report names the file, the copy and the number of keys kept. The copy must equal the
    // damaged bytes exactly, so that whatever was dropped can still be found there.
    const std::optional<platform::SettingsDamage> damage = store.damage(App);
    QVERIFY(damage);
    QCOMPARE(damage->filePath, path);
    QCOMPARE(damage->copyPath, path + ".damaged");
    QCOMPARE(damage->keptCount, kept);
    QCOMPARE(fileBytes(path + ".damaged"), content);

    // The file itself stays as it is until the next save replaces it.
    store.WriteSetting(App, Section, QStringLiteral("FontSize"), QStringLiteral("17"));
    // Neither the load nor the pending write may touch the file; only the copy has been made so
    // far.
    QCOMPARE(fileBytes(path), content);
    QVERIFY(store.sync());
    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("FontSize"), {}), "17");
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("BookMarkText2"), {}), "Teach");
    // The save wrote a whole file from the keys that were kept, so a fresh store has no damage to
    // report.
    QVERIFY(!reader.damage(App));
    // For the header cut to [Settin, the keys must be saved under the section they were read from
    // and not under a new section with the shortened name.
    QVERIFY2(!fileBytes(path).contains("Settin]"), fileBytes(path).constData());
    QCOMPARE(fileBytes(path + ".damaged"), content);

    // Damaged again later: the first copy stays, the new one goes beside it.
    writeBytes(path, "[Settings\nFontName=Arial\n");
    IniSettingsStore again(m_dir->path());
    // No setting is read first, so damage() has to load the file itself. The name .damaged is
    // taken by the earlier copy, so this one gets -2.
    QCOMPARE(again.damage(App)->copyPath, path + ".damaged-2");
    QCOMPARE(fileBytes(path + ".damaged"), content);
    QCOMPARE(fileBytes(path + ".damaged-2"), "[Settings\nFontName=Arial\n");
}

// Keys outside any section, then a lone '[': nothing is in the section the
// program reads, and every setting is the caller's default, not empty.
void IniSettingsStoreTest::load_noHeaderAndALoneBracket_givesTheDefaults()
{
    IniSettingsStore store(m_dir->path());
    writeBytes(store.filePath(App), "FontName=\"Arial\"\n[\nFontSize=\"12\"\n");
    // The defaults differ from the values in the file, Arial and 12, so a key wrongly taken into
    // Settings would show.
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Times")),
             "Times");
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontSize"), QStringLiteral("10")),
             "10");
    // The lone bracket is still reported, even though no setting asked for was affected by it.
    QVERIFY(store.damage(App));
}

void IniSettingsStoreTest::load_cleanFile_reportsNoDamage()
{
    IniSettingsStore store(m_dir->path());
    // Blank lines and both comment signs are allowed. QSettings does not take # lines as comments,
    // but the store must not report them as damage.
    writeBytes(store.filePath(App),
               "; kept by hand\n# and so\n\n[Settings]\n# by hand too\nFontName=\"Arial\"\n");
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontName"), {}), "Arial");
    QVERIFY(!store.damage(App));
    // The copy belongs to a damage report, so a whole file must not get one.
    QVERIFY(!QFile::exists(store.filePath(App) + ".damaged"));
}

void IniSettingsStoreTest::sync_configPathIsFolder_failsWithReason()
{
    IniSettingsStore store(m_dir->path());
    // This makes a folder at the very path where the .conf file belongs, so the save cannot put a
    // file there.
    QVERIFY(QDir().mkpath(store.filePath(App)));
    store.WriteSetting(App, Section, QStringLiteral("FontSize"), QStringLiteral("17"));
    QVERIFY(!store.sync());
    QVERIFY2(store.syncError().startsWith(store.filePath(App) + ": "), qPrintable(store.syncError()));
    // The 2 is the length of the colon and blank after the path. Anything beyond that is the
    // reason, whose wording is left open because it may come from the system.
    QVERIFY(store.syncError().size() > store.filePath(App).size() + 2);
}

void IniSettingsStoreTest::load_unreadableFile_givesDefaults()
{
    const QString folder = m_dir->path();
    const QString path = IniSettingsStore(folder).filePath(App);
    writeBytes(path, "[Settings]\nFontName=Arial\n");
    // Only the owner's write permission remains, so even the owner cannot open the file for
    // reading.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    testsupport::giveToUnprivilegedUser(folder);

    // Root may read a file whatever its permissions are, so the check runs as another user. It
    // first confirms that the file really cannot be opened, since otherwise the default would
    // prove nothing about unreadable files.
    QVERIFY(testsupport::asUnprivilegedUser([&folder, &path] {
        return !QFile(path).open(QIODevice::ReadOnly) &&
               IniSettingsStore(folder).ReadSetting(App, Section, QStringLiteral("FontName"),
                                                    QStringLiteral("Times")) ==
                   QStringLiteral("Times");
    }));
}

// A named pipe no one writes where the file should be: read at once as no
// file, and the save refuses it, saying why, and leaves it a pipe.
void IniSettingsStoreTest::load_pipeInTheFilesPlace_givesDefaultsAndTheSaveSaysWhy()
{
    IniSettingsStore store(m_dir->path());
    const QString path = store.filePath(App);
    // mkfifo makes only the pipe, so its folder has to be there first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // An ordinary open of a pipe for reading waits until someone opens it for writing. A store
    // that did so would hang on this line.
    QCOMPARE(store.ReadSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Arial")),
             "Arial");
    store.WriteSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Times"));
    QVERIFY(!store.sync());
    QCOMPARE(store.syncError(), path + ": This is a named pipe, not a file.");
    struct stat info {};
    // A save that renames a new file over the path would replace the pipe without an error, so the
    // type is checked again afterwards.
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
}

void IniSettingsStoreTest::load_fileReplacedWithSameSizeAndTime_readsNewText()
{
    const QString path = IniSettingsStore(m_dir->path()).filePath(App);
    writeBytes(path, "[Settings]\nFontSize=12\n");
    // The time is taken before the first read and put back after the rewrite. Both texts have the
    // same length, so path, size and time are then all equal.
    const QDateTime stamp = QFileInfo(path).lastModified();
    // This first read matters: it gives any cache shared between stores the chance to remember the
    // 12.
    QCOMPARE(
        IniSettingsStore(m_dir->path()).ReadSetting(App, Section, QStringLiteral("FontSize"), {}),
        QStringLiteral("12"));

    // Another run of the program rewrote the file within the same moment.
    writeBytes(path, "[Settings]\nFontSize=30\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set after the new text is in place, because writing would move the time on again.
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    // A cache that went by path, size and time would still answer 12 here.
    QCOMPARE(
        IniSettingsStore(m_dir->path()).ReadSetting(App, Section, QStringLiteral("FontSize"), {}),
        QStringLiteral("30"));
}

void IniSettingsStoreTest::applications_keepSeparateFiles()
{
    IniSettingsStore store(m_dir->path());
    store.WriteSetting(App, Section, QStringLiteral("FontName"), QStringLiteral("Arial"));
    store.WriteSetting(QStringLiteral("other"), Section, QStringLiteral("FontName"),
                       QStringLiteral("Courier"));
    // One sync saves the pending writes of both applications, each to its own file.
    QVERIFY(store.sync());

    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, Section, QStringLiteral("FontName"), {}),
             QStringLiteral("Arial"));
    // Both applications use the same section and key, so a mix-up between the files would return
    // the other font name.
    QCOMPARE(reader.ReadSetting(QStringLiteral("other"), Section, QStringLiteral("FontName"), {}),
             QStringLiteral("Courier"));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("other/other.conf"))));
}

void IniSettingsStoreTest::sectionsAndKeys_unusualNames_roundTrip_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    // Names cannot be quoted as values can, so a blank or an accent in a key is written as a
    // percent escape, such as %20 for a blank.
    QTest::newRow("blank and accent in key") << "Settings"
                                             << "Note Été";
    // The percent sign starts an escape in a name, so a literal one has to be escaped itself.
    QTest::newRow("percent in key") << "Settings"
                                    << "100%";
    // A key with no section has to stand before the first header of the file; after one, it would
    // be read as part of that section.
    QTest::newRow("no section") << ""
                                << "FontName";
    // The INI form reads [General] as no section at all. A section truly of that name is spelt
    // [%General], which keeps it apart from the row above.
    QTest::newRow("section named General") << "General"
                                           << "FontName";
    QTest::newRow("section with blank") << "My Settings"
                                        << "FontName";
}

void IniSettingsStoreTest::sectionsAndKeys_unusualNames_roundTrip()
{
    QFETCH(QString, section);
    QFETCH(QString, key);

    IniSettingsStore writer(m_dir->path());
    writer.WriteSetting(App, section, key, QStringLiteral("first"));
    // A second entry gives the first one a neighbour. In the rows with another section or none, it
    // shows that the two do not run into each other; in the other rows, that both keys fit in one
    // section.
    writer.WriteSetting(App, QStringLiteral("Settings"), QStringLiteral("Other"),
                        QStringLiteral("second"));
    QVERIFY(writer.sync());

    IniSettingsStore reader(m_dir->path());
    QCOMPARE(reader.ReadSetting(App, section, key, {}), QStringLiteral("first"));
    QCOMPARE(reader.ReadSetting(App, QStringLiteral("Settings"), QStringLiteral("Other"), {}),
             QStringLiteral("second"));
}

QTEST_GUILESS_MAIN(IniSettingsStoreTest)
#include "inisettingsstore_test.moc"
