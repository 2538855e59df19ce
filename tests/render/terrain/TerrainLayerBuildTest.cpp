// Terrain layers of a chunk: the layer class by exact shader name, the order keys, the blend
// masks with and without softness, the world-art texture maps with their fallback, and a filled
// layer's maps and parameters in order.
#include "render/terrain/TerrainLayerBuild.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/TerrainTriShape.h"
#include "tests/support/render/TerrainChunkRecords.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace terrainlayerbuild
{
using qm::test::MakeTerrainChunk;
using qm::test::SetTerrainType;

constexpr uint32_t kGrass = 3;
constexpr uint32_t kDirt = 5;

// Serves the textures it was given by path and remembers every path asked for.
class FakeTextureManager final : public TextureManager
{
public:
    bool Load(bool& success, const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture,
              int, int) override
    {
        asked.push_back(location.GetPathString());
        const auto found = textures.find(location.GetPathString());
        success = found != textures.end();
        texture = success ? std::make_shared<QMTextureData>(found->second) : nullptr;
        return success;
    }

    std::map<std::string, NiPointer<NiSourceTexture>> textures;
    std::vector<std::string> asked;
};

NiPointer<NiSourceTexture> SmallTexture()
{
    NiPointer<NiPixelData> pixels = new NiPixelData(2, 2, NiPixelFormat::RGBA32, 1, 1);
    return NiSourceTexture::Create(pixels);
}

class TerrainLayerBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        missing = SmallTexture();
        manager.textures[kMissingTexturePath] = missing;
        SetCurrentTextureManager(&manager);
    }
    void TearDown() override
    {
        SetCurrentTextureManager(nullptr);
        manager.textures.clear();
        missing = nullptr;
        NiShutdown();
    }

    // The texels of a mask as rows of the given cells.
    static std::vector<uint8_t> Mask(uint32_t type, const WorldChunk& chunk, float softness)
    {
        uint8_t texels[32 * 32];
        EXPECT_TRUE(ComputeTerrainLayerMask(type, chunk, softness, texels));
        return std::vector<uint8_t>(texels, texels + 32 * 32);
    }
    static uint8_t At(const std::vector<uint8_t>& mask, int r, int c)
    {
        return mask[static_cast<size_t>(r * 32 + c)];
    }

    FakeTextureManager manager;
    NiPointer<NiSourceTexture> missing;
};

TEST_F(TerrainLayerBuildTest, LayerClassesAreChosenByExactShaderName)
{
    const auto isWater = [](const char* name)
    { return dynamic_cast<QMWaterTerrainLayer*>(CreateTerrainLayerByShaderName(name).get()) != nullptr; };
    const auto isBump = [](const char* name)
    { return dynamic_cast<QMBumpMapTerrainLayer*>(CreateTerrainLayerByShaderName(name).get()) != nullptr; };
    EXPECT_TRUE(isWater("QMWaterTerrainLayer"));
    EXPECT_TRUE(isWater("QMWaterShader"));
    EXPECT_TRUE(isBump("QMBumpMapTerrainLayer"));
    for (const char* plain :
         {"QMDefaultTerrainLayer", "QMTerrainShader", "QMWaterShaderHLSL", "qmwatershader",
          "SomeLakeQMWaterShader", "", static_cast<const char*>(nullptr)})
    {
        const std::shared_ptr<IQMTerrainLayer> layer = CreateTerrainLayerByShaderName(plain);
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(isWater(plain)) << (plain != nullptr ? plain : "null");
        EXPECT_FALSE(isBump(plain)) << (plain != nullptr ? plain : "null");
        EXPECT_NE(dynamic_cast<QMDefaultTerrainLayer*>(layer.get()), nullptr);
    }
}

TEST_F(TerrainLayerBuildTest, OrderKeysOfTheTwoThousandRange)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {2013, 13},   {13, 13},    {2005, 2005}, {2191, 2191}, {2001, 1}, {2190, 190},
        {2000, 2000}, {2145, 145}, {2146, 2146}, {5, 5},       {-3, -3},
    };
    for (const auto& [type, key] : cases)
        EXPECT_EQ(TerrainLayerOrderKey(type), key) << type;
}

