// An accumulator that holds every registered geometry until the end of the pass, then draws it
// sorted along the camera's view direction, farthest first.
#pragma once

#include "engine/core/NiAccumulator.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiGeometry;
class NiPoint3;

class NiBackToFrontAccumulator : public NiAccumulator
{
    NiDeclareRTTI;

public:
    NiBackToFrontAccumulator() = default;
    ~NiBackToFrontAccumulator() override;

    void FinishAccumulating() override;
    void RegisterObjectArray(NiVisibleArray& visibleSet) override;
    // Fills the sort arrays from the item list and sorts them by ascending depth.
    virtual void Sort();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    uint32_t GetItemCount() const { return m_kItems.GetSize(); }
    int32_t GetAllocatedSize() const { return m_iMaxItems; }

protected:
    // Depth of one geometry along the view direction.
    virtual float GetDepth(NiGeometry& geometry, const NiPoint3& viewDirection) const;
    void SortObjectsByDepth(int32_t left, int32_t right);

    NiTPointerList<NiGeometry*> m_kItems;
    int32_t m_iNumItems = 0;
    int32_t m_iMaxItems = 0;
    NiGeometry** m_ppkItems = nullptr;
    float* m_pfDepths = nullptr;
    int32_t m_iCurrItem = 0;
};

NiSmartPointer(NiBackToFrontAccumulator);
