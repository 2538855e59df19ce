// A frame of 1 000 small textured quads (20 textures, alpha blending on every tenth) drawn through
// the renderer on the OpenGL back-end (static geometry, the fixed-function default shader) against
// the same draws made directly through OpenGL (one program, one vertex buffer, the same textures
// and blend switches) into the same kind of target (128 x 128 colour with depth-stencil, depth test
// on), in the same run, each frame ending in glFinish. Counters: nanoseconds per draw, operator new
// calls per frame, pixels the direct quads cover, and (from the same frame on the recording device)
// device calls per draw. Goal: the renderer within 1.5x of the direct draws.
// The direct frame does less than the renderer's: it presents nothing (the renderer blits its back
// buffer and swaps), and it has none of the renderer's per-object work (property lookups, shader
// pipeline, transforms, render-state groups). device_stream:1 sends the OpenGL calls the device
// sends for the renderer's frame: the device's fixed-function program (attributes at 0 and 6, its
// state block bound), each quad's indices as the device holds them (one element buffer per quad
// until the change in the last paragraph; since then one range each of one shared element buffer),
// and the device's texture level range and swizzle: it mirrors the device, it is not a peer.
// Medians of three runs of 12 interleaved repetitions on one core of a loaded machine: direct 2.9
// us per draw, device stream 3.5, renderer 6.1. So the device's choices cost the driver about 0.6
// us per draw (the program about 0.3: more outputs, the state block; the element buffer per shape
// about 0.3, inherent while each shape had one of its own), and the rest, about 2.6 us per
// draw, is the engine's and the device's own work outside OpenGL. (The device's depth-stencil,
// raster and sampler state cost nothing measurable.)
// The target is glbench::DrawTarget, shared with the other OpenGL benches (the own program's loop
// now runs without the device's sampler objects; device_stream:1 keeps them): three more runs
// gave direct 3.1 us per draw, device stream 3.4, renderer 6.4, the same 2.1x.
// The device then stopped choosing its program again at every draw (each shape holds a declaration
// of its own, of one layout), rebuilding its fixed-function block at every blend switch, and taking
// the buffer and texture locks to ask whether their contents are current. Five runs of each side
// against the binary from before, alternated on one core of a loaded machine (load 3.4 to 6):
// renderer over direct, median 2.11x before, 1.95x after (renderer over device stream 1.79x, then
// 1.62x). What remains is mostly the per-object work, where a profile shows the time in first
// touches of each shape's objects (shape, data, transform, buffers), which the driver's own
// copying between draws evicts from the cache; the direct loops touch no per-object memory.
// The device then bound buffers and textures with nothing to upload without taking their locks,
// stopped marking its target as drawn under a lock at every draw, and kept a buffer's description,
// serial and current name on one cache line. Medians of 28 and 29 runs of 6 to 8 interleaved
// repetitions, alternated with the binary from before on one core of a heavily loaded machine
// (load 8 to 21): renderer over direct 1.93x before, 1.88x after; over the device stream 1.64x,
// then 1.56x. Device calls per draw: 6.2 (texture, world transform, stream, indices, declaration
// and the draw, and the blend switches of every tenth quad). The rest is the shader pipeline's
// work per object (the default shader builds its pass and stage from the locked pools at every
// draw), first touches of each shape's objects, and the driver's binds of each shape's element
// buffer and texture.
// Instructions per draw in the client's own code (callgrind, collecting only inside RenderTriShape,
// the difference of a 4-frame and a 10-frame run so that first packing and program linking drop
// out): 5 550 (engine 3 690, device 1 860), against about 46 000 in the driver and libc for the
// same draw (the driver's own copy of its state alone is about 33 000 of them). The device then
// stopped matching a program's inputs against the elements again when a draw brings the same
// elements over the same streams (each shape has a declaration of its own, of one layout), and
// visits only the sampler units its program samples; stage-state groups apply only the states they
// hold; render states take a missing property's default without a checked cast; and the default
// shader keeps its last pass and stages when the next draw's pipeline would be one pass of base-map
// and vertex-colour stages from the same flags (texturing, base map, alpha), texture sets and stage
// counts, pointing the base stages at the new texture instead of returning pass and stages to
// their locked pools and building them again. Its result is the same pipeline a rebuild gives
// (a test compares the two after each kind of change); every other pipeline is still rebuilt.
// After: 3 470 instructions per draw (engine 2 490, device 980). Seven runs of 6 interleaved
// repetitions of each binary, alternated on one core of a loaded machine (load 6.3 to 8.9),
// medians: direct 3.09 us per draw before, 3.10 after; device stream 3.58, 3.60; renderer 6.16,
// then 5.72: renderer over direct 1.99x before, 1.84x after (lower in every pair of runs), over the
// device stream 1.64x, then 1.51x. The goal, 1.5x of the direct draws, is not reached: the driver's
// work for the device's per-draw calls is already the device stream row's 3.8 us, so even a
// renderer with no work of its own would sit near 1.2x, and what remains of the client's 3 470
// instructions runs with the cache the driver's copying has just emptied. What the renderer must
// still do per draw and the direct loop does not: the property state and light manager updates, the
// texture lock around each texture's preparation, the transform and its render-state hand-over, the
// stage and sampler states through the render-state cache, and, for pipelines other than the simple
// one, the rebuild.
// The device then kept small index buffers written once (not dynamic, up to 4 KiB) as ranges of
// shared element buffers, so a draw of another shape binds no element buffer: the draw passes the
// range's offset. device_stream:1 changed with it (one element buffer, quad i's six indices at byte
// 16 i, bound once); the direct row is unchanged. OpenGL calls in one steady renderer frame (an
// apitrace of the binary before and after): 3 289 -> 2 289, 3.3 -> 2.3 a draw (glBindBuffer
// 1 004 -> 4; left per draw: the texture bind and the draw, and the blend switches of every tenth
// quad). Ten runs of 12 interleaved repetitions of each binary, alternated on one core of a loaded
// machine (load 3.5 to 9.8), medians: renderer 5.90 us per draw before, 5.12 after; direct 3.06,
// 3.09; device stream 3.72 (a bind per quad), 3.41 (none): renderer over direct 1.87x before,
// 1.67x after (lower in 9 of the 10 pairs of runs), over the device stream 1.54x, 1.56x. The goal,
// 1.5x of the direct draws, is still not reached: what the driver does for the device's calls is
// the device stream row's 1.1x of the direct draws, the rest is the renderer's per-object work as
// above.
// The render-state cache's sampler-state setter then tested for a change inline, as its texture
// and stage-state setters do: instructions per draw in the client's own code (as above, runs of
// 4 and 8 frames) 3 450 -> 3 290 (engine 2 470 -> 2 310, device 985), about 50 900 in all. Five
// runs of 12 interleaved repetitions of each binary, alternated on one core of a loaded machine
// (load 4 to 7): renderer over direct 1.68x before, 1.73x after; over the device stream 1.46x,
// 1.47x: no change beyond the spread between runs (1.61 to 2.03). Starting the loads of each
// shape's data, property state, material and world transform at the top of RenderTriShape gave
// 1.70x and 1.44x in the same runs: within the noise, not kept. Per draw the renderer still takes
// the texture lock once (the base stage's texture preparation; the pass and stage pool locks now
// come only with the rebuilds of every tenth quad's blended pipeline and the one after it).
// The OpenGL device then found each held texture's image store once, when the texture is set,
// instead of by the texture's type at every draw (see SpriteShaders.cpp): the device's own
// instructions per draw (as above, runs of 2 and 35 to 42 frames) 975 -> 930. Eleven runs of 12
// interleaved repetitions of each binary, alternated on one core of a loaded machine (load 1.5
// to 8): renderer over direct 1.69x before (runs 1.54 to 1.78), 1.68x after (1.54 to 1.74): no
// change beyond the noise.
// The contexts then kept their own record of which one is current on each thread, and the
// device's per-draw members came before the tables it seldom reads (see SpriteShaders.cpp): per
// draw (runs of 2 and 38 to 41 frames) the make-current check 135 -> 28 instructions, the device's
// own with it 1 025 -> 918, 50 350 -> 50 250 in all; simulated first-level read misses in the
// device 63 -> 54. Sixteen runs of 12 interleaved repetitions of each binary, alternated on one
// core of a loaded machine (load 2.6 to 7.4): renderer over direct 1.69x before (runs 1.39 to
// 1.84), 1.67x after (1.36 to 1.80; lower in 7 of 16): within the noise.
// The cuts of the engine's memory round trips per draw tried in SpriteShaders.cpp gave here 18.5
// -> 16.8 cold lines per draw (callgrind's cache model, as there), no change in the engine's share
// of a profile of the row (15.7 %, then 15.4 %; two alternated pairs) and, in six runs of 12
// interleaved repetitions of each binary alternated on one core of a loaded machine, renderer over
// direct 1.67x before (runs 1.62 to 1.75), 1.70x after (1.50 to 1.73): not kept.
// The device then held the OpenGL calls of its per-draw path (texture binds, capability switches,
// the draws) in a queue of its own and sent them in one loop every 256 draws, and before any other
// OpenGL call: the client's code for a run of draws then finds its code and data cached, and so
// does the driver's. Simulated first-level misses in the client's own code per draw (callgrind, as
// above, runs of 4 and 15 to 16 frames): instruction 298 -> 61, data 121 -> 23, instructions 3 250
// -> 3 340. Eighteen runs of 12 interleaved repetitions of each binary, alternated on one core
// of a loaded machine, renderer over direct: in the first nine (load 3 to 5.8) 1.74x before (runs
// 1.50 to 1.80), 1.49x after (1.43 to 1.61); in the next nine (load 2.7 to 3.5) 1.65x (1.55 to
// 1.93), 1.37x (1.29 to 1.48); lower in 17 of the 18 pairs. Over the device stream 1.64x, then
// 1.42x, and 1.53x, then 1.28x. Holding 64 or 1 024 draws gave the same as 256 (1.47x, 1.50x
// and 1.47x, medians of four runs of the first set). Profiles of the row, one after the other:
// the client's own code 1.9 us a draw before, 1.1 after; the driver and libc 4.9, then 4.5. What
// the client's code still spends is mostly first touches of each shape's own objects, which no
// queue keeps warm.
// Before the queue, the code's layout was tried at build level: the libraries in a section per
// function, lld placing the 140 functions a draw runs (a list from callgrind) side by side. Pages
// of code a draw touched 56 -> 12, simulated instruction misses per draw 298 -> 258 (data 120 ->
// 117). In 36 runs of 12 interleaved repetitions of each binary, alternated on one core of a
// loaded machine (load 2 to 12), renderer over direct 1.68x before, 1.70x after (lower in 13 of
// the 36 pairs). A profile-guided build of the libraries with the same order (instructions per
// draw 3 250 -> 2 900, instruction misses 298 -> 223) gave 1.63x before, 1.66x after (eight
// runs). Neither was kept: the client's time per draw was not in fetching its code.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9SourceTextureData.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlResources.h"
#include "platform/d3d9/RecordingDevice.h"

