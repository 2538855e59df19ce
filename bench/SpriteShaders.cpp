// A frame of 1 000 sprite quads (4 sprite textures, every other quad hued through the hue texture)
// drawn through QMSpriteShaderHLSL on the OpenGL back-end, against the same draws made directly
// through OpenGL with an equivalent program (the sprite texel, the hue ramp lookup) and the same
// per-draw uploads (view-projection, world and sprite transforms, two texture binds), in the same
// run; the fixed-function QMSpriteShaderFFP beside them. Each frame ends in glFinish. Counter:
// nanoseconds per draw. Goal: the HLSL sprite shader within 1.5x of the direct draws.
// The sprite shader compiles its hue parameter in (one program per parameter combination), so
// hued and unhued quads draw with two programs switched at every draw. DirectSpritesProgramPair
// does that too and is the like-for-like peer: the goal is measured against it. DirectSprites,
// beside it, branches on a uniform in one program (less work for the driver).
// OpenGL calls per draw (one frame traced): the renderer made 4 (glUseProgram, glBindTexture of
// the sprite texture, glBindBuffer of the shape's own index buffer, the draw; the hue texture stays
// bound and the constants, unchanged between these draws, stay in the device's uniform block);
// the program-pair loop makes 9 (glUseProgram, three glUniform4fv, two glActiveTexture and two
// glBindTexture, the draw). The index buffer of each shape was the one call the loops do not make;
// the same loop binding an element buffer of its own per quad cost about 0.45 us more per draw (one
// run of a trial row, not kept). Since the change in the last paragraph the renderer makes 3.
// The rest of a renderer draw is its per-object work (property lookups, the shader pipeline,
// transforms) and the device's own, which the loops skip; a profile shows most of the shader's
// part in first touches of each sprite's objects (its texturing property, map arrays and maps,
// transform), which the driver's copying between draws evicts from the cache.
// Both sides draw into a 128 x 128 colour and depth-stencil target like the renderer's back buffer
// (glbench::DrawTarget); every row reports pixels_covered (9 984 on both sides).
// Medians of three runs of 12 interleaved repetitions on one core of a loaded machine, before the
// changes below: direct 3.0 us per draw, program pair 3.9, HLSL 6.8, fixed-function 7.7.
// Device calls per HLSL draw (callgrind's call counts over steady frames): 8 (three SetTexture,
// as the stageless pass turns every unused stage off before the programs bind their samplers
// again, SetPixelShader, SetVertexShaderConstantF, SetStreamSource, SetIndices, the draw). The
// program blocks then set their samplers straight through the render-state cache instead of
// through a texture stage each, the device stopped casting each shader it is given, and turning
// unused stages off reads the cache before calling its setters: render-state cache calls per draw
// 74 -> 31, engine and device instructions per draw 7 600 -> 5 200 (the driver's, about 58 000,
// unchanged); device and OpenGL calls per draw unchanged. Five alternated runs of each binary on
// one core of a heavily loaded machine (load 15 to 18, every row slower than above): HLSL over the
// program pair 1.82x before (runs 1.56 to 1.87), 1.77x after (1.66 to 1.84); over the one program
// 2.30x and 2.29x: within the noise of this machine, though the instructions went. The goal is not
// met: the driver's share of a renderer draw (about two thirds in a profile) is already close to a
// whole program-pair draw.
// A profile then put most of the shader's remaining time in loads that wait on memory, one after
// another: the texturing property, its map lists and maps, the buffer record, its vertex chip and
// index buffer. The sprite shaders now start the loads of the texturing property and buffer record
// at the top of the draw, and of the map list, vertex chip and index buffer once those are in, so
// that the misses overlap; the base shader's geometry preparation casts the declaration only when
// it packs (the fixed-function sprites' declarations are made per shape, so the cast touched one
// more object of each). Twelve runs of 8 interleaved repetitions of each binary, alternated on one
// core of a heavily loaded machine (load 5 to 7, every row slower than above): HLSL over the
// program pair 1.74x before (runs 1.68 to 1.85), 1.64x after (1.60 to 1.77), about 0.47 us a draw
// less at that load; over the one program 2.25x, 2.16x; fixed-function over the pair 1.73x, 1.65x.
// OpenGL calls per draw unchanged (4 against the pair loop's 9); engine and device instructions
// outside the driver's draw about 5 000 a draw, as before. Prefetching the world transform too, or
// each level earlier, gave nothing beyond the noise. The goal is still not met: what is left in
// the shader is the chain of dependent loads (property, shader-map list, its array, the map), each
// needing the one before for its address; the device's program choice when the pair alternates (a
// key built and looked up at every draw, about 1 500 instructions with the input binding) and each
// shape's own element buffer are the renderer's and the device's.
// The device then kept its last four program choices, each with its two shaders' ids (never
// reused, unlike a released shader's address) and a count of the changes of every other state that
// picks a program: a draw whose shaders and count match one takes its program without building the
// key. The kind of texture a stage holds is counted apart, as only the fixed-function pixel stage
// reads it (the sprite pass turns its unused stages off and its sampler on again at every draw,
// which would otherwise drop every choice). The vertex inputs set up for one program also hold for
// another of the same inputs (the pair shares its vertex stage). Instructions per HLSL draw
// (callgrind, difference of two run lengths): 64 850 -> 63 320 in all; the device's draw
// preparation 3 640 -> 2 120, of which the program choice 800 -> 20 and the input binding 890 ->
// 130; OpenGL calls unchanged. Time: 22 runs of 12 interleaved repetitions of each binary,
// alternated on one core of a loaded machine (load 4 to 10; the program-pair row itself ranged
// 4.3 to 8.3 us between runs): HLSL over the program pair 1.61x before (runs 1.47 to 1.75), 1.54x
// after (1.17 to 1.83); over the one program 2.13x, 2.08x. The medians move as the instructions
// do, but by less than the spread between runs. The goal (1.5x) is still not met; what is left is
// as above: the shader's chain of dependent loads and each shape's own element buffer.
// The device then kept small index buffers written once (not dynamic, up to 4 KiB) as ranges of
// shared element buffers, so a draw of another sprite binds no element buffer: the draw passes the
// range's offset. OpenGL calls in one steady HLSL frame (an apitrace of the binary before and
// after): 4 111 -> 3 111, 4.1 -> 3.1 a draw (glBindBuffer 1 016 -> 16), against the pair loop's 9.
// Ten runs of 12 interleaved repetitions of each binary, alternated on one core of a loaded machine
// (load 3.5 to 9.8; the program-pair row ranged 3.4 to 6.3 us between runs), medians: HLSL 8.39 us
// per draw before, 7.47 after; program pair 5.30, 5.15; one program 4.09, 3.77; fixed-function
// 8.38, 7.48. HLSL over the program pair 1.60x before (runs 1.46 to 1.66), 1.46x after (1.40 to
// 1.56; lower in all 10 pairs of runs); over the one program 2.07x, 1.96x; fixed-function over the
// pair 1.58x, 1.47x. The goal (1.5x of the program pair) is met in the median of these runs, within
// the spread of this machine; what is left is the shader's chain of dependent loads.
// The HLSL shaders then made their "viewProjMatrix" registers again only when the renderer's view
// or projection matrix differs from the two they were last made from (two compares instead of
// the product and its transpose at every draw), and the render-state cache's sampler-state setter
// tests for a change inline as its texture and stage-state setters do. Instructions per HLSL
// draw in the client's own code outside libc and the driver (callgrind, collecting inside
// RenderTriShape, the difference of runs of 2 and 6 frames): 3 600 -> 3 180 (engine 2 360 ->
// 2 050; the matrix product 110 -> 0; the device's 1 130 unchanged); about 61 000 in all, the
// rest the driver's. Time: nine runs of 12 interleaved repetitions of each binary, alternated on
// one core of a loaded machine (load 4 to 7; the program-pair row ranged 3.8 to 6.5 us between
// runs): HLSL over the program pair 1.60x before (runs 1.43 to 1.70), 1.55x after (1.47 to
// 1.61); over the one program 1.98x, 2.01x; fixed-function over the pair 1.58x, 1.55x. The
// medians move as the instructions do, but by less than the spread between runs. Starting, at
// the top of RenderTriShape, the loads of the shape's data, property state, material and world
// transform, and taking the property state without a count change (an atomic on a line not yet
// in the cache), gave 1.53x over the pair (1.39 to 1.70) and 2.00x over the one program in the
// same runs: within the noise, not kept.
// The OpenGL device then found each held texture's image store once, when the texture is set
// (it was found by the texture's type for every sampled unit at every draw, and twice at each
// change), and knew whether a program's vertex stage sizes its points once the program is made
// (the stage's outputs were searched by name at every program switch, which the pair makes at
// every draw). The device's own instructions per HLSL draw (callgrind, collecting inside
// RenderTriShape, the difference of runs of 2 and 35 to 42 frames; SDL's current-context check
// in every draw, about 135 more, not counted): 1 220 -> 1 020; about 61 000 in all. Time: 11 runs
// of 12 interleaved repetitions of each binary, alternated on one core of a loaded machine (load
// 1.5 to 8): HLSL over the program pair 1.48x before (runs 1.14 to 1.55), 1.46x after (1.18 to
// 1.69; lower in 7 of the 11 pairs of runs): within the noise, as the change is about 0.3 % of a
// draw's instructions.
// The OpenGL contexts then kept their own record of which one is current on each thread (set at
// every make-current, creation and deletion, dropped when a window is destroyed), so a draw no
// longer asks SDL's thread storage, and the device's members read at every draw came before the
// tables it seldom reads. Per HLSL draw (callgrind as above, runs of 2 and 34 frames): the
// make-current check 135 -> 28 instructions; the device's own, that check included, 1 120 -> 1 010;
// 60 490 -> 60 390 in all; simulated first-level read misses in the device 73 -> 61 (about 1 300
// in all, most the driver's). The constant blocks are not refilled per draw in this frame (the
// pair shares its vertex stage; its pixel stages have no constant block), so sharing a block
// between programs of one constant layout would save nothing here and was not made. Time: 16
// runs of 12 interleaved repetitions of each binary, alternated on one core of a loaded machine
// (load 2.6 to 7.4): HLSL over the program pair 1.44x before (runs 1.25 to 1.54), 1.44x after
// (1.28 to 2.07; lower in 9 of 16): within the noise, as the change is under 0.2 % of a draw's
// instructions.
// Cutting the engine's memory round trips per draw was then tried: the shape's property state
// handed out without a count change (a locked add on a line not yet in the cache), the geometry
// data's buffer data, vertex count and consistency in 16 bytes, the world transform as the scene
// object's last field with the geometry's draw fields after it (three cache lines instead of four
// or five), the loads of those lines, the property state's slots, the active material instance,
// the declaration and the buffer data started together at the top of RenderTriShape, the
// texturing property holding its shader-map array itself (one load fewer to a sprite's map), and
// the sprite shader starting the loads of its three maps together. Cold lines the engine reads
// per HLSL draw (callgrind's cache model with a 1 MiB last level, collecting inside
// RenderTriShape, difference of run lengths; prefetches not modelled): 18.9 -> 16.3; the engine's
// own share of a profile of the row (two alternated pairs of runs): 16.3 % -> 13.2 %, the stalls
// in SetTransforms and GetShaderMap gone. The draw did not get faster beyond the noise: ten runs
// of 12 interleaved repetitions of each binary, alternated on one core of a loaded machine (load
// 1.4 to 4.3): HLSL over the program pair 1.42x before (runs 1.15 to 1.56), 1.43x after (1.35 to
// 1.47; lower in 6 of the 10); over the one program 1.87x, 1.90x; fixed-function over the pair
// 1.43x, 1.47x. Not kept. The engine's first two misses of a draw are dependent and needed (the
// shape's line for its data, then the data's for the vertex count).
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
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
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMSpriteShaders.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "tools/datalib/HueTextureWriter.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kQuads = 1000;
constexpr uint32_t kTextures = 4;
constexpr uint32_t kTextureSize = 16;
constexpr uint32_t kHue = 38;

