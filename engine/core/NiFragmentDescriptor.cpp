// Descriptor equality, names and hashes, and the instance descriptors' kind test.
#include "engine/core/NiFragmentDescriptor.h"

#include <cstdio>

bool NiFragmentDescriptor::operator==(const NiFragmentDescriptor& other) const
{
    if (!(m_kIdentifier == other.m_kIdentifier))
    {
        return false;
    }
    for (uint32_t i = 0; i < kWordCount; ++i)
    {
        if (m_auiWords[i] != other.m_auiWords[i])
        {
            return false;
        }
    }
    return true;
}

bool NiFragmentDescriptor::IsEmpty() const
{
    return !m_kIdentifier.Exists() && m_auiWords[0] == 0 && m_auiWords[1] == 0 && m_auiWords[2] == 0 &&
           m_auiWords[3] == 0;
}

void NiFragmentDescriptor::Clear()
{
    m_kIdentifier = NiFixedString();
    for (uint32_t& word : m_auiWords)
    {
        word = 0;
    }
}

void NiFragmentDescriptor::GetProgramName(char (&name)[kProgramNameSize]) const
{
    std::snprintf(name, kProgramNameSize, "%.8X-%.8X-%.8X-%.8X", m_auiWords[0], m_auiWords[1], m_auiWords[2],
                  m_auiWords[3]);
}

uint32_t NiFragmentDescriptor::GetHash() const
{
    uint32_t hash = m_auiWords[0];
    for (uint32_t i = 1; i < kWordCount; ++i)
    {
        hash = hash * 33u + m_auiWords[i];
    }
    return hash;
}

const NiRTTI NiShaderInstanceDescriptor::ms_RTTI("NiShaderInstanceDescriptor", nullptr);
const NiRTTI NiFragmentShaderInstanceDescriptor::ms_RTTI("NiFragmentShaderInstanceDescriptor",
                                                         &NiShaderInstanceDescriptor::ms_RTTI);

bool NiShaderInstanceDescriptor::IsKindOf(const NiRTTI* rtti) const
{
    for (const NiRTTI* record = GetRTTI(); record != nullptr; record = record->GetBaseRTTI())
    {
        if (record == rtti)
        {
            return true;
        }
    }
    return false;
}

const NiFragmentDescriptor*
NiFragmentShaderInstanceDescriptor::GetDescriptorOf(const NiShaderInstanceDescriptor* instance)
{
    if (instance == nullptr || !instance->IsKindOf(&ms_RTTI))
    {
        return nullptr;
    }
    return &static_cast<const NiFragmentShaderInstanceDescriptor*>(instance)->m_kDescriptor;
}
