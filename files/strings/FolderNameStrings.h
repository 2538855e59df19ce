// The localized string ids that name the user's folders; the shell reads their texts, the
// demonstration data writes them.
#pragma once

#include <cstdint>

constexpr uint32_t kFolderNameProduct = 1077945;      // N1
constexpr uint32_t kFolderNameClient = 1111879;       // N2
constexpr uint32_t kFolderNameSettings = 1077947;     // N3
constexpr uint32_t kFolderNameShaderCache = 1077948;  // N4
constexpr uint32_t kFolderNameScreenshots = 1077949;  // N5
constexpr uint32_t kFolderNameSharedFirst = 1077946;  // first half of N6
constexpr uint32_t kFolderNameSharedSecond = 1095192; // second half of N6
