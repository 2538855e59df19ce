// "UserSettings.xml" in the user-settings folder: the machine's settings (display, graphics,
// audio, language, the last login choices, chat filters, waypoint display, performance), read
// once at start-up and written again whenever they are confirmed.
#pragma once

#include <string>
#include <string_view>

// The file's name, beside the settings folder.
inline constexpr const char* kUserSettingsFileName = "UserSettings.xml";
// The only version read; a file of another version is ignored as a whole.
inline constexpr const char* kUserSettingsVersion = "1.3";
// Posted when a settings file has been read.
inline constexpr unsigned kUserSettingsUpdatedEvent = 0x20011;

// Resets the record and reads the file from the settings folder. True when a valid file was read;
// otherwise the defaults stay and the first-run flag stays set. A missing, damaged or foreign
// file is never an error the user sees.
bool LoadUserSettings();
// Reads the settings from the text of a settings file over the record as it stands (the record is
// not reset first). True when the text was a valid settings file.
bool ReadUserSettingsText(std::string_view text);

// Writes the whole file, unless the start-up failed. False when it could not be written.
bool SaveUserSettings();
// The text SaveUserSettings writes, formatted in the "C" locale.
std::string FormatUserSettingsText();

// The English name of a language id as the file writes it; null for an unknown id.
const char* GetLanguageFileName(int languageId);
// The language id of a name in the file (any letter case); 0 for an unknown name.
int ParseLanguageFileName(const char* name);
