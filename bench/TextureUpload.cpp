// Source-texture upload on the OpenGL back-end: a 512 x 512 32-bit texture with its ten-level mip
// chain made into renderer data (format choice, conversion, a managed texture, every level copied
// and handed to OpenGL) against glTexImage2D of the same levels, in the same run. Goal: the
// renderer's path within 1.5x of the direct upload.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlResources.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
namespace d3d = plat::d3d9;
constexpr uint32_t kSize = 512;

struct Scene
{
    NiDX9RendererPtr renderer;
    NiPixelDataPtr pixels;
};

Scene& GetScene()
{
    static Scene scene = []
    {
        glbench::StartEngineOnGl();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        Scene made;
        made.renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        made.pixels = new NiPixelData(kSize, kSize, NiPixelFormat::BGRA32, 0);
        uint8_t* bytes = made.pixels->GetPixels();
        for (uint32_t i = 0; i < made.pixels->GetTotalSizeInBytes(); ++i)
        {
            bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
        }
        return made;
    }();
    return scene;
}

void RendererUpload(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::SMOOTH;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::YES;
    NiSourceTexturePtr texture = NiSourceTexture::Create(scene.pixels, prefs);
    texture->SetDestroyAppDataFlag(false);
    for (auto _ : state)
    {
        NiDX9TextureData* data = NiDX9SourceTextureData::Create(texture, scene.renderer);
        auto* gl = dynamic_cast<d3d::GlTextureBase*>(data->GetD3DTexture());
        benchmark::DoNotOptimize(gl->GetStore().Prepare());
        glFinish();
        texture->SetRendererData(nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * scene.pixels->GetTotalSizeInBytes());
}

void DirectUpload(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    NiPixelData& pixels = *scene.pixels;
    for (auto _ : state)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        for (uint32_t level = 0; level < pixels.GetNumMipmapLevels(); ++level)
        {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8,
                         static_cast<GLsizei>(pixels.GetWidth(level)),
                         static_cast<GLsizei>(pixels.GetHeight(level)), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels.GetPixels(level));
        }
        glFinish();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixels.GetTotalSizeInBytes());
}

BENCHMARK(DirectUpload)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(RendererUpload)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
} // namespace
