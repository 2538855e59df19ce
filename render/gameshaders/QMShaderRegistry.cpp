// The game's shader registry.
#include "render/gameshaders/QMShaderRegistry.h"

#include "engine/core/NiShaderRequirements.h"
#include "render/gameshaders/QMEffectsShaders.h"
#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/gameshaders/QMSpriteShaders.h"
#include "render/gameshaders/QMTerrainShaders.h"
#include "render/gameshaders/QMWaterShader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace
{
using Entry = QMShaderRegistryEntry;
using namespace QMShaderRegistry;

template <class T> NiShader* Make()
{
    return new T;
}

Entry MakeEntry(const char* name, const char* className, Entry::ShaderFactory factory, bool hlsl)
{
    Entry entry;
    entry.name = name;
    entry.className = className;
    entry.shaderFactory = factory;
    entry.minPixelShaderVersion = hlsl ? kPixelShader20 : kPixelShader00;
    entry.minVertexShaderVersion = hlsl ? kVertexShader11 : kVertexShader00;
    return entry;
}

std::array<Entry, kEntryCount> MakeTable()
{
    return {
        MakeEntry("QMTerrainShader", "QMTerrainShader", &Make<QMTerrainShader>, false),
        MakeEntry("QMWaterShader", "QMWaterShader", &Make<QMWaterShader>, false),
        MakeEntry("QMSpriteShader", "QMSpriteShaderHLSL", &Make<QMSpriteShaderHLSL>, true),
        MakeEntry("QMSpriteShader", "QMSpriteShaderFFP", &Make<QMSpriteShaderFFP>, false),
        MakeEntry("QMSpriteShaderMob", "QMSpriteShaderMob", &Make<QMSpriteShaderMob>, false),
        MakeEntry("QMSpriteShaderShadow", "QMSpriteShaderShadow", &Make<QMSpriteShaderShadow>, false),
        MakeEntry("QMSpriteUIShader", "QMSpriteUIShaderHLSL", &Make<QMSpriteUIShaderHLSL>, true),
        MakeEntry("QMSpriteUIShader", "QMSpriteUIShaderFFP", &Make<QMSpriteUIShaderFFP>, false),
        MakeEntry("QMLightingShader", "QMLightingShader", &Make<QMLightingShader>, false),
        MakeEntry("QMStaticTerrainShader", "QMStaticTerrainShader", &Make<QMStaticTerrainShader>, false),
        MakeEntry("QMShadowShader", "QMShadowShader", &Make<QMShadowShader>, false),
        MakeEntry("QMSpriteShaderDepthOnly", "QMSpriteShaderDepthOnly", &Make<QMSpriteShaderDepthOnly>,
                  false),
        MakeEntry("QMNightMapShader", "QMNightMapShader", &Make<QMNightMapShader>, false),
        MakeEntry("QMDeathShader", "QMDeathShaderHLSL", nullptr, true),
        MakeEntry("QMDeathShader", "QMDeathShaderFFP", nullptr, false),
        MakeEntry("QMFadeShader", "QMFadeShader", nullptr, false),
        MakeEntry("QMEffectsShader", "QMEffectsShaderHLSL", &Make<QMEffectsShaderHLSL>, true),
        MakeEntry("QMEffectsShader", "QMEffectsShaderFFP", &Make<QMEffectsShaderFFP>, false),
    };
}

std::array<Entry, kEntryCount>& Table()
{
    static std::array<Entry, kEntryCount> table = MakeTable();
    return table;
}
} // namespace

QMShaderRegistryEntry* QMShaderRegistry::GetEntries()
{
    return Table().data();
}

bool QMShaderRegistry::SetShaderFactory(const char* className, Entry::ShaderFactory shaderFactory,
                                        Entry::DescriptionFactory descriptionFactory)
{
    if (className == nullptr)
    {
        return false;
    }
    for (Entry& entry : Table())
    {
        if (std::strcmp(entry.className, className) == 0)
        {
            entry.shaderFactory = shaderFactory;
            entry.descriptionFactory = descriptionFactory;
            return true;
        }
    }
    return false;
}

void QMShaderRegistry::RestoreOrder()
{
    const std::array<Entry, kEntryCount> first = MakeTable();
    std::array<Entry, kEntryCount>& table = Table();
    for (size_t i = 0; i < kEntryCount; ++i)
    {
        for (size_t j = i; j < kEntryCount; ++j)
        {
            if (std::strcmp(table[j].className, first[i].className) == 0)
            {
                std::swap(table[i], table[j]);
                break;
            }
        }
    }
}

void QMShaderRegistry::ReleaseDescriptions()
{
    for (Entry& entry : Table())
    {
        entry.cachedDescription = nullptr;
    }
}
