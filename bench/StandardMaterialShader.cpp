// The standard material's GetCurrentShader for a lit, textured square, cold against warm in the
// same run. Cold: a new material over empty caches in a fresh folder, so the descriptor, the pass,
// both programs (generated, written, compiled) and the shader are made. Warm: a new material over
// caches loaded from the cold run's files, so the same steps find both programs by name. The
// HLSL compiler is started before timing. The counter "allocs" is operator new calls per warm
// build. Goal: warm at least 50 times faster than cold.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/materials/NiStandardMaterial.h"

#include "bench/CountingAllocator.h"
#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
struct Scene
{
    Scene()
    {
        NiMaterialsLibrary::StaticSetup();
        glbench::StartEngineOnGl();
        renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        if (renderer == nullptr)
        {
            return;
        }
        library = NiStandardMaterial::CreateStandardNodeLibrary();
        root = new NiNode;
        const std::vector<NiPoint3> positions = {{5, 1, -1}, {5, 1, 1}, {5, -1, -1}, {5, -1, 1}};
        const std::vector<NiPoint3> normals(4, NiPoint3(-1, 0, 0));
        const std::vector<NiPoint2> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        auto* data = new NiTriShapeData(4, glbench::NiArrayCopy(positions), glbench::NiArrayCopy(normals),
                                        nullptr, glbench::NiArrayCopy(uvs), 1, 0, 2,
                                        glbench::NiArrayCopy(std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
        shape = new NiTriShape(data);
        NiPixelDataPtr pixels = new NiPixelData(2, 2, NiPixelFormat::BGRA32, 1, 1);
        auto* texturing = new NiTexturingProperty;
        texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
        texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                          new NiTexturingProperty::Map(NiSourceTexture::Create(pixels), 0));
        shape->AttachProperty(texturing);
        shape->AttachProperty(new NiMaterialProperty);
        root->AttachChild(shape);
        NiLight* lights[2] = {new NiDirectionalLight, new NiPointLight};
        for (NiLight* light : lights)
        {
            light->AttachAffectedNode(root);
            root->AttachChild(light);
        }
        root->Update(0.0f);
        root->UpdatePropertiesDownward(nullptr);
        root->UpdateEffectsDownward(nullptr);
        root->Update(0.0f);
        base = std::filesystem::temp_directory_path() / ("standard-shader-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(base);
    }
    ~Scene()
    {
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // A new material with caches in `folder`, loading what the folder's files hold.
    NiPointer<NiStandardMaterial> Material(const std::filesystem::path& folder)
    {
        NiPointer<NiStandardMaterial> material = new NiStandardMaterial(library);
        NiGPUProgramCache* vertex = nullptr;
        NiGPUProgramCache* pixel = nullptr;
        renderer->CreateMaterialGPUProgramCaches(
            material->GetName(), material->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX),
            material->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), vertex, pixel,
            folder.string().c_str(), true, false, true, false);
        material->SetProgramCache(vertex, NiFragmentMaterial::PROGRAM_VERTEX);
        material->SetProgramCache(pixel, NiFragmentMaterial::PROGRAM_PIXEL);
        return material;
    }

    NiShader* Build(NiStandardMaterial* material)
    {
        return material->GetCurrentShader(shape, nullptr, shape->GetPropertyState(), shape->GetEffectState(),
                                          0);
    }

    NiDX9RendererPtr renderer;
    NiFragmentNodeLibraryPtr library;
    NiPointer<NiNode> root;
    NiPointer<NiTriShape> shape;
    std::filesystem::path base;
    uint32_t folders = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

std::filesystem::path FreshFolder(Scene& scene)
{
    std::filesystem::path folder = scene.base / ("cold" + std::to_string(scene.folders++));
    std::filesystem::create_directories(folder);
    return folder;
}

void StandardShaderCold(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (scene.renderer == nullptr)
    {
        state.SkipWithError("no OpenGL renderer");
        return;
    }
    // Starts the compiler and names the folder the warm run loads.
    NiPointer<NiStandardMaterial> first = scene.Material(scene.base / "warm");
    if (scene.Build(first) == nullptr)
    {
        state.SkipWithError("the standard material made no shader");
        return;
    }
    first = nullptr;
    for (auto _ : state)
    {
        state.PauseTiming();
        NiPointer<NiStandardMaterial> material = scene.Material(FreshFolder(scene));
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.Build(material));
        state.PauseTiming();
        material = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(StandardShaderCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Apply(glbench::WallAndProcessTime);

void StandardShaderWarm(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (scene.renderer == nullptr || !std::filesystem::exists(scene.base / "warm"))
    {
        state.SkipWithError("the cold run wrote no cache files");
        return;
    }
    uint64_t allocations = 0;
    uint64_t builds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        NiPointer<NiStandardMaterial> material = scene.Material(scene.base / "warm");
        const uint64_t before = benchalloc::ThreadAllocations();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.Build(material));
        state.PauseTiming();
        allocations += benchalloc::ThreadAllocations() - before;
        ++builds;
        material = nullptr;
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        builds != 0 ? static_cast<double>(allocations) / static_cast<double>(builds) : 0.0;
}
BENCHMARK(StandardShaderWarm)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
} // namespace
