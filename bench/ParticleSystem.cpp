// 10 000 point particles of one script, moved by the particle manager's update and drawn through
// the particle root (culled, their quads rebuilt at draw time), against the same particles moved
// by a plain loop over flat arrays and drawn as one prebuilt shape of 40 000 vertices rewritten
// each frame, straight through the renderer. Both on the OpenGL back-end (Mesa's software driver),
// with the same texture and render properties, each frame ending in glFinish. Counters: particles
// per second, operator new calls per frame after the warm-up. Goal: the particle system within
// 1.5x of the plain loop, and no allocation per frame.
// Three repetitions of one second each on a machine loaded to about 20, medians: plain loop 12.7 ms
// a frame, particle system 15.2 ms (1.2x; 9.1 and 12.7 ms of process time, 1.4x); no operator new
// call per frame on either side. Marking the index array changed at every draw as well (so that
// all 60 000 indices were packed again each frame) made the particle side 1.5x.
#include "bench/CountingAllocator.h"
#include "bench/GlBench.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/EmitterEffect.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiFrustum.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/QmpWriter.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kParticles = 10000;
constexpr uint32_t kFrameMilliseconds = 16;
constexpr float kFrameSeconds = 0.016f;
constexpr float kScale = 0.05f;

const char* const kScript = R"(ParticleSystem "Swarm" 1
{
  EventSequence "Dots"
  {
    Type = Point
    Texture = "dot.tga"
    SourceBlendMode = ALPHA_SRCALPHA
    DestBlendMode = ALPHA_ONE
    NumParticles = 10000
    Burst = 10000
    Lifetime = 100000
    ChaosLocation = XYZ(Random(-1, 1), Random(-1, 1), Random(-1, 1))
    ChaosVelocity = XYZ(Random(-0.05, 0.05), Random(-0.05, 0.05), Random(-0.05, 0.05))
    initial color = RGBA(1, 0.8, 0.5, 0.5)
    initial scale = 0.05
  }
})";

void AttachDrawingProperties(NiAVObject& object, NiTexture* texture)
{
    NiTexturingProperty* const texturing = new NiTexturingProperty;
    texturing->SetBaseTexture(texture);
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    object.AttachProperty(texturing);
    NiAlphaProperty* const alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_ONE);
    object.AttachProperty(alpha);
    NiVertexColorProperty* const colours = new NiVertexColorProperty;
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    colours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    object.AttachProperty(colours);
    NiZBufferProperty* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    object.AttachProperty(depth);
}

struct Scene
{
    ScopedTempFolder folder;
    NiDX9RendererPtr renderer;
    NiPointer<NiCamera> camera;
    ParticleSystemManagerPtr manager;
    EmitterEffectPtr effect;
    NiVisibleArray visible{1024, 1024};
    NiCullingProcess culler{&visible};
    // The plain side.
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> velocities;
    std::vector<NiColorA> colours;
    NiPointer<NiTriShape> shape;
    NiPointer<NiSourceTexture> plainTexture;
    bool ready = false;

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
        if (chdir(folder.Path().c_str()) != 0 ||
            !folder.WriteFile("Data/Effects/dot.tga", WriteTga32(MakeGlowArt(16))))
        {
            return;
        }
        QmpWriter writer;
        writer.Add("Data/Effects/swarm.ems", std::vector<uint8_t>(kScript, kScript + std::strlen(kScript)),
                   0);
        if (!writer.WriteFile(folder / "bench.qmp") || !FileSystem::MountArchive("bench.qmp"))
        {
            return;
        }