// Quad i: a 0.05-wide square on a 40 x 25 grid of the view, seen along +x (right +z, up +y).
void QuadCorners(uint32_t i, float (&right)[4], float (&up)[4])
{
    const float left = -1.0f + 0.05f * static_cast<float>(i % 40);
    const float top = 1.0f - 0.08f * static_cast<float>(i / 40);
    const float rs[4] = {left, left + 0.04f, left, left + 0.04f};
    const float us[4] = {top, top, top - 0.06f, top - 0.06f};
    std::memcpy(right, rs, sizeof(rs));
    std::memcpy(up, us, sizeof(us));
}

struct Scene
{
    NiDX9RendererPtr renderer;
    NiPointer<NiCamera> camera;
    std::vector<NiSourceTexturePtr> textures;
    NiSourceTexturePtr hues;
    std::vector<NiPixelDataPtr> pixels;
    std::vector<uint32_t> hueTexels;
    std::vector<NiPointer<NiTriShape>> hlsl;
    std::vector<NiPointer<NiTriShape>> ffp;
    NiShaderPtr hlslShader;
    NiShaderPtr ffpShader;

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
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();
        hlslShader = NiShaderFactory::GetInstance()->RetrieveShader("QMSpriteShader", 0, false);
        ffpShader = new QMSpriteShaderFFP;
        ffpShader->Initialize();
        camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 10.0f, true));
        camera->Update(0.0f);

        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        for (uint32_t t = 0; t < kTextures; ++t)
        {
            NiPixelDataPtr data = new NiPixelData(kTextureSize, kTextureSize, NiPixelFormat::BGRA32, 1, 1);
            std::memset(data->GetPixels(), static_cast<int>(40 + 50 * t), data->GetTotalSizeInBytes());
            pixels.push_back(data);
            NiSourceTexturePtr texture = NiSourceTexture::Create(data, prefs);
            texture->SetDestroyAppDataFlag(false);
            textures.push_back(texture);
        }
        hueTexels = HueTexels({MakeHueRamp(kHue, 0x20, 0xFF, 0x20)});
        NiPixelDataPtr hueData =
            new NiPixelData(kHueTextureSize, kHueTextureSize, NiPixelFormat::BGRA32, 1, 1);
        std::memcpy(hueData->GetPixels(), hueTexels.data(), hueTexels.size() * 4);
        hues = NiSourceTexture::Create(hueData, prefs);
        hues->SetDestroyAppDataFlag(false);
        pixels.push_back(hueData);

        NiPointer<NiVertexColorProperty> unlit = new NiVertexColorProperty;
        unlit->SetFlags(0x10);
        const NiPoint2 hueCoordinates(0.0f, static_cast<float>(kHue) / 1024.0f);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            for (NiShader* shader : {static_cast<NiShader*>(hlslShader), static_cast<NiShader*>(ffpShader)})
            {
                float right[4];
                float up[4];
                QuadCorners(i, right, up);
                std::vector<NiPoint3> positions;
                std::vector<NiColorA> colors(4, NiColorA(1, 1, 1, 1));
                for (uint32_t k = 0; k < 4; ++k)
                {
                    positions.emplace_back(5.0f, up[k], right[k]);
                }
                std::vector<NiPoint2> uv = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1), NiPoint2(1, 1)};
                for (uint32_t set = 1; set < 3; ++set)
                {
                    uv.insert(uv.end(), 4, set == 2 ? hueCoordinates : NiPoint2(0, 0));
                }
                const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
                auto* data = new NiTriShapeData(4, glbench::NiArrayCopy(positions), nullptr,
                                                glbench::NiArrayCopy(colors), glbench::NiArrayCopy(uv), 3, 0,
                                                2, glbench::NiArrayCopy(triangles));
                data->SetConsistency(NiGeometryData::STATIC);
                NiPointer<NiTriShape> shape = new NiTriShape(data);
                auto* texturing = new NiTexturingProperty;
                auto* map = new NiTexturingProperty::ShaderMap;
                map->SetTexture(textures[i % kTextures]);
                map->SetFilterMode(0);
                map->SetClampMode(0);
                texturing->SetShaderMap(0, map);
                if (i % 2 == 1)
                {
                    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                                      new NiTexturingProperty::Map(hues, 0, 0, 0));
                }
                auto* state = new NiPropertyState;
                state->SetProperty(texturing);
                state->SetProperty(unlit);
                shape->SetPropertyState(state);
                if (shader != nullptr)
                {
                    shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
                }
                shape->Update(0.0f);
                (shader == hlslShader ? hlsl : ffp).push_back(shape);
            }
        }
    }

    bool Frame(const std::vector<NiPointer<NiTriShape>>& quads)
    {
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        renderer->SetCameraData(camera);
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
    return glbench::BuiltSceneOnGl<Scene>();
}

