// The settings mirror in the UI's script variables: every field of the settings record under
// SystemData.Settings (the login memory under UserData.Settings.Login), pushed when the record
// changes and read back, applied and saved when the UI reports a change.
#pragma once

#include <cstdint>

// Posted on the application's event processor when the script side should refresh.
inline constexpr uint32_t kUserSettingsUpdatedEventId = 0x20011;
inline constexpr uint32_t kCharacterSettingsUpdatedEventId = 0x20012;
inline constexpr uint32_t kWindowsSettingsUpdatedEventId = 0x20014;
// Queued for the UI when the name display changes.
inline constexpr uint32_t kShowNamesUpdatedEventId = 0x10035;

// Creates the tables and named constants, registers "Settings.LoadChatSettings" and pushes every
// setting. Run when the UI starts, once a script-variable host is set.
void RegisterSettingsVariables();
// Every field of the record into the script variables; with postEvent, then 0x20011.
void PushSettingsToScript(bool postEvent);
// The Resolution table alone.
void PushResolutionSettings(bool postEvent);
// The chat windows at SystemData.Settings.Chat, written without binding variables.
void PushChatSettings();
// Reads the script variables back, applies what changed and saves both settings files. True when
// the interface settings changed (0x20014 was posted).
bool ApplySettingsFromScript();
// The answers to the one-time legacy questions.
void ProcessQueryWindowSelections();
// The character's file when the login names a character, then "UserSettings.xml".
void SaveAllSettings();
