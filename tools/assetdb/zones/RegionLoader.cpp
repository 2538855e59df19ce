// Loading a region from its zone source files: the zones, the terrain patches made from the zone maps, the
// fixtures and the grass.
#include "tools/assetdb/zones/RegionLoader.h"

#include "assetdb/database/Database.h"
#include "core/text/SafeString.h"
#include "files/fs/IniReader.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"
#include "tools/assetdb/image/PcxImage.h"
#include "tools/assetdb/zones/RegionLayout.h"
#include "tools/assetdb/zones/ZoneMessages.h"
#include "tools/assetdb/zones/ZoneTables.h"

#include <algorithm>
#include <limits>

namespace tessmor
{
namespace
{
constexpr int32_t kLastZone = 999;

// An INI file read whole into memory, with a reader over it.
class IniFile
{
public:
    bool Open(int32_t zone, const char* name)
    {
        if (!ReadZoneFile(zone, nullptr, name, "dat", m_bytes))
            return false;
        const size_t size = std::min<size_t>(m_bytes.size(), std::numeric_limits<int32_t>::max());
        m_buffer = std::make_unique<TextBuffer>(reinterpret_cast<const char*>(m_bytes.data()),
                                                static_cast<int32_t>(size));
        m_reader = std::make_unique<IniReader>(m_buffer.get());
        return true;
    }
    bool FindSection(const char* name) { return m_reader->FindSection(name); }
    // Whether the key is in the current section; its value as a decimal integer (0 when the text
    // is not a number), or the default when absent.
    bool Int(const char* key, int32_t& value, int32_t defaultValue)
    {
        char text[31];
        if (!m_reader->GetValue(key, text, sizeof(text)))
        {
            value = defaultValue;
            return false;
        }
        value = 0;
        ParseInt32Text(text, &value);
        return true;
    }
    int32_t Int(const char* key, int32_t defaultValue)
    {
        int32_t value = 0;
        Int(key, value, defaultValue);
        return value;
    }
    std::string String(const char* key, const std::string& defaultValue)
    {
        char text[256];
        m_reader->GetString(key, text, sizeof(text), defaultValue.c_str());
        return text;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<TextBuffer> m_buffer;
    std::unique_ptr<IniReader> m_reader;
};

struct ZoneMaps
{
    PcxImage terrain;
    PcxImage offset;
    PcxImage holes;
    bool haveTerrain = false;
    bool haveOffset = false;
    bool haveHoles = false;
};

uint8_t Pixel(const PcxImage& image, int32_t row, int32_t column)
{
    const int32_t width = image.Width();
    row = std::min(row, image.Height() - 1);
    column = std::min(column, width - 1);
    return image
        .Pixels()[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
}

bool Usable(const PcxImage& image)
{
    return image.Width() > 0 && image.Height() > 0 &&
           image.Pixels().size() >= static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
}

void FillPatch(RegionPatch& patch, const ZoneMaps& maps, int32_t scaleFactor, int32_t offsetFactor)
{
    if (maps.haveTerrain && maps.haveOffset)
    {
        // Each map is clamped to its own size, so maps of different sizes never read past either.
        for (int32_t r = 0; r < kPatchSamples; ++r)
        {
            const int32_t row = patch.localY * kPatchSamples + r;
            for (int32_t c = 0; c < kPatchSamples; ++c)
            {
                const int32_t column = patch.localX * kPatchSamples + c;
                const int64_t sum = int64_t{Pixel(maps.terrain, row, column)} * scaleFactor +
                                    int64_t{Pixel(maps.offset, row, column)} * offsetFactor;
                patch.heights[r * kPatchSamples + c] = static_cast<float>(-sum);
            }
        }
    }
    if (maps.haveHoles)
    {
        for (int32_t r = 0; r < kPatchHoles; ++r)
        {
            for (int32_t c = 0; c < kPatchHoles; ++c)
            {
                const uint8_t value =
                    Pixel(maps.holes, patch.localY * kPatchHoles + r, patch.localX * kPatchHoles + c);
                patch.holes[r * kPatchHoles + c] = value < 128 ? 1 : 0;
            }
        }
    }
}

class Loading
{
public:
    Loading(RegionLoader& region, bool terrain, bool textures, bool fixtures, bool grass)
        : m_region(region), m_terrain(terrain), m_textures(textures), m_fixtures(fixtures), m_grass(grass)
    {
        SafeFormat(m_regionName, sizeof(m_regionName), "region%03d", region.number);
    }

    // False when the region cannot be loaded at all.
    bool Run()
    {
        if (!m_zones.Open(0, "zones") || !m_zones.FindSection(m_regionName))
            return false;
        const LayoutResult layout = ReadRegionLayout(m_region.number, m_regionName, m_layout);
        if (layout == LayoutResult::Failed)
            return false;
        m_haveLayout = layout == LayoutResult::Read;
        m_region.skydome = m_zones.String("skydome", "sky_default");
        m_region.minimapSky = m_zones.String("minimap_sky", m_region.skydome);
        for (int32_t n = 1; n <= kLastZone; ++n)
            LoadZone(n);
        FitHeights();
        return true;
    }

private:
    void LoadZone(int32_t n)
    {
        const int32_t region = m_region.number;
        char section[40];
        SafeFormat(section, sizeof(section), "zone%03d", n);
        int32_t enabled = 0;
        int32_t zoneRegion = 0;
        const bool takesPart = m_zones.FindSection(section) && m_zones.Int("enabled", enabled, 0) &&
                               enabled != 0 && m_zones.Int("region", zoneRegion, 0) && zoneRegion == region;
        if (!takesPart)
        {
            if (m_haveLayout && m_layout.count(n) != 0)
                ZoneMessage("\nERROR: zone %d found in %s.layout but not in region %d of zones.dat\n", n,
                            m_regionName, region);
            return;
        }
        int32_t type = -1;
        if (!m_zones.Int("type", type, -1) || type != 0)
        {
            ZoneMessage(
                "RegionLoader: can't handle anything but terrain zones right now; zone %d (region %d) has "
                "type %d\n",
                n, region, type);
            return;
        }

        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        if (m_haveLayout)
        {
            const auto placed = m_layout.find(n);
            if (placed == m_layout.end())
            {
                ZoneMessage("\nERROR: zone %d not found in %s.layout but listed in region %d of zones.dat\n",
                            n, m_regionName, region);
                return;
            }
            int32_t offset = 0;
            if ((m_zones.Int("region_offset_x", offset, 0) && offset != placed->second.first) ||
                (m_zones.Int("region_offset_y", offset, 0) && offset != placed->second.second))
            {
                ZoneMessage("\nERROR: zone %d has different location in %s.layout and zones.dat\n", n,
                            m_regionName);
                return;
            }
            x = placed->second.first;
            y = placed->second.second;
            width = m_zones.Int("width", 0);
            height = m_zones.Int("height", 0);
        }
        else
        {
            const bool haveX = m_zones.Int("region_offset_x", x, 0);
            const bool haveY = m_zones.Int("region_offset_y", y, 0);
            const bool haveWidth = m_zones.Int("width", width, 0);
            const bool haveHeight = m_zones.Int("height", height, 0);
            if (!haveX || !haveY || !haveWidth || !haveHeight)
            {
                ZoneMessage("RegionLoader: zone %d (region %d) has missing position or sizes\n", n, region);
                return;
            }
        }

        auto zone = std::make_unique<RegionZone>();
        zone->region = &m_region;
        zone->number = n;
        zone->serverEnabled = m_zones.Int("serverEnabled", 0) != 0;
        zone->zoneInside = m_zones.Int("zoneInside", 0) != 0;
        zone->noMount = m_zones.Int("noMount", 0) != 0;
        zone->distantTerrainEnabled = m_zones.Int("distantterrainenabled", 1) != 0;
        zone->tier = m_zones.Int("tier", 0);
        zone->pairing = m_zones.Int("pairing", 0);
        zone->skydome = m_zones.String("skydome", m_region.skydome);

        IniFile sector;
        if (!sector.Open(n, "sector"))
            return;
        if (sector.FindSection("main"))
            zone->skydome = sector.String("skydome", zone->skydome);
        int32_t sizeX = 0;
        int32_t sizeY = 0;
        const bool sized = sector.FindSection("sectorsize") && sector.Int("sizex", sizeX, 0) &&
                           sector.Int("sizey", sizeY, 0);
        // A zone holds at most 8 x 8 patches; a larger one is refused like a misplaced one.
        if (!sized || sizeX < 1 || sizeY < 1 || sizeX > kZoneMaxSectors || sizeY > kZoneMaxSectors || x < 0 ||
            y < 0 || x + sizeX > kRegionSectors || y + sizeY > kRegionSectors)
        {
            ZoneMessage("\nERROR: Zone %d in region %d has invalid size/position\n", n, region);
            return;
        }
        if ((width != 0 && width != sizeX) || (height != 0 && height != sizeY))
        {
            ZoneMessage(
                "\nERROR: Zone %d in region %d has inconsistent sizes between zones.dat and sector.dat\n", n,
                region);
            return;
        }
        zone->x0 = x;
        zone->y0 = y;
        zone->x1 = x + sizeX;
        zone->y1 = y + sizeY;

        ZoneMaps maps;
        int32_t scaleFactor = 8;
        int32_t offsetFactor = 128;
        if (m_terrain)
        {
            if (sector.FindSection("terrain"))
            {
                scaleFactor = sector.Int("scalefactor", 8);
                offsetFactor = sector.Int("offsetfactor", 128);
            }
            maps.haveTerrain = LoadZoneMap(n, "terrain", maps.terrain) && Usable(maps.terrain);
            if (!maps.haveTerrain)
            {
                ZoneMessage("RegionLoader: Could not load terrain.pcx for zone %d/region %d\n", n, region);
                return;
            }
            maps.haveOffset = LoadZoneMap(n, "offset", maps.offset) && Usable(maps.offset);
            if (!maps.haveOffset)
            {
                ZoneMessage("RegionLoader: Could not load offset.pcx for zone %d/region %d\n", n, region);
                return;
            }
            maps.haveHoles = LoadZoneMap(n, "holemap", maps.holes) && Usable(maps.holes);
        }
        if (m_grass)
            ReadGrassTables(m_region, n);

        std::vector<std::pair<int32_t, int32_t>> placedCells;
        for (int32_t j = 0; j < sizeY; ++j)
        {
            for (int32_t i = 0; i < sizeX; ++i)
            {
                if (const RegionPatch* there = m_region.PatchAt(x + i, y + j))
                {
                    ZoneMessage("RegionLoader: Patch overlap for region %d (zones %d and %d)\n", region, n,
                                there->zoneNumber);
                    continue;
                }
                auto* patch = new RegionPatch;
                patch->zone = zone.get();
                patch->zoneNumber = n;
                patch->localX = i;
                patch->localY = j;
                patch->regionX = x + i;
                patch->regionY = y + j;
                FillPatch(*patch, maps, scaleFactor, offsetFactor);
                zone->patches[j * kZoneMaxSectors + i] = patch;
                m_region.SetPatch(x + i, y + j, patch);
                placedCells.emplace_back(x + i, y + j);
            }
        }

        if (m_textures && !ReadTextureLayers(m_region, *zone))
        {
            ZoneMessage("RegionLoader: Could not open textures.csv for zone %d/region %d\n", n, region);
            // The dropped zone's patches leave the grid with it.
            for (const auto& [cellX, cellY] : placedCells)
                m_region.RemovePatch(cellX, cellY);
            return;
        }
        if (m_fixtures)
        {
            const NifTable nifs = ReadNifTable(n);
            ReadFixtures(m_region, *zone, nifs, m_firstUses, m_heightFit);
        }
        m_region.zones[n] = std::move(zone);
    }

    void FitHeights()
    {
        for (auto p = m_heightFit.rbegin(); p != m_heightFit.rend(); ++p)
        {
            FixturePlacement& placement = **p;
            const RegionZone& zone = *placement.zone;
            const float x = static_cast<float>(zone.x0) * kSectorUnits + placement.position[0];
            const float y = static_cast<float>(zone.y0) * kSectorUnits + placement.position[1];
            const float h = m_region.HeightAt(x, y);
            const float d = h - placement.position[2];
            placement.box.min[2] += d;
            placement.box.max[2] += d;
            placement.position[2] = h;
            m_region.fixtures.Update(&placement);
        }
    }

    RegionLoader& m_region;
    const bool m_terrain;
    const bool m_textures;
    const bool m_fixtures;
    const bool m_grass;
    char m_regionName[30] = {};
    IniFile m_zones;
    LayoutTable m_layout;
    bool m_haveLayout = false;
    FirstUseTable m_firstUses;
    std::vector<FixturePlacement*> m_heightFit;
};

void DeleteRegionLoader(RegionLoader* region)
{
    delete region;
}
} // namespace

std::unique_ptr<RegionLoader> RegionLoader::Load(int32_t regionNumber, bool loadTerrain, bool loadTextures,
                                                 bool loadFixtures, bool loadGrass)
{
    if (loadFixtures || loadGrass)
        loadTerrain = true;
    auto region = std::make_unique<RegionLoader>();
    region->number = regionNumber;
    Loading loading(*region, loadTerrain, loadTextures, loadFixtures, loadGrass);
    if (!loading.Run())
        return nullptr;
    region->terrainLoaded = loadTerrain;
    region->texturesLoaded = loadTextures;
    region->fixturesLoaded = loadFixtures;
    region->grassLoaded = loadGrass;
    return region;
}

} // namespace tessmor

tessmor::RegionLoader* CorvAssets::Database::GetRegionLoader(int32_t regionNumber, bool loadTerrain,
                                                             bool loadTextures, bool loadFixtures,
                                                             bool loadGrass)
{
    tessmor::RegionLoader* cached = regionLoader;
    if (cached != nullptr && cached->number == regionNumber && (!loadTerrain || cached->terrainLoaded) &&
        (!loadTextures || cached->texturesLoaded) && (!loadFixtures || cached->fixturesLoaded) &&
        (!loadGrass || cached->grassLoaded))
        return cached;
    delete cached;
    regionLoader = nullptr;
    regionLoaderDeleter = &tessmor::DeleteRegionLoader;
    regionLoader =
        tessmor::RegionLoader::Load(regionNumber, loadTerrain, loadTextures, loadFixtures, loadGrass)
            .release();
    return regionLoader;
}
