// Reading a zone folder's tables: grass, texture layers, the nif table and the placed fixtures.
#include "tools/assetdb/zones/ZoneTables.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SourceKinds.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <cmath>
#include <limits>
#include <string>

namespace tessmor
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kByteToUnit = 0.003921569f;
constexpr float kLargestFixtureCoordinate = 65535.9921875f;

// A reader over bytes in memory; the buffer views the bytes without copying them.
struct TableReader
{
    TableReader(const char* text, size_t length, int headerLines)
        : buffer(text, static_cast<int32_t>(length > static_cast<size_t>(std::numeric_limits<int32_t>::max())
                                                ? std::numeric_limits<int32_t>::max()
                                                : length)),
          lines(&buffer, headerLines)
    {
    }
    TextBuffer buffer;
    TextLineReader lines;
};

std::string LowerAscii(const char* text)
{
    std::string out = text;
    for (char& c : out)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ReadTable(int32_t zone, const char* folder, const char* name, std::vector<uint8_t>& bytes)
{
    return ReadZoneFile(zone, folder, name, "csv", bytes);
}

const char* Text(const std::vector<uint8_t>& bytes)
{
    return reinterpret_cast<const char*>(bytes.data());
}

void CopyMatrix(const NiMatrix3& m, float out[3][3])
{
    for (unsigned r = 0; r < 3; ++r)
    {
        for (unsigned c = 0; c < 3; ++c)
            out[r][c] = m.GetEntry(r, c);
    }
}
} // namespace

void ParseGrassDefinitions(const char* text, size_t length, RegionLoader& region, GrassDefinitionTable& local)
{
    TableReader reader(text, length, 1);
    while (reader.lines.NextLine())
    {
        const int32_t id = reader.lines.ReadInt(0);
        char name[256] = {};
        reader.lines.ReadField(name, sizeof(name));
        const std::string model = LowerAscii(name);
        const auto found = region.grassModelIndex.find(model);
        if (found != region.grassModelIndex.end())
        {
            local[id] = found->second;
            continue;
        }
        const int32_t index = static_cast<int32_t>(region.grassModels.size());
        local[id] = index;
        region.grassModelIndex.emplace(model, index);
        region.grassModels.push_back(model);
    }
}

void ParseGrassPlacements(const char* text, size_t length, RegionLoader& region, int32_t zone,
                          const GrassDefinitionTable& local)
{
    TableReader reader(text, length, 0);
    if (!reader.lines.NextLine())
        return;
    reader.lines.SkipField();
    if (reader.lines.ReadInt(0) != 1)
        return;
    reader.lines.NextLine();
    while (reader.lines.NextLine())
    {
        if (reader.lines.GetLine()[0] == 0)
            continue;
        const int32_t id = reader.lines.ReadInt(0);
        GrassPlacement grass;
        grass.x = reader.lines.ReadFloat(0.0f);
        grass.y = reader.lines.ReadFloat(0.0f);
        grass.rotation = static_cast<float>(reader.lines.ReadInt(0)) * kDegreesToRadians;
        grass.scale = static_cast<float>(reader.lines.ReadInt(0)) * 0.01f;
        grass.flag = reader.lines.ReadInt(0) != 0;
        grass.zone = zone;
        if (!std::isfinite(grass.x) || !std::isfinite(grass.y))
            continue;
        const auto found = local.find(id);
        grass.modelIndex = found != local.end() ? found->second : id;
        if (grass.modelIndex >= 0 && static_cast<size_t>(grass.modelIndex) < region.grassModels.size())
            region.grassPlacements.push_back(grass);
    }
}

void ReadGrassTables(RegionLoader& region, int32_t zone)
{
    GrassDefinitionTable local;
    std::vector<uint8_t> bytes;
    if (ReadTable(zone, nullptr, "GrassDefs", bytes))
        ParseGrassDefinitions(Text(bytes), bytes.size(), region, local);
    if (ReadTable(zone, nullptr, "GrassPlacements", bytes))
        ParseGrassPlacements(Text(bytes), bytes.size(), region, zone, local);
}

