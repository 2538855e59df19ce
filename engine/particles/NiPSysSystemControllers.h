// The two controllers that drive a particle system as a whole: the update controller, which runs
// the system's update with its own time after every other controller, and the reset-on-loop
// controller, which asks the system to start over whenever its looping time wraps.
#pragma once

#include "engine/core/NiTimeController.h"

#include <cfloat>

class NiPSysUpdateCtlr : public NiTimeController
{
    NiDeclareRTTI;

public:
    NiPSysUpdateCtlr();

    void Update(float time) override;
    // Joins the target's list and keeps itself last in it.
    void SetTarget(NiObjectNET* target) override;
    bool IsTargetValid(NiObjectNET* target) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiPSysResetOnLoopCtlr : public NiTimeController
{
    NiDeclareRTTI;

public:
    NiPSysResetOnLoopCtlr() = default;

    void Update(float time) override;
    bool IsTargetValid(NiObjectNET* target) const override;

    float GetLastScaledTime() const { return m_fLastScaledTime; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fLastScaledTime = -FLT_MAX;
};