        camera = new NiCamera;
        camera->SetRotate(
            NiMatrix3(NiPoint3(0.0f, 0.0f, -1.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(1.0f, 0.0f, 0.0f)));
        camera->SetTranslate(NiPoint3(0.0f, 0.0f, 4.0f));
        camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f, false));
        camera->Update(0.0f);
        SetEffectsCamera(camera);
        SetEffectsTextureFolder("Data/Effects");

        manager = new ParticleSystemManager;
        manager->Initialize();
        std::string message;
        if (!manager->LoadScript("Data/Effects/swarm.ems", message))
        {
            return;
        }
        int32_t notFound = 0;
        effect = manager->CreateEmitterEffect("swarm", notFound);
        if (effect == nullptr || !effect->Start(0.0f, false))
        {
            return;
        }
        // The first update takes the place, the second bursts all the particles.
        manager->Update(kFrameMilliseconds);
        manager->Update(kFrameMilliseconds);
        manager->GetRoot()->Update(0.0f);
        manager->GetRoot()->UpdateProperties();

        BuildPlain();
        ready = true;
    }

    void BuildPlain()
    {
        positions.resize(kParticles);
        velocities.resize(kParticles);
        colours.assign(4 * kParticles, NiColorA(1.0f, 0.8f, 0.5f, 0.5f));
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            const float t = static_cast<float>(i) / kParticles;
            positions[i] = NiPoint3(std::sin(t * 97.0f), std::cos(t * 61.0f), std::sin(t * 13.0f));
            velocities[i] = positions[i] * 0.05f;
        }
        std::vector<NiPoint3> vertices(4 * kParticles, NiPoint3(0.0f, 0.0f, 0.0f));
        std::vector<NiPoint2> uv;
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            uv.insert(uv.end(), {NiPoint2(0, 1), NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(1, 1)});
            const auto b = static_cast<uint16_t>(4 * i);
            indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1),
                                           static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 3)});
        }
        auto* data =
            new NiTriShapeData(static_cast<uint16_t>(4 * kParticles), glbench::NiArrayCopy(vertices), nullptr,
                               glbench::NiArrayCopy(colours), glbench::NiArrayCopy(uv), 1, 0,
                               static_cast<uint16_t>(2 * kParticles), glbench::NiArrayCopy(indices));
        data->SetConsistency(NiGeometryData::MUTABLE);
        shape = new NiTriShape(data);
        plainTexture = NiSourceTexture::Create("Data/Effects/dot.tga");
        AttachDrawingProperties(*shape, plainTexture);
        shape->Update(0.0f);
        shape->UpdateProperties();
    }

    bool BeginFrame()
    {
        return renderer->BeginFrame() && renderer->BeginUsingRenderTargetGroup(
                                             renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL);
    }

    bool EndFrame()
    {
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() && renderer->DisplayFrame();
    }

    bool ParticleFrame()
    {
        manager->Update(kFrameMilliseconds);
        if (!BeginFrame())
        {
            return false;
        }
        NiDrawScene(camera, manager->GetRoot(), culler);
        return EndFrame();
    }

    bool PlainFrame()
    {
        const NiMatrix3& view = camera->GetWorldRotate();
        const NiPoint3 right = view.GetCol(2) * (kScale * 0.5f);
        const NiPoint3 up = view.GetCol(1) * (kScale * 0.5f);
        NiGeometryData* const data = shape->GetModelData();
        NiPoint3* const quads = data->GetVertices();
        for (uint32_t i = 0; i < kParticles; ++i)
        {
            positions[i] += velocities[i] * kFrameSeconds;
            const NiPoint3& p = positions[i];
            NiPoint3* const quad = quads + 4 * i;
            quad[0] = p - right - up;
            quad[1] = p - right + up;
            quad[2] = p + right + up;
            quad[3] = p + right - up;
        }
        data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
        if (!BeginFrame())
        {
            return false;
        }
        renderer->SetCameraData(camera);
        renderer->RenderTriShape(shape);
        return EndFrame();
    }
};

Scene& GetScene()
{
    return glbench::BuiltSceneOnGl<Scene>();
}

template <bool (Scene::*Frame)()> void RunFrames(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL renderer or no particle scene");
        return;
    }
    // Warm-up: buffers made and textures loaded.
    for (int i = 0; i < 3; ++i)
    {
        (scene.*Frame)();
    }
    glFinish();
    const uint64_t allocationsBefore = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        (scene.*Frame)();
        glFinish();
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["particles_per_second"] =
        benchmark::Counter(frames * kParticles, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void ParticleSystemFrame(benchmark::State& state)
{
    RunFrames<&Scene::ParticleFrame>(state);
}

void PlainLoopFrame(benchmark::State& state)
{
    RunFrames<&Scene::PlainFrame>(state);
}
} // namespace

BENCHMARK(PlainLoopFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(ParticleSystemFrame)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
