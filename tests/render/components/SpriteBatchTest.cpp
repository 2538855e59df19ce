// Sprite batch geometry: vertex layout, the three coordinate sets and the triangle order, alpha
// from the roof test, the shader choice, texturing flags, render properties and the split of
// very long lists.
#include "render/components/SpriteBatch.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "render/components/HueManager.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMDrawLists.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/TestShaderFactory.h"
#include "tests/support/render/RoofTestWorld.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
// Answers a named shader for every name it was given.
class NamedShaderFactory final : public TestShaderFactory
{
public:
    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool) override
    {
        asked.emplace_back(name, implementation);
        const auto found = shaders.find(name);
        return found != shaders.end() ? found->second.operator->() : nullptr;
    }
    void Add(const char* name)
    {
        auto* const shader = new NiShader;
        shader->SetName(NiFixedString(name));
        shaders[name] = shader;
    }
    std::map<std::string, NiShaderPtr> shaders;
    std::vector<std::pair<std::string, uint32_t>> asked;
};

// A quad whose corners, coordinates and second coordinates are all different numbers.
SpriteQuad MakeQuad(float base)
{
    SpriteQuad quad;
    for (size_t k = 0; k < 4; ++k)
    {
        const float f = base + static_cast<float>(k);
        quad.corners[k] = NiPoint3(f, f + 0.25f, f + 0.5f);
        quad.uv[k * 2] = f / 10.0f;
        quad.uv[k * 2 + 1] = f / 20.0f;
        quad.second[k * 2] = f / 30.0f;
        quad.second[k * 2 + 1] = f / 40.0f;
    }
    return quad;
}

std::unique_ptr<SpriteArtInfo> MakeRecord(size_t extraQuads, float base = 0.0f)
{
    auto record = std::make_unique<SpriteArtInfo>();
    record->mainQuad = MakeQuad(base);
    for (size_t i = 0; i < extraQuads; ++i)
    {
        record->extraQuads.push_back(MakeQuad(base + 10.0f * static_cast<float>(i + 1)));
    }
    record->worldPosition = NiPoint3(100.0f, 200.0f, 300.0f);
    record->offset = NiPoint3(1.0f, 2.0f, 3.0f);
    record->red = 0.25f;
    record->green = 0.5f;
    record->blue = 0.75f;
    return record;
}

NiGeometry* OnlyGeometry(NiNode* node)
{
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(node->GetChildCount(), 1u);
    return NiDynamicCast(NiGeometry, node->GetAt(0));
}

class SpriteBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        factory = new NamedShaderFactory;
        NiShaderFactory::SetInstance(factory);
    }
    void TearDown() override
    {
        nodes.clear();
        ReleaseSpriteArt();
        NiShaderFactory::Shutdown();
        NiShutdown();
    }
    // Builds the records as one batch; the node is kept until the engine goes.
    NiNode* Build(std::initializer_list<SpriteArtInfo*> records, int32_t kind = 0)
    {
        QMSceneGraph::tObjectDrawList batch;
        batch.geometryKind = kind;
        for (SpriteArtInfo* record : records)
        {
            batch.Add(record);
        }
        NiNode* const node = BuildSpriteBatchNode(batch);
        nodes.emplace_back(node);
        EXPECT_TRUE(node == nullptr || batch.geometry == node->GetAt(node->GetArrayCount() - 1));
        return node;
    }

    ScopedRoofTestWorld roof;
    NamedShaderFactory* factory = nullptr;
    std::vector<NiPointer<NiNode>> nodes;
};

TEST_F(SpriteBatchTest, EmptyBatchBuildsNothing)
{
    QMSceneGraph::tObjectDrawList batch;
    EXPECT_EQ(BuildSpriteBatchNode(batch), nullptr);
    EXPECT_EQ(batch.geometry, nullptr);
}

