// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/usersettings.h"

#include "platform/desktop/doubles/testdesktop.h"
#include "platform/desktop/doubles/testsettingsstore.h"
#include "platform/settings/inisettingsstore.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using platform::TestSettingsStore;

namespace {

// Checks how LoadSettings and SaveSettings carry a UserSettings from and to a store: which keys
// they use, in what order, and what becomes of text that does not fit a field. All but one of the
// tests that touch a store use TestSettingsStore, which records each access; keysAndValues() turns
// the records into lines that can be compared. The remaining one goes through a real settings file
// in a temporary folder. Presets must be made before LoadSettings runs, and the expected values
// come from firstRunSettings(), sampleSettings() or the data rows.
const QString Application = QStringLiteral("morvak");
const QString Section = QStringLiteral("Settings");

// "Key=value" for each access, in order; every access must be to the
// program's own section.
QStringList keysAndValues(const QList<TestSettingsStore::Access>& accesses)
{
    QStringList entries;
    for (const TestSettingsStore::Access& access : accesses) {
        // A stray access adds a line of its own besides the usual one, so the list no longer
        // matches and the failure shows where the access went.
        if (access.application != Application || access.section != Section)
            entries << QStringLiteral("outside the section: %1/%2/%3")
                           .arg(access.application, access.section, access.key);
        // For a read the value is the one handed back, so with an empty store it is the default.
        entries << access.key + u'=' + access.value;
    }
    return entries;
}

UserSettings firstRunSettings()
{
    UserSettings settings;
    // The values follow the order of the fields: font name, size, bold, italic, sections per page,
    // text colour, background colour, note height and whether the note is shown. Reordering the
    // fields of DisplaySettings would silently shift them.
    settings.display = {
        QStringLiteral("Times New Roman"), 12, 0, 0, 3, 16777215, 16711680, 500, true};
    // The blank at the end belongs to the default, and the comparison fails without it.
    settings.CommunityName = QStringLiteral("The Local Spiritual Assembly of the Ostranis of ");
    return settings;
}

// Apart from FontItalic, each display field differs from its first-run default, so a field lost in
// saving or loading shows up as a difference.
UserSettings sampleSettings()
{
    UserSettings settings;
    DisplaySettings& d = settings.display;
    d.FontName = QStringLiteral("Liberation Sans");
    d.FontSize = 17;
    // Bold and italic are numbers and not bools; -1 has to come back as -1, not as 1.
    d.FontBold = -1;
    d.FontItalic = 0;
    d.ParagraphsPerPage = 7;
    d.ForeColor = 255;
    d.BackColor = 65280;
    d.NoteHeight = 1234;
    d.ViewNote = false;
    settings.CommunityName = QStringLiteral("The Local Spiritual Assembly of the Ostranis of Orm");
    // Slots 0, 4 and 9 are filled and the others stay as constructed, so one round trip covers
    // full, emptied, partly filled and untouched slots.
    Bookmarks& b = settings.bookmarks;
    b.BookMarkText[0] = QStringLiteral("Start");
    b.BookMarkSection[0] = QStringLiteral("Part A");
    b.BookMarkPage[0] = QStringLiteral("3");
    b.BookMarkID[0] = QStringLiteral("1");
    // A lone blank is not the same as empty text and must survive the settings file untrimmed.
    b.BookMarkSection[4] = QStringLiteral(" ");
    b.BookMarkID[4] = QStringLiteral("-1"); // emptied in the bookmarks dialog
    b.BookMarkText[9] = QStringLiteral("hand-written");
    // Bookmark fields are plain text, so an ID that is no number is carried along and not replaced
    // by a default.
    b.BookMarkID[9] = QStringLiteral("abc");
    return settings;
}

// The numeric field a key fills, widened for comparison.
qint64 numericField(const DisplaySettings& d, const QString& key)
{
    // The same setting is spelled "Forecolor" when loaded and "ForeColor" when saved, so the case
    // of the key must not matter here.
    const QString k = key.toLower();
    if (k == QLatin1String("fontsize"))
        return d.FontSize;
    if (k == QLatin1String("fontbold"))
        return d.FontBold;
    if (k == QLatin1String("fontitalic"))
        return d.FontItalic;
    if (k == QLatin1String("paragraphsperpage"))
        return d.ParagraphsPerPage;
    if (k == QLatin1String("forecolor"))
        return d.ForeColor;
    if (k == QLatin1String("backcolor"))
        return d.BackColor;
    if (k == QLatin1String("noteheight"))
        return d.NoteHeight;
    // Ends the test program, so a mistyped key in a data row cannot pass unnoticed. As qFatal does
    // not return, no value is needed after it.
    qFatal("no numeric field for key %s", qPrintable(key));
}

} // namespace

class UserSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void load_emptyStore_givesEveryDefaultInReadOrder();
    void load_numberValue_data();
    void load_numberValue();
    void load_viewNote_data();
    void load_viewNote();
    void load_differentlySpelledKeys_reachTheSameValue();

    void save_writesEveryKeyInOrderThenSyncsAndProcessesEventsOnce();
    void save_secondCall_writesEveryKeyAgain();
    void save_storeNotWritten_reportsFailureAfterProcessingEvents();

    void saveThenLoad_throughSettingsFile_givesTheSameSettings();
    void loadThenSave_keepsSlotNineUnchanged();
};

void UserSettingsTest::initTestCase()
{
    // Sends the standard paths to Qt's test locations, away from the real settings of whoever runs
    // the tests.
    QStandardPaths::setTestModeEnabled(true);
}

void UserSettingsTest::load_emptyStore_givesEveryDefaultInReadOrder()
{
    TestSettingsStore store;
    UserSettings settings;
    LoadSettings(store, settings);

    // This is the order of loading. Saving has its own order, with the two colours first, so the
    // two lists cannot be shared.
    QStringList expectedReads{
        QStringLiteral("FontName=Times New Roman"),
        QStringLiteral("FontSize=12"),
        QStringLiteral("FontBold=0"),
        QStringLiteral("FontItalic=0"),
        QStringLiteral("ParagraphsPerPage=3"),
        QStringLiteral("Forecolor=16777215"),
        QStringLiteral("BackColor=16711680"),
        QStringLiteral("NoteHeight=500"),
        QStringLiteral("ViewNote=True"),
        QStringLiteral("CommunityName=The Local Spiritual Assembly of the Ostranis of "),
    };
    // The four fields of one slot are read together before the next slot: BookMarkText0,
    // BookMarkSection0, BookMarkPage0, BookMarkID0, then BookMarkText1.
    for (int slot = 0; slot < Bookmarks::SlotCount; ++slot)
        for (const char* prefix : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"})
            expectedReads << QStringLiteral("%1%2=").arg(QLatin1String(prefix)).arg(slot);
    // The notes folder is read last. It is missing from the list of saved keys further down:
    // SaveSettings does not write it.
    expectedReads << QStringLiteral("NotesFolder=");
    QCOMPARE(keysAndValues(store.reads()), expectedReads);
    QVERIFY(settings == firstRunSettings());
}

void UserSettingsTest::load_numberValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // Wide enough for the 16-bit and the 32-bit fields alike, so one column serves all rows.
    QTest::addColumn<qint64>("expected");

    QTest::newRow("font size") << "FontSize"
                               << "24" << qint64(24);
    // Blanks around the number are dropped, while a blank inside it, as in "1 4" below, spoils the
    // whole value.
    QTest::newRow("blanks around a number") << "FontSize"
                                            << "  14 " << qint64(14);
    QTest::newRow("explicit plus sign") << "FontSize"
                                        << "+10" << qint64(10);
    // The text counts as a whole or not at all. The default here happens to be 12 too, so this row
    // alone cannot tell a refusal from reading the leading digits; the "14.5" row can, as it gives
    // 12 and not 14.
    QTest::newRow("trailing letters give the default") << "FontSize"
                                                       << "12abc" << qint64(12);
    QTest::newRow("a fraction gives the default") << "FontSize"
                                                  << "14.5" << qint64(12);
    QTest::newRow("empty text gives the default") << "FontSize"
                                                  << "" << qint64(12);
    QTest::newRow("a lone sign gives the default") << "FontSize"
                                                   << "-" << qint64(12);
    QTest::newRow("blank inside gives the default") << "FontSize"
                                                    << "1 4" << qint64(12);
    // One above 32767, the highest 16-bit number. A plain narrowing would turn it into -32768.
    QTest::newRow("beyond 16 bits gives the default") << "FontSize"
                                                      << "32768" << qint64(12);
    // Too long even for qint64, so the conversion itself has to fail, before any check of the
    // range.
    QTest::newRow("beyond 64 bits gives the default") << "FontSize"
                                                      << "99999999999999999999" << qint64(12);
    // Zero fits into 16 bits, but the font size has a lower limit of its own.
    QTest::newRow("a font size of nothing gives the default") << "FontSize"
                                                              << "0" << qint64(12);
    QTest::newRow("bold as -1") << "FontBold"
                                << "-1" << qint64(-1);
    // The lowest 16-bit number is still accepted; the next row goes one further, to -32769, and
    // gets the default.
    QTest::newRow("bold, 16-bit lowest") << "FontBold"
                                         << "-32768" << qint64(-32768);
    QTest::newRow("italic below 16 bits gives the default") << "FontItalic"
                                                            << "-32769" << qint64(0);
    // This row and the next are the two ends of the accepted range, 1 to 10. The three after them,
    // 0, 11 and -5, lie outside it and give 3.
    QTest::newRow("one section per page") << "ParagraphsPerPage"
                                          << "1" << qint64(1);
    QTest::newRow("ten sections per page") << "ParagraphsPerPage"
                                           << "10" << qint64(10);
    QTest::newRow("no sections per page gives the default") << "ParagraphsPerPage"
                                                            << "0" << qint64(3);
    QTest::newRow("eleven sections per page gives the default") << "ParagraphsPerPage"
                                                                << "11" << qint64(3);
    QTest::newRow("negative sections per page give the default") << "ParagraphsPerPage"
                                                                 << "-5" << qint64(3);
    QTest::newRow("text colour") << "Forecolor"
                                 << "255" << qint64(255);
    // Colours are 32-bit fields: 2147483647 is the highest value that fits, and 2147483648 in the
    // next row gives the default.
    QTest::newRow("colour, 32-bit highest") << "BackColor"
                                            << "2147483647" << qint64(2147483647);
    QTest::newRow("colour beyond 32 bits gives the default") << "BackColor"
                                                             << "2147483648" << qint64(16711680);
    QTest::newRow("colour as a name gives the default") << "Forecolor"
                                                        << "red" << qint64(16777215);
    QTest::newRow("note height") << "NoteHeight"
                                 << "1200" << qint64(1200);
    // A comma is not skipped, so "1,000" is neither 1000 nor 1.
    QTest::newRow("group separator gives the default") << "NoteHeight"
                                                       << "1,000" << qint64(500);
    // The note height is a 16-bit field, so 40000 is too much for it although a colour could hold
    // it.
    QTest::newRow("note height beyond 16 bits gives the default") << "NoteHeight"
                                                                  << "40000" << qint64(500);
}

