// The predefined shader-constant names: every name a shader constant can carry for a value the
// renderer computes itself, with its mapping number, interned once at engine start-up.
#pragma once

#include "engine/core/NiFixedString.h"

#include <cstdint>

class NiPredefinedShaderConstantNames
{
public:
    static constexpr uint32_t kCount = 138;

    struct Entry
    {
        uint32_t m_mapping;
        NiFixedString m_name;
    };

    // Interns every name; later calls while built do nothing.
    static void Initialize();
    // Releases every name and leaves the table absent.
    static void Shutdown();
    static bool IsInitialized();
    // Entries in table order; 0 and null while the table is absent.
    static uint32_t GetCount();
    static const Entry* GetEntry(uint32_t index);
};
