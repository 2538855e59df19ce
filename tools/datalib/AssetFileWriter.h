// Writers of the asset loader's small files (string dictionary, precache list) for the data
// builders, tests, benchmarks and fuzz seeds.
#pragma once

#include "files/assets/AssetKey.h"

#include <cstdint>
#include <string>
#include <vector>

// "Build/StringDictionary/string_dictionary.bin": 8-byte header, u32 count, u16 maximum length,
// then u16 length and the bytes of each string. `countOverride` writes another count.
std::vector<uint8_t> MakeStringDictionary(const std::vector<std::string>& strings, uint16_t maximumLength,
                                          int64_t countOverride = -1);
// "Data/PreCacheList.dat": 8 bytes per key, number then type word, little-endian.
std::vector<uint8_t> MakeKeyList(const std::vector<AssetKey>& keys);
std::vector<uint8_t> TextBytes(const std::string& text);
