// 5 000 small single-pass generic-material quads (a base map under one directional light) on the
// OpenGL back-end, drawn each frame through the general material shader's pipeline, against the
// same quads replayed from the cached states recorded during one pipeline frame, in the same run.
// Each frame ends in glFinish. Counter: microseconds of processor time per draw.
// Goal: the replay at least 3x faster per draw than the pipeline.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "tests/support/render/GoldenImage.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint32_t kDraws = 5000;
constexpr uint32_t kPerRow = 100;

struct ReplayScene
{
    NiDX9RendererPtr renderer;
    NiPointer<CorvelShaderLibrary> library;
    ShaderDirectorySearch folder{{qm::test::GoldenFolder("data/shaders")}};
    NiPointer<NiCamera> camera;
    NiPointer<NiNode> root;
    NiPointer<NiDirectionalLight> light;
    NiPixelDataPtr pixels;
    NiSourceTexturePtr texture;
    std::vector<NiPointer<CachingTriShape>> quads;
    NiPointer<GenericShader> shader;
    bool cached = false;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, 256, 256);
        library = new CorvelShaderLibrary({});
        library->SetShaderFiles(&folder);
        library->SetRenderer(renderer);
        shader = new GenericShader;
        if (!shader->Initialize())
        {
            shader = nullptr;
            return;
        }
        camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 10.0f, true));
        camera->SetRotate(NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)));
        camera->SetTranslate(NiPoint3(0, 0, 5));
        camera->Update(0.0f);

        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        pixels = new NiPixelData(8, 8, NiPixelFormat::BGRA32, 1, 1);
        for (uint32_t p = 0; p < 64 * 4; ++p)
        {
            pixels->GetPixels()[p] = static_cast<uint8_t>(p * 7);
        }
        texture = NiSourceTexture::Create(pixels, prefs);
        texture->SetDestroyAppDataFlag(false);

        root = new NiNode;
        light = new NiDirectionalLight;
        light->SetDiffuseColor(NiColor(1, 1, 1));
        light->SetRotate(NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)));
        light->Update(0.0f);
        root->AttachEffect(light);

        const float size = 2.0f / kPerRow;
        const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
        const std::vector<NiPoint3> normals(4, NiPoint3(0, 0, 1));
        const std::vector<NiPoint2> uv = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
        for (uint32_t q = 0; q < kDraws; ++q)
        {
            const float left = -1.0f + size * static_cast<float>(q % kPerRow);
            const float top = 1.0f - size * static_cast<float>(q / kPerRow);
            const std::vector<NiPoint3> corners = {NiPoint3(left, top, 0), NiPoint3(left + size, top, 0),
                                                   NiPoint3(left, top - size, 0),
                                                   NiPoint3(left + size, top - size, 0)};
            auto* data =
                new NiTriShapeData(4, glbench::NiArrayCopy(corners), glbench::NiArrayCopy(normals), nullptr,
                                   glbench::NiArrayCopy(uv), 1, 0, 2, glbench::NiArrayCopy(indices));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<CachingTriShape> quad = new CachingTriShape(data);
            auto* material = new GenericShaderTexturingProperty;
            material->SetMap(NiTexturingProperty::BASE_INDEX,
                             new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                          NiTexturingProperty::FILTER_NEAREST));
            auto* white = new NiMaterialProperty;
            white->SetDiffuseColor(NiColor(1, 1, 1));
            white->SetAmbientColor(NiColor(1, 1, 1));
            quad->AttachProperty(material);
            quad->AttachProperty(white);
            quad->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
            root->AttachChild(quad);
            quads.push_back(quad);
        }
        root->Update(0.0f);
        root->UpdateProperties();
        root->UpdateEffects();
        cached = Frame(true);
        for (const NiPointer<CachingTriShape>& quad : quads)
        {
            cached = cached && quad->GetCacheState() == CachingTriShape::kCacheValid;
        }
    }

    // One frame of every quad; `record` draws through the pipeline recording each quad's state.
    bool Frame(bool record, bool replay = false)
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        renderer->SetCameraData(camera);
        for (const NiPointer<CachingTriShape>& quad : quads)
        {
            if (record)
            {
                quad->RenderAndCache(renderer);
            }
            else if (replay)
            {
                quad->RenderCached(renderer);
            }
            else
            {
                quad->RenderImmediate(renderer);
            }
        }
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

ReplayScene& GetReplayScene()
{
    return glbench::BuiltSceneOnGl<ReplayScene>();
}

void Run(benchmark::State& state, bool replay)
{
    ReplayScene& scene = GetReplayScene();
    if (scene.renderer == nullptr || scene.shader == nullptr || !scene.cached)
    {
        state.SkipWithError("no OpenGL renderer, generic shader or cached states");
        return;
    }
    scene.Frame(false, replay);
    glFinish();
    for (auto _ : state)
    {
        scene.Frame(false, replay);
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_draw"] =
        benchmark::Counter(frames * kDraws * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PipelineDraws(benchmark::State& state)
{
    Run(state, false);
}

void ReplayedDraws(benchmark::State& state)
{
    Run(state, true);
}
} // namespace

BENCHMARK(PipelineDraws)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(ReplayedDraws)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
