// The record kinds whose readers are not in this tree yet: texture and lightmap records. Each
// answers as if its kind made no record (-1, nothing added, no rebuild), so the data-build driver
// runs whole meanwhile; the kinds' own functions take their place, one for one.
#pragma once

#include <cstdint>

namespace CorvAssets
{
class Database;
}

namespace databuild_pending
{
// False while these stand in for the kinds: no scanned source becomes a record of theirs.
constexpr bool kReadersMakeRecords = false;

int32_t GetTextureIndex(CorvAssets::Database& db, bool create, uint8_t kind, uint16_t zone, const char* name);

bool RebuildTexture(CorvAssets::Database& db, int32_t index);
bool RebuildLightmap(CorvAssets::Database& db, int32_t index);
} // namespace databuild_pending
