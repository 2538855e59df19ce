// The per-character settings file (folder 6 / account / shard / character, root
// "CharacterSettings"): the character's interface and game options, window layout, chat
// windows, key bindings, hotbars, macros and the UI's saved variables; and "agreement.xml", one
// per account, which records that the player accepted the login agreement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kCharacterSettingsVersion = "1.3";
inline constexpr const char* kAgreementFileName = "agreement.xml";
inline constexpr uint32_t kAgreementStamp = 1470235741;

// The character's file path under the settings folder; each name passes through the one
// path-component sanitiser, so no name can lead outside its folder. Empty without a folder.
std::string GetCharacterSettingsPath(const std::string& account, const std::string& shard,
                                     const std::string& character);
std::string GetAgreementPath(const std::string& account);

// Reads the character's file (or sets the per-character defaults when there is none), pushes
// the settings to the scripts and posts 0x20012 and 0x20014.
void LoadCharacterSettings(const std::string& account, const std::string& shard,
                           const std::string& character);
// Writes the character's file from the record and the script tables, unless the start-up failed;
// posts 0x20012. False when it was not written.
bool SaveCharacterSettings(const std::string& account, const std::string& shard,
                           const std::string& character);
// Reads a character file's text over the record and the script tables; true when it was a valid
// file of the current version.
bool ReadCharacterSettingsText(std::string_view text);
// The text SaveCharacterSettings writes.
std::string FormatCharacterSettingsText();

// When play ends: the open containers, paperdolls and windows into the record.
void CollectOpenWindows();
// After that: the character's script tables emptied, "GumpData" removed.
void ClearCharacterScriptVariables();

// For the login's account: whether its agreement file holds the current stamp.
bool IsAgreementAccepted();
bool IsAgreementAccepted(const std::string& account);
// Records the acceptance for the login's account. False without an account or on a write failure.
bool WriteAgreementAccepted();
bool WriteAgreementAccepted(const std::string& account);