#include "bench/CountingAllocator.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kQuads = 1000;
constexpr uint32_t kTextures = 20;
constexpr uint32_t kTextureSize = 16;

bool s_recording = false;

d3d::Direct3D* EntryPoint(uint32_t sdkVersion)
{
    if (s_recording)
    {
        return d3d::CreateRecordingDirect3D(sdkVersion, d3d::AdapterProfile::MakeDefault());
    }
    std::string error;
    return sdkVersion == 32 ? d3d::GlDirect3D::Create(d3d::GlContextOptions{}, error) : nullptr;
}

// Quad i: a 0.05-wide square on a 40 x 25 grid in clip space.
void QuadCorners(uint32_t i, float (&x)[4], float (&y)[4])
{
    const float left = -1.0f + 0.05f * static_cast<float>(i % 40);
    const float top = 1.0f - 0.08f * static_cast<float>(i / 40);
    const float xs[4] = {left, left + 0.04f, left, left + 0.04f};
    const float ys[4] = {top, top, top - 0.06f, top - 0.06f};
    std::memcpy(x, xs, sizeof(xs));
    std::memcpy(y, ys, sizeof(ys));
}

struct Scene
{
    NiDX9RendererPtr renderer;
    std::vector<NiSourceTexturePtr> textures;
    std::vector<NiPointer<NiTriShape>> quads;
    std::vector<NiPixelDataPtr> pixels;

