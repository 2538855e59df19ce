// Visible arrays: growth by a fixed step through the engine allocator.
#include "engine/core/NiVisibleArray.h"

#include "engine/core/NiMemory.h"

#include <cstring>

NiVisibleArray::NiVisibleArray(uint32_t allocatedSize, uint32_t growBy) : m_uiGrowBy(growBy != 0 ? growBy : 1)
{
    SetAllocatedSize(allocatedSize);
}

NiVisibleArray::~NiVisibleArray()
{
    NiFree(m_ppkArray);
}

void NiVisibleArray::SetAllocatedSize(uint32_t size)
{
    if (size == m_uiAllocatedSize)
    {
        return;
    }
    if (m_uiCurrentSize > size)
    {
        m_uiCurrentSize = size;
    }
    m_uiAllocatedSize = size;
    NiGeometry** newArray = nullptr;
    if (size != 0)
    {
        newArray = static_cast<NiGeometry**>(NiMalloc(sizeof(NiGeometry*) * size));
        if (m_uiCurrentSize != 0)
        {
            std::memcpy(newArray, m_ppkArray, sizeof(NiGeometry*) * m_uiCurrentSize);
        }
    }
    NiFree(m_ppkArray);
    m_ppkArray = newArray;
}

void NiVisibleArray::Add(NiGeometry& geometry)
{
    if (m_uiCurrentSize == m_uiAllocatedSize)
    {
        SetAllocatedSize(m_uiAllocatedSize + m_uiGrowBy);
    }
    m_ppkArray[m_uiCurrentSize++] = &geometry;
}
