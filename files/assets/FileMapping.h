// The answer of every file-name mapper: which archive file holds an asset and in which form.
#pragma once

#include <cstdint>
#include <string>

// Storage formats of the asset map, the loader configuration and IResourceType::GetFormat.
constexpr uint32_t kFormatRaw = 0;
constexpr uint32_t kFormatPacked = 1;

struct FileMapping
{
    uint64_t assetId = 0;
    uint8_t resourceTypeId = 0;
    std::string fileName;
    uint32_t packed = kFormatRaw;

    void Clear() { *this = FileMapping{}; }
};