void RunShader(benchmark::State& state, bool hlsl)
{
    Scene& scene = GetScene();
    const std::vector<NiPointer<NiTriShape>>& quads = hlsl ? scene.hlsl : scene.ffp;
    if (scene.renderer == nullptr || (hlsl && scene.hlslShader == nullptr) || !scene.Frame(quads))
    {
        state.SkipWithError("no OpenGL renderer or sprite shader");
        return;
    }
    glFinish();
    for (auto _ : state)
    {
        scene.Frame(quads);
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_draw"] =
        benchmark::Counter(frames * kQuads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels_covered"] = glbench::PresentedPixels(*scene.renderer, 128, 128);
}

void HlslSpriteShader(benchmark::State& state)
{
    RunShader(state, true);
}

void FixedFunctionSpriteShader(benchmark::State& state)
{
    RunShader(state, false);
}

const char* const kVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec2 hueUv;
layout(location = 3) in vec4 color;
uniform vec4 viewProj[4];
uniform vec4 world[3];
uniform vec4 sprite[3];
out vec2 texcoord;
out vec2 huecoord;
out vec4 tint;
void main()
{
    vec4 p = vec4(position, 1.0);
    vec4 w = vec4(dot(p, world[0]), dot(p, world[1]), dot(p, world[2]), 1.0);
    gl_Position = vec4(dot(w, viewProj[0]), dot(w, viewProj[1]), dot(w, viewProj[2]), dot(w, viewProj[3]));
    vec3 t = vec3(uv, 1.0);
    texcoord = vec2(dot(t, sprite[0].xyz), dot(t, sprite[1].xyz));
    huecoord = hueUv;
    tint = color;
}
)";
// After the version line, HUE_PERMUTATION: -1 for one program that branches on a uniform, 0 or 1
// for the unhued or hued program of a pair, as the sprite shader compiles its parameters in.
const char* const kFragmentBody = R"(
in vec2 texcoord;
in vec2 huecoord;
in vec4 tint;
uniform sampler2D spriteSampler;
uniform sampler2D hueSampler;
#if HUE_PERMUTATION < 0
uniform int hasHue;
#define HUED (hasHue != 0)
#else
#define HUED (HUE_PERMUTATION != 0)
#endif
out vec4 colour;
void main()
{
    vec4 texel = texture(spriteSampler, texcoord);
    if (HUED)
    {
        float entry = floor(texel.r * 255.0 + 0.5);
        texel.rgb = texture(hueSampler, huecoord + vec2((entry + 0.5) / 1024.0, 0.5 / 1024.0)).rgb;
    }
    colour = texel * tint;
}
)";