TEST_F(SpriteBatchTest, TwoExtraQuadsMakeTwelveVerticesAndSixTrianglesInCornerOrder)
{
    auto record = MakeRecord(2);
    NiGeometry* const geometry = OnlyGeometry(Build({record.get()}));
    NiGeometryData* const data = geometry->GetModelData();
    ASSERT_EQ(data->GetVertexCount(), 12u);
    EXPECT_EQ(data->GetTextureSets(), 3u);
    auto* const triangles = static_cast<NiTriShapeData*>(data);
    ASSERT_EQ(triangles->GetTriangleCount(), 6u);
    const uint16_t expected[6][3] = {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}, {8, 10, 9}, {9, 10, 11}};
    for (uint16_t t = 0; t < 6; ++t)
    {
        uint16_t i0 = 0;
        uint16_t i1 = 0;
        uint16_t i2 = 0;
        triangles->GetTriangleIndices(t, i0, i1, i2);
        EXPECT_EQ(i0, expected[t][0]) << t;
        EXPECT_EQ(i1, expected[t][1]) << t;
        EXPECT_EQ(i2, expected[t][2]) << t;
    }
    for (uint32_t q = 0; q < 3; ++q)
    {
        const SpriteQuad& quad = q == 0 ? record->mainQuad : record->extraQuads[q - 1];
        for (uint32_t k = 0; k < 4; ++k)
        {
            const uint32_t v = q * 4 + k;
            const NiPoint3 position = record->worldPosition + record->offset + quad.corners[k];
            EXPECT_EQ(data->GetVertices()[v], position) << v;
            EXPECT_EQ(data->GetTextureSet(0)[v].x, quad.uv[k * 2]);
            EXPECT_EQ(data->GetTextureSet(0)[v].y, quad.uv[k * 2 + 1]);
            EXPECT_FLOAT_EQ(data->GetTextureSet(1)[v].x, quad.second[k * 2] + 100.0f);
            EXPECT_FLOAT_EQ(data->GetTextureSet(1)[v].y, quad.second[k * 2 + 1] + 300.0f);
            EXPECT_EQ(data->GetTextureSet(2)[v].x, 0.0f) << "hue 0";
            EXPECT_EQ(data->GetTextureSet(2)[v].y, 0.0f);
            const NiColorA colour = data->GetColors()[v];
            EXPECT_EQ(colour.r, 0.25f);
            EXPECT_EQ(colour.g, 0.5f);
            EXPECT_EQ(colour.b, 0.75f);
            EXPECT_EQ(colour.a, 1.0f);
        }
    }
}

TEST_F(SpriteBatchTest, HueCoordinatesAndGeometryKinds)
{
    auto record = MakeRecord(0);
    record->hue = 1500;
    NiGeometry* const sprite = OnlyGeometry(Build({record.get()}, 0));
    EXPECT_EQ(sprite->GetModelData()->GetTextureSet(2)[3].x, 0.25f);
    EXPECT_EQ(sprite->GetModelData()->GetTextureSet(2)[3].y, 476.0f / 1024.0f);
    EXPECT_NE(NiDynamicCast(SpriteTriShape, sprite), nullptr);
    EXPECT_STREQ(sprite->GetRTTI()->GetName(), "SpriteTriShape");

    NiGeometry* const foliage = OnlyGeometry(Build({record.get()}, 1));
    EXPECT_STREQ(foliage->GetRTTI()->GetName(), "FoliageTriShape");
    EXPECT_EQ(static_cast<FoliageTriShape*>(foliage)->m_fLastAlpha, 1.0f);
    NiGeometry* const plain = OnlyGeometry(Build({record.get()}, 7));
    EXPECT_STREQ(plain->GetRTTI()->GetName(), "NiTriShape");
}

TEST_F(SpriteBatchTest, RoofHiddenRecordsStayWithAlphaZeroUnlessAlwaysShown)
{
    roof.world.PlacePlayer(0, 0, 0);
    roof.world.Put(0, 0, 30, 0);
    QMSceneGraph::ComputeRoofCutoff();
    auto low = MakeRecord(0);
    low->cellZ = 10;
    low->alpha = 0.5f;
    auto high = MakeRecord(1);
    high->cellZ = 30;
    auto shown = MakeRecord(0);
    shown->cellZ = 50;
    shown->alwaysShown = 1;
    NiGeometryData* const data = OnlyGeometry(Build({low.get(), high.get(), shown.get()}))->GetModelData();
    ASSERT_EQ(data->GetVertexCount(), 16u);
    for (uint32_t v = 0; v < 16; ++v)
    {
        const float expected = v < 4 ? 0.5f : (v < 12 ? 0.0f : 1.0f);
        EXPECT_EQ(data->GetColors()[v].a, expected) << v;
    }
}