void UserSettingsTest::load_numberValue()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(qint64, expected);
    TestSettingsStore store;
    store.preset(Application, Section, key, stored);
    UserSettings settings;
    LoadSettings(store, settings);
    QCOMPARE(numericField(settings.display, key), expected);
}

// The words true and false count in either case and with blanks around them, and a number counts
// as true unless it is 0. The default is true, so the rows that expect false are the ones that
// prove the text was understood.
void UserSettingsTest::load_viewNote_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");

    QTest::newRow("False") << "False" << false;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("false in lower case") << "false" << false;
    QTest::newRow("False with blanks") << " False " << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("any non-zero number") << "2" << true;
    // "no" is not one of the known words, so it does not switch the note off.
    QTest::newRow("a word gives the default") << "no" << true;
    QTest::newRow("empty text gives the default") << "" << true;
}

void UserSettingsTest::load_viewNote()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    TestSettingsStore store;
    store.preset(Application, Section, QStringLiteral("ViewNote"), stored);
    UserSettings settings;
    LoadSettings(store, settings);
    QCOMPARE(settings.display.ViewNote, expected);
}

// Loading asks for "Forecolor" and "CommunityName", while saving writes "ForeColor" and
// "Communityname". The store must treat these as the same key, or saved values would be lost on
// the next start.
void UserSettingsTest::load_differentlySpelledKeys_reachTheSameValue()
{
    TestSettingsStore store;
    store.preset(Application, Section, QStringLiteral("ForeColor"), QStringLiteral("65535"));
    store.preset(Application, Section, QStringLiteral("Communityname"), QStringLiteral("Orm"));
    UserSettings settings;
    LoadSettings(store, settings);
    QCOMPARE(settings.display.ForeColor, 65535);
    QCOMPARE(settings.CommunityName, QStringLiteral("Orm"));
}