    void Build()
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 0);
        if (renderer == nullptr)
        {
            return;
        }
        NiDX9Renderer::RecreateWithSize(renderer, 128, 128);
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        for (uint32_t t = 0; t < kTextures; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            std::memset(data->GetPixels(), static_cast<int>(40 + 10 * t), data->GetTotalSizeInBytes());
            pixels.push_back(data);
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
        }
        std::vector<NiPointer<NiTexturingProperty>> texturings;
        for (uint32_t t = 0; t < kTextures; ++t)
        {
            NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty;
            texturing->SetBaseTexture(textures[t]);
            texturings.push_back(texturing);
        }
        NiPointer<NiAlphaProperty> blend = new NiAlphaProperty;
        blend->SetFlags(static_cast<uint16_t>(0x1 | (6 << 1) | (7 << 5)));
        NiPointer<NiVertexColorProperty> unlit = new NiVertexColorProperty;
        unlit->SetFlags(0x10);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            float x[4];
            float y[4];
            QuadCorners(i, x, y);
            std::vector<NiPoint3> positions;
            for (uint32_t k = 0; k < 4; ++k)
            {
                positions.emplace_back(x[k], y[k], 0.5f);
            }
            const std::vector<NiPoint2> uv = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
            const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
            auto* data =
                new NiTriShapeData(4, glbench::NiArrayCopy(positions), nullptr, nullptr,
                                   glbench::NiArrayCopy(uv), 1, 0, 2, glbench::NiArrayCopy(triangles));
            data->SetConsistency(NiGeometryData::STATIC);
            NiPointer<NiTriShape> shape = new NiTriShape(data);
            auto* state = new NiPropertyState;
            state->SetProperty(texturings[i % kTextures]);
            state->SetProperty(unlit);
            if (i % 10 == 9)
            {
                state->SetProperty(blend);
            }
            shape->SetPropertyState(state);
            shape->ApplyAndSetActiveMaterial(renderer->GetDefaultShaderMaterial());
            shape->Update(0.0f);
            quads.push_back(shape);
        }
    }

    // Identity view and projection: the quads are given in clip space.
    bool Frame()
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        d3d::Matrix identity{};
        for (int k = 0; k < 4; ++k)
        {
            identity.m[k][k] = 1.0f;
        }
        renderer->GetD3DDevice()->SetTransform(d3d::TS_VIEW, identity);
        renderer->GetD3DDevice()->SetTransform(d3d::TS_PROJECTION, identity);
        for (const NiPointer<NiTriShape>& quad : quads)
        {
            renderer->RenderTriShape(quad);
        }
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }
};

