// Lightmap records of the database: one per "lmin" lightmap source, each naming its ".lmp" page
// file under the lightmaps folder. Nothing builds lightmaps here, so a record keeps its unbuilt
// values; beside the records sit the small helpers of lightmap pages (page-size agreement, the
// colour channel as a byte).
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

constexpr size_t kLightmapRecordSize = 40;
constexpr size_t kLightmapFileNameCapacity = 500;
constexpr int32_t kLightmapRequestJobType = 4;
constexpr int32_t kLightmapRequestPriority = 0x7fff;
// Record layout: four words and one word that only a build fills, the dependency entry of the
// "lmin" source, and a last word that is -1 until built.
constexpr size_t kLightmapWordOffset = 16;
constexpr size_t kLightmapDependencyOffset = 20;
constexpr size_t kLightmapLastOffset = 36;

// The record of the "lmin" source (name, zone) of the lightmap kind, created with the source when
// `create` is set; -1 when there is no such source.
int32_t GetLightmapIndex(CorvAssets::Database& db, bool create, uint16_t zone, const char* name);
// The record, or null for an index past the table.
uint8_t* GetLightmap(CorvAssets::Database& db, int32_t index);
uint32_t GetLightmapCount(const CorvAssets::Database& db);
// Appends a record (owned by the table from now on) and answers its index.
int32_t AppendLightmap(CorvAssets::Database& db, uint8_t* record);
void CopyLightmapRecord(uint8_t* destination, const uint8_t* source);
// The source index in the record's dependency entry.
int32_t LightmapSource(const uint8_t* record);

// The page file path, truncated to the capacity; false with an empty text for an index past the
// table, a null record or a source without a name.
bool GetLightmapFileName(CorvAssets::Database& db, int32_t index, char* out,
                         size_t capacity = kLightmapFileNameCapacity);
// Schedules the request and submits it for the page file; a request with nothing to load is not
// submitted and completes at once. Takes no lock: the data-build mode runs on one thread.
void RequestLightmapFile(int32_t index, FileLoadJobRequest* request, CorvAssets::Database& db);
// Loads the page file and waits for it; no file for an index without one or a failed load.
std::unique_ptr<CorvInputFile>& LoadLightmapFile(CorvAssets::Database& db, int32_t index,
                                                 std::unique_ptr<CorvInputFile>& out);
// Lightmaps are never out of date here, and nothing builds them.
bool LightmapNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildLightmap(CorvAssets::Database& db, int32_t index);

// Byte-order reversal: the dependency entry's four words and the word at 16, or that word alone.
void SwapLightmapRecord(uint8_t* record);
void SwapLightmapWord(uint8_t* record);

// A page description: two words at 8 and 12 that must match the caller's, and the page's width
// and height (16-bit) at 16 and 18.
struct LightmapPageSize
{
    uint16_t width = 0;
    uint16_t height = 0;
};
// Whether the page belongs to (first, second) and has the chosen size. A chosen size of (0, 0)
// adopts the page's size when both sides are non-zero powers of two.
bool AgreePageSize(const uint8_t* page, LightmapPageSize& chosen, uint32_t first, uint32_t second);

// A colour channel in 0..1 as a byte: the integer part of x * 255 + 0.5, clamped to 0..255
// (a NaN gives 0).
uint8_t ChannelToByte(float x);

} // namespace tessmor
