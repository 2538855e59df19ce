// Region build records: one per region with a layout source ("regionNNN.layout" of the zone
// kind), found by region number through a sorted index that catches up lazily, whose derived
// file is the region's distant scene (a low-detail model of the whole region seen from afar);
// and the two scene operations used on distant scenes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CorvInputFile;
class FileLoadJobRequest;
class NiAVObject;
class NiNode;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{
constexpr uint32_t kRegionRecordSize = 48;
// The words of a record: the dependency entry's offset (word 2) and the region number (word 3).
constexpr uint32_t kRegionDependencyWord = 2;
constexpr uint32_t kRegionNumberWord = 3;
constexpr size_t kRegionFileNameCapacity = 500;
constexpr int32_t kRegionRequestJobType = 0;
constexpr int32_t kRegionRequestPriority = 0x7fff;

// Makes the record of region `regionNumber` when its layout source is known and it has none.
void AddRegion(CorvAssets::Database& db, int32_t regionNumber);
// The record, or null for an index past the table.
uint8_t* GetRegion(CorvAssets::Database& db, int32_t index);
uint32_t GetRegionCount(CorvAssets::Database& db);
int32_t AppendRegion(CorvAssets::Database& db, uint8_t* record);
int32_t RegionNumberOf(const uint8_t* record);
// The distant scene path, truncated to kRegionFileNameCapacity characters; false with an empty
// text for an index past the table or a null record.
bool GetRegionFileName(CorvAssets::Database& db, int32_t index, char* out);
// Schedules the request and submits it for the distant scene; a request without one completes
// at once without loading.
void RequestRegionFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index);
// Loads the distant scene file and waits for it; no file for an index past the table.
std::unique_ptr<CorvInputFile>& LoadRegionFile(CorvAssets::Database& db, int32_t index,
                                               std::unique_ptr<CorvInputFile>& out);
// Distant scenes are never out of date here, and nothing makes them again.
bool RegionNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildRegion(CorvAssets::Database& db, int32_t index);

// The first object of the subtree, in child order, whose name begins with "fardraw" (any case).
NiAVObject* FindFarDrawObject(NiAVObject* object);
// Every triangle shape of the subtree is renamed "zone <zone> id <id> (<old name>)", given the
// colour shader when the factory has one, stripped of its properties and moved under `parent`.
void AttachDistantGeometry(NiNode* parent, NiAVObject* object, int32_t zone, int32_t id);
} // namespace tessmor
