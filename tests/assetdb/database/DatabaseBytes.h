// Loads database file bytes the way Load does after the open: from a file-system buffer.
#pragma once

#include "assetdb/database/Database.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <vector>

inline bool LoadDatabaseBytes(CorvAssets::Database& db, const std::vector<uint8_t>& bytes)
{
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return db.LoadFromMemory(buffer, static_cast<uint32_t>(bytes.size()), false, true);
}
