// The table of a character's settings: for each field of the interface, game-option and chat
// records that a character's file keeps or the script mirror publishes, a row of the settings
// schema (SettingsSchema.h). The character file's reader and writer, the character defaults and
// the mirror walk it; adding a per-character setting is one row in CharacterSettingsSchema.cpp.
#pragma once

#include "app/settings/SettingsSchema.h"

#include <cstdint>
#include <span>

struct UserSettings;

// Every row, in the file's writing order: "Interface", then "Options", then the rows only the
// mirror publishes.
std::span<const SettingField> GetCharacterSettingFields();
// "Interface" and "Options" in writing order, with what ends the reading of each.
std::span<const SettingsSection> GetCharacterSettingsSections();

// Every row whose flags include all of `required` takes its default (lists are emptied); rows
// with kSettingLegacyDefault take the legacy flag.
void ResetCharacterSettingFields(UserSettings& settings, uint32_t required, bool legacy = false);
