// The foliage fade's cost while nothing changes: 2000 bushes drawn a frame with the player's
// cell unchanged (half of them covering the player and resting at 30 %, half opaque), against
// the same draws without the fade step. Goal: within 1.1x, since between player moves a bush
// left at rest is settled and its draws in the foliage pass skip the step. The fading frame is
// one layer pass, as the world drawing draws it; the same draws outside a pass are measured
// beside it.
#include "engine/core/NiNode.h"
#include "render/components/QMObjectComponentFoliage.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawPass.h"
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

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBushes = 2000;

class BenchShell final : public IWorldViewerShell
{
public:
    float GetLastFrameSeconds() override { return 0.05f; }
};

class BenchPlayerQuad final : public QMObjectComponentSprite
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

// 2000 built bushes and a player standing still among them.
class FoliageScene
{
public:
    FoliageScene()
    {
        SetSpriteArtCamera(
            NiMatrix3(NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(1.0f, 0.0f, 0.0f)),
            NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, -1.0f));
        m_archive.Add("Data/SpriteArt/leaves.tga",
                      WriteTga32(MakeCheckerArt(48, 56, 8, 0xFF30A030u, 0xFF50C050u)));
        m_archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        m_archive.Mount();
        QMSceneGraph::CreateLayers();
        m_roof = std::make_unique<ScopedRoofTestWorld>();
        auto player = std::make_shared<QMObject>();
        player->SetPosition({100, 70, 0});
        player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -71.5f));
        player->AddComponent(kComponentGraphics, std::make_shared<BenchPlayerQuad>());
        m_roof->world.player = player;
        m_renderer = new TestRenderer;
        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(30150);
        definition->SetBlockA({0, 0, 48, 56, static_cast<uint32_t>(-24), 0});
        definition->SetShader0(MakeQMShaderFilename("Data\\SpriteArt\\leaves.tga"));
        definition->SetTileFlags(kArtFlagFoliage);
        for (int i = 0; i < kBushes; ++i)
        {
            auto object = std::make_shared<QMObject>();
            object->SetId(0x0000000100000000ull + static_cast<uint64_t>(i));
            object->SetType(30150);
            object->SetDisplayGraphic(30150);
            object->SetPosition(i % 2 == 0 ? QMCellPosition{100, 71, 0} : QMCellPosition{300 + i, 71, 0});
            object->SetFlags(kArtFlagFoliage);
            auto foliage = std::make_shared<QMObjectComponentFoliage>();
            foliage->Attach(object, definition);
            object->AddComponent(kComponentGraphics, foliage);
            foliage->Build();
            foliage->AttachToNode(m_pickRoot, false);
            m_shapes.push_back(foliage->GetGeometry());
            m_objects.push_back(object);
        }
        // Past the fade: the covering half rests at 30 %, the rest at 1.
        for (int frame = 0; frame < 10; ++frame)
            Draw(true);
    }
    ~FoliageScene()
    {
        m_shapes.clear();
        m_objects.clear();
        m_renderer = nullptr;
        m_roof.reset();
        QMSceneGraph::ProcessPendingPickDetaches();
        QMSceneGraph::DestroyLayers();
    }
    FoliageScene(const FoliageScene&) = delete;
    FoliageScene& operator=(const FoliageScene&) = delete;

    // One frame's draws of every bush, with the fade step or straight to the shape's draw. The
    // fading frame is one pass of the foliage layer, as the world drawing makes it, unless told
    // otherwise: then each draw asks for the player and the frame time itself.
    void Draw(bool fade, bool inPass = true)
    {
        m_renderer->ClearDraws();
        if (fade && !inPass)
        {
            for (FoliageTriShape* shape : m_shapes)
                shape->RenderImmediate(m_renderer);
        }
        else if (fade)
        {
            const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
            for (FoliageTriShape* shape : m_shapes)
                shape->RenderImmediate(m_renderer);
        }
        else
        {
            for (FoliageTriShape* shape : m_shapes)
                shape->NiTriShape::RenderImmediate(m_renderer);
        }
    }

private:
    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
    std::unique_ptr<ScopedRoofTestWorld> m_roof;
    BenchShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    NiPointer<NiNode> m_pickRoot = new NiNode;
    NiPointer<TestRenderer> m_renderer;
    std::vector<std::shared_ptr<QMObject>> m_objects;
    std::vector<FoliageTriShape*> m_shapes;
};

void BM_FoliageDrawWithFade(benchmark::State& state)
{
    FoliageScene scene;
    for (auto _ : state)
        scene.Draw(true);
    state.SetItemsProcessed(state.iterations() * kBushes);
}
BENCHMARK(BM_FoliageDrawWithFade)->Unit(benchmark::kMicrosecond);

// The same fading draws outside a layer pass, for comparison.
void BM_FoliageDrawWithFadeOutsideAPass(benchmark::State& state)
{
    FoliageScene scene;
    for (auto _ : state)
        scene.Draw(true, false);
    state.SetItemsProcessed(state.iterations() * kBushes);
}
BENCHMARK(BM_FoliageDrawWithFadeOutsideAPass)->Unit(benchmark::kMicrosecond);

void BM_FoliageDrawWithoutFade(benchmark::State& state)
{
    FoliageScene scene;
    for (auto _ : state)
        scene.Draw(false);
    state.SetItemsProcessed(state.iterations() * kBushes);
}
BENCHMARK(BM_FoliageDrawWithoutFade)->Unit(benchmark::kMicrosecond);
} // namespace
