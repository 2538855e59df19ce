// The standard material's shader-currency check over 1,000 geometries of mixed streams, maps,
// lights and fog (a fresh descriptor from the render state, compared with the shader's), against
// a plain function that packs the same fields into four words and compares them, in the same run.
// The counter "allocs" is operator new calls per check. Goals: within twice the plain packing's
// time, and no allocation per check.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/materials/NiStandardMaterial.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiSpecularProperty.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kGeometries = 1000;

template <class T> T* EngineArray(uint32_t count, const T& value)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        array[i] = value;
    }
    return array;
}

// A shader that only carries the descriptor it was made for.
class DescribedShader : public NiShader
{
public:
    explicit DescribedShader(const NiFragmentDescriptor& descriptor) : m_instance(descriptor) {}
    const NiShaderInstanceDescriptor* GetShaderInstanceDesc() const override { return &m_instance; }

private:
    NiFragmentShaderInstanceDescriptor m_instance;
};

struct Item
{
    NiPointer<NiTriShape> shape;
    NiPropertyStatePtr properties;
    NiDynamicEffectStatePtr effects;
    NiShaderPtr shader;
    uint32_t words[4] = {};
};

struct World
{
    World()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        material = new NiStandardMaterial(new NiFragmentNodeLibrary);
        for (uint32_t i = 0; i < 4; ++i)
        {
            lights.push_back(i % 3 == 0   ? static_cast<NiDynamicEffect*>(new NiPointLight)
                             : i % 3 == 1 ? static_cast<NiDynamicEffect*>(new NiDirectionalLight)
                                          : static_cast<NiDynamicEffect*>(new NiSpotLight));
        }
        environment = new NiTextureEffect;
        environment->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
        environment->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
        texture = new NiSourceTexture;
        for (uint32_t i = 0; i < kGeometries; ++i)
        {
            Item item;
            const uint16_t vertices = 3;
            const uint16_t uvSets = static_cast<uint16_t>(i % 3);
            const bool colors = i % 2 == 0;
            item.shape = new NiTriShape(
                vertices, EngineArray(vertices, NiPoint3(0, 0, 0)), EngineArray(vertices, NiPoint3(0, 0, 1)),
                colors ? EngineArray(vertices, NiColorA(1, 1, 1, 1)) : nullptr,
                uvSets != 0 ? EngineArray(vertices * uvSets, NiPoint2(0, 0)) : nullptr, uvSets, 0, 1,
                EngineArray<uint16_t>(3, 0));
            item.properties = new NiPropertyState;
            auto* texturing = new NiTexturingProperty;
            texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(texture, 0));
            if (i % 4 == 0)
            {
                texturing->SetMap(NiTexturingProperty::GLOW_INDEX, new NiTexturingProperty::Map(texture, 1));
            }
            if (i % 5 == 0)
            {
                texturing->SetDecalMap(0, new NiTexturingProperty::Map(texture, 0));
            }
            item.properties->SetProperty(texturing);
            if (i % 3 == 0)
            {
                auto* fog = new NiFogProperty;
                fog->SetFog(true);
                item.properties->SetProperty(fog);
            }
            item.effects = new NiDynamicEffectState;
            for (uint32_t l = 0; l < i % 5; ++l)
            {
                item.effects->AddEffect(lights[l % lights.size()]);
            }
            if (i % 7 == 0)
            {
                item.effects->AddEffect(environment);
            }
            NiFragmentDescriptor descriptor;
            material->GenerateDescriptor(item.shape, nullptr, item.properties, item.effects, descriptor);
            item.shader = new DescribedShader(descriptor);
            Pack(item.shape, item.properties, item.effects, item.words);
            items.push_back(item);
        }
    }
    ~World()
    {
        items.clear();
        lights.clear();
        environment = nullptr;
        texture = nullptr;
        material = nullptr;
        NiShutdown();
    }

    // The plain packing: the same streams, properties, maps, lights and effects, each read once
    // and shifted into place, without the material's rules between them.
    static void Pack(NiGeometry* shape, NiPropertyState* properties, NiDynamicEffectState* effects,
                     uint32_t (&words)[4])
    {
        std::memset(words, 0, sizeof(words));
        uint32_t uvCount = 0;
        for (uint32_t set = 0; set < 8; ++set)
        {
            uvCount += shape->ContainsVertexData(5 + set) ? 1 : 0;
        }
        words[0] |= (shape->ContainsVertexData(3) ? 1u : 0u) << 2;
        words[0] |= (shape->ContainsVertexData(4) ? 1u : 0u) << 5;
        words[0] |= (uvCount & 7u) << 12;
        if (auto* colors =
                static_cast<NiVertexColorProperty*>(properties->GetProperty(NiProperty::VERTEX_COLOR)))
        {
            words[0] |= ((colors->GetFlags() >> 4) & 3u) << 6;
        }
        if (auto* specular = static_cast<NiSpecularProperty*>(properties->GetProperty(NiProperty::SPECULAR)))
        {
            words[0] |= (specular->GetSpecular() ? 1u : 0u) << 4;
        }
        if (auto* fog = static_cast<NiFogProperty*>(properties->GetProperty(NiProperty::FOG)))
        {
            words[0] |= (fog->GetFog() ? 1u + fog->GetFogFunction() : 0u) << 10;
        }
        if (auto* alpha = static_cast<NiAlphaProperty*>(properties->GetProperty(NiProperty::ALPHA)))
        {
            words[3] |= ((alpha->GetFlags() >> 9) & 1u) << 30;
        }
        if (auto* texturing =
                static_cast<NiTexturingProperty*>(properties->GetProperty(NiProperty::TEXTURING)))
        {
            words[0] |= (texturing->GetApplyMode() != 0 ? 1u : 0u) << 9;
            uint32_t n = 0;
            const auto map = [&](const NiTexturingProperty::Map* m, uint32_t bit)
            {
                if (m != nullptr && m->GetTexture() != nullptr && uvCount != 0)
                {
                    words[bit / 32] |= 1u << (bit % 32);
                    if (n < 6)
                    {
                        words[2] |= (m->GetTextureIndex() & 7u) << (8 + 4 * n);
                    }
                    ++n;
                }
            };
            for (uint32_t slot = 0; slot < 8; ++slot)
            {
                map(texturing->GetMap(slot), 15 + slot);
            }
            const uint32_t slots = texturing->GetMaps().GetSize();
            for (uint32_t decal = 0; decal < texturing->GetDecalMapCount() && 8 + decal < slots; ++decal)
            {
                map(texturing->GetMap(8 + decal), 33 + decal);
            }
            for (uint32_t j = 0; j < texturing->GetShaderMapCount() && j < 5; ++j)
            {
                map(texturing->GetShaderMap(j), 28 + j);
            }
        }
        uint32_t counts[3] = {};
        for (const NiDynamicEffectState::ListItem* item = effects->GetLights(); item != nullptr;
             item = item->m_pNext)
        {
            const uint8_t type = item->m_pkEffect->GetEffectType();
            if (type >= 2 && type <= 7)
            {
                ++counts[(type - 2) % 3];
            }
        }
        words[1] |= (counts[0] << 4) | (counts[2] << 8) | (counts[1] << 12) | (1u << 3);
        if (const auto* environment = static_cast<const NiTextureEffect*>(effects->GetEnvironmentMap()))
        {
            words[0] |= (environment->GetSwitch() ? environment->GetTextureCoordGen() + 1 : 0u) << 25;
        }
        uint32_t projected = 0;
        for (const NiDynamicEffectState::ListItem* item = effects->GetProjectedLights(); item != nullptr;
             item = item->m_pNext)
        {
            ++projected;
        }
        for (const NiDynamicEffectState::ListItem* item = effects->GetProjectedShadows(); item != nullptr;
             item = item->m_pNext)
        {
            ++projected;
        }
        words[1] |= (projected & 3u) << 24;
    }

    NiStandardMaterialPtr material;
    std::vector<NiPointer<NiDynamicEffect>> lights;
    NiPointer<NiTextureEffect> environment;
    NiPointer<NiSourceTexture> texture;
    std::vector<Item> items;
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_IsShaderCurrent(benchmark::State& state)
{
    World& world = TheWorld();
    uint64_t checks = 0;
    uint32_t current = 0;
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        current = 0;
        for (Item& item : world.items)
        {
            current += world.material->IsShaderCurrent(item.shader, item.shape, nullptr, item.properties,
                                                       item.effects, 0)
                           ? 1
                           : 0;
        }
        benchmark::DoNotOptimize(current);
        checks += world.items.size();
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - before;
    // Every shader was made for its geometry: all checks answer current.
    state.counters["current"] = static_cast<double>(current) / kGeometries;
    state.counters["allocs"] =
        checks != 0 ? static_cast<double>(allocations) / static_cast<double>(checks) : 0;
    state.SetItemsProcessed(static_cast<int64_t>(checks));
}
BENCHMARK(BM_IsShaderCurrent);

void BM_PlainPacking(benchmark::State& state)
{
    World& world = TheWorld();
    uint64_t checks = 0;
    for (auto _ : state)
    {
        uint32_t current = 0;
        for (Item& item : world.items)
        {
            uint32_t words[4];
            World::Pack(item.shape, item.properties, item.effects, words);
            current += std::memcmp(words, item.words, sizeof(words)) == 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(current);
        checks += world.items.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(checks));
}
BENCHMARK(BM_PlainPacking);
} // namespace