void UserSettingsTest::save_writesEveryKeyInOrderThenSyncsAndProcessesEventsOnce()
{
    TestSettingsStore store;
    platform::TestDesktop desktop;
    // Both counts start at -1, which no store can report, so a save that ran no events fails the
    // checks at the end.
    qsizetype writesWhenEventsRan = -1;
    int syncsWhenEventsRan = -1;
    // Runs while SaveSettings is still at work, so it catches how many writes and syncs had
    // happened by then.
    desktop.onProcessEvents = [&] {
        writesWhenEventsRan = store.writes().size();
        syncsWhenEventsRan = store.syncs();
    };
    UserSettings settings = sampleSettings();
    // The sample has false here. With true this test covers the written form "True"; the settings
    // file test covers "False".
    settings.display.ViewNote = true;
    QVERIFY(SaveSettings(store, settings, desktop));

    QStringList expected{
        QStringLiteral("ForeColor=255"),
        QStringLiteral("BackColor=65280"),
        QStringLiteral("FontName=Liberation Sans"),
        QStringLiteral("FontSize=17"),
        QStringLiteral("FontBold=-1"),
        QStringLiteral("FontItalic=0"),
        QStringLiteral("ParagraphsPerPage=7"),
        QStringLiteral("NoteHeight=1234"),
        QStringLiteral("ViewNote=True"),
        QStringLiteral("Communityname=The Local Spiritual Assembly of the Ostranis of Orm"),
        QStringLiteral("BookMarkText0=Start"),
        QStringLiteral("BookMarkSection0=Part A"),
        QStringLiteral("BookMarkPage0=3"),
        QStringLiteral("BookMarkID0=1"),
    };
    const Bookmarks& b = settings.bookmarks;
    // Slot 0 is spelled out above as a fixed example; the others are built from the same settings
    // that were saved.
    for (int slot = 1; slot < Bookmarks::SlotCount; ++slot) {
        expected << QStringLiteral("BookMarkText%1=").arg(slot) + b.BookMarkText[slot]
                 << QStringLiteral("BookMarkSection%1=").arg(slot) + b.BookMarkSection[slot]
                 << QStringLiteral("BookMarkPage%1=").arg(slot) + b.BookMarkPage[slot]
                 << QStringLiteral("BookMarkID%1=").arg(slot) + b.BookMarkID[slot];
    }
    const QStringList written = keysAndValues(store.writes());
    QCOMPARE(written, expected);
    // Slots never set go out as empty text, the emptied one as -1.
    QVERIFY(written.contains(QStringLiteral("BookMarkText1=")));
    QVERIFY(written.contains(QStringLiteral("BookMarkID1=")));
    QVERIFY(written.contains(QStringLiteral("BookMarkID4=-1")));

    // Events ran once, after every write and the sync.
    QCOMPARE(desktop.processEventsCalls(), 1);
    // Had events run before the last write, the count caught in the callback would be smaller than
    // the full list.
    QCOMPARE(writesWhenEventsRan, written.size());
    QCOMPARE(syncsWhenEventsRan, 1);
}

