// The renderer's usual sorter: opaque geometry is drawn as it is registered, blended geometry is
// held and drawn farthest first at the end of the pass.
#pragma once

#include "engine/core/NiBackToFrontAccumulator.h"

class NiAlphaAccumulator : public NiBackToFrontAccumulator
{
    NiDeclareRTTI;

public:
    NiAlphaAccumulator() = default;

    void RegisterObjectArray(NiVisibleArray& visibleSet) override;

    void SetObserveNoSortHint(bool observe) { m_bObserveNoSortHint = observe; }
    bool GetObserveNoSortHint() const { return m_bObserveNoSortHint; }
    void SetSortByClosestPoint(bool closest) { m_bSortByClosestPoint = closest; }
    bool GetSortByClosestPoint() const { return m_bSortByClosestPoint; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    float GetDepth(NiGeometry& geometry, const NiPoint3& viewDirection) const override;

    bool m_bObserveNoSortHint = true;
    bool m_bSortByClosestPoint = false;
};

NiSmartPointer(NiAlphaAccumulator);
