// Foliage under load: jobs build and rebuild two hundred bushes and hang their pick nodes while
// the main thread draws the foliage layer under its shared lock, fading the bushes as the player
// steps between a covered and an open cell. Afterwards every bush is in the layer once, owned by
// its component, and the covering ones have faded to 30 % while the others stayed opaque.
#include "render/components/QMObjectComponentFoliage.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/render/RoofTestWorld.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace foliagestress
{
constexpr int kJobs = 4;
constexpr int kBushesPerJob = 50;

class StressShell final : public IWorldViewerShell
{
public:
    float GetLastFrameSeconds() override { return 0.05f; }
};

class StressPlayerQuad final : public QMObjectComponentSprite
{
public:
    bool GetPickCorners(NiPoint3 (&corners)[4]) override
    {
        corners[0] = NiPoint3(-0.5f, 0.0f, 0.0f);
        corners[1] = NiPoint3(0.5f, 0.0f, 0.0f);
        corners[2] = NiPoint3(-0.5f, 0.0f, 1.8f);
        corners[3] = NiPoint3(0.5f, 0.0f, 1.8f);
        return true;
    }
};

// What the world drawing does with the foliage layer: every shape drawn under the shared lock.
size_t DrawFoliageLayer(TestRenderer& renderer)
{
    QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerFoliage, false);
    const NiPointer<NiNode> root = QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage);
    size_t drawn = 0;
    for (uint32_t i = 0; i < root->GetArrayCount(); ++i)
    {
        auto* const node = NiDynamicCast(NiNode, root->GetAt(i));
        if (node == nullptr)
            continue;
        for (uint32_t j = 0; j < node->GetArrayCount(); ++j)
        {
            if (auto* const shape = NiDynamicCast(FoliageTriShape, node->GetAt(j)))
            {
                shape->RenderImmediate(&renderer);
                ++drawn;
            }
        }
    }
    return drawn;
}

TEST(FoliageStressTest, JobsBuildTwoHundredBushesWhileTheMainThreadDrawsAndFades)
{
    qm::test::SpriteArtEngine engine;
    SetSpriteArtCamera(
        NiMatrix3(NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(1.0f, 0.0f, 0.0f)),
        NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, -1.0f));
    qm::test::ArtArchive archive;
    archive.Add("Data/SpriteArt/leaves.tga", WriteTga32(MakeCheckerArt(48, 56, 8, 0xFF30A030u, 0xFF50C050u)));
    archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
    ASSERT_TRUE(archive.Mount());
    QMSceneGraph::CreateLayers();
    {
        ScopedRoofTestWorld roof;
        StressShell shell;
        ScopedService<IWorldViewerShell> shellSlot(&shell);
        auto player = std::make_shared<QMObject>();
        player->SetPosition({100, 70, 0});
        player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -71.5f));
        player->AddComponent(kComponentGraphics, std::make_shared<StressPlayerQuad>());
        roof.world.player = player;
        NiPointer<TestRenderer> renderer = new TestRenderer;
        NiPointer<NiNode> pickRoot = QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick);

        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(30150);
        definition->SetBlockA({0, 0, 48, 56, static_cast<uint32_t>(-24), 0});
        definition->SetShader0(MakeQMShaderFilename("Data\\SpriteArt\\leaves.tga"));
        definition->SetTileFlags(kArtFlagFoliage);
        // Even bushes stand in front of the player's cell, odd ones far away.
        std::vector<std::shared_ptr<QMObject>> objects;
        std::vector<std::shared_ptr<QMObjectComponentFoliage>> bushes;
        for (int i = 0; i < kJobs * kBushesPerJob; ++i)
        {
            auto object = std::make_shared<QMObject>();
            object->SetId(0x0000000100000000ull + static_cast<uint64_t>(i));
            object->SetType(30150);
            object->SetDisplayGraphic(30150);
            object->SetPosition(i % 2 == 0 ? QMCellPosition{100, 71, 0} : QMCellPosition{300 + i, 71, 0});
            object->SetFlags(kArtFlagFoliage);
            auto foliage = std::make_shared<QMObjectComponentFoliage>();
            ASSERT_TRUE(foliage->Attach(object, definition));
            object->AddComponent(kComponentGraphics, foliage);
            objects.push_back(object);
            bushes.push_back(foliage);
        }

        std::atomic<int> finished{0};
        std::vector<std::thread> jobs;
        for (int job = 0; job < kJobs; ++job)
        {
            jobs.emplace_back(
                [&, job]
                {
                    for (int round = 0; round < 3; ++round)
                    {
                        for (int i = job * kBushesPerJob; i < (job + 1) * kBushesPerJob; ++i)
                        {
                            // Rounds after the first rebuild every third bush, as a changed
                            // object's build job does.
                            if (round > 0 && i % 3 != round)
                                continue;
                            QMObjectComponentFoliage& foliage = *bushes[static_cast<size_t>(i)];
                            foliage.Build();
                            QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerPick, true);
                            foliage.AttachToNode(pickRoot, false);
                        }
                    }
                    ++finished;
                });
        }
        size_t frames = 0;
        while (finished.load() < kJobs || frames < 50)
        {
            // The player steps between the covered cell and an open one now and then.
            if (frames % 7 == 0)
            {
                const bool covered = (frames / 7) % 2 == 0;
                player->SetPosition({100, covered ? 70 : 40, 0});
                player->SetWorldPosition(NiPoint3(100.5f, 0.0f, covered ? -71.5f : -41.5f));
            }
            DrawFoliageLayer(*renderer);
            QMSceneGraph::ProcessPendingPickDetaches();
            ++frames;
        }
        for (std::thread& thread : jobs)
            thread.join();

        // Quiet again. A bush drawn between its build and its pick node's creation tested the
        // player against no quad and keeps that result until the player's cell changes: one
        // frame on another cell, then the player on the covered cell for enough frames to settle.
        player->SetPosition({100, 69, 0});
        DrawFoliageLayer(*renderer);
        player->SetPosition({100, 70, 0});
        player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -71.5f));
        size_t drawn = 0;
        for (int frame = 0; frame < 10; ++frame)
            drawn = DrawFoliageLayer(*renderer);
        EXPECT_EQ(drawn, bushes.size());
        EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage)->GetChildCount(), bushes.size());
        for (size_t i = 0; i < bushes.size(); ++i)
        {
            SCOPED_TRACE(i);
            const QMObjectComponentFoliage& foliage = *bushes[i];
            ASSERT_TRUE(foliage.IsBuilt());
            ASSERT_NE(foliage.GetGeometry(), nullptr);
            EXPECT_EQ(foliage.GetGeometry()->GetOwner(), &foliage);
            EXPECT_EQ(foliage.GetNode()->GetParent(), QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage));
            ASSERT_NE(foliage.GetPickNode(), nullptr);
            const float expected = i % 2 == 0 ? QMObjectComponentFoliage::kFadedAlpha : 1.0f;
            EXPECT_NEAR(foliage.GetFadeAlpha(), expected, 1e-5f);
            EXPECT_NEAR(foliage.GetGeometry()->GetModelData()->GetColors()[0].a, expected, 1e-5f);
        }
        bushes.clear();
        objects.clear();
        QMSceneGraph::ProcessPendingPickDetaches();
    }
    QMSceneGraph::DestroyLayers();
}
} // namespace foliagestress
