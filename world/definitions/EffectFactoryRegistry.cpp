// The effect factory registry and its start-up fill.
#include "world/definitions/EffectFactoryRegistry.h"

#include "world/definitions/EffectBinaryFactories.h"

EffectFactoryRegistry& EffectFactoryRegistry::Get()
{
    static EffectFactoryRegistry s_registry;
    return s_registry;
}

void EffectFactoryRegistry::Add(std::unique_ptr<QMGenericEffectFactory> factory)
{
    if (factory)
        m_factories.push_back(std::move(factory));
}

QMGenericEffectFactory* EffectFactoryRegistry::GetAt(size_t index) const
{
    return index < m_factories.size() ? m_factories[index].get() : nullptr;
}

QMGenericEffectFactory* EffectFactoryRegistry::FindReader(uint32_t kind) const
{
    for (const auto& factory : m_factories)
    {
        if (factory->CanRead(kind))
            return factory.get();
    }
    return nullptr;
}

void RegisterEffectFactories()
{
    EffectFactoryRegistry& registry = EffectFactoryRegistry::Get();
    if (registry.GetCount() != 0)
        return;
    registry.Add(std::make_unique<QMParticleEffectBinaryFactory>());
    registry.Add(std::make_unique<QMSoundEffectBinaryFactory>());
    registry.Add(std::make_unique<QMRoundRobinEffectBinaryFactory>());
    registry.Add(std::make_unique<QMPositionOffsetBinaryFactory>());
    registry.Add(std::make_unique<QMWaitEffectBinaryFactory>());
    registry.Add(std::make_unique<QMLODEffectBinaryFactory>());
    registry.Add(std::make_unique<QMPropertyFlagEffectBinaryFactory>());
    registry.Add(std::make_unique<QMUserPreferenceEffectFilterBinaryFactory>());
    registry.Add(std::make_unique<QMRandomEffectCollectionBinaryFactory>());
    registry.Add(std::make_unique<QMEarthquakeEffectBinaryFactory>());
}
