// The world viewer's frame on the OpenGL back-end (Mesa's software driver) at 800 x 600: the
// demonstration world streamed around the player (its ground and statics; zoomed so that about 49 x 49
// cells are in view) and 50 mounted mobiles in hued shirts, each frame the viewer's Update and RenderWorld
// (animation, culling, the mobiles' composition and the draw submission), against the same
// visible geometry submitted straight to the renderer in the same run, with the viewer's own
// draw steps left out. Goal: the viewer's frame within 1.5x of the straight submission. The
// "Finished" variants wait for llvmpipe (glFinish) to give the frame time. Each runs on the full
// frame and on a viewport of a few pixels, where llvmpipe's fill no longer hides the CPU's part.
// BM_FirstViewerFrameFinished draws the full frame with no program built yet, as the first frame
// that shows the world meets the device; its "programs built" counter is the world's programs.
// On one core of a loaded machine (medians of three runs of 5): 7 programs and 95 ms before stage
// arguments that their operation does not read were taken out of the fixed-function program key,
// 5 programs and 88 ms after, against 70 to 95 ms for the warm frame: the world's programs cost
// about 10 ms of the first frame. Entering the world in the whole client on one core (5 runs
// each, the demonstration shard, 800 x 600): the first play frames built 9 programs (4 in the
// second frame, 5 in the third; 14 in the session) with frames of 103 to 133 ms, and now build
// 5 (9 in the session) with frames of 91 to 120 ms, the steady frame being 55 to 88 ms.
// Argument 1 of BM_FirstViewerFrameFinished runs the world load's warm-up draw first, untimed, as
// entering play does; BM_ProgramWarmUpFinished times that draw alone. On a shared, loaded machine
// (medians of 5 repetitions, two runs): the first frame 57 to 59 ms with 5 programs built, 53 ms
// with none after the warm-up, against 51 to 52 ms for the warm frame; the warm-up builds 14
// programs in 12 ms at the load.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "net/core/Connection.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/components/MobAnimTexture.h"
#include "render/world/QMProgramWarmUp.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldScreenshot.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kViewWidth = 800;
constexpr uint32_t kViewHeight = 600;
constexpr int32_t kMobiles = 50;
constexpr uint32_t kFirstMobile = 0x00003000;
constexpr uint32_t kFirstWorn = 0x40003000;
// The client's own budget at its default cache size: a tenth of 256 MiB.
constexpr uint32_t kTextureBudget = 25u << 20;
// A zoom within the user's range at which the frame holds about 49 x 49 cells (2401; the
// "cells" counter gives the count).
constexpr float kZoom = 21.0f;
constexpr uint16_t kBenchShirtHues[] = {0x21, 0x35, 0x4A, 0x60, 0x7B};

class ViewerFrameScene final : public qm::test::MobileFrameFixture
{
public:
    ViewerFrameScene() : MobileFrameFixture(true)
    {
        m_shell.frameWidth = kViewWidth;
        m_shell.frameHeight = kViewHeight;
        m_glDebugContext = false;
    }
    void TestBody() override {}

    bool Build()
    {
        SetUp();
        if (HasFailure())
            return false;
        MobAnimTextureCache::SetBudgetBytes(kTextureBudget);
        StreamAroundPlayer();
        FeedScriptedWorldItems();
        if (HasFailure())
            return false;
        FeedMobiles();
        // Placed over the player, every mobile composed once.
        m_viewer->SetZoom(kZoom);
        DrawFrame();
        CountCellsInView();
        CaptureVisible();
        return !HasFailure() && !m_visible.empty();
    }

    // The held geometry goes while the engine that made it still runs.
    void Close()
    {
        m_visible.clear();
        TearDown();
    }

    void ViewerFrame()
    {
        m_viewer->Update(kStep);
        m_spRenderer->BeginFrame();
        DrawWorldIntoFrame(m_spRenderer, *m_viewer);
        m_spRenderer->EndUsingRenderTargetGroup();
        m_spRenderer->EndFrame();
        m_spRenderer->DisplayFrame();
    }

    // The geometry the last cull found, in the viewer's order, drawn by the engine's own shape
    // draw: no animation, cull, composition or layer passes.
    void DirectFrame()
    {
        NiRenderer* const renderer = m_spRenderer;
        renderer->BeginFrame();
        BeginDefaultRenderTarget(renderer);
        renderer->SetCameraData(m_viewer->GetCamera());
        for (const NiPointer<NiGeometry>& held : m_visible)
        {
            NiGeometry* const geometry = held;
            if (NiIsKindOfClass(NiTriShape, geometry))
                static_cast<NiTriShape*>(geometry)->NiTriShape::RenderImmediate(renderer);
            else
                geometry->RenderImmediate(renderer);
        }
        renderer->EndUsingRenderTargetGroup();
        renderer->EndFrame();
        renderer->DisplayFrame();
    }