struct DirectProgram
{
    GLuint name = 0;
    GLuint fragment = 0;
    GLint viewProj = -1;
    GLint world = -1;
    GLint sprite = -1;
    GLint hasHue = -1;
};

DirectProgram MakeDirectProgram(GLuint vertex, int huePermutation)
{
    const std::string text =
        "#version 330 core\n#define HUE_PERMUTATION " + std::to_string(huePermutation) + kFragmentBody;
    DirectProgram made;
    made.fragment = glbench::CompileShader(GL_FRAGMENT_SHADER, text.c_str());
    made.name = glbench::LinkProgram(vertex, made.fragment);
    glUseProgram(made.name);
    glUniform1i(glGetUniformLocation(made.name, "spriteSampler"), 0);
    glUniform1i(glGetUniformLocation(made.name, "hueSampler"), 1);
    made.viewProj = glGetUniformLocation(made.name, "viewProj");
    made.world = glGetUniformLocation(made.name, "world");
    made.sprite = glGetUniformLocation(made.name, "sprite");
    made.hasHue = glGetUniformLocation(made.name, "hasHue");
    return made;
}

// pairOfPrograms: the hued and unhued quads use two programs, switched at every draw as the
// sprite shader's compiled-in parameters make the renderer do; otherwise one program branches on a
// uniform.
void RunDirect(benchmark::State& state, bool pairOfPrograms)
{
    Scene& scene = GetScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    const GLuint vertex = glbench::CompileShader(GL_VERTEX_SHADER, kVertexText);
    DirectProgram programs[2];
    programs[0] = MakeDirectProgram(vertex, pairOfPrograms ? 0 : -1);
    programs[1] = pairOfPrograms ? MakeDirectProgram(vertex, 1) : programs[0];
    std::vector<float> vertices;
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    for (uint32_t i = 0; i < kQuads; ++i)
    {
        float right[4];
        float up[4];
        QuadCorners(i, right, up);
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (uint32_t k = 0; k < 4; ++k)
        {
            vertices.insert(vertices.end(), {5.0f, up[k], right[k], uv[k][0], uv[k][1], 0.0f,
                                             static_cast<float>(kHue) / 1024.0f, 1, 1, 1, 1});
        }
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
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 11 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(20));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(28));
    for (GLuint a = 0; a < 4; ++a)
    {
        glEnableVertexAttribArray(a);
    }
    std::vector<GLuint> textures(kTextures + 1);
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (uint32_t t = 0; t <= kTextures; ++t)
    {
        const uint32_t size = t < kTextures ? kTextureSize : kHueTextureSize;
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(size), static_cast<GLsizei>(size), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, scene.pixels[t]->GetPixels());
    }
    const glbench::DrawTarget target(128, 128);
    glUseProgram(programs[0].name);
    // An orthographic view of the plane x = 5: right (+z) to clip x, up (+y) to clip y.
    const float viewProjRows[16] = {0, 0, 1, 0, 0, 1, 0, 0, 0.105f, 0, 0, -0.05f, 0, 0, 0, 1};
    const float worldRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const float spriteRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            // The uploads the shader makes per draw: its transforms, parameters and samplers.
            const DirectProgram& program = programs[i % 2];
            if (pairOfPrograms)
            {
                glUseProgram(program.name);
            }
            glUniform4fv(program.viewProj, 4, viewProjRows);
            glUniform4fv(program.world, 3, worldRows);
            glUniform4fv(program.sprite, 3, spriteRows);
            if (!pairOfPrograms)
            {
                glUniform1i(program.hasHue, static_cast<GLint>(i % 2));
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures[i % kTextures]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, textures[kTextures]);
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(4 * i));
        }
        glFinish();
    };
    // The first frame compiles the program's variants and places the textures.
    frame();
    // Pixels the draws cover, read back so that the loop is seen to draw.
    state.counters["pixels_covered"] = target.CoveredPixels();
    for (auto _ : state)
    {
        frame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_draw"] =
        benchmark::Counter(frames * kQuads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The device keeps its own view of the context's state: leave it as found.
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &arrays);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (uint32_t k = 0; k < (pairOfPrograms ? 2u : 1u); ++k)
    {
        glDeleteProgram(programs[k].name);
        glDeleteShader(programs[k].fragment);
    }
    glDeleteShader(vertex);
}

void DirectSprites(benchmark::State& state)
{
    RunDirect(state, false);
}

void DirectSpritesProgramPair(benchmark::State& state)
{
    RunDirect(state, true);
}

BENCHMARK(DirectSprites)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(DirectSpritesProgramPair)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(HlslSpriteShader)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(FixedFunctionSpriteShader)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