void ParseTextureLayers(const char* text, size_t length, RegionZone& zone)
{
    TableReader reader(text, length, 1);
    TextLineReader& line = reader.lines;
    while (line.NextLine())
    {
        if (line.GetLine()[0] == 0)
            continue;
        int32_t i = 0;
        int32_t j = 0;
        if (!line.TryReadInt(&i, 0) || !line.TryReadInt(&j, 0))
            continue;
        if (i < 0 || i >= zone.x1 - zone.x0 || j < 0 || j >= zone.y1 - zone.y0)
            continue;
        char name[255] = {};
        if (!line.ReadField(name, sizeof(name)) || name[0] == 0)
            continue;
        PatchTextureLayer layer;
        layer.name = name;
        layer.float3 = line.ReadFloat(0.0f);
        layer.float1 = line.ReadFloat(0.0f);
        layer.float2 = line.ReadFloat(0.0f);
        layer.float4 = line.ReadFloat(1.0f);
        layer.float5 = line.ReadFloat(1.0f);
        layer.flag1 = line.ReadInt(1) != 0;
        layer.int1 = line.ReadInt(256);
        layer.flag2 = line.ReadInt(1) != 0;
        char second[255] = {};
        line.ReadField(second, sizeof(second));
        layer.secondName = second;
        const uint32_t tint = static_cast<uint32_t>(line.ReadInt(0));
        layer.tint[0] = static_cast<float>(tint & 255u) * kByteToUnit;
        layer.tint[1] = static_cast<float>((tint >> 8) & 255u) * kByteToUnit;
        layer.tint[2] = static_cast<float>((tint >> 16) & 255u) * kByteToUnit;
        layer.float6 = line.ReadFloat(16.0f);
        layer.int2 = line.ReadInt(0);
        layer.int3 = line.ReadInt(16);
        // Zones are at most 8 x 8 sectors (larger ones are refused), so (i, j) indexes the grid.
        if (i >= kZoneMaxSectors || j >= kZoneMaxSectors)
            continue;
        if (RegionPatch* patch = zone.patches[j * kZoneMaxSectors + i])
            patch->textureLayers.push_back(std::move(layer));
    }
}

bool ReadTextureLayers(RegionLoader& /*region*/, RegionZone& zone)
{
    std::vector<uint8_t> bytes;
    if (!ReadTable(zone.number, "textures", "textures", bytes))
        return false;
    ParseTextureLayers(Text(bytes), bytes.size(), zone);
    return true;
}

void ParseNifTable(const char* text, size_t length, NifTable& table)
{
    TableReader reader(text, length, 2);
    CorvAssets::Database* db = CorvAssets::GetDatabase();
    while (reader.lines.NextLine())
    {
        const int32_t number = reader.lines.ReadInt(-1);
        reader.lines.SkipField();
        char name[256] = {};
        reader.lines.ReadField(name, sizeof(name));
        if (number < 0 || name[0] == 0)
            continue;
        table[number] = GetFixtureIndex(db, true, CorvAssets::kKindFixtures, name);
    }
}

NifTable ReadNifTable(int32_t zone)
{
    NifTable table;
    std::vector<uint8_t> bytes;
    if (ReadTable(zone, nullptr, "nifs", bytes))
        ParseNifTable(Text(bytes), bytes.size(), table);
    return table;
}