TEST_F(SpriteBatchTest, ScreenPlacementRotatesCornersAboutTheCameraDirection)
{
    auto record = MakeRecord(0);
    record->offset = NiPoint3(0.0f, 0.0f, 0.0f);
    record->worldPosition = NiPoint3(0.0f, 0.0f, 0.0f);
    record->mainQuad.corners[1] = NiPoint3(1.0f, 0.0f, 0.0f);
    record->cameraDirection = NiPoint3(0.0f, 0.0f, 1.0f);
    record->screenPlacement = 3.14159265f / 2.0f;
    const NiPoint3 rotated = OnlyGeometry(Build({record.get()}))->GetModelData()->GetVertices()[1];
    EXPECT_NEAR(rotated.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rotated.y, 1.0f, 1e-6f);
    EXPECT_NEAR(rotated.z, 0.0f, 1e-6f);
}

TEST_F(SpriteBatchTest, RescaledGroundTilesAreOffsetAtEveryBuildWithoutChangingTheRecord)
{
    auto record = MakeRecord(1);
    record->artFlags = kArtFlagGround;
    record->artKind = kArtKindTile;
    record->scale = 1.5f;
    record->cellX = 7;
    record->cellY = 9;
    const SpriteQuad before = record->mainQuad;
    for (int build = 0; build < 2; ++build)
    {
        NiGeometryData* const data = OnlyGeometry(Build({record.get()}))->GetModelData();
        EXPECT_FLOAT_EQ(data->GetTextureSet(0)[2].x, before.uv[4] + 7.0f) << build;
        EXPECT_FLOAT_EQ(data->GetTextureSet(0)[2].y, before.uv[5] - 9.0f) << build;
        EXPECT_FLOAT_EQ(data->GetTextureSet(0)[6].x, record->extraQuads[0].uv[4])
            << "extra quads keep theirs";
    }
    EXPECT_EQ(record->mainQuad.uv, before.uv);
}

TEST_F(SpriteBatchTest, ShaderChoiceAndTechniqueExtraData)
{
    factory->Add("QMSpriteShader");
    factory->Add("QMSpriteShaderShadow");
    factory->Add("Glass");
    auto definition = std::make_shared<QMShaderDefinition>();
    definition->SetShaderName("Glass");
    definition->SetImplementation(3);
    definition->SetTechniqueValue(1, 42);
    definition->SetTweakValue(2, 0.5f);
    auto record = MakeRecord(0);
    record->shaderDefinition = definition;

    const auto shaderOf = [](NiGeometry* geometry)
    {
        auto* const material = dynamic_cast<NiSingleShaderMaterial*>(geometry->GetActiveMaterial());
        return material != nullptr && material->GetShader() != nullptr
                   ? std::string(material->GetShader()->GetName())
                   : std::string();
    };
    NiGeometry* const glass = OnlyGeometry(Build({record.get()}));
    EXPECT_EQ(shaderOf(glass), "Glass");
    EXPECT_EQ(factory->asked.front(), std::make_pair(std::string("Glass"), 3u));
    auto* const technique = NiDynamicCast(NiIntegersExtraData, glass->GetExtraData("Technique"));
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->GetValue(1), 42);
    auto* const tweaks = NiDynamicCast(NiFloatsExtraData, glass->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    EXPECT_EQ(tweaks->GetValue(2), 0.5f);

    record->shadow = 1;
    EXPECT_EQ(shaderOf(OnlyGeometry(Build({record.get()}))), "QMSpriteShaderShadow");

    record->shadow = 0;
    definition->SetShaderName("Unknown");
    EXPECT_EQ(shaderOf(OnlyGeometry(Build({record.get()}))), "QMSpriteShader");

    record->shaderDefinition = nullptr;
    NiGeometry* const plain = OnlyGeometry(Build({record.get()}));
    EXPECT_EQ(shaderOf(plain), "QMSpriteShader");
    EXPECT_EQ(plain->GetExtraData("Technique"), nullptr);
}

