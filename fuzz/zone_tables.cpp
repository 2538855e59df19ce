// Fuzzes the zone source readers of the region loader: the first byte chooses the region layout
// file, the grass tables, textures.csv, nifs.csv or fixtures.csv; the rest is the file. Placed
// fixtures go through the octree, whose rings are walked afterwards.
#include "tools/assetdb/zones/FixtureOctree.h"
#include "tools/assetdb/zones/RegionLayout.h"
#include "tools/assetdb/zones/RegionLoader.h"
#include "tools/assetdb/zones/ZoneTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A copy of exactly the given bytes, so that any read past them is caught.
    const std::vector<char> text(data + 1, data + size);
    const char* bytes = text.data();
    tessmor::RegionLoader region;
    tessmor::RegionZone zone;
    zone.region = &region;
    zone.number = 1;
    zone.x0 = 1;
    zone.y0 = 2;
    zone.x1 = 9;
    zone.y1 = 10;
    for (int j = 0; j < tessmor::kZoneMaxSectors; ++j)
    {
        for (int i = 0; i < tessmor::kZoneMaxSectors; i += 2)
        {
            auto* patch = new tessmor::RegionPatch;
            patch->zone = &zone;
            zone.patches[j * tessmor::kZoneMaxSectors + i] = patch;
            region.SetPatch(zone.x0 + i, zone.y0 + j, patch);
        }
    }
    switch (data[0] % 5)
    {
    case 0:
    {
        tessmor::LayoutTable table;
        tessmor::ParseRegionLayout(bytes, text.size(), "region001", table);
        for (const auto& [number, place] : table)
        {
            if (number < 1 || number > 999 || place.first < 0 || place.first > 255 || place.second < 0 ||
                place.second > 255)
                __builtin_trap();
        }
        break;
    }
    case 1:
    {
        tessmor::GrassDefinitionTable local;
        tessmor::ParseGrassDefinitions(bytes, text.size(), region, local);
        tessmor::ParseGrassPlacements(bytes, text.size(), region, 1, local);
        for (const tessmor::GrassPlacement& grass : region.grassPlacements)
        {
            if (grass.modelIndex < 0 || static_cast<size_t>(grass.modelIndex) >= region.grassModels.size())
                __builtin_trap();
        }
        break;
    }
    case 2:
        tessmor::ParseTextureLayers(bytes, text.size(), zone);
        break;
    case 3:
    {
        tessmor::NifTable table;
        tessmor::ParseNifTable(bytes, text.size(), table);
        break;
    }
    default:
    {
        // Every nif number a line may name resolves, to fixture -1 (no database here).
        tessmor::NifTable table;
        for (int32_t n = -2; n < 64; ++n)
            table[n] = -1;
        tessmor::FirstUseTable firstUses;
        std::vector<tessmor::FixturePlacement*> heightFit;
        tessmor::ParseFixtures(bytes, text.size(), region, zone, table, firstUses, heightFit);
        for (tessmor::FixturePlacement* placement : heightFit)
        {
            placement->box.min[2] -= 1.0f;
            placement->box.max[2] -= 1.0f;
            region.fixtures.Update(placement);
        }
        std::vector<tessmor::FixturePlacement*> flagged;
        region.fixtures.CollectFlaggedPlacements(flagged);
        for (const tessmor::FixturePlacement* placement : flagged)
        {
            if (!tessmor::FixtureOctree::LooselyFits(placement->box, *placement->owner))
                __builtin_trap();
        }
        break;
    }
    }
    return 0;
}
