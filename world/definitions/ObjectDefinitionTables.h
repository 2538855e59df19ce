// The names of the object definitions' tile flags and property ids, as the data files and
// scripts spell them.
#pragma once

#include <cstdint>

constexpr uint32_t kTileFlagNameCount = 41;
constexpr uint32_t kPropertyNameCount = 12;

// Entry i of the tile-flag table; "" and 0 past the end.
const char* GetTileFlagName(uint32_t index);
uint64_t GetTileFlagValue(uint32_t index);
// Entry i of the property table; "" and id 12 past the end.
const char* GetPropertyName(uint32_t index);
uint32_t GetPropertyId(uint32_t index);