void UserSettingsTest::save_secondCall_writesEveryKeyAgain()
{
    TestSettingsStore store;
    platform::TestDesktop desktop;
    const UserSettings settings = sampleSettings();
    QVERIFY(SaveSettings(store, settings, desktop));
    const QStringList first = keysAndValues(store.writes());
    QVERIFY(SaveSettings(store, settings, desktop));
    // The store keeps the records of both calls, so the list is the first one twice over:
    // unchanged values are written again, not skipped.
    QCOMPARE(keysAndValues(store.writes()), first + first);
    // Nine display values and the community name, then four keys for each slot; with ten slots
    // that makes 50.
    QCOMPARE(first.size(), 10 + 4 * Bookmarks::SlotCount);
}

void UserSettingsTest::save_storeNotWritten_reportsFailureAfterProcessingEvents()
{
    TestSettingsStore store;
    // Makes the sync at the end of the save report failure, which SaveSettings must pass on as
    // false.
    store.setSyncSucceeds(false);
    platform::TestDesktop desktop;
    QVERIFY(!SaveSettings(store, sampleSettings(), desktop));
    QCOMPARE(desktop.processEventsCalls(), 1);
}

void UserSettingsTest::saveThenLoad_throughSettingsFile_givesTheSameSettings()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    platform::TestDesktop desktop;
    {
        // No file has been written yet, so a missing settings file must give the same result as an
        // empty store.
        platform::IniSettingsStore absent(config.path());
        UserSettings firstRun;
        LoadSettings(absent, firstRun);
        QVERIFY(firstRun == firstRunSettings());
    }
    const UserSettings saved = sampleSettings();
    {
        // The block destroys this store before the file is read back, so nothing it held in memory
        // can help the next one.
        platform::IniSettingsStore store(config.path());
        QVERIFY(SaveSettings(store, saved, desktop));
    }

    // A fresh store reads the file back, as the next run would.
    platform::IniSettingsStore store(config.path());
    // The default passed is empty, so "False" can only come from the file.
    QCOMPARE(store.ReadSetting(Application, Section, QStringLiteral("ViewNote"), QString()),
             QStringLiteral("False"));
    UserSettings loaded;
    LoadSettings(store, loaded);
    // These two go first because their keys are spelled differently for loading and saving; a
    // failure here names the value, where the full comparison below only says that something
    // differs.
    QCOMPARE(loaded.display.ForeColor, saved.display.ForeColor);
    QCOMPARE(loaded.CommunityName, saved.CommunityName);
    QCOMPARE(loaded.display.ViewNote, false);
    QVERIFY(loaded == saved);
}

void UserSettingsTest::loadThenSave_keepsSlotNineUnchanged()
{
    TestSettingsStore store;
    platform::TestDesktop desktop;
    // Each value would change if it were tidied: "007" read as a number would become 7, and " Part
    // C " would lose its blanks.
    const QStringList slotNine{
        QStringLiteral("BookMarkText9=left by hand"),
        QStringLiteral("BookMarkSection9= Part C "),
        QStringLiteral("BookMarkPage9=x"),
        QStringLiteral("BookMarkID9=007"),
    };
    for (const QString& entry : slotNine) {
        // Splits at the first equals sign. For "BookMarkID9=007" it stands at 11, so left(11) is
        // the key and mid(12) is "007".
        const qsizetype equals = entry.indexOf(u'=');
        store.preset(Application, Section, entry.left(equals), entry.mid(equals + 1));
    }
    UserSettings settings;
    LoadSettings(store, settings);
    QVERIFY(SaveSettings(store, settings, desktop));
    // Slot 9 is the last to be written, so its four keys are the end of the list: with 50 writes,
    // those from index 46 on.
    QCOMPARE(keysAndValues(store.writes()).mid(store.writes().size() - 4), slotNine);
}

QTEST_GUILESS_MAIN(UserSettingsTest)
#include "usersettings_test.moc"
