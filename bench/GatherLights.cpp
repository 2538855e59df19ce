// Light gathering with pass assignment for 8, 20 and 50 lights (a third directional, the rest
// point lights around the geometry; three lights per pass, no program for three point lights in
// one pass, at most four passes, so 50 lights also evict) against a plain reference in the same
// run: records in a vector, std::stable_sort by weight, the same fitting (evict the lightest until
// the lights fit the passes, point lights turning directional) and the same greedy pass filling.
// The counter "allocs" is operator new calls per gathering after warm-up. Goals: gathering not
// slower than the reference, and no allocation per call.
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPointLight.h"
#include "render/shaderlib/LightingShaderLights.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
class Programs final : public ILightPassProgramTest
{
public:
    int32_t GetLightSlotCount() const override { return 3; }
    bool HasSevenCoefficients() const override { return false; }
    bool IsUsable(const LightPassQuery& query) override
    {
        int points = 0;
        for (int32_t kind : query.lightKinds)
        {
            points += (kind == LightKind::PointFast || kind == LightKind::PointSlow) ? 1 : 0;
        }
        return points < 3;
    }
};

constexpr int32_t kMaxPasses = 4;

struct Scene
{
    explicit Scene(int count)
    {
        NiInit(nullptr);
        for (int i = 0; i < count; ++i)
        {
            const float level = 0.2f + 0.6f * static_cast<float>((i * 37) % 11) / 10.0f;
            if (i % 3 == 0)
            {
                auto* light = new NiDirectionalLight;
                light->SetDiffuseColor(NiColor(level, level * 0.5f, level));
                owned.emplace_back(light);
            }
            else
            {
                auto* light = new NiPointLight;
                light->SetDiffuseColor(NiColor(level, level, level * 0.25f));
                const float angle = static_cast<float>(i) * 0.7f;
                const float distance = 1.5f + static_cast<float>(i % 7);
                light->SetTranslate(NiPoint3(std::cos(angle) * distance, std::sin(angle) * distance, 1.0f));
                light->Update(0.0f);
                owned.emplace_back(light);
            }
            lights.push_back(owned.back());
        }
        input.lights = lights.data();
        input.lightCount = static_cast<uint32_t>(lights.size());
        input.boundRadius = 1.0f;
        input.cameraPosition = NiPoint3(0.0f, -5.0f, 5.0f);
        input.maxPasses = kMaxPasses;
    }
    ~Scene()
    {
        lights.clear();
        owned.clear();
        NiShutdown();
    }

    std::vector<NiPointer<NiLight>> owned;
    std::vector<const NiLight*> lights;
    LightGatherInput input;
};

// The reference: the same records, rules and program test in the plainest containers.
bool ReferenceAssign(const std::vector<LightRecord>& records, Programs& programs, int32_t& passes)
{
    std::vector<std::vector<size_t>> buckets(5);
    for (size_t i = 0; i < records.size(); ++i)
    {
        buckets[records[i].kind].push_back(i);
    }
    size_t remaining = records.size();
    passes = 0;
    for (;;)
    {
        LightPassQuery query;
        ++passes;
        int32_t used = 0;
        for (int32_t kind = 4; kind >= 1 && used < 3; --kind)
        {
            while (!buckets[kind].empty() && used < 3)
            {
                query.lightKinds[used] = kind;
                if (!programs.IsUsable(query))
                {
                    query.lightKinds[used] = 0;
                    if (passes >= kMaxPasses)
                    {
                        return false;
                    }
                    break;
                }
                buckets[kind].pop_back();
                ++used;
                --remaining;
            }
        }
        if (remaining == 0)
        {
            return true;
        }
        if (passes >= kMaxPasses)
        {
            return false;
        }
    }
}

