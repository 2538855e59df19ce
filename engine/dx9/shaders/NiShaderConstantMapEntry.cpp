// One constant map entry: its names, its registers and the value it may own.
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"

#include "engine/core/NiMemory.h"

#include <algorithm>
#include <cstring>

NiShaderConstantMapEntry::NiShaderConstantMapEntry(const char* key) : m_kKey(key) {}

NiShaderConstantMapEntry::~NiShaderConstantMapEntry()
{
    FreeData();
}

void NiShaderConstantMapEntry::SetVariableName(const char* name)
{
    m_kVariableName = (name != nullptr && name[0] != '\0') ? NiFixedString(name) : NiFixedString();
}

void NiShaderConstantMapEntry::FreeData()
{
    if (m_bDataOwned)
    {
        NiFree(m_pvDataSource);
    }
    m_pvDataSource = nullptr;
    m_bDataOwned = false;
}

void NiShaderConstantMapEntry::SetData(uint32_t size, uint32_t stride, const void* data, bool copy)
{
    FreeData();
    m_uiDataSize = size;
    m_uiDataStride = stride;
    if (data == nullptr)
    {
        return;
    }
    if (copy)
    {
        m_pvDataSource = NiMalloc(std::max<uint32_t>(size, 1));
        std::memcpy(m_pvDataSource, data, size);
        m_bDataOwned = true;
    }
    else
    {
        m_pvDataSource = const_cast<void*>(data);
    }
}
