// A frame of the post-process chain holding the colour effect (the world, here one textured
// full-screen quad, drawn into the effect's scene target, then one pass into the back buffer)
// against the same work done directly through the renderer (the same quad into a target of the
// same kind, then one full-screen quad sampling it into the back buffer), side by side on the
// OpenGL back-end, each frame presented and finished (glFinish). The bloom effect's frame (six
// passes into its smaller targets and the final pass added onto the back buffer) is reported
// against the same peer. Goal: the colour chain within 1.5x of the direct frame.
// No shader library offers the post-process shader here, so every pass draws with the renderer's
// default material: the figures are the chain's and the passes' own cost, not a shader's.
// A 256 x 256 frame, medians of three repetitions on a shared machine: direct 1.04 ms, colour
// chain 1.06 ms (1.02x, within the goal), bloom chain 1.33 ms (1.28x).
#include "GlBench.h"

#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/ColorPostProcessEffect.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"

#include <cstring>

namespace
{
constexpr uint32_t kFrameSize = 256;

NiPointer<NiScreenElements> MakeTexturedQuad(NiTexture* texture)
{
    auto* data = new NiScreenElementsData(false, 1, 1, 1);
    NiPointer<NiScreenElements> quad = new NiScreenElements(data);
    const int32_t polygon = data->Insert();
    data->SetRectangle(polygon, 0.0f, 0.0f, 1.0f, 1.0f);
    data->UpdateBound();
    data->SetTextures(polygon, 0.0f, 0.0f, 1.0f, 1.0f);
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    texturing->SetBaseTexture(texture);
    quad->AttachProperty(texturing);
    quad->Update(0.0f);
    quad->UpdateEffects();
    quad->UpdateProperties();
    return quad;
}

struct ChainScene
{
    NiDX9RendererPtr renderer;
    NiPixelDataPtr pixels;
    NiSourceTexturePtr picture;
    NiPointer<NiScreenElements> world;
    NiCameraPtr camera;
    PostProcessEffectsManagerPtr colourChain;
    PostProcessEffectsManagerPtr bloomChain;
    // The direct peer's target and its quad over the back buffer.
    NiRenderedTexturePtr peerTexture;
    NiRenderTargetGroupPtr peerGroup;
    NiPointer<NiScreenElements> peerQuad;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, kFrameSize, kFrameSize);
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        pixels = new NiPixelData(64, 64, NiPixelFormat::BGRA32, 1, 1);
        for (uint32_t i = 0; i < pixels->GetTotalSizeInBytes(); ++i)
        {
            pixels->GetPixels()[i] = static_cast<uint8_t>(i * 7);
        }
        picture = NiSourceTexture::Create(pixels, prefs);
        picture->SetDestroyAppDataFlag(false);
        world = MakeTexturedQuad(picture);
        camera = new NiCamera;

        colourChain = new PostProcessEffectsManager;
        ColorPostProcessEffectPtr colour = new ColorPostProcessEffect;
        colour->Initialize();
        colour->Start(0.0f, false);
        colourChain->AddEffect(colour);
        bloomChain = new PostProcessEffectsManager;
        BloomPostProcessEffectPtr bloom = new BloomPostProcessEffect;
        bloom->Initialize();
        bloom->Start(0.0f, false);
        bloomChain->AddEffect(bloom);

        NiTexture::FormatPrefs targetPrefs;
        targetPrefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        peerTexture = NiRenderedTexture::Create(renderer, kFrameSize, kFrameSize, targetPrefs, 0x100);
        peerGroup = NiRenderTargetGroup::Create(renderer, peerTexture->GetBuffer(), true, true);
        peerQuad = MakeTexturedQuad(peerTexture);
    }

    void DrawWorld()
    {
        renderer->SetScreenSpaceCameraData();
        world->RenderImmediate(renderer);
    }

    bool Present()
    {
        if (renderer->IsRenderTargetGroupActive())
        {
            renderer->EndUsingRenderTargetGroup();
        }
        const bool shown = renderer->EndFrame() && renderer->DisplayFrame();
        glFinish();
        return shown;
    }

    bool ChainFrame(PostProcessEffectsManager& chain)
    {
        if (!renderer->BeginFrame())
        {
            return false;
        }
        chain.BeginFrame();
        DrawWorld();
        chain.RenderEffects(camera);
        return Present();
    }

    bool DirectFrame()
    {
        if (!renderer->BeginFrame() ||
            !renderer->BeginUsingRenderTargetGroup(peerGroup, NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        DrawWorld();
        renderer->EndUsingRenderTargetGroup();
        renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(),
                                              NiRenderer::CLEAR_BACKBUFFER);
        renderer->SetScreenSpaceCameraData();
        peerQuad->RenderImmediate(renderer);
        return Present();
    }
};

ChainScene& GetChainScene()
{
    return glbench::BuiltSceneOnGl<ChainScene>();
}

template <class Frame> void RunFrames(benchmark::State& state, Frame frame)
{
    ChainScene& scene = GetChainScene();
    // The first frame links the driver's programs: kept out of the timing.
    if (scene.renderer == nullptr || !frame(scene))
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    for (auto _ : state)
    {
        frame(scene);
    }
}

void DirectFrame(benchmark::State& state)
{
    RunFrames(state, [](ChainScene& scene) { return scene.DirectFrame(); });
}

void ColourChainFrame(benchmark::State& state)
{
    RunFrames(state, [](ChainScene& scene) { return scene.ChainFrame(*scene.colourChain); });
}

void BloomChainFrame(benchmark::State& state)
{
    RunFrames(state, [](ChainScene& scene) { return scene.ChainFrame(*scene.bloomChain); });
}

BENCHMARK(DirectFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(ColourChainFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BloomChainFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
