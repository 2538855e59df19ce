// The geometry a culling pass found visible: a growable array of geometry pointers (not owned)
// that keeps its buffer between passes.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiGeometry;

class NiVisibleArray : public NiMemObject
{
public:
    NiVisibleArray(uint32_t allocatedSize, uint32_t growBy);
    ~NiVisibleArray();
    NiVisibleArray(const NiVisibleArray&) = delete;
    NiVisibleArray& operator=(const NiVisibleArray&) = delete;

    uint32_t GetCount() const { return m_uiCurrentSize; }
    uint32_t GetAllocatedSize() const { return m_uiAllocatedSize; }
    uint32_t GetGrowBy() const { return m_uiGrowBy; }
    void SetGrowBy(uint32_t growBy) { m_uiGrowBy = growBy != 0 ? growBy : 1; }
    // Keeps the first entries that fit; 0 leaves no buffer.
    void SetAllocatedSize(uint32_t size);

    void Add(NiGeometry& geometry);
    NiGeometry& GetAt(uint32_t index) const { return *m_ppkArray[index]; }
    NiGeometry* GetPointerAt(uint32_t index) const
    {
        return index < m_uiCurrentSize ? m_ppkArray[index] : nullptr;
    }
    // Empties the array and keeps its buffer.
    void RemoveAll() { m_uiCurrentSize = 0; }

private:
    NiGeometry** m_ppkArray = nullptr;
    uint32_t m_uiCurrentSize = 0;
    uint32_t m_uiAllocatedSize = 0;
    uint32_t m_uiGrowBy = 1;
};
