// A frame of 2 000 interface quads (4 x 4 pixels on a 256 x 256 target, alternately textured from
// ten textures and vertex-coloured, all alpha blended) drawn through the renderer with the Corvel
// UiShader on the OpenGL back-end, against a bare OpenGL loop making the same draws in the same
// run: the same two program variants (the UiShader's vertex-position mapping and colour terms,
// written directly in GLSL), the same per-draw uploads ("color" and "screenParams" in a uniform
// block), program switches, texture binds and blending; each frame ends in glFinish. Counters: nanoseconds
// per draw. Goal: the UiShader within 1.5x of the bare loop.
// The bare loop draws into a 256 x 256 colour and depth-stencil target like the renderer's back
// buffer (glbench::DrawTarget); both rows report pixels_covered (32 000 each). Earlier figures timed
// a bare loop that drew into the context's 1 x 1 window (one pixel covered). Medians of three runs
// of 12 interleaved repetitions on one core of a loaded machine: bare loop 4.1 us per draw,
// UiShader 7.3, 1.8x (the loop that drew nothing gave 2.2x). The goal is not met.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaderlib/UiShader.h"
#include "tests/support/render/GoldenImage.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kQuads = 2000;
constexpr uint32_t kTextures = 10;
constexpr uint32_t kTextureSize = 16;
constexpr uint32_t kTarget = 256;

// Quad i: 4 x 4 pixels on a 50 x 40 grid of 5-pixel steps.
void QuadCorners(uint32_t i, float (&x)[4], float (&y)[4])
{
    const float left = 5.0f * static_cast<float>(i % 50);
    const float top = 5.0f * static_cast<float>(i / 50);
    const float xs[4] = {left, left + 4.0f, left, left + 4.0f};
    const float ys[4] = {top, top, top + 4.0f, top + 4.0f};
    std::memcpy(x, xs, sizeof(xs));
    std::memcpy(y, ys, sizeof(ys));
}

bool Textured(uint32_t i)
{
    return i % 2 == 0;
}

NiColorA QuadColor(uint32_t i)
{
    return NiColorA(0.2f + 0.0004f * static_cast<float>(i), 0.5f, 1.0f, 0.75f);
}

struct Scene
{
    NiDX9RendererPtr renderer;
    ShaderDirectorySearch files{{qm::test::GoldenFolder("data/shaders")}};
    NiPointer<CorvelShaderLibrary> library;
    NiPointer<UiShader> shader;
    std::vector<NiSourceTexturePtr> textures;
    std::vector<NiPixelDataPtr> pixels;
    std::vector<NiPointer<NiTriShape>> quads;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, kTarget, kTarget);
        library = new CorvelShaderLibrary({});
        library->SetShaderFiles(&files);
        library->SetRenderer(renderer);
        shader = new UiShader;
        if (!shader->Initialize())
        {
            shader = nullptr;
            return;
        }
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        std::vector<NiPointer<NiTexturingProperty>> texturings;
        for (uint32_t t = 0; t < kTextures; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            std::memset(data->GetPixels(), static_cast<int>(60 + 15 * t), data->GetTotalSizeInBytes());
            pixels.push_back(data);
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
            NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty;
            texturing->SetBaseTexture(texture);
            texturings.push_back(texturing);
        }
        NiPointer<NiAlphaProperty> blend = new NiAlphaProperty;
        blend->SetAlphaBlending(true);
        blend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        blend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        NiPointer<NiMaterial> material = NiSingleShaderMaterial::Create(shader, true);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            float x[4];
            float y[4];
            QuadCorners(i, x, y);
            std::vector<NiPoint3> positions;
            for (uint32_t k = 0; k < 4; ++k)
            {
                positions.emplace_back(x[k], y[k], 0.0f);
            }
            const std::vector<NiPoint2> uv = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
            const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
            NiColorA* colors =
                Textured(i) ? nullptr : glbench::NiArrayCopy(std::vector<NiColorA>(4, QuadColor(i)));
            auto* data =
                new NiTriShapeData(4, glbench::NiArrayCopy(positions), nullptr, colors,
                                   glbench::NiArrayCopy(uv), 1, 0, 2, glbench::NiArrayCopy(triangles));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<NiTriShape> shape = new NiTriShape(data);
            auto* state = new NiPropertyState;
            if (Textured(i))
            {
                state->SetProperty(texturings[(i / 2) % kTextures]);
            }
            state->SetProperty(blend);
            shape->SetPropertyState(state);
            shape->ApplyAndSetActiveMaterial(material);
            shape->Update(0.0f);
            quads.push_back(shape);
        }
    }

    // Whether a frame shows the first textured and the first coloured quad (so that the timing
    // counts real draws).
    bool FrameShowsQuads()
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        for (const NiPointer<NiTriShape>& quad : quads)
        {
            renderer->RenderTriShape(quad);
        }
        renderer->EndUsingRenderTargetGroup();
        if (!renderer->EndFrame())
        {
            return false;
        }
        d3d::Surface* back = nullptr;
        qm::test::Image image;
        const bool read = renderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk &&
                          qm::test::ReadSurface(back, image);
        if (back != nullptr)
        {
            back->Release();
        }
        renderer->DisplayFrame();
        // Texture grey 60 at alpha 60/255 over black; the second quad's colour (0.2, 0.5, 1) at 0.75.
        return read && image.At(1, 1)[0] > 5 && image.At(6, 1)[2] > 150;
    }

    bool Frame()
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        for (const NiPointer<NiTriShape>& quad : quads)
        {
            renderer->RenderTriShape(quad);
        }
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