void ParseFixtures(const char* text, size_t length, RegionLoader& region, RegionZone& zone,
                   const NifTable& nifs, FirstUseTable& firstUses, std::vector<FixturePlacement*>& heightFit)
{
    TableReader reader(text, length, 2);
    TextLineReader& line = reader.lines;
    CorvAssets::Database* db = CorvAssets::GetDatabase();
    while (line.NextLine())
    {
        const int32_t column1 = line.ReadInt(0);
        const int32_t nif = line.ReadInt(0);
        line.SkipField();
        float position[3];
        for (float& p : position)
            p = line.ReadFloat(0.0f);
        const int32_t degrees = line.ReadInt(0);
        const int32_t percent = line.ReadInt(0);
        for (int ignored = 0; ignored < 3; ++ignored)
            line.ReadInt(0);
        const bool heightFitted = line.ReadInt(0) != 0;
        const bool asAuthored = line.ReadInt(0) != 0;
        line.ReadInt(0);
        const int32_t column15 = line.ReadInt(0);
        const float angle = line.ReadFloat(0.0f);
        float axis[3];
        for (float& a : axis)
            a = line.ReadFloat(0.0f);
        char name[100] = {};
        line.ReadField(name, sizeof(name));
        line.ReadInt(0);
        line.ReadInt(0);
        const bool flag23 = line.ReadInt(0) != 0;
        const bool flag24 = line.ReadBool();
        const int32_t value25 = line.ReadInt(0);
        const int32_t value26 = line.ReadInt(0);
        const bool flag27 = line.ReadBool();

        const auto fixture = nifs.find(nif);
        if (fixture == nifs.end())
            continue;
        // A number that is not finite would pass every clamp below and poison the octree.
        bool finite = std::isfinite(angle);
        for (int a = 0; a < 3; ++a)
            finite = finite && std::isfinite(position[a]) && std::isfinite(axis[a]);
        if (!finite)
            continue;

        auto placement = std::make_unique<FixturePlacement>();
        placement->id = column15 != 0 ? column15 : column1;
        placement->fixtureIndex = fixture->second;
        for (int a = 0; a < 2; ++a)
        {
            if (position[a] < 0.0f)
                position[a] = 0.0f;
            else if (position[a] >= 65536.0f)
                position[a] = kLargestFixtureCoordinate;
        }
        position[2] = -position[2];
        const float s = static_cast<float>(percent);
        placement->scale = s > 0.0f && s < 10000.0f ? s * 0.01f : 1.0f;

        NiMatrix3 rotation;
        NiMatrix3 flip;
        if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f)
        {
            rotation.MakeZRotation(kHalfTurn - static_cast<float>(degrees) * kDegreesToRadians);
            flip.MakeYRotation(kHalfTurn);
        }
        else
        {
            rotation.MakeRotation(angle, NiPoint3(axis[0], axis[1], axis[2]));
            flip.MakeXRotation(kHalfTurn);
        }
        if (!asAuthored)
            rotation = rotation * flip;
        CopyMatrix(rotation, placement->rotation);
        for (int a = 0; a < 3; ++a)
            placement->position[a] = position[a];

        AxisBox bounds;
        if (!GetFixtureBounds(db, bounds, placement->fixtureIndex) || !bounds.IsValid())
        {
            for (int a = 0; a < 3; ++a)
                bounds.min[a] = bounds.max[a] = 0.0f;
        }
        BoxTransform transform;
        CopyMatrix(rotation, transform.rotate);
        for (int a = 0; a < 3; ++a)
            transform.translate[a] = position[a];
        transform.scale = placement->scale;
        placement->box = bounds.Transformed(transform);
        placement->box.Translate(BoxPoint{static_cast<float>(zone.x0) * kSectorUnits,
                                          static_cast<float>(zone.y0) * kSectorUnits, 0.0f});

        placement->heightFit = heightFitted;
        placement->zone = &zone;
        placement->name = name;
        placement->flag23 = flag23;
        placement->flag24 = flag24;
        placement->value25 = value25;
        placement->value26 = value26;
        placement->flag27 = flag27;

        FixturePlacement* placed = placement.get();
        // A box the octree cannot hold (far beyond any region) drops the placement.
        if (!region.fixtures.Insert(placed))
            continue;
        placement.release();
        if (placed->heightFit)
            heightFit.push_back(placed);
        const auto first = firstUses.find(placed->fixtureIndex);
        if (first == firstUses.end())
        {
            placed->uniqueUse = true;
            firstUses.emplace(placed->fixtureIndex, placed);
        }
        else
        {
            placed->uniqueUse = false;
            first->second->uniqueUse = false;
        }
    }
}

void ReadFixtures(RegionLoader& region, RegionZone& zone, const NifTable& nifs, FirstUseTable& firstUses,
                  std::vector<FixturePlacement*>& heightFit)
{
    std::vector<uint8_t> bytes;
    if (ReadTable(zone.number, nullptr, "fixtures", bytes))
        ParseFixtures(Text(bytes), bytes.size(), region, zone, nifs, firstUses, heightFit);
}

} // namespace tessmor