// Device calls per draw of the same frame on the recording device (made once, before the OpenGL
// scene exists).
double DeviceCallsPerDraw()
{
    static const double calls = []
    {
        s_recording = true;
        NiDX9Renderer::SetDirect3DEntryPoint(&EntryPoint);
        NiInit(nullptr);
        double perDraw = 0.0;
        {
            Scene recording;
            recording.Build();
            if (recording.renderer != nullptr)
            {
                recording.Frame();
                auto* log = &static_cast<d3d::RecordingDirect3D*>(NiDX9Renderer::GetDirect3D())->GetLog();
                log->Clear();
                recording.Frame();
                perDraw = static_cast<double>(log->GetNames().size()) / kQuads;
            }
            recording.quads.clear();
            recording.textures.clear();
            recording.renderer = nullptr;
        }
        NiImageConverterBase::SetImageConverter(nullptr);
        NiShutdown();
        s_recording = false;
        return perDraw;
    }();
    return calls;
}

Scene& GetScene()
{
    static Scene scene = []
    {
        glbench::KeepDriverHeap();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        DeviceCallsPerDraw();
        NiDX9Renderer::SetDirect3DEntryPoint(&EntryPoint);
        NiInit(nullptr);
        Scene made;
        made.Build();
        return made;
    }();
    return scene;
}

void RendererQuads(benchmark::State& state)
{
    const double callsPerDraw = DeviceCallsPerDraw();
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || !scene.Frame())
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    glFinish();
    const uint64_t allocationsBefore = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        scene.Frame();
        glFinish();
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_draw"] =
        benchmark::Counter(frames * kQuads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["device_calls_per_draw"] = callsPerDraw;
}

