// Terrain chunks of 1 024 cells (32 x 32, two triangles a cell) with four default terrain layers
// drawn by QMTerrainShader on the OpenGL back-end (four passes of the four-stage blend each,
// alpha-blended over each other), against the same four passes made directly through OpenGL with
// an equivalent program, the same textures and the same blend states, into a target of the back
// buffer's size with depth and stencil, in the same run. Sixteen chunks a frame; each frame ends in
// glFinish. Counter: microseconds of processor time per chunk (four passes).
// Goal: the terrain shader within 2x of the direct passes.
// The target and its state (depth test, no culling, no sampler objects) are glbench::DrawTarget's;
// both rows report pixels_covered (65 536 each). Earlier figures timed direct passes that drew
// nothing: the device's front-face culling, still on after a renderer frame, took every triangle
// away (and its sampler objects made the single-level maps incomplete), so the direct side cost
// 113 us per chunk and the ratio read 17x. Medians of three runs of 12 interleaved repetitions on
// one core of a loaded machine: direct 1 980 us per chunk, terrain shader 1 895, 0.96x: the four
// full-target passes' pixel work outweighs both sides' per-draw costs.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"

#include "bench/GlBench.h"
#include "bench/GridLayout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

using glbench::GridCorner;
using glbench::GridIndices;
using glbench::GridUv;
using glbench::kGridVerticesPerSide;

constexpr uint32_t kChunks = 16;
constexpr uint32_t kLayers = 4;
constexpr uint32_t kMapsPerLayer = 4;
constexpr uint32_t kTextureSize = 32;
constexpr GLsizei kTargetSize = 256;

struct Scene
{
    NiDX9RendererPtr renderer;
    NiPointer<NiCamera> camera;
    std::vector<NiSourceTexturePtr> textures;
    std::vector<NiPixelDataPtr> pixels;
    std::vector<NiPointer<NiTriShape>> chunks;
    NiShaderPtr shader;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, kTargetSize, kTargetSize);
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();
        shader = NiShaderFactory::GetInstance()->RetrieveShader("QMTerrainShader", 0, false);
        camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 10.0f, true));
        camera->Update(0.0f);

        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        for (uint32_t t = 0; t < kLayers * kMapsPerLayer; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            uint8_t* out = data->GetPixels();
            for (uint32_t p = 0; p < kTextureSize * kTextureSize; ++p)
            {
                out[p * 4 + 0] = static_cast<uint8_t>(20 * t);
                out[p * 4 + 1] = static_cast<uint8_t>(p);
                out[p * 4 + 2] = static_cast<uint8_t>(255 - 10 * t);
                out[p * 4 + 3] = static_cast<uint8_t>(p * 3);
            }
            pixels.push_back(data);
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
        }

        NiPointer<NiVertexColorProperty> unlit = new NiVertexColorProperty;
        unlit->SetFlags(0x10);
        NiPointer<NiAlphaProperty> blend = new NiAlphaProperty;
        blend->SetAlphaBlending(true);
        blend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        blend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        const std::vector<uint16_t> indices = GridIndices();
        for (uint32_t c = 0; c < kChunks; ++c)
        {
            std::vector<NiPoint3> positions;
            std::vector<NiPoint2> uv;
            for (uint32_t j = 0; j < kGridVerticesPerSide; ++j)
            {
                for (uint32_t i = 0; i < kGridVerticesPerSide; ++i)
                {
                    positions.push_back(GridCorner(c, i, j));
                    uv.push_back(GridUv(i, j));
                }
            }
            std::vector<NiColorA> colors(positions.size(), NiColorA(1, 1, 1, 1));
            auto* data =
                new NiTriShapeData(static_cast<uint16_t>(positions.size()), glbench::NiArrayCopy(positions),
                                   nullptr, glbench::NiArrayCopy(colors), glbench::NiArrayCopy(uv), 1, 0,
                                   static_cast<uint16_t>(indices.size() / 3), glbench::NiArrayCopy(indices));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<NiTriShape> shape = new NiTriShape(data);
            auto* texturing = new QMTerrainTexturingProperty;
            for (uint32_t l = 0; l < kLayers; ++l)
            {
                std::shared_ptr<IQMTerrainLayer> layer = CreateTerrainLayer("QMDefaultTerrainLayer");
                for (uint32_t m = 0; m < kMapsPerLayer; ++m)
                {
                    auto* map = new NiTexturingProperty::ShaderMap;
                    map->SetTexture(textures[l * kMapsPerLayer + m]);
                    map->SetFilterMode(1);
                    map->SetClampMode(3);
                    layer->AddMap(map);
                }
                layer->SetSortOrder(static_cast<int32_t>(l));
                texturing->AddLayer(layer);
            }
            auto* state = new NiPropertyState;
            state->SetProperty(texturing);
            state->SetProperty(unlit);
            state->SetProperty(blend);
            shape->SetPropertyState(state);
            if (shader != nullptr)
            {
                shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
            }
            shape->Update(0.0f);
            chunks.push_back(shape);
        }
    }

    bool Frame(bool draw = true)
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        renderer->SetCameraData(camera);
        for (const NiPointer<NiTriShape>& chunk : chunks)
        {
            if (draw)
            {
                renderer->RenderTriShape(chunk);
            }
        }
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

Scene& GetScene()
{
    return glbench::BuiltSceneOnGl<Scene>();
}

