// Time controllers whose values come from interpolators: the interpolator-controller base, the
// single-interpolator controller and its float and bool forms, and the tree-wide key range step.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiTimeController.h"

class NiAVObject;
class NiBlendInterpolator;

class NiInterpController : public NiTimeController
{
    NiDeclareRTTI;

public:
    // The controller's interpolators are driven by a controller manager.
    static constexpr uint16_t MANAGER_CONTROLLED = 0x0020;

    virtual uint16_t InterpolatorCount() const = 0;
    virtual NiFixedString GetInterpolatorName(uint16_t index) const = 0;
    virtual uint16_t FindInterpolatorIndex(const NiFixedString& name) const = 0;
    virtual NiInterpolator* InterpolatorAt(uint16_t index) const = 0;
    virtual void SetInterpolatorAt(NiInterpolator* interpolator, uint16_t index) = 0;
    virtual void RecomputeKeyTimeRange();
    virtual NiFixedString GetControllerName() const { return NiFixedString(); }
    virtual NiInterpolatorPtr MakePoseInterpolator(uint16_t index) = 0;
    virtual void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) = 0;
    virtual NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                                 bool accumulate, float weightThreshold,
                                                                 uint8_t arraySize) = 0;
    virtual void EnsureKeysAtTimeRange(float start, float end) = 0;
    virtual bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const = 0;

    bool IsManagerControlled() const { return (m_uFlags & MANAGER_CONTROLLED) != 0; }
    void SetManagerControlled(bool managed) { SetBit(MANAGER_CONTROLLED, managed); }

    // Asks every interpolator controller of the subtree (and of its properties) whose class
    // name, followed by ';', is not in `excluded` for keys at start and end.
    static void EnsureKeysInTree(NiAVObject* object, float start, float end, const char* excluded);

    void LoadBinary(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiInterpController();
    // The shared part of every update: false when the controller has nothing to evaluate now;
    // otherwise GetScaledTime() is the time to evaluate at.
    bool PrepareUpdate(float time, NiInterpolator* interpolator);
};

class NiSingleInterpController : public NiInterpController
{
    NiDeclareRTTI;

public:
    ~NiSingleInterpController() override;

    bool IsTargetValid(NiObjectNET* target) const override { return AcceptsTarget(target); }
    uint16_t InterpolatorCount() const override { return 1; }
    NiFixedString GetInterpolatorName(uint16_t) const override { return NiFixedString(); }
    uint16_t FindInterpolatorIndex(const NiFixedString&) const override { return 0; }
    NiInterpolator* InterpolatorAt(uint16_t) const override { return m_spInterpolator; }
    void SetInterpolatorAt(NiInterpolator* interpolator, uint16_t) override
    {
        m_spInterpolator = interpolator;
    }
    void RecomputeKeyTimeRange() override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    virtual bool AcceptsTarget(NiObjectNET* target) const = 0;

    NiInterpolator* GetInterpolator() const { return m_spInterpolator; }
    void SetInterpolator(NiInterpolator* interpolator) { m_spInterpolator = interpolator; }

    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    // Newest file version whose controllers link their data instead of an interpolator.
    static constexpr uint32_t kLastDataLinkVersion = 0x0A010067; // 10.1.0.103

protected:
    NiSingleInterpController() = default;
    void CopyMembers(NiSingleInterpController* dest, NiCloningProcess& cloning);

    NiInterpolatorPtr m_spInterpolator;
};

class NiFloatInterpController : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const override
    {
        return interpolator != nullptr && interpolator->SupportsFloatValue();
    }
    virtual void ReadTargetValue(float& value) = 0;

    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiFloatInterpController() = default;
};

class NiBoolInterpController : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const override
    {
        return interpolator != nullptr && interpolator->SupportsBoolValue();
    }
    virtual void ReadTargetValue(bool& value) = 0;

    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiBoolInterpController() = default;
};