Scene& GetScene()
{
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    return glbench::BuiltSceneOnGl<Scene>();
}

void UiShaderQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || scene.shader == nullptr || !scene.FrameShowsQuads())
    {
        state.SkipWithError("no OpenGL renderer or no UiShader");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        scene.Frame();
        glFinish();
    }
    state.counters["ns_per_draw"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels_covered"] = glbench::PresentedPixels(*scene.renderer, kTarget, kTarget);
}

// The UiShader's two variants: pixel positions to clip space, the colour constant or the vertex
// colour, times the base map when textured. The constants live in one uniform block, uploaded
// per draw, as the device does for its programs.
const char* const kTexturedVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(std140) uniform VertexConstants { vec4 color; vec4 screenParams; };
out vec2 texcoord;
out vec4 tint;
void main()
{
    texcoord = uv;
    tint = color;
    gl_Position = vec4(position.x * screenParams.x - 1.0, 1.0 - position.y * screenParams.y, position.z, 1.0);
}
)";
const char* const kColouredVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 vertexColor;
layout(std140) uniform VertexConstants { vec4 color; vec4 screenParams; };
out vec2 texcoord;
out vec4 tint;
void main()
{
    texcoord = uv;
    tint = vertexColor.zyxw;
    gl_Position = vec4(position.x * screenParams.x - 1.0, 1.0 - position.y * screenParams.y, position.z, 1.0);
}
)";
const char* const kTexturedFragment = R"(#version 330 core
in vec2 texcoord;
in vec4 tint;
uniform sampler2D base;
out vec4 result;
void main() { result = tint * texture(base, texcoord); }
)";
const char* const kColouredFragment = R"(#version 330 core
in vec2 texcoord;
in vec4 tint;
out vec4 result;
void main() { result = tint; }
)";

void DirectUiQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    const GLuint texturedVertex = glbench::CompileShader(GL_VERTEX_SHADER, kTexturedVertex);
    const GLuint colouredVertex = glbench::CompileShader(GL_VERTEX_SHADER, kColouredVertex);
    const GLuint texturedFragment = glbench::CompileShader(GL_FRAGMENT_SHADER, kTexturedFragment);
    const GLuint colouredFragment = glbench::CompileShader(GL_FRAGMENT_SHADER, kColouredFragment);
    const GLuint programs[2] = {glbench::LinkProgram(texturedVertex, texturedFragment),
                                glbench::LinkProgram(colouredVertex, colouredFragment)};
    struct Vertex
    {
        float x, y, z, u, v;
        uint8_t b, g, r, a;
    };
    std::vector<Vertex> vertices;
    for (uint32_t i = 0; i < kQuads; ++i)
    {
        float x[4];
        float y[4];
        QuadCorners(i, x, y);
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const NiColorA c = QuadColor(i);
        for (uint32_t k = 0; k < 4; ++k)
        {
            vertices.push_back({x[k], y[k], 0.0f, uv[k][0], uv[k][1], static_cast<uint8_t>(c.b * 255),
                                static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.r * 255),
                                static_cast<uint8_t>(c.a * 255)});
        }
    }
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    GLuint arrays = 0;
    GLuint buffers[2] = {0, 0};
    glGenVertexArrays(1, &arrays);
    glBindVertexArray(arrays);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(20));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    std::vector<GLuint> textures(kTextures);
    glGenTextures(static_cast<GLsizei>(kTextures), textures.data());
    for (uint32_t t = 0; t < kTextures; ++t)
    {
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     scene.pixels[t]->GetPixels());
    }
    for (const GLuint program : programs)
    {
        glUniformBlockBinding(program, glGetUniformBlockIndex(program, "VertexConstants"), 0);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "base"), 0);
    }
    GLuint constants = 0;
    glGenBuffers(1, &constants);
    const float block[8] = {1, 1, 1, 1, 2.0f / kTarget, 2.0f / kTarget, 1.0f / kTarget, 1.0f / kTarget};
    const glbench::DrawTarget target(kTarget, kTarget);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            const int p = Textured(i) ? 0 : 1;
            glUseProgram(programs[p]);
            glBindBuffer(GL_UNIFORM_BUFFER, constants);
            glBufferData(GL_UNIFORM_BUFFER, sizeof(block), block, GL_STREAM_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, constants);
            if (Textured(i))
            {
                glBindTexture(GL_TEXTURE_2D, textures[(i / 2) % kTextures]);
            }
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(4 * i));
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
    state.counters["ns_per_draw"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The device keeps its own view of the context's state: leave it as found.
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &arrays);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(static_cast<GLsizei>(kTextures), textures.data());
    glDeleteProgram(programs[0]);
    glDeleteProgram(programs[1]);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glDeleteBuffers(1, &constants);
    glDeleteShader(texturedVertex);
    glDeleteShader(colouredVertex);
    glDeleteShader(texturedFragment);
    glDeleteShader(colouredFragment);
}

BENCHMARK(DirectUiQuads)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(UiShaderQuads)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
