// A Blob holding a copy of test bytes, in a buffer of the file system's allocator as the asset
// manager's loads have it.
#pragma once

#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <memory>
#include <vector>

inline std::shared_ptr<Blob> MakeBlobFromBytes(const std::vector<uint8_t>& bytes)
{
    auto blob = std::make_shared<Blob>();
    if (bytes.empty())
        return blob;
    auto* data = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
    std::memcpy(data, bytes.data(), bytes.size());
    blob->Assign(data, static_cast<uint32_t>(bytes.size()));
    return blob;
}
