// The comma-separated tables of a zone folder: grass models and placements, the texture layers of
// the zone's patches, the nif table that turns the zone's nif numbers into fixture records, and
// the placed fixtures. Malformed lines are skipped; a missing table gives no rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tessmor
{

class RegionLoader;
struct FixturePlacement;
struct RegionZone;

// The zone's nif number to a fixture index.
using NifTable = std::unordered_map<int32_t, int32_t>;
// A fixture index to the first placement of that fixture in the region being loaded.
using FirstUseTable = std::unordered_map<int32_t, FixturePlacement*>;
// GrassDefs.csv of one zone: definition id to the region's model index.
using GrassDefinitionTable = std::unordered_map<int32_t, int32_t>;

// GrassDefs.csv and GrassPlacements.csv of zone n into the region's grass lists.
void ReadGrassTables(RegionLoader& region, int32_t zone);
// textures.csv into the zone's patches; false when the file is missing.
bool ReadTextureLayers(RegionLoader& region, RegionZone& zone);
NifTable ReadNifTable(int32_t zone);
// fixtures.csv into placements in the region's octree.
void ReadFixtures(RegionLoader& region, RegionZone& zone, const NifTable& nifs, FirstUseTable& firstUses,
                  std::vector<FixturePlacement*>& heightFit);

// The same readers over a table already in memory.
void ParseGrassDefinitions(const char* text, size_t length, RegionLoader& region,
                           GrassDefinitionTable& local);
void ParseGrassPlacements(const char* text, size_t length, RegionLoader& region, int32_t zone,
                          const GrassDefinitionTable& local);
void ParseTextureLayers(const char* text, size_t length, RegionZone& zone);
void ParseNifTable(const char* text, size_t length, NifTable& table);
void ParseFixtures(const char* text, size_t length, RegionLoader& region, RegionZone& zone,
                   const NifTable& nifs, FirstUseTable& firstUses, std::vector<FixturePlacement*>& heightFit);

} // namespace tessmor
