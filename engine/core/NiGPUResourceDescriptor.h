// One resource a cached GPU program expects (a constant, a texture, ...): five names and four
// values whose meaning belongs to the material framework. The program cache stores them with
// each program and compares them as they are; the fourth name is the program variable.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

class NiGPUResourceDescriptor : public NiRefObject
{
public:
    static constexpr uint32_t kNameCount = 5;
    static constexpr uint32_t kValueCount = 4;
    // The name a program's constants are matched against.
    static constexpr uint32_t kVariableName = 3;

    NiGPUResourceDescriptor() = default;

    const NiFixedString& GetName(uint32_t index) const { return m_akNames[index < kNameCount ? index : 0]; }
    void SetName(uint32_t index, const NiFixedString& name)
    {
        if (index < kNameCount)
        {
            m_akNames[index] = name;
        }
    }
    uint32_t GetValue(uint32_t index) const { return index < kValueCount ? m_auiValues[index] : 0; }
    void SetValue(uint32_t index, uint32_t value)
    {
        if (index < kValueCount)
        {
            m_auiValues[index] = value;
        }
    }

private:
    NiFixedString m_akNames[kNameCount];
    // The first value is a count, 1 unless set.
    uint32_t m_auiValues[kValueCount] = {1, 0, 0, 0};
};

NiSmartPointer(NiGPUResourceDescriptor);
using NiGPUResourceDescriptorArray = NiTObjectArray<NiGPUResourceDescriptorPtr>;