TEST_F(TerrainLayerBuildTest, WorldArtLocationsLieUnderTheWorldArtFolder)
{
    const WorldArtTextureFileLocation location("grass_01.tga");
    EXPECT_EQ(location.GetPathString(), "Data\\WorldArt\\grass_01.tga");
    EXPECT_TRUE(location.UsesPath());
}

TEST_F(TerrainLayerBuildTest, AHardMaskIsOnlyTheCellsOfTheType)
{
    auto chunk = MakeTerrainChunk(64, 96, 0, kDirt);
    SetTerrainType(*chunk, 5, 5, kGrass);
    SetTerrainType(*chunk, 0, 0, kGrass);
    // Grass across the edge must not matter without softness.
    SetTerrainType(*chunk, 31, 32, kGrass);
    SetTerrainType(*chunk, 31, 31, kGrass);
    const std::vector<uint8_t> mask = Mask(kGrass, *chunk, 0.0f);
    for (int r = 0; r < 32; ++r)
    {
        for (int c = 0; c < 32; ++c)
        {
            const bool grass = (r == 5 && c == 5) || (r == 0 && c == 0) || (r == 31 && c == 31);
            EXPECT_EQ(At(mask, r, c), grass ? 255 : 0) << r << ", " << c;
        }
    }
}

TEST_F(TerrainLayerBuildTest, SoftMasksFeatherEdgesAndDiagonals)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kDirt);
    SetTerrainType(*chunk, 10, 10, kGrass);
    const std::vector<uint8_t> mask = Mask(kGrass, *chunk, 1.0f);
    EXPECT_EQ(At(mask, 10, 10), 255);
    for (const auto& [r, c] : {std::pair{10, 9}, {10, 11}, {9, 10}, {11, 10}})
        EXPECT_EQ(At(mask, r, c), 242) << r << ", " << c;
    for (const auto& [r, c] : {std::pair{9, 9}, {9, 11}, {11, 9}, {11, 11}})
        EXPECT_EQ(At(mask, r, c), 153) << r << ", " << c;
    EXPECT_EQ(At(mask, 10, 12), 0);
    EXPECT_EQ(At(mask, 8, 8), 0);

    // Softness 2: 255 x 0.95^2 = 230.1, 255 x 0.6^2 = 91.8.
    const std::vector<uint8_t> softer = Mask(kGrass, *chunk, 2.0f);
    EXPECT_EQ(At(softer, 10, 11), 230);
    EXPECT_EQ(At(softer, 11, 11), 91);
}

TEST_F(TerrainLayerBuildTest, ColumnZeroTakesOnlyTheEdgeFromAboveOrBelow)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kDirt);
    // Grass right of (4, 0) and below (8, 0): only the one below feathers column 0.
    SetTerrainType(*chunk, 4, 1, kGrass);
    SetTerrainType(*chunk, 9, 0, kGrass);
    // A soft cell on column 0 also needs the type left of it, across the chunk's edge.
    SetTerrainType(*chunk, 9, -1, kGrass);
    const std::vector<uint8_t> mask = Mask(kGrass, *chunk, 1.0f);
    EXPECT_EQ(At(mask, 4, 0), 0);
    EXPECT_EQ(At(mask, 8, 0), 242);
    EXPECT_EQ(At(mask, 9, 0), 255);
    EXPECT_EQ(At(mask, 9, 1), 242);
    // Row 0 never takes an edge from above or below; (0, 1) touches grass only there.
    auto top = MakeTerrainChunk(0, 0, 0, kDirt);
    SetTerrainType(*top, 1, 1, kGrass);
    const std::vector<uint8_t> topMask = Mask(kGrass, *top, 1.0f);
    EXPECT_EQ(At(topMask, 0, 1), 0);
    EXPECT_EQ(At(topMask, 0, 0), 0);
    EXPECT_EQ(At(topMask, 1, 0), 0);
    EXPECT_EQ(At(topMask, 2, 2), 153);
}

