// The ordered list of effect factories that every stored effect definition is read through.
// Filled once at start-up and only read afterwards; the factories live as long as the process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QMGenericEffectFactory;

class EffectFactoryRegistry
{
public:
    static EffectFactoryRegistry& Get();

    void Add(std::unique_ptr<QMGenericEffectFactory> factory);
    size_t GetCount() const { return m_factories.size(); }
    QMGenericEffectFactory* GetAt(size_t index) const;
    // The first factory, in registration order, that reads the kind; null when none does.
    QMGenericEffectFactory* FindReader(uint32_t kind) const;

private:
    std::vector<std::unique_ptr<QMGenericEffectFactory>> m_factories;
};

// Registers the ten effect factories in their fixed order; does nothing when the registry is
// already filled.
void RegisterEffectFactories();
