// Global shader constants: the data block of one named constant, from the engine allocator.
#include "engine/core/NiGlobalConstantEntry.h"

#include "engine/core/NiMemory.h"

#include <cstring>

NiGlobalConstantEntry::NiGlobalConstantEntry(const NiFixedString& name, uint32_t type, uint32_t dataSize,
                                             const void* data)
    : m_kKey(name), m_eType(type)
{
    SetData(dataSize, data);
}

NiGlobalConstantEntry::~NiGlobalConstantEntry()
{
    NiFree(m_pvDataSource);
}

void NiGlobalConstantEntry::SetData(uint32_t dataSize, const void* data)
{
    if (dataSize > m_uiDataSize)
    {
        NiFree(m_pvDataSource);
        m_pvDataSource = nullptr;
        m_uiDataSize = dataSize;
    }
    if (m_pvDataSource == nullptr)
    {
        // Zeroed, so a constant registered without data never reads as leftover memory.
        m_pvDataSource = NiMalloc(m_uiDataSize != 0 ? m_uiDataSize : 1);
        if (m_pvDataSource == nullptr)
        {
            m_uiDataSize = 0;
            return;
        }
        std::memset(m_pvDataSource, 0, m_uiDataSize != 0 ? m_uiDataSize : 1);
    }
    if (data != nullptr && dataSize != 0)
    {
        std::memcpy(m_pvDataSource, data, dataSize);
    }
}