void SetChunkCounter(benchmark::State& state)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_chunk"] = benchmark::Counter(
        frames * kChunks * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TerrainShaderChunks(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || scene.shader == nullptr || !scene.Frame())
    {
        state.SkipWithError("no OpenGL renderer or terrain shader");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        scene.Frame();
        glFinish();
    }
    SetChunkCounter(state);
    state.counters["pixels_covered"] = glbench::PresentedPixels(*scene.renderer, kTargetSize, kTargetSize);
}

// The device's frame without the chunks (clear, present): the part of TerrainShaderChunks that is
// not the passes.
void EmptyDeviceFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || !scene.Frame(false))
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        scene.Frame(false);
        glFinish();
    }
    SetChunkCounter(state);
}

const char* const kVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 worldViewProj;
out vec2 texcoord;
out vec4 tint;
void main()
{
    gl_Position = worldViewProj * vec4(position, 1.0);
    texcoord = uv;
    tint = color;
}
)";
// The four-stage blend: maps 1 and 2 mixed by map 3's alpha, times the vertex colour; the alpha
// of map 0 on later passes, the vertex alpha on the first.
const char* const kFragmentText = R"(#version 330 core
in vec2 texcoord;
in vec4 tint;
uniform sampler2D map0;
uniform sampler2D map1;
uniform sampler2D map2;
uniform sampler2D map3;
uniform int firstPass;
out vec4 colour;
void main()
{
    vec4 m0 = texture(map0, texcoord);
    vec4 m1 = texture(map1, texcoord);
    vec4 m2 = texture(map2, texcoord);
    vec4 m3 = texture(map3, texcoord);
    vec3 rgb = mix(m2.rgb, m1.rgb, m3.a) * tint.rgb;
    colour = vec4(rgb, firstPass != 0 ? tint.a : m0.a);
}
)";

void DirectTerrainPasses(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    const GLuint vertex = glbench::CompileShader(GL_VERTEX_SHADER, kVertexText);
    const GLuint fragment = glbench::CompileShader(GL_FRAGMENT_SHADER, kFragmentText);
    const GLuint program = glbench::LinkProgram(vertex, fragment);
    std::vector<float> vertices;
    for (uint32_t c = 0; c < kChunks; ++c)
    {
        for (uint32_t j = 0; j < kGridVerticesPerSide; ++j)
        {
            for (uint32_t i = 0; i < kGridVerticesPerSide; ++i)
            {
                const NiPoint3 p = GridCorner(c, i, j);
                const NiPoint2 uv = GridUv(i, j);
                vertices.insert(vertices.end(), {p.x, p.y, p.z, uv.x, uv.y, 1, 1, 1, 1});
            }
        }
    }
    const std::vector<uint16_t> indices = GridIndices();
    glbench::GridBuffers gridBuffers = glbench::UploadGridBuffers(vertices, indices);
    const GLsizei stride = 9 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(20));
    for (GLuint a = 0; a < 3; ++a)
    {
        glEnableVertexAttribArray(a);
    }
    std::vector<GLuint> textures(kLayers * kMapsPerLayer);
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (uint32_t t = 0; t < textures.size(); ++t)
    {
        glbench::UploadRepeatingTexture(textures[t], scene.pixels[t]->GetPixels(), kTextureSize);
    }
    glUseProgram(program);
    for (GLint m = 0; m < 4; ++m)
    {
        const std::string name = "map" + std::to_string(m);
        glUniform1i(glGetUniformLocation(program, name.c_str()), m);
    }
    const GLint worldViewProj = glGetUniformLocation(program, "worldViewProj");
    const GLint firstPass = glGetUniformLocation(program, "firstPass");
    // An orthographic view of the plane x = 5: right (+z) to clip x, up (+y) to clip y (columns).
    const float matrix[16] = {0, 0, 0.105f, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -0.05f, 1};
    // A target of the device's back-buffer size with depth and stencil, as the device draws into.
    const glbench::DrawTarget target(kTargetSize, kTargetSize);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const uint32_t chunkVertices = kGridVerticesPerSide * kGridVerticesPerSide;
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t c = 0; c < kChunks; ++c)
        {
            for (uint32_t pass = 0; pass < kLayers; ++pass)
            {
                // The uploads and binds a pass makes: its transform, its flag and four maps.
                glUniformMatrix4fv(worldViewProj, 1, GL_FALSE, matrix);
                glUniform1i(firstPass, pass == 0 ? 1 : 0);
                for (uint32_t m = 0; m < kMapsPerLayer; ++m)
                {
                    glActiveTexture(GL_TEXTURE0 + m);
                    glBindTexture(GL_TEXTURE_2D, textures[pass * kMapsPerLayer + m]);
                }
                glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indices.size()),
                                         GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(chunkVertices * c));
            }
        }
        glFinish();
    };
    frame();
    // Pixels the draws cover, read back so that the loop is seen to draw.
    state.counters["pixels_covered"] = target.CoveredPixels();
    for (auto _ : state)
    {
        frame();
    }
    SetChunkCounter(state);
    // The device keeps its own view of the context's state: leave it as found.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    for (uint32_t m = 0; m < kMapsPerLayer; ++m)
    {
        glActiveTexture(GL_TEXTURE0 + m);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glbench::DeleteGridBuffers(gridBuffers);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

BENCHMARK(DirectTerrainPasses)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(TerrainShaderChunks)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(EmptyDeviceFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
