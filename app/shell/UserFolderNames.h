// The names of the user's folders, by localized string id, in the system locale's language.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kFolderNameProduct = 1077945;      // N1
constexpr uint32_t kFolderNameClient = 1111879;       // N2
constexpr uint32_t kFolderNameSettings = 1077947;     // N3
constexpr uint32_t kFolderNameShaderCache = 1077948;  // N4
constexpr uint32_t kFolderNameScreenshots = 1077949;  // N5
constexpr uint32_t kFolderNameSharedFirst = 1077946;  // first half of N6
constexpr uint32_t kFolderNameSharedSecond = 1095192; // second half of N6

// The text of a folder-name string in UTF-8; empty for an unknown id or without language settings.
std::string GetFolderNameText(uint32_t stringId);