TEST_F(TerrainLayerBuildTest, SoftBorderCellsNeedTheTypeAcrossTheChunkEdge)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kDirt);
    SetTerrainType(*chunk, 0, 15, kGrass);
    SetTerrainType(*chunk, 0, 20, kGrass);
    SetTerrainType(*chunk, -1, 20, kGrass);
    SetTerrainType(*chunk, 0, 0, kGrass);
    SetTerrainType(*chunk, -1, 0, kGrass);
    SetTerrainType(*chunk, 0, -1, kGrass);
    SetTerrainType(*chunk, 31, 31, kGrass);
    SetTerrainType(*chunk, 32, 31, kGrass);
    SetTerrainType(*chunk, 31, 32, kGrass);
    SetTerrainType(*chunk, 32, 32, kGrass);
    const std::vector<uint8_t> soft = Mask(kGrass, *chunk, 1.0f);
    EXPECT_NE(At(soft, 0, 15), 255);
    EXPECT_EQ(At(soft, 0, 20), 255);
    // The corner lacks its diagonal neighbour above-left.
    EXPECT_NE(At(soft, 0, 0), 255);
    EXPECT_EQ(At(soft, 31, 31), 255);
    const std::vector<uint8_t> hard = Mask(kGrass, *chunk, 0.0f);
    EXPECT_EQ(At(hard, 0, 15), 255);
    EXPECT_EQ(At(hard, 0, 0), 255);
}

TEST_F(TerrainLayerBuildTest, TheMaskTextureHoldsTheValueInEveryByte)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kDirt);
    SetTerrainType(*chunk, 3, 4, kGrass);
    const NiPointer<NiSourceTexture> texture = BuildTerrainLayerMask(kGrass, *chunk, 1.0f);
    ASSERT_NE(texture, nullptr);
    NiPixelData* pixels = texture->GetSourcePixelData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetWidth(), 32u);
    EXPECT_EQ(pixels->GetHeight(), 32u);
    EXPECT_EQ(pixels->GetNumMipmapLevels(), 1u);
    EXPECT_EQ(pixels->GetPixelStride(), 4u);
    const uint8_t* texel = pixels->GetPixelAddress(4, 3);
    EXPECT_EQ(texel[0], 255);
    EXPECT_EQ(texel[3], 255);
    const uint8_t* edge = pixels->GetPixelAddress(5, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(edge[i], 242);
    EXPECT_EQ(pixels->GetPixelAddress(10, 10)[2], 0);
}

TEST_F(TerrainLayerBuildTest, AChunkWithoutAllItsCellsMakesNoMask)
{
    auto chunk = MakeTerrainChunk(0, 0, 0, kGrass);
    chunk->cells.resize(1000);
    uint8_t texels[32 * 32];
    EXPECT_FALSE(ComputeTerrainLayerMask(kGrass, *chunk, 1.0f, texels));
    EXPECT_EQ(BuildTerrainLayerMask(kGrass, *chunk, 1.0f), nullptr);
}

TEST_F(TerrainLayerBuildTest, TextureMapsLoadWorldArtOrFallBackToTheMissingTexture)
{
    const NiPointer<NiSourceTexture> grass = SmallTexture();
    manager.textures["Data\\WorldArt\\grass.dds"] = grass;
    struct Case
    {
        const char* path;
        uint32_t kind;
        bool loads;
    };
    const Case cases[] = {
        {"grass.dds", 0, true},   {"grass.dds", 2, true},          {"grass.dds", 1, false},
        {"absent.dds", 0, false}, {"..\\..\\grass.dds", 0, false}, {"", 0, false},
    };
    for (const Case& entry : cases)
    {
        manager.asked.clear();
        const QMShaderTexture description(entry.path, entry.kind, 4.0f);
        std::unique_ptr<NiTexturingProperty::Map> map(CreateTerrainLayerTextureMap(&description));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetFlags(), 0x3100) << entry.path;
        EXPECT_EQ(map->GetTexture(),
                  entry.loads ? static_cast<NiTexture*>(grass) : static_cast<NiTexture*>(missing))
            << entry.path << " " << entry.kind;
        NiTextureTransform* transform = map->GetTextureTransform();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetScale(), NiPoint2(0.25f, 0.25f));
        EXPECT_EQ(transform->GetCenter(), NiPoint2(0.5f, 0.5f));
        EXPECT_EQ(transform->GetTranslate(), NiPoint2(0.0f, 0.0f));
        EXPECT_EQ(transform->GetRotate(), 0.0f);
        EXPECT_EQ(transform->GetTransformMethod(), 2u);
        EXPECT_TRUE(transform->GetMatrixDirty());
        // Names that leave the data are never asked for.
        for (const std::string& asked : manager.asked)
            EXPECT_EQ(asked.find(".."), std::string::npos);
    }
    std::unique_ptr<NiTexturingProperty::Map> none(CreateTerrainLayerTextureMap(nullptr));
    EXPECT_EQ(none->GetTexture(), static_cast<NiTexture*>(missing));
    EXPECT_EQ(none->GetTextureTransform()->GetScale(), NiPoint2(1.0f, 1.0f));
}

