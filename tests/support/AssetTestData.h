// Builders of the asset loader's files for tests, benchmarks and fuzz seeds (string
// dictionary, precache list), and a working folder that a test runs inside, with every archive
// unmounted and the asset manager destroyed at its end.
#pragma once

#include "files/assets/AssetKey.h"
#include "tests/support/ScopedTempFolder.h"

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

class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder();
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const ScopedTempFolder& Folder() const { return m_folder; }
    const std::string& Path() const { return m_folder.Path(); }

private:
    ScopedTempFolder m_folder;
    std::string m_previous;
};
