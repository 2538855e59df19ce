// Base of the sorters a renderer hands visible geometry to: a pass is StartAccumulating, any
// number of RegisterObjectArray calls and one FinishAccumulating.
#pragma once

#include "engine/core/NiObject.h"

class NiCamera;
class NiVisibleArray;

class NiAccumulator : public NiObject
{
    NiDeclareRTTI;

public:
    NiAccumulator() = default;

    virtual void StartAccumulating(const NiCamera* camera) { m_pkCamera = camera; }
    virtual void FinishAccumulating() { m_pkCamera = nullptr; }
    virtual void RegisterObjectArray(NiVisibleArray& visibleSet) = 0;

    bool HasCamera() const { return m_pkCamera != nullptr; }
    const NiCamera* GetCamera() const { return m_pkCamera; }

protected:
    const NiCamera* m_pkCamera = nullptr;
};

NiSmartPointer(NiAccumulator);

// Draws a visible array through the current renderer's accumulator, or in array order without
// one; answers the array's count (0 without renderer or camera).
uint32_t NiDrawVisibleArray(NiCamera* camera, NiVisibleArray& visibleSet);
// The drawing half of NiDrawVisibleArray, inside a pass the caller opened.
void NiDrawVisibleArrayAppend(NiVisibleArray& visibleSet);