TEST_F(TerrainLayerBuildTest, ALayerHoldsItsMaskThenItsMapsAndParametersInOrder)
{
    manager.textures["Data\\WorldArt\\grass.dds"] = SmallTexture();
    auto chunk = MakeTerrainChunk(0, 0, 0, kDirt);
    SetTerrainType(*chunk, 7, 7, kGrass);
    auto description = std::make_shared<QMShaderDefinition>();
    description->SetShaderName("QMTerrainShader");
    description->AddTexture(std::make_shared<QMShaderTexture>("grass.dds", 0, 2.0f));
    description->AddTexture(std::make_shared<QMShaderTexture>("other.dds", 1, 8.0f));
    description->SetTechniqueValue(0, 4);
    description->SetTechniqueValue(1, -1);
    description->SetTweakValue(0, 0.5f);
    description->SetTweakValue(1, 2.0f);
    description->SetTweakValue(2, 3.0f);
    for (const float softness : {1.0f, 0.0f})
    {
        QMTerrainDefinitionBase definition;
        definition.SetValue1(2013);
        definition.SetScale(softness);
        SetTerrainType(*chunk, 7, 7, 2013);
        const std::shared_ptr<IQMTerrainLayer> layer =
            CreateTerrainLayer(description.get(), *chunk, definition);
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(dynamic_cast<QMDefaultTerrainLayer*>(layer.get()), nullptr);
        EXPECT_EQ(layer->GetSortOrder(), 13);
        ASSERT_EQ(layer->GetMapCount(), 3u);
        EXPECT_EQ(layer->GetMap(0)->GetFlags(), softness > 0.0f ? 0x0101 : 0x0001);
        auto* mask = NiDynamicCast(NiSourceTexture, layer->GetMap(0)->GetTexture());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetSourcePixelData()->GetPixelAddress(7, 7)[0], 255);
        EXPECT_EQ(layer->GetMap(1)->GetTextureTransform()->GetScale(), NiPoint2(0.5f, 0.5f));
        EXPECT_EQ(layer->GetMap(2)->GetTexture(), static_cast<NiTexture*>(missing));
        ASSERT_EQ(layer->GetIntCount(), 4u);
        EXPECT_EQ(layer->GetInt(0), 4);
        EXPECT_EQ(layer->GetInt(1), -1);
        ASSERT_EQ(layer->GetFloatCount(), 4u);
        EXPECT_EQ(layer->GetFloat(0), 0.5f);
        EXPECT_EQ(layer->GetFloat(2), 3.0f);
        EXPECT_EQ(layer->GetFloat(3), 0.0f);
    }
    QMTerrainDefinitionBase water;
    water.SetValue1(5);
    description->SetShaderName("QMWaterTerrainLayer");
    const std::shared_ptr<IQMTerrainLayer> waterLayer = CreateTerrainLayer(description.get(), *chunk, water);
    EXPECT_EQ(waterLayer->GetSortOrder(), 5000);
    EXPECT_EQ(CreateTerrainLayer(nullptr, *chunk, water), nullptr);
}

TEST_F(TerrainLayerBuildTest, TypeRecordsAndTheLiveShapeCount)
{
    QMTerrainTexturingProperty texturing;
    EXPECT_EQ(texturing.Type(), 8);
    EXPECT_STREQ(texturing.GetRTTI()->GetName(), "QMTerrainTexturingProperty");
    const int32_t before = TerrainTriShape::GetLiveCount();
    {
        NiPointer<TerrainTriShape> first = new TerrainTriShape(nullptr);
        NiPointer<TerrainTriShape> second = new TerrainTriShape(nullptr);
        EXPECT_EQ(TerrainTriShape::GetLiveCount(), before + 2);
        EXPECT_STREQ(first->GetRTTI()->GetName(), "TerrainTriShape");
        EXPECT_TRUE(NiIsKindOfClass(NiTriShape, second));
    }
    EXPECT_EQ(TerrainTriShape::GetLiveCount(), before);
}
} // namespace terrainlayerbuild
