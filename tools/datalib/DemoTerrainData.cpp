// The demonstration world's terrain types and their layers.
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cstdlib>
#include <string>

namespace demo_terrain_records
{
// The pond lies where the dirt it replaces blocked the way: it blocks it too.
constexpr uint64_t kDemoImpassable = 0x40;

ShaderTextureRecord WorldArt(WorldDataSet& data, const char* name, float tiling)
{
    ShaderTextureRecord texture;
    texture.nameId = data.Strings().Id(name);
    texture.value = 0;
    texture.scale = tiling;
    return texture;
}

// World art is loaded by the number its name starts with (resource type 1), as the client's
// loader configuration asks; the archive's asset map leads each number to its file.
constexpr uint8_t kWorldArtType = 1;

void AddWorldArt(WorldDataSet& data, const char* name, const ArtImage& image)
{
    data.SetNumberedFile(kWorldArtType, static_cast<uint32_t>(std::strtoul(name, nullptr, 10)),
                         std::string("Data/WorldArt/") + name, WriteTga32(image));
}

// One land type: a layer of two world-art textures repeating every four cells, mixed by the
// alpha of a patch map over eight cells, its edges feathered.
TerrainDefinitionRecord LandType(WorldDataSet& data, const char* name, uint32_t type, const char* first,
                                 const char* second)
{
    TerrainDefinitionRecord record;
    record.nameId = data.Strings().Id(name);
    record.value1 = static_cast<int32_t>(type);
    record.scale = 1.0f;
    ShaderRecord layer;
    layer.nameId = data.Strings().Id("QMTerrainShader");
    layer.textures.push_back(WorldArt(data, first, 4.0f));
    layer.textures.push_back(WorldArt(data, second, 4.0f));
    layer.textures.push_back(WorldArt(data, "01000105_patches.tga", 8.0f));
    record.shader = layer;
    return record;
}
} // namespace demo_terrain_records

void AddDemoTerrainLayers(WorldDataSet& data)
{
    using namespace demo_terrain;
    using namespace demo_terrain_records;
    TerrainDefinitionRecord grass =
        LandType(data, "grass", kGrassType, "01000101_grass.tga", "01000102_moss.tga");
    grass.variants.push_back(TerrainVariantRecord{0, 0, 0});
    data.AddTerrain(kGrassType, grass);
    TerrainDefinitionRecord dirt =
        LandType(data, "dirt", kDirtType, "01000103_dirt.tga", "01000104_gravel.tga");
    dirt.variants.push_back(TerrainVariantRecord{1, 0, 0x40});
    data.AddTerrain(kDirtType, dirt);

    // Water: a still bump map over a sky picture laid on the world's cells (mode 2), a plain
    // water texture where bump mapping cannot run.
    TerrainDefinitionRecord water;
    water.nameId = data.Strings().Id("water");
    water.value1 = static_cast<int32_t>(kWaterType);
    water.scale = 1.0f;
    water.variants.push_back(TerrainVariantRecord{0, 0, kDemoImpassable});
    ShaderRecord waterLayer;
    waterLayer.nameId = data.Strings().Id("QMWaterTerrainLayer");
    waterLayer.textures.push_back(WorldArt(data, "01000106_water_bump.tga", 2.0f));
    waterLayer.textures.push_back(WorldArt(data, "01000107_water.tga", 4.0f));
    waterLayer.textures.push_back(WorldArt(data, "01000108_water_sky.tga", 4.0f));
    waterLayer.ints = {2, 0, 0, 0};
    waterLayer.floats = {0.0f, 0.0f, 0.0f, 0.0f};
    water.shader = waterLayer;
    data.AddTerrain(kWaterType, water);

    AddWorldArt(data, "01000101_grass.tga", MakeCheckerArt(32, 32, 8, 0xFF3C8C32u, 0xFF327828u));
    AddWorldArt(data, "01000102_moss.tga", MakeCheckerArt(32, 32, 4, 0xFF307830u, 0xFF2A6A2Au));
    AddWorldArt(data, "01000103_dirt.tga", MakeCheckerArt(32, 32, 8, 0xFF8C6438u, 0xFF7A5430u));
    AddWorldArt(data, "01000104_gravel.tga", MakeCheckerArt(32, 32, 4, 0xFF807060u, 0xFF6C5E50u));
    AddWorldArt(data, "01000105_patches.tga", MakeCheckerArt(32, 32, 16, 0xFFFFFFFFu, 0x00FFFFFFu));
    AddWorldArt(data, "01000106_water_bump.tga", MakeCheckerArt(8, 8, 4, 0xFF000000u, 0xFF000000u));
    AddWorldArt(data, "01000107_water.tga", MakeCheckerArt(32, 32, 8, 0xFF2050A0u, 0xFF285AB4u));
    AddWorldArt(data, "01000108_water_sky.tga", MakeCheckerArt(32, 32, 16, 0xFF3070C8u, 0xFF4C8CDCu));
}
