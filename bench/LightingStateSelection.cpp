// Choosing the cached lighting state of 10 000 lit objects. Each object's lighting (rim or none,
// sky mode 0, 1 or 2, up to three directional, fast or slow point lights) was gathered beforehand
// into one of 72 lit shaders, each keeping its binding table in itself as the generic shader does.
// The gathering keeps the table entry of both sky terms; per object the bindings' current ambient
// type picks one and the factory is read from the table (nothing is made), as
// SelectLightingShaderState does after a draw. Reference, same run: the same indices, precomputed,
// looked up in a plain array of 750 function pointers. The reference does less than a selection
// must: it reads no shader, so the difference is the per-object reads of the bindings and the
// light state. Counter: nanoseconds per object. Goal: selection within 2x of the reference. A
// second selection run takes the objects grouped by lighting situation.
// Nothing sits between the four reads (object, flag, entry, factory): the bindings keep whether
// the ambient type is above 0 beside it, and the kept entry is always inside the table (a
// situation outside it keeps an entry that makes nothing), so neither a compare nor a range test
// is made per object; together they took the ratio from 1.85x-2.2x to 1.35x-1.65x.
// Measured here and kept out: picking the ready index by a mask or by shifting one 64-bit read
// (both branch-free) was 1.2x to 1.6x slower than indexing by the flag, since the arithmetic sits
// between the loads; so were, on a copy of this loop, a conditional move between two reads (1.2x)
// and a flag made by negating and shifting the type (1.3x); a branch on the flag often measured
// faster, but only because the predictor learns this loop's repeated order of 10 000 objects,
// which a frame's draws do not repeat.
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPointLight.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/LightingShaderStates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace
{
constexpr size_t kObjects = 10000;

// Programs for every pass: three light slots, any light kinds.
class AnyPasses final : public ILightPassProgramTest
{
public:
    int32_t GetLightSlotCount() const override { return 3; }
    bool HasSevenCoefficients() const override { return false; }
    bool IsUsable(const LightPassQuery&) override { return true; }
};

// A lit shader keeping its binding table in itself, as the generic shader does: one object holds
// everything the choice reads.
class BoundLightingShader final : public LightingShader
{
public:
    LightingShaderBindings bindings;
};

struct Situation
{
    NiPointer<BoundLightingShader> shader;
    std::vector<NiPointer<NiLight>> lights;
};

using Object = const BoundLightingShader*;

struct SelectionScene
{
    SelectionScene()
    {
        NiInit(nullptr);
        AnyPasses programs;
        // rim x sky x light sets: 2 x 3 x 12, the rim only where an ambient light is.
        for (int32_t s = 0; s < 72; ++s)
        {
            const bool rim = s % 2 == 1;
            const int32_t sky = s / 2 % 3;
            const int32_t set = s / 6;
            Situation situation;
            situation.shader = new BoundLightingShader;
            situation.shader->bindings.currentAmbientType = sky == 1 ? 1 : 0;
            if (sky != 0)
            {
                auto* ambient = new CorvelAmbientLight;
                ambient->SetAmbientColor(NiColor(0.2f, 0.2f, 0.2f));
                if (rim)
                {
                    ambient->SetRimLightColour(0.3f, 0.2f, 0.1f);
                }
                situation.lights.emplace_back(ambient);
            }
            // Light sets: none, then one to three lights of the kinds directional, fast point and
            // slow point.
            for (int32_t i = 0; i < set % 4; ++i)
            {
                const int32_t kind = (set / 4 + i) % 3;
                const float level = 0.3f + 0.1f * static_cast<float>(i);
                if (kind == 0)
                {
                    auto* light = new NiDirectionalLight;
                    light->SetDiffuseColor(NiColor(level, level, level));
                    situation.lights.emplace_back(light);
                }
                else
                {
                    auto* light = new CorvelPointLight;
                    light->SetRange(100.0f);
                    light->SetFalloffMode(kind == 2 ? 1 : 0);
                    light->SetDiffuseColor(NiColor(level, level, level));
                    light->SetTranslate(NiPoint3(1.0f + static_cast<float>(i), 0.5f, 1.0f));
                    situation.lights.emplace_back(light);
                }
            }
            std::vector<const NiLight*> lights;
            for (const NiPointer<NiLight>& light : situation.lights)
            {
                light->Update(0.0f);
                lights.push_back(light);
            }
            LightGatherInput input;
            input.lights = lights.data();
            input.lightCount = static_cast<uint32_t>(lights.size());
            input.boundRadius = 1.0f;
            input.cameraPosition = NiPoint3(0.0f, -5.0f, 5.0f);
            input.maxPasses = 1;
            // The shader's own gathering needs compiled programs; its light state takes the same
            // gathering straight from the lights here.
            const_cast<LightingShaderLightState&>(situation.shader->GetLightState())
                .GatherLights(input, programs);
            situations.push_back(std::move(situation));
        }
        for (size_t i = 0; i < kObjects; ++i)
        {
            const Situation& situation = situations[(i * 37) % situations.size()];
            objects.push_back(situation.shader);
            // The same objects in runs of one lighting situation, as a draw list sorted by it.
            const Situation& run = situations[i * situations.size() / kObjects];
            grouped.push_back(run.shader);
            indices.push_back(GetLightingShaderStateIndex(*situation.shader, situation.shader->bindings));
            valid = valid && indices.back() >= 0;
        }
        std::copy(LightingStateFactoryTable.begin(), LightingStateFactoryTable.end(), plainTable.begin());
    }
    ~SelectionScene()
    {
        objects.clear();
        situations.clear();
        NiShutdown();
    }

    std::vector<Situation> situations;
    std::vector<Object> objects;
    std::vector<Object> grouped;
    std::vector<int32_t> indices;
    bool valid = true;
    std::array<LightingShaderStateFactory, kLightingShaderStateCount> plainTable{};
};

SelectionScene& GetScene()
{
    static SelectionScene scene;
    return scene;
}

// Both loops fold every fetched factory into one value kept at the end. A per-object
// DoNotOptimize of the factory lets the compiler name the table slot as the operand and skip the
// load, which then measured the index reads alone.
uintptr_t Seen(LightingShaderStateFactory factory)
{
    return reinterpret_cast<uintptr_t>(factory);
}

void PerObject(benchmark::State& state)
{
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kObjects) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Select(benchmark::State& state, const std::vector<Object>& objects)
{
    int32_t classes = 0;
    for (const Object object : objects)
    {
        const LightingShaderStateFactory factory = GetLightingShaderStateFactory(*object, object->bindings);
        if (factory != GetLightingShaderStateFactory(GetLightingShaderStateIndex(*object, object->bindings)))
        {
            state.SkipWithError("the per-draw factory read differs from the indexed one");
            return;
        }
        classes += factory != &CreateNullLightingState ? 1 : 0;
    }
    if (classes == 0)
    {
        state.SkipWithError("no lighting situation selects a state class");
        return;
    }
    for (auto _ : state)
    {
        uintptr_t seen = 0;
        for (const Object object : objects)
        {
            seen ^= Seen(GetLightingShaderStateFactory(*object, object->bindings));
        }
        benchmark::DoNotOptimize(seen);
    }
    PerObject(state);
    state.counters["state_classes"] = classes;
}

// Objects in a scattered order: each selection reads another shader's light state.
void SelectLightingStates(benchmark::State& state)
{
    Select(state, GetScene().objects);
}

// Objects grouped by lighting situation: the light state read is mostly in cache.
void SelectLightingStatesGrouped(benchmark::State& state)
{
    Select(state, GetScene().grouped);
}

void PrecomputedIndexLookUp(benchmark::State& state)
{
    SelectionScene& scene = GetScene();
    if (!scene.valid)
    {
        state.SkipWithError("a lighting situation has no table index");
        return;
    }
    for (auto _ : state)
    {
        uintptr_t seen = 0;
        for (int32_t index : scene.indices)
        {
            seen ^= Seen(scene.plainTable[static_cast<size_t>(index)]);
        }
        benchmark::DoNotOptimize(seen);
    }
    PerObject(state);
}
} // namespace

BENCHMARK(SelectLightingStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectLightingStatesGrouped)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrecomputedIndexLookUp)->Unit(benchmark::kMicrosecond);