const char* const kVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
out vec2 texcoord;
void main() { texcoord = uv; gl_Position = vec4(position, 1.0); }
)";
const char* const kFragmentText = R"(#version 330 core
in vec2 texcoord;
uniform sampler2D base;
out vec4 colour;
void main() { colour = texture(base, texcoord); }
)";

// Arg 1 makes the direct frame send what the device sends for the renderer's frame: the device's
// own program (attributes at 0 and 6, its state block left bound), each quad's indices in a range
// of its own of one shared element buffer (16 bytes apart, as the device rounds its ranges), and
// textures with the device's level range and swizzle.
void DirectQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr || !scene.Frame())
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    glFinish();
    const bool asDevice = state.range(0) != 0;
    GLint deviceProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &deviceProgram);
    // The same frame's work without the renderer: one program, one vertex buffer, twenty textures.
    const GLuint vertex = glbench::CompileShader(GL_VERTEX_SHADER, kVertexText);
    const GLuint fragment = glbench::CompileShader(GL_FRAGMENT_SHADER, kFragmentText);
    const GLuint ownProgram = glbench::LinkProgram(vertex, fragment);
    const GLuint program = asDevice ? static_cast<GLuint>(deviceProgram) : ownProgram;
    const GLuint uvLocation = asDevice ? 6 : 1;
    std::vector<float> vertices;
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    for (uint32_t i = 0; i < kQuads; ++i)
    {
        float x[4];
        float y[4];
        QuadCorners(i, x, y);
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (uint32_t k = 0; k < 4; ++k)
        {
            vertices.insert(vertices.end(), {x[k], y[k], 0.5f, uv[k][0], uv[k][1]});
        }
    }
    // The device's ranges: each quad's six indices, then padding to 16 bytes.
    constexpr uint32_t kRangeBytes = 16;
    std::vector<uint16_t> ranges;
    for (uint32_t i = 0; asDevice && i < kQuads; ++i)
    {
        ranges.insert(ranges.end(), indices.begin(), indices.end());
        ranges.resize(ranges.size() + (kRangeBytes - indices.size() * sizeof(uint16_t)) / sizeof(uint16_t),
                      0);
    }
    GLuint arrays = 0;
    GLuint buffers[2] = {0, 0};
    glGenVertexArrays(1, &arrays);
    glBindVertexArray(arrays);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (asDevice)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ranges.size() * sizeof(uint16_t)),
                     ranges.data(), GL_STATIC_DRAW);
    }
    else
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glVertexAttribPointer(uvLocation, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(uvLocation);
    std::vector<GLuint> textures(kTextures);
    glGenTextures(static_cast<GLsizei>(kTextures), textures.data());
    for (uint32_t t = 0; t < kTextures; ++t)
    {
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (asDevice)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     scene.pixels[t]->GetPixels());
    }
    // The renderer's target: its 128 x 128 back buffer with a depth-stencil buffer.
    const glbench::DrawTarget target(128, 128, asDevice);
    glUseProgram(program);
    if (!asDevice)
    {
        glUniform1i(glGetUniformLocation(program, "base"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The device's program turns y over, and with it the winding the renderer culls by; its culling
    // is still on from the renderer's frame and would take every quad of the own program away.
    if (asDevice)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, textures[i % kTextures]);
            if (i % 10 == 9)
            {
                glEnable(GL_BLEND);
            }
            const uintptr_t first = asDevice ? static_cast<uintptr_t>(i) * kRangeBytes : 0;
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first),
                                     static_cast<GLint>(4 * i));
            if (i % 10 == 9)
            {
                glDisable(GL_BLEND);
            }
        }
        glFinish();
    };
    // The driver compiles its shader variants at the first draws: keep that out of the timing,
    // as the renderer's warm-up frame does.
    frame();
    const uint64_t allocationsBefore = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        frame();
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_draw"] =
        benchmark::Counter(frames * kQuads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["pixels_covered"] = target.CoveredPixels();
    // The device keeps its own view of the context's state: leave it as found.
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &arrays);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(static_cast<GLsizei>(kTextures), textures.data());
    glDeleteProgram(ownProgram);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

BENCHMARK(DirectQuads)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("device_stream")
    ->Arg(0)
    ->Arg(1)
    ->Apply(glbench::WallAndProcessTime);
BENCHMARK(RendererQuads)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