int32_t ReferenceGather(const Scene& scene, Programs& programs, float ambient[3])
{
    const LightGatherInput& input = scene.input;
    NiPoint3 view = input.boundCentre - input.cameraPosition;
    view = view / view.Length();
    std::vector<LightRecord> records;
    for (const NiLight* light : scene.lights)
    {
        if (!light->GetSwitch() || NiIsKindOf(&NiAmbientLight::ms_RTTI, light))
        {
            continue;
        }
        LightRecord record;
        record.source = light;
        const NiColor& c = light->GetDiffuseColor();
        const NiColor& s = light->GetSpecularColor();
        const float dimmer = light->GetDimmer();
        record.diffuse = {c.r * dimmer, c.g * dimmer, c.b * dimmer};
        record.specular = {s.r * dimmer, s.g * dimmer, s.b * dimmer};
        record.luminance = LightLuminance(record.diffuse);
        if (!(record.luminance > 0.0f))
        {
            continue;
        }
        if (const auto* directional = NiDynamicCast(NiDirectionalLight, const_cast<NiLight*>(light)))
        {
            record.kind = LightKind::Directional;
            record.direction = -directional->GetWorldDirection();
            record.weight = 0.5f * record.luminance;
        }
        else if (NiIsKindOf(&NiPointLight::ms_RTTI, light))
        {
            record.kind = LightKind::PointFast;
            record.position = light->GetWorldTranslate();
            const NiPoint3 toLight = record.position - input.boundCentre;
            const float distance = toLight.Length();
            record.direction = distance > 0.0f ? toLight / distance : NiPoint3(0.0f, 0.0f, 0.0f);
            record.attenuation =
                distance > 1.0f ? std::max(record.falloffA / distance + record.falloffB, 0.0f) : 1.0f;
            float weight = record.luminance * record.attenuation;
            if (distance > input.boundRadius)
            {
                weight *= input.boundRadius / distance;
            }
            record.weight = weight * 2.0f;
        }
        else
        {
            continue;
        }
        record.viewFactor = (record.direction * view + 1.0f) * 0.5f;
        records.push_back(record);
    }
    const auto heavier = [](const LightRecord& a, const LightRecord& b) { return a.weight > b.weight; };
    std::stable_sort(records.begin(), records.end(), heavier);
    int32_t passes = 0;
    for (;;)
    {
        if (static_cast<size_t>(kMaxPasses * 3) >= records.size() &&
            ReferenceAssign(records, programs, passes))
        {
            return passes;
        }
        if (records.empty())
        {
            return 0;
        }
        LightRecord last = records.back();
        records.pop_back();
        if (last.kind == LightKind::PointFast || last.kind == LightKind::PointSlow)
        {
            last.kind = LightKind::Directional;
            last.diffuse = {last.diffuse.r * last.attenuation, last.diffuse.g * last.attenuation,
                            last.diffuse.b * last.attenuation};
            last.luminance *= last.attenuation;
            last.weight = 0.5f * last.luminance;
            records.insert(std::upper_bound(records.begin(), records.end(), last, heavier), last);
        }
        else
        {
            ambient[0] += last.diffuse.r * last.viewFactor;
            ambient[1] += last.diffuse.g * last.viewFactor;
            ambient[2] += last.diffuse.b * last.viewFactor;
        }
    }
}

void BM_GatherLights(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    Programs programs;
    auto lights = std::make_unique<LightingShaderLightState>();
    lights->GatherLights(scene.input, programs);
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(lights->GatherLights(scene.input, programs));
        benchmark::DoNotOptimize(lights->GetPassCount());
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["passes"] = lights->GetPassCount();
}

void BM_GatherLightsReference(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    Programs programs;
    float ambient[3] = {};
    int32_t passes = 0;
    for (auto _ : state)
    {
        passes = ReferenceGather(scene, programs, ambient);
        benchmark::DoNotOptimize(passes);
    }
    state.counters["passes"] = passes;
}
} // namespace

BENCHMARK(BM_GatherLights)->Arg(8)->Arg(20)->Arg(50);
BENCHMARK(BM_GatherLightsReference)->Arg(8)->Arg(20)->Arg(50);