TEST_F(SpriteBatchTest, TextureMapsFlagsAndTransforms)
{
    auto definition = std::make_shared<QMShaderDefinition>();
    definition->SetShaderName("QMSpriteShader");
    definition->AddTexture(std::make_shared<QMShaderTexture>("Data\\a.dds", 0, 1.0f, 0, 1));
    definition->AddTexture(std::make_shared<QMShaderTexture>("Data\\b.dds", 2, 1.0f, 0, 0));
    definition->AddTexture(std::make_shared<QMShaderTexture>("Data\\c.dds", 0, 4.0f, 0, 2));
    auto record = MakeRecord(0);
    record->shaderDefinition = definition;
    record->definitionValue = 90.0f;
    record->artFlags = 0x200;

    auto* const texturing = static_cast<NiTexturingProperty*>(
        OnlyGeometry(Build({record.get()}))->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    ASSERT_EQ(texturing->GetShaderMapCount(), 3u);
    NiTexturingProperty::ShaderMap* const map0 = texturing->GetShaderMap(0);
    EXPECT_EQ(map0->GetTextureIndex(), 1u);
    EXPECT_EQ(map0->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(map0->GetFilterMode(), NiTexturingProperty::FILTER_BILERP) << "art flag 0x200 filters";
    ASSERT_NE(map0->GetTextureTransform(), nullptr);
    EXPECT_FLOAT_EQ(map0->GetTextureTransform()->GetRotate(), 3.14159265f / 2.0f);
    EXPECT_EQ(map0->GetTextureTransform()->GetCenter().x, 0.5f);
    EXPECT_EQ(map0->GetTextureTransform()->GetTransformMethod(), NiTextureTransform::MAYA_TRANSFORM);

    NiTexturingProperty::ShaderMap* const map1 = texturing->GetShaderMap(1);
    EXPECT_EQ(map1->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T) << "kind 2 always wraps";
    EXPECT_EQ(map1->GetFilterMode(), NiTexturingProperty::FILTER_NEAREST);
    EXPECT_EQ(map1->GetTextureTransform()->GetRotate(), 0.0f);

    NiTexturingProperty::ShaderMap* const map2 = texturing->GetShaderMap(2);
    EXPECT_EQ(map2->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T) << "tiled";
    EXPECT_EQ(map2->GetTextureIndex(), 2u);
    EXPECT_EQ(map2->GetTextureTransform()->GetScale().x, 0.25f);

    record->listState |= 0x8;
    record->artFlags = 0;
    auto* const wrapped = static_cast<NiTexturingProperty*>(
        OnlyGeometry(Build({record.get()}))->GetProperty(NiProperty::TEXTURING));
    EXPECT_EQ(wrapped->GetShaderMap(0)->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T);
    EXPECT_EQ(wrapped->GetShaderMap(0)->GetFilterMode(), NiTexturingProperty::FILTER_NEAREST);
}

TEST_F(SpriteBatchTest, AlphaPropertyOfWaterCategoriesAndTranslucentRecords)
{
    auto water = std::make_shared<QMShaderDefinition>();
    water->SetShaderName("QMWaterShader");
    auto record = MakeRecord(0);
    record->alpha = 0.5f;
    record->shaderDefinition = water;
    const auto alphaOf = [](NiNode* node)
    { return static_cast<NiAlphaProperty*>(OnlyGeometry(node)->GetProperty(NiProperty::ALPHA)); };

    NiAlphaProperty* const tested = alphaOf(Build({record.get()}));
    ASSERT_NE(tested, nullptr);
    EXPECT_FALSE(tested->GetAlphaBlending());
    EXPECT_TRUE(tested->GetAlphaTesting());
    EXPECT_EQ(tested->GetTestMode(), NiAlphaProperty::TEST_GREATER);
    EXPECT_EQ(tested->GetTestRef(), 0u);

    record->artCategory = 6;
    EXPECT_EQ(alphaOf(Build({record.get()})), GetSpriteCategoryAlphaProperty(6));

    record->artCategory = 0;
    record->shaderDefinition = nullptr;
    EXPECT_EQ(alphaOf(Build({record.get()})), GetSpriteAlphaProperty(true));
    record->alpha = 1.0f;
    EXPECT_EQ(alphaOf(Build({record.get()})), GetSpriteAlphaProperty(false));
    record->listState |= kListStateBlended;
    EXPECT_EQ(alphaOf(Build({record.get()})), GetSpriteAlphaProperty(true));
}

// The batch takes its shader, flags and category from its last record, and blends when any one
// record is translucent.
TEST_F(SpriteBatchTest, BatchWideValuesComeFromTheLastRecordAndAnyTranslucentOne)
{
    auto water = std::make_shared<QMShaderDefinition>();
    water->SetShaderName("QMWaterShader");
    auto first = MakeRecord(0);
    first->shaderDefinition = water;
    first->artCategory = 6;
    auto translucent = MakeRecord(0);
    translucent->alpha = 0.5f;
    auto last = MakeRecord(0);
    const auto alphaOf = [](NiNode* node)
    { return static_cast<NiAlphaProperty*>(OnlyGeometry(node)->GetProperty(NiProperty::ALPHA)); };

    EXPECT_EQ(alphaOf(Build({first.get(), translucent.get(), last.get()})), GetSpriteAlphaProperty(true));
    EXPECT_EQ(alphaOf(Build({first.get(), last.get()})), GetSpriteAlphaProperty(false));
    EXPECT_EQ(alphaOf(Build({last.get(), first.get()})), GetSpriteCategoryAlphaProperty(6));
    first->artCategory = 0;
    NiAlphaProperty* const waterTested = alphaOf(Build({last.get(), translucent.get(), first.get()}));
    ASSERT_NE(waterTested, nullptr);
    EXPECT_TRUE(waterTested->GetAlphaTesting()) << "the last record's water shader";
}

// Serves the textures it was given by path and counts the loads asked of it.
class CountingTextureManager final : public TextureManager
{
public:
    bool Load(bool& success, const TextureFileLocation& location, std::shared_ptr<QMTextureData>& texture,
              int, int) override
    {
        ++asked[location.GetPathString()];
        const auto found = textures.find(location.GetPathString());
        success = found != textures.end();
        texture = success ? std::make_shared<QMTextureData>(found->second) : nullptr;
        return success;
    }

    std::map<std::string, NiPointer<NiSourceTexture>> textures;
    std::map<std::string, int> asked;
};

NiPointer<NiSourceTexture> TinyTexture()
{
    NiPointer<NiPixelData> pixels = new NiPixelData(2, 2, NiPixelFormat::RGBA32, 1, 1);
    return NiSourceTexture::Create(pixels);
}

// Batches built in one run ask the texture manager once per texture, and get the textures the
// manager gives; a texture that does not load is not asked for again in the run.
TEST_F(SpriteBatchTest, BatchesOfOneRunShareTheirTextureLoads)
{
    CountingTextureManager manager;
    manager.textures[kMissingTexturePath] = TinyTexture();
    manager.textures["Data\\shared.dds"] = TinyTexture();
    SetCurrentTextureManager(&manager);
    auto definition = std::make_shared<QMShaderDefinition>();
    definition->SetShaderName("QMSpriteShader");
    definition->AddTexture(std::make_shared<QMShaderTexture>("Data\\shared.dds", 0, 1.0f, 0, 0));
    definition->AddTexture(std::make_shared<QMShaderTexture>("Data\\absent.dds", 0, 1.0f, 0, 0));
    std::vector<std::unique_ptr<SpriteArtInfo>> records;
    std::vector<NiPointer<NiNode>> built;
    {
        SpriteBatchTextures textures;
        for (int b = 0; b < 3; ++b)
        {
            records.push_back(MakeRecord(0));
            records.back()->shaderDefinition = definition;
            QMSceneGraph::tObjectDrawList batch;
            batch.Add(records.back().get());
            built.emplace_back(BuildSpriteBatchNode(batch, &textures));
        }
        EXPECT_EQ(textures.GetManagerLoadCount(), 4u) << "shared, absent, missing, hues";
    }
    SetCurrentTextureManager(nullptr);
    EXPECT_EQ(manager.asked["Data\\shared.dds"], 1);
    EXPECT_EQ(manager.asked["Data\\absent.dds"], 1);
    EXPECT_EQ(manager.asked[kMissingTexturePath], 1);
    EXPECT_EQ(manager.asked[kSpriteHueTexturePath], 1);
    for (const NiPointer<NiNode>& node : built)
    {
        auto* const texturing =
            static_cast<NiTexturingProperty*>(OnlyGeometry(node)->GetProperty(NiProperty::TEXTURING));
        ASSERT_NE(texturing, nullptr);
        EXPECT_EQ(texturing->GetShaderMap(0)->GetTexture(), manager.textures["Data\\shared.dds"]);
        EXPECT_EQ(texturing->GetShaderMap(1)->GetTexture(), manager.textures[kMissingTexturePath]);
        EXPECT_EQ(texturing->GetBaseMap(), nullptr) << "no hue texture served";
    }

    // Without a run, every batch asks again.
    CountingTextureManager alone;
    SetCurrentTextureManager(&alone);
    Build({records[0].get()});
    Build({records[1].get()});
    SetCurrentTextureManager(nullptr);
    EXPECT_EQ(alone.asked["Data\\shared.dds"], 2);
    EXPECT_EQ(alone.asked[kSpriteHueTexturePath], 2);
}

TEST_F(SpriteBatchTest, SharedVertexColoursStencilAndDepthState)
{
    auto record = MakeRecord(0);
    NiGeometry* const first = OnlyGeometry(Build({record.get()}));
    auto* const colours = static_cast<NiVertexColorProperty*>(first->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetSourceMode(), NiVertexColorProperty::SOURCE_EMISSIVE);
    EXPECT_EQ(colours->GetLightingMode(), NiVertexColorProperty::LIGHTING_E);
    EXPECT_EQ(first->GetProperty(NiProperty::STENCIL),
              static_cast<NiProperty*>(GetSpriteStencilProperty(true, 0)));
    EXPECT_EQ(first->GetProperty(NiProperty::ZBUFFER), nullptr);

    record->listState |= kListStateInList1 | 0x20;
    NiGeometry* const second = OnlyGeometry(Build({record.get()}));
    EXPECT_EQ(second->GetProperty(NiProperty::VERTEX_COLOR), colours) << "made once";
    EXPECT_EQ(second->GetProperty(NiProperty::STENCIL),
              static_cast<NiProperty*>(GetSpriteStencilProperty(false, 0)));
    auto* const depth = static_cast<NiZBufferProperty*>(second->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->GetZBufferTest());
    EXPECT_FALSE(depth->GetZBufferWrite());
    EXPECT_EQ(depth->GetTestFunction(), NiAlphaProperty::TEST_LESSEQUAL);

    record->listState = 0x10;
    auto* const untested = static_cast<NiZBufferProperty*>(
        OnlyGeometry(Build({record.get()}))->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(untested, nullptr);
    EXPECT_FALSE(untested->GetZBufferTest());
    EXPECT_TRUE(untested->GetZBufferWrite());
}

TEST_F(SpriteBatchTest, ListsLongerThanOneGeometryAreSplitBetweenRecords)
{
    // One record of two quads, then enough single quads to pass the limit by one record.
    std::vector<std::unique_ptr<SpriteArtInfo>> records;
    records.push_back(MakeRecord(1));
    for (uint32_t i = 0; i < kMaxQuadsPerBatchGeometry - 1; ++i)
    {
        records.push_back(MakeRecord(0, static_cast<float>(i)));
    }
    QMSceneGraph::tObjectDrawList batch;
    for (const auto& record : records)
    {
        batch.Add(record.get());
    }
    const NiPointer<NiNode> node = BuildSpriteBatchNode(batch);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetChildCount(), 2u);
    auto* const first = NiDynamicCast(NiGeometry, node->GetAt(0));
    auto* const second = NiDynamicCast(NiGeometry, node->GetAt(1));
    EXPECT_EQ(first->GetModelData()->GetVertexCount(), 4u * kMaxQuadsPerBatchGeometry);
    EXPECT_EQ(second->GetModelData()->GetVertexCount(), 4u);
    EXPECT_EQ(batch.geometry, second);
    EXPECT_EQ(second->GetModelData()->GetVertices()[0],
              records.back()->worldPosition + records.back()->offset + records.back()->mainQuad.corners[0]);
    // The in-place passes find every record's vertices across both geometries.
    batch.node = node;
    EXPECT_EQ(QMSceneGraph::GetMatchingBatchGeometries(batch).size(), 2u);
}
} // namespace
