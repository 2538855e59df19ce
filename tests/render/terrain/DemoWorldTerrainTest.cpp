// The demonstration world's ground streamed around the player's (1000, 1000) and built by the
// chunk jobs: grass, dirt and water layers in order with their world-art textures loaded from
// the archive, a whole drawn mesh (no cell of the demonstration ground is left undrawn) and a
// whole pick mesh.
#include "core/threads/ThreadManager.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/gamedata/GameData.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "render/terrain/TerrainTriShape.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldChunk.h"
#include "world/data/WorldDataServices.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMRenderingServices.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace demoworldterrain
{
// The chunk jobs' terrain goes through the builder; the nodes are kept by chunk key.
class TerrainServices final : public WorldDataServices
{
public:
    void BuildTerrainGeometry(int32_t x, int32_t y, const WorldChunk& chunk, NiNode* pick,
                              NiNode* terrain) override
    {
        BuildChunkTerrainGeometry(x, y, chunk, pick, terrain);
        std::lock_guard<std::mutex> guard(lock);
        built[chunk.key.load()] = {pick, terrain};
    }
    std::mutex lock;
    std::map<uint32_t, std::pair<NiPointer<NiNode>, NiPointer<NiNode>>> built;
};

class DemoWorldTerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine reads the world art from the archive, as in the client.
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        ServiceSlot<WorldDataServices>::Install(&m_services);
        SetCurrentTextureManager(&m_textures);
        RegisterWorldJobTypes(m_threads);
        m_manager = CreateWorldManager();
    }
    void TearDown() override
    {
        Settle();
        DestroyWorldManager();
        m_manager = nullptr;
        Settle();
        m_services.built.clear();
        // The cached world art holds engine textures: it goes before the engine does.
        DestroyAssetManager();
        SetCurrentTextureManager(nullptr);
        ServiceSlot<WorldDataServices>::Install(nullptr);
        ClearGameDataTable(GameDataTable::LegacyTerrainMap);
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        // The object world's layer roots are engine objects: they go while the engine runs.
        DestroyObjectManager();
        ServiceSlot<IQMRenderingServices>::Install(nullptr);
        m_world.rendering.reset();
        NiShutdown();
    }
    void Settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            m_threads.WaitForIdle();
            m_threads.Update();
            if (m_manager != nullptr)
                m_manager->Update();
        }
    }

    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    ScopedObjectManagerWorld m_world;
    thread_monitor::ThreadManager m_threads{true};
    TerrainServices m_services;
    TextureManager m_textures;
    WorldDataSet m_data;
    QMWorldManager* m_manager = nullptr;
};

TEST_F(DemoWorldTerrainTest, TheGroundAroundThePlayerHasItsLayersAndItsPond)
{
    m_manager->SetFacet(0);
    m_manager->SetCenter(1000, 1000);
    Settle();
    const uint32_t key = MakeChunkKey(1000, 1000, 0);
    ASSERT_EQ(m_services.built.count(key), 1u);
    const auto& [pick, terrain] = m_services.built[key];

    ASSERT_EQ(pick->GetChildCount(), 1u);
    auto* pickNode = NiDynamicCast(QMTerrainCollisionNode, pick->GetAt(0));
    ASSERT_NE(pickNode, nullptr);
    EXPECT_EQ(pickNode->GetChunkKey(), key);
    EXPECT_EQ(pickNode->GetModelData()->GetVertexCount(), 4096u);

    ASSERT_EQ(terrain->GetChildCount(), 1u);
    auto* shape = NiDynamicCast(TerrainTriShape, terrain->GetAt(0));
    ASSERT_NE(shape, nullptr);
    // A quad for every cell of the chunk.
    EXPECT_EQ(shape->GetModelData()->GetVertexCount(), 4u * 1024u);

    auto* texturing = NiDynamicCast(QMTerrainTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    const auto& layers = texturing->GetLayers();
    // Grass, dirt, then water.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->GetSortOrder(), 1);
    EXPECT_EQ(layers[1]->GetSortOrder(), 2);
    EXPECT_EQ(layers[2]->GetSortOrder(), 6000);
    EXPECT_NE(dynamic_cast<QMWaterTerrainLayer*>(layers[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<QMDefaultTerrainLayer*>(layers[0].get()), nullptr);

    // The world art came from the archive, not the missing texture.
    bool success = false;
    std::shared_ptr<QMTextureData> missing;
    m_textures.Load(success, GetMissingTextureLocation(), missing);
    ASSERT_TRUE(success);
    for (const auto& layer : layers)
    {
        ASSERT_EQ(layer->GetMapCount(), 4u);
        for (uint32_t i = 1; i < layer->GetMapCount(); ++i)
        {
            NiTexture* texture = layer->GetMap(i)->GetTexture();
            ASSERT_NE(texture, nullptr);
            EXPECT_NE(texture, static_cast<NiTexture*>(missing->GetTexture()))
                << layer->GetSortOrder() << " " << i;
            auto* source = NiDynamicCast(NiSourceTexture, texture);
            ASSERT_NE(source, nullptr);
            ASSERT_NE(source->GetSourcePixelData(), nullptr) << layer->GetSortOrder() << " " << i;
        }
    }
    // The grass is the archive's 32 x 32 checkerboard.
    const NiPixelData* grass =
        NiDynamicCast(NiSourceTexture, layers[0]->GetMap(1)->GetTexture())->GetSourcePixelData();
    EXPECT_EQ(grass->GetWidth(), 32u);
    EXPECT_EQ(grass->GetHeight(), 32u);
    // The soft mask of the pond: full inside it, nothing far away.
    auto* waterMask = NiDynamicCast(NiSourceTexture, layers[2]->GetMap(0)->GetTexture());
    ASSERT_NE(waterMask, nullptr);
    EXPECT_EQ(waterMask->GetSourcePixelData()->GetPixelAddress(1004 - 992, 996 - 992)[0], 255);
    EXPECT_EQ(waterMask->GetSourcePixelData()->GetPixelAddress(0, 31)[0], 0);
}
// Culling and picking start at the layers' roots: their bounds hold every streamed chunk.
TEST_F(DemoWorldTerrainTest, TheTerrainAndPickLayersBoundTheStreamedChunks)
{
    m_manager->SetFacet(0);
    m_manager->SetCenter(1000, 1000);
    Settle();
    ASSERT_FALSE(m_services.built.empty());
    const NiBound& terrainLayer = m_world.rendering->GetLayerRoot(kSceneLayerTerrain)->GetWorldBound();
    const NiBound& pickLayer = m_world.rendering->GetLayerRoot(kSceneLayerPick)->GetWorldBound();
    const auto holds = [](const NiBound& outer, const NiBound& inner)
    {
        return (inner.GetCenter() - outer.GetCenter()).Length() + inner.GetRadius() <=
               outer.GetRadius() * 1.001f + 0.01f;
    };
    for (const auto& [key, nodes] : m_services.built)
    {
        const auto& [pick, terrain] = nodes;
        ASSERT_GT(terrain->GetWorldBound().GetRadius(), 0.0f) << key;
        EXPECT_TRUE(holds(terrainLayer, terrain->GetWorldBound())) << key;
        ASSERT_GT(pick->GetWorldBound().GetRadius(), 0.0f) << key;
        EXPECT_TRUE(holds(pickLayer, pick->GetWorldBound())) << key;
    }
}
} // namespace demoworldterrain
