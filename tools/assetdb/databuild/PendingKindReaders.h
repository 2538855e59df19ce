// The record kinds whose readers are not in this tree yet: texture records, the three sky kinds
// the scan hands sources to and the region build records. Each answers as if its kind made no
// record (-1, nothing added, no rebuild), so the data-build driver runs whole meanwhile; the
// kinds' own functions take their place, one for one.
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
int32_t GetSkyDomeIndex(CorvAssets::Database& db, bool create, const char* name);
int32_t GetSkyLightIndex(CorvAssets::Database& db, bool create, const char* name);
int32_t GetSkyPostIndex(CorvAssets::Database& db, bool create, const char* name);
int32_t GetSkyScheduleIndex(CorvAssets::Database& db, const char* name);
void AddRegion(CorvAssets::Database& db, int32_t regionNumber);

bool RebuildSkySchedule(CorvAssets::Database& db, int32_t index);
bool RebuildSkyDome(CorvAssets::Database& db, int32_t index);
bool RebuildSkyLight(CorvAssets::Database& db, int32_t index);
bool RebuildRegion(CorvAssets::Database& db, int32_t index);
bool RebuildTexture(CorvAssets::Database& db, int32_t index);
bool RebuildLightmap(CorvAssets::Database& db, int32_t index);
} // namespace databuild_pending