    // The device's programs, as the first frame of a session finds them: none built yet.
    void ForgetPrograms()
    {
        if (plat::d3d9::GlDevice* const device = GetGlDevice())
            device->ClearProgramCache();
    }

    void WarmUpPrograms()
    {
        WarmUpWorldPrograms(m_spRenderer);
        glFinish();
    }

    uint32_t GetProgramsLinked() const
    {
        const plat::d3d9::GlDevice* const device = GetGlDevice();
        return device != nullptr ? device->GetStats().programsLinked : 0;
    }

    void UseTinyViewport(bool tiny)
    {
        NiCamera* const camera = m_viewer->GetCamera();
        if (tiny && !m_tiny)
        {
            m_fullPort = camera->GetViewPort();
            camera->SetViewPort(NiRect<float>(0.0f, 0.02f, 1.0f, 0.98f));
        }
        else if (!tiny && m_tiny)
            camera->SetViewPort(m_fullPort);
        m_tiny = tiny;
    }

    size_t GetVisibleCount() const { return m_visible.size(); }
    size_t GetMobileDrawCount() const { return m_mobileDraws; }
    size_t GetCellsInView() const { return m_cellsInView; }

private:
    plat::d3d9::GlDevice* GetGlDevice() const
    {
        NiDX9Renderer* const renderer = m_spRenderer;
        return renderer != nullptr ? dynamic_cast<plat::d3d9::GlDevice*>(renderer->GetD3DDevice()) : nullptr;
    }

    // Fifty mobiles on a 10 x 5 grid around the player, each riding its mount and wearing a hued
    // shirt, facing every direction in turn.
    void FeedMobiles()
    {
        std::vector<MessageBytes> messages;
        for (int32_t i = 0; i < kMobiles; ++i)
        {
            const auto x = static_cast<uint16_t>(kPlayerX + (i % 10 - 5) * 2);
            const auto y = static_cast<uint16_t>(kPlayerY + (i / 10 - 2) * 3);
            const auto z = static_cast<int8_t>(m_manager->GetTerrainMaxZ(x, y) + kMobilesAboveGround);
            const auto serial = kFirstMobile + static_cast<uint32_t>(i);
            const auto worn = kFirstWorn + static_cast<uint32_t>(i) * 2;
            WorldMobile mobile{
                serial,
                scripted_world::kMobileBody,
                x,
                y,
                z,
                static_cast<uint8_t>(i % 8),
                0,
                0,
                1,
                {{worn, scripted_world::kShirtGraphic, scripted_world::kShirtLayer, kBenchShirtHues[i % 5]},
                 {worn + 1, scripted_world::kMountGraphic, 25, 0}}};
            messages.push_back(BuildMobileMessage(mobile));
        }
        const MessageHandlerMap& handlers = GetGameServerConnection()->GetHandlerMap();
        for (const MessageBytes& message : messages)
        {
            const MessageDefinition* definition = GetMessageDefinitionTable()->Find(message[0]);
            if (definition == nullptr)
                continue;
            DispatchMessage(handlers, message[0], ReceiveBuilt(message, definition->variableLength != 0));
        }
        for (int i = 0; i < 4; ++i)
        {
            Settle();
            m_world.manager->Update(kStep);
            m_viewer->Update(kStep);
        }
    }

    // Cells whose middle, at the ground's height, falls inside the frame.
    void CountCellsInView()
    {
        constexpr int32_t kReach = 60;
        m_cellsInView = 0;
        for (int32_t dy = -kReach; dy <= kReach; ++dy)
        {
            for (int32_t dx = -kReach; dx <= kReach; ++dx)
            {
                const int32_t cx = kPlayerX + dx;
                const int32_t cy = kPlayerY + dy;
                const auto z = static_cast<float>(m_manager->GetTerrainAverageZ(cx, cy));
                int32_t sx = 0;
                int32_t sy = 0;
                if (m_viewer->WorldToScreen(m_viewer->CellToRender(cx + 0.5f, cy + 0.5f, z), sx, sy) &&
                    sx >= 0 && sy >= 0 && sx < static_cast<int32_t>(kViewWidth) &&
                    sy < static_cast<int32_t>(kViewHeight))
                    ++m_cellsInView;
            }
        }
    }

