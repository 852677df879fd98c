// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/settings/settingsstore.h"

#include <QString>

#include <array>
#include <optional>

namespace platform {
class Desktop;
class SettingsStore;
} // namespace platform

// The reader's display preferences, held for the whole run.
struct DisplaySettings {
    QString FontName;
    qint16 FontSize = 0;
    qint16 FontBold = 0;   // 0 normal, any other value bold
    qint16 FontItalic = 0; // 0 upright, any other value italic
    qint16 ParagraphsPerPage = 0;
    qint32 ForeColor = 0; // red + 256 * green + 65536 * blue
    qint32 BackColor = 0;
    qint16 NoteHeight = 0; // twips
    bool ViewNote = false;

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

// Ten bookmark slots; 0 to 8 are the reader's nine bookmarks, 9 is carried
// through unchanged.
struct Bookmarks {
    static constexpr int SlotCount = 10;
    std::array<QString, SlotCount> BookMarkText;
    std::array<QString, SlotCount> BookMarkSection;
    std::array<QString, SlotCount> BookMarkPage;
    std::array<QString, SlotCount> BookMarkID; // held as text, as stored

    friend bool operator==(const Bookmarks&, const Bookmarks&) = default;
};

// Everything kept between runs in the settings store.
struct UserSettings {
    DisplaySettings display;
    Bookmarks bookmarks;
    QString CommunityName;
    // The folder a sync tool keeps the same on the reader's machines, where
    // the notes are kept in step; empty when none is set.
    QString NotesFolder;

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// Reads every value from the store. A value that is absent, is not a whole
// number where one is wanted, does not fit its field, or is a
// ParagraphsPerPage outside 1 to 10 gets that field's default.
void LoadSettings(platform::SettingsStore& store, UserSettings& settings);
// Writes every value to the store and syncs it, then lets pending window
// events run once. False when the store could not be written.
bool SaveSettings(platform::SettingsStore& store, const UserSettings& settings,
                  platform::Desktop& desktop);
// The same without running window events, for when there are none to run.
bool writeSettings(platform::SettingsStore& store, const UserSettings& settings);

// How the settings file was damaged when LoadSettings read it, if it was.
std::optional<platform::SettingsDamage> settingsDamage(platform::SettingsStore& store);

// Writes the community name alone to the store, under the key SaveSettings
// uses, and syncs it. False when the store could not be written.
bool SaveCommunityName(platform::SettingsStore& store, const QString& communityName);

// Writes the notes folder alone to the store ("NotesFolder") and syncs it:
// it is written when it is chosen, never at exit, so that nothing changes
// in the store of a reader who never sets one. False when the store could
// not be written.
bool SaveNotesFolder(platform::SettingsStore& store, const QString& folder);
