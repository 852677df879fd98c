// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/usersettings.h"

#include "platform/desktop/desktop.h"
#include "platform/settings/settingsstore.h"

#include <limits>
#include <optional>

namespace {

// Moves the reader's settings between UserSettings and one section of a settings store, where
// every value is text. Loading goes through SettingsReader, which parses each text and falls back
// to a default, so one unusable value costs only its own field. Saving turns the fields back into
// text and ends with a sync, whose result is what the caller gets. The single-value savers use the
// same section and key constants, so a later load finds what they wrote.
const QString Application = QStringLiteral("morvak");
const QString Section = QStringLiteral("Settings");

const QString DefaultFontName = QStringLiteral("Times New Roman");
constexpr qint16 DefaultFontSize = 12;
constexpr qint16 DefaultFontBold = 0;
constexpr qint16 DefaultFontItalic = 0;
constexpr qint16 DefaultParagraphsPerPage = 3;
constexpr qint16 FewestParagraphsPerPage = 1;
constexpr qint16 MostParagraphsPerPage = 10;
constexpr qint32 DefaultForeColor = 16777215; // white
// 255 * 65536: blue is the highest of the three colour bytes.
constexpr qint32 DefaultBackColor = 16711680; // blue
constexpr qint16 DefaultNoteHeight = 500;
constexpr bool DefaultViewNote = true;
// The trailing blank is left for the reader to type a place name after it.
const QString DefaultCommunityName =
    QStringLiteral("The Local Spiritual Assembly of the Ostranis of ");

// Slot 3 of "BookMarkText" becomes "BookMarkText3". Loading and saving both build their keys here,
// so a changed prefix or numbering would lose the bookmarks already stored.
QString slotKey(const char* prefix, int slot)
{
    return QLatin1String(prefix) + QString::number(slot);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A decimal whole number with an optional sign; blanks around it are
// accepted, anything else in the text (a fraction, letters, a group
// separator) is not, nor what overflows 64 bits.
std::optional<qint64> parseWholeNumber(const QString& text)
{
    bool ok = false;
    // Parsed at 64 bits whatever the field's width, so that the caller can check the range before
    // narrowing: "40000" is a number here and is then refused for a qint16 field rather than
    // wrapping to -25536.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// "True" or "False" in any case, or a whole number where non-zero is true.
std::optional<bool> parseBoolean(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // The condition tests whether there is a number, not its value: "0" enters the branch and
    // gives false, "-1" gives true, and "yes" falls through to no value.
    if (const std::optional<qint64> number = parseWholeNumber(trimmed))
        return *number != 0;
    return std::nullopt;
}

// Reads one value of the program's section, giving the fallback when the
// key is absent or its text does not make a value for the field.
class SettingsReader {
public:
    // Keeps only a reference, so the store must outlive the reader; LoadSettings holds the reader
    // as a local for that one call.
    explicit SettingsReader(platform::SettingsStore& store)
        : m_store(store)
    {
    }

    QString text(const QString& key, const QString& fallback)
    {
        return m_store.ReadSetting(Application, Section, key, fallback);
    }

    template <typename Integer>
    Integer integer(const QString& key, Integer fallback,
                    Integer lowest = std::numeric_limits<Integer>::min(),
                    Integer highest = std::numeric_limits<Integer>::max())
    {
        // The fallback goes to the store as text and is parsed back, so an absent key takes the
        // same path as a stored one.
        const std::optional<qint64> value = parseWholeNumber(text(key, QString::number(fallback)));
        // A number out of range is replaced by the fallback, not moved to the nearest limit: a
        // stored ParagraphsPerPage of 0 or 11 loads as 3, not as 1 or 10.
        if (!value || *value < lowest || *value > highest)
            return fallback;
        // The cast loses nothing, since both limits are themselves values of Integer.
        return static_cast<Integer>(*value);
    }

    bool boolean(const QString& key, bool fallback)
    {
        return parseBoolean(text(key, booleanText(fallback))).value_or(fallback);
    }

private:
    platform::SettingsStore& m_store;
};

// Shared by the full save and SaveCommunityName, so that both write the same entry.
const QString CommunityNameKey = QStringLiteral("Communityname");
const QString NotesFolderKey = QStringLiteral("NotesFolder");

} // namespace

// Assigns every field, so whatever `settings` held before the call is gone afterwards.
void LoadSettings(platform::SettingsStore& store, UserSettings& settings)
{
    SettingsReader read(store);
    DisplaySettings& display = settings.display;
    display.FontName = read.text(QStringLiteral("FontName"), DefaultFontName);
    // A font has a size of at least one point.
    display.FontSize = read.integer(QStringLiteral("FontSize"), DefaultFontSize, qint16(1));
    display.FontBold = read.integer(QStringLiteral("FontBold"), DefaultFontBold);
    display.FontItalic = read.integer(QStringLiteral("FontItalic"), DefaultFontItalic);
    display.ParagraphsPerPage =
        read.integer(QStringLiteral("ParagraphsPerPage"), DefaultParagraphsPerPage,
                     FewestParagraphsPerPage, MostParagraphsPerPage);
    // Read as "Forecolor", written as "ForeColor": keys match without case.
    display.ForeColor = read.integer(QStringLiteral("Forecolor"), DefaultForeColor);
    display.BackColor = read.integer(QStringLiteral("BackColor"), DefaultBackColor);
    display.NoteHeight = read.integer(QStringLiteral("NoteHeight"), DefaultNoteHeight);
    display.ViewNote = read.boolean(QStringLiteral("ViewNote"), DefaultViewNote);
    // Read as "CommunityName", written as "Communityname".
    settings.CommunityName = read.text(QStringLiteral("CommunityName"), DefaultCommunityName);

    Bookmarks& marks = settings.bookmarks;
    for (int slot = 0; slot < Bookmarks::SlotCount; ++slot) {
        // An empty fallback makes a slot that was never stored look the same as one stored empty.
        marks.BookMarkText[slot] = read.text(slotKey("BookMarkText", slot), QString());
        marks.BookMarkSection[slot] = read.text(slotKey("BookMarkSection", slot), QString());
        marks.BookMarkPage[slot] = read.text(slotKey("BookMarkPage", slot), QString());
        marks.BookMarkID[slot] = read.text(slotKey("BookMarkID", slot), QString());
    }
    // Read after the others, which keep their order.
    settings.NotesFolder = read.text(NotesFolderKey, QString());
}

// NotesFolder is not among the values written, so a full save leaves the stored folder as it is;
// only SaveNotesFolder changes it. A field added to UserSettings needs a line both here and in
// LoadSettings.
bool writeSettings(platform::SettingsStore& store, const UserSettings& settings)
{
    // The single writes report nothing back; success is known only from the sync at the end.
    const auto write = [&store](const QString& key, const QString& value) {
        store.WriteSetting(Application, Section, key, value);
    };
    const DisplaySettings& display = settings.display;
    write(QStringLiteral("ForeColor"), QString::number(display.ForeColor));
    write(QStringLiteral("BackColor"), QString::number(display.BackColor));
    write(QStringLiteral("FontName"), display.FontName);
    write(QStringLiteral("FontSize"), QString::number(display.FontSize));
    write(QStringLiteral("FontBold"), QString::number(display.FontBold));
    write(QStringLiteral("FontItalic"), QString::number(display.FontItalic));
    write(QStringLiteral("ParagraphsPerPage"), QString::number(display.ParagraphsPerPage));
    write(QStringLiteral("NoteHeight"), QString::number(display.NoteHeight));
    // Written as a word, which parseBoolean reads back; a number would be understood as well.
    write(QStringLiteral("ViewNote"), booleanText(display.ViewNote));
    write(CommunityNameKey, settings.CommunityName);

    const Bookmarks& marks = settings.bookmarks;
    for (int slot = 0; slot < Bookmarks::SlotCount; ++slot) {
        write(slotKey("BookMarkText", slot), marks.BookMarkText[slot]);
        write(slotKey("BookMarkSection", slot), marks.BookMarkSection[slot]);
        write(slotKey("BookMarkPage", slot), marks.BookMarkPage[slot]);
        write(slotKey("BookMarkID", slot), marks.BookMarkID[slot]);
    }

    return store.sync();
}

bool SaveSettings(platform::SettingsStore& store, const UserSettings& settings,
                  platform::Desktop& desktop)
{
    // Written and synced before events run, so a change that an event handler makes to the
    // settings is not part of this save.
    const bool written = writeSettings(store, settings);
    desktop.processEvents();
    return written;
}

std::optional<platform::SettingsDamage> settingsDamage(platform::SettingsStore& store)
{
    return store.damage(Application);
}

// The feast wizard calls this on leaving its first step, so the name is stored without waiting for
// a full save.
bool SaveCommunityName(platform::SettingsStore& store, const QString& communityName)
{
    store.WriteSetting(Application, Section, CommunityNameKey, communityName);
    return store.sync();
}

bool SaveNotesFolder(platform::SettingsStore& store, const QString& folder)
{
    store.WriteSetting(Application, Section, NotesFolderKey, folder);
    return store.sync();
}