    void CaptureVisible()
    {
        NiVisibleArray visible(1024, 1024);
        const NiCullingProcessPtr culler = new NiCullingProcess(&visible);
        for (const int32_t layer :
             {QMSceneGraph::kLayerTerrain, QMSceneGraph::kLayerDrawKind0, QMSceneGraph::kLayerDrawKind1,
              QMSceneGraph::kLayerDrawKind2, QMSceneGraph::kLayerDrawKind4, QMSceneGraph::kLayerMobiles,
              QMSceneGraph::kLayerDrawKind5, QMSceneGraph::kLayerFoliage})
        {
            NiCullScene(m_viewer->GetCamera(), QMSceneGraph::GetLayer(layer), *culler, visible);
            for (uint32_t i = 0; i < visible.GetCount(); ++i)
                m_visible.emplace_back(&visible.GetAt(i));
            if (layer == QMSceneGraph::kLayerMobiles)
                m_mobileDraws = visible.GetCount();
        }
    }

    std::vector<NiPointer<NiGeometry>> m_visible;
    size_t m_mobileDraws = 0;
    size_t m_cellsInView = 0;
    bool m_tiny = false;
    NiRect<float> m_fullPort;
};

std::unique_ptr<ViewerFrameScene>& SceneSlot()
{
    static std::unique_ptr<ViewerFrameScene> scene;
    return scene;
}

ViewerFrameScene* GetScene()
{
    std::unique_ptr<ViewerFrameScene>& scene = SceneSlot();
    if (scene == nullptr)
    {
        scene = std::make_unique<ViewerFrameScene>();
        if (!scene->Build())
            return nullptr;
    }
    return scene.get();
}

void Report(benchmark::State& state, const ViewerFrameScene& scene)
{
    state.counters["draws"] = static_cast<double>(scene.GetVisibleCount());
    state.counters["mobile draws"] = static_cast<double>(scene.GetMobileDrawCount());
    state.counters["cells"] = static_cast<double>(scene.GetCellsInView());
}

// Argument 0 draws the full 800 x 600 frame; 1 draws the same geometry into a 16 x 12 pixel
// viewport, which leaves llvmpipe little to fill and shows the submission's own cost.
template <bool Viewer, bool Finish> void Frames(benchmark::State& state)
{
    ViewerFrameScene* const scene = GetScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the world frame could not be built");
        return;
    }
    scene->UseTinyViewport(state.range(0) != 0);
    for (auto _ : state)
    {
        if (Viewer)
            scene->ViewerFrame();
        else
            scene->DirectFrame();
        if (Finish)
            glFinish();
    }
    scene->UseTinyViewport(false);
    Report(state, *scene);
}

void BM_ViewerFrame(benchmark::State& state)
{
    Frames<true, false>(state);
}
void BM_DirectSubmission(benchmark::State& state)
{
    Frames<false, false>(state);
}
void BM_ViewerFrameFinished(benchmark::State& state)
{
    Frames<true, true>(state);
}
void BM_DirectSubmissionFinished(benchmark::State& state)
{
    Frames<false, true>(state);
}
// Times the draw with no program built yet, after the world load's warm-up draw (untimed) when
// asked, and counts the programs the draw built; null (the bench skipped) without a scene.
template <typename Draw>
ViewerFrameScene* TimeWithNoProgramBuilt(benchmark::State& state, bool warmUpFirst, Draw draw)
{
    ViewerFrameScene* const scene = GetScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the world frame could not be built");
        return nullptr;
    }
    uint32_t linked = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->ForgetPrograms();
        if (warmUpFirst)
            scene->WarmUpPrograms();
        const uint32_t before = scene->GetProgramsLinked();
        state.ResumeTiming();
        draw(*scene);
        linked = scene->GetProgramsLinked() - before;
    }
    state.counters["programs built"] = static_cast<double>(linked);
    return scene;
}

// The full frame drawn with no program built yet, as the first frame that shows the world finds
// the device: every program the world's draws select is generated, compiled and linked in it.
// Argument 1 runs the world load's warm-up draw first (untimed), as the client does.
void BM_FirstViewerFrameFinished(benchmark::State& state)
{
    const auto frame = [](ViewerFrameScene& scene)
    {
        scene.ViewerFrame();
        glFinish();
    };
    if (const ViewerFrameScene* const scene = TimeWithNoProgramBuilt(state, state.range(0) != 0, frame))
        Report(state, *scene);
}
// The world load's warm-up draw with no program built yet: what the programs now cost at the load.
void BM_ProgramWarmUpFinished(benchmark::State& state)
{
    TimeWithNoProgramBuilt(state, false, [](ViewerFrameScene& scene) { scene.WarmUpPrograms(); });
}
BENCHMARK(BM_FirstViewerFrameFinished)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_ProgramWarmUpFinished)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_ViewerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_DirectSubmission)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_ViewerFrameFinished)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_DirectSubmissionFinished)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(glbench::WallAndProcessTime);
} // namespace

// The scene's engine objects go before the engine shuts down, after every benchmark ran.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (SceneSlot() != nullptr)
    {
        SceneSlot()->Close();
        SceneSlot().reset();
    }
    benchmark::Shutdown();
    return 0;
}
