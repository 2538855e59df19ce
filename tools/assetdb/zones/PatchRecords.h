// Terrain patch records of the database: one per (zone, column, row), each depending on the
// zone's "sector.dat" source, found through a sorted index that catches up lazily.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CorvInputFile;
class FileLoadJobRequest;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{

constexpr size_t kPatchRecordSize = 28;
constexpr size_t kPatchFileNameCapacity = 500;
constexpr int32_t kPatchRequestJobType = 3;
constexpr int32_t kPatchRequestPriority = 0x7fff;

class RegionLoader;

// The record's table index; creates the record when the key is new.
int32_t GetPatchIndex(CorvAssets::Database& db, uint16_t zone, uint8_t x, uint8_t y);
// The record, or null for an index past the table.
uint8_t* GetPatch(CorvAssets::Database& db, int32_t index);
// The patch image path, truncated to the capacity; false with an empty text for an index past
// the table.
bool GetPatchFileName(CorvAssets::Database& db, int32_t index, char* out,
                      size_t capacity = kPatchFileNameCapacity);

// Schedules the request and submits it for the patch image; a request without a patch image
// completes at once without loading.
void RequestPatchFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index);
// Loads the patch image and waits for it; no file for an index past the table or a failed load.
std::unique_ptr<CorvInputFile>& LoadPatchFile(CorvAssets::Database& db, int32_t index,
                                              std::unique_ptr<CorvInputFile>& out);
// Patch images are never out of date here, and nothing makes them again.
bool PatchNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildIHMPatch(CorvAssets::Database& db, int32_t index);

// The region's height sample at (x, y) of the patch at (column, row) of the region's sample grid.
struct PatchCursor
{
    const RegionLoader* region = nullptr;
    int32_t column = 0;
    int32_t row = 0;
};
float PatchHeightSample(const PatchCursor& cursor, int32_t x, int32_t y);

uint16_t PatchZone(const uint8_t* record);
uint8_t PatchColumn(const uint8_t* record);
uint8_t PatchRow(const uint8_t* record);
// The record's dependency entry (the record plus its offset word).
uint8_t* PatchDependency(uint8_t* record);
// The other byte order of the record's numeric fields: the leading 16-bit 1, the dependency offset,
// the zone and the four words of the dependency entry; the two bytes after the 1 and the column and
// row stay. The leading 1 tells which order the record is in, so the offset is read in that order
// and a second swap gives the record back. The entry is swapped only when it lies within `extent`
// bytes of the record start (a record made here is kPatchRecordSize bytes, its entry at 12).
void SwapPatchRecord(uint8_t* record, size_t extent = kPatchRecordSize);

} // namespace tessmor
