// The lighting and shadow post-processes per frame on the OpenGL back-end (Mesa's software
// driver): the CPU submission of both effects through the effects manager's chain (its update,
// two scene targets, the light map with its night quad, the shadow map and two combine passes)
// against one full-screen textured quad drawn into its own target and then into the back
// buffer. Goal: the chain within 6 times the single quad. The "finished" variants wait for llvmpipe
// (glFinish) to give the frame time. Time is wall time and CPU the whole process's, the software
// rasteriser's threads included (they do the pixel work outside the timed thread); rates follow
// wall time.
#include "bench/GlBench.h"
#include "core/static/ServiceSlot.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/WorldViewerServices.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

class BenchChainEffects final : public IWorldViewerEffects
{
public:
    EffectsManager* GetEffectsManager() override { return &manager; }
    EffectsManager manager;
};

struct PostProcessScene
{
    NiDX9RendererPtr renderer;
    NiPointer<NiCamera> camera;
    BenchChainEffects effects;
    // The single quad: its own target, and the quad drawn into it and then onto the back buffer.
    NiRenderedTexturePtr target;
    NiRenderTargetGroupPtr group;
    NiScreenElementsPtr quad;
    bool ready = false;

    void Build()
    {
        glbench::StartEngineOnGl();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        if (renderer == nullptr ||
            NiDX9Renderer::RecreateWithSize(renderer, kWidth, kHeight) != NiDX9Renderer::RECREATESTATUS_OK)
        {
            return;
        }
        camera = new NiCamera;
        camera->Update(0.0f);
        effects.manager.Initialize();
        QMSceneGraph::CreateLayers();
        ServiceSlot<IWorldViewerEffects>::Install(&effects);
        CreateWorldPostProcessEffects();
        const WorldPostProcessSettings& settings = GetWorldPostProcessSettings();
        if (settings.lighting == nullptr || !settings.lighting->HasTargets() ||
            !settings.shadow->HasTargets())
        {
            return;
        }
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        target = NiRenderedTexture::Create(renderer, kWidth, kHeight, prefs, 0x100);
        if (target == nullptr)
        {
            return;
        }
        group = NiRenderTargetGroup::Create(renderer, target->GetBuffer(), true, true);
        auto* data = new NiScreenElementsData(true, 1, 1, 1);
        quad = new NiScreenElements(data);
        const int32_t handle = data->Insert();
        data->SetRectangle(handle, 0.0f, 0.0f, 1.0f, 1.0f);
        data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
        data->SetColors(handle, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
        data->UpdateBound();
        auto* vertexColours = new NiVertexColorProperty;
        vertexColours->SetFlags(0x10);
        quad->AttachProperty(vertexColours);
        auto* texturing = new NiTexturingProperty;
        texturing->SetBaseTexture(target);
        quad->AttachProperty(texturing);
        quad->UpdateProperties();
        quad->Update(0.0f);
        ready = group != nullptr;
    }

    bool ChainFrame()
    {
        if (!renderer->BeginFrame())
            return false;
        PostProcessEffectsManager* const chain = effects.manager.GetPostProcessEffectsManager();
        chain->Update(16);
        chain->BeginFrame();
        chain->RenderEffects(camera);
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }

    bool QuadFrame()
    {
        if (!renderer->BeginFrame())
            return false;
        renderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL);
        renderer->SetScreenSpaceCameraData();
        quad->RenderImmediate(renderer);
        renderer->EndUsingRenderTargetGroup();
        renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL);
        renderer->SetScreenSpaceCameraData();
        quad->RenderImmediate(renderer);
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

PostProcessScene& GetPostProcessScene()
{
    // Built in place: the chain's service is installed by its address.
    static PostProcessScene scene;
    static const bool built = []
    {
        scene.Build();
        return true;
    }();
    (void)built;
    return scene;
}

template <bool Chain, bool Finish> void Frames(benchmark::State& state)
{
    PostProcessScene& scene = GetPostProcessScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL renderer or no post-process targets");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        const bool drawn = Chain ? scene.ChainFrame() : scene.QuadFrame();
        benchmark::DoNotOptimize(drawn);
        if (Finish)
            glFinish();
    }
}

void LightingAndShadowSubmit(benchmark::State& state)
{
    Frames<true, false>(state);
}
void OneTargetQuadSubmit(benchmark::State& state)
{
    Frames<false, false>(state);
}
void LightingAndShadowFinished(benchmark::State& state)
{
    Frames<true, true>(state);
}
void OneTargetQuadFinished(benchmark::State& state)
{
    Frames<false, true>(state);
}
} // namespace

BENCHMARK(LightingAndShadowSubmit)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(OneTargetQuadSubmit)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(LightingAndShadowFinished)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(OneTargetQuadFinished)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
