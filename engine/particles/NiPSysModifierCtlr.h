// Controllers that animate one parameter of one modifier of their particle system: the modifier is
// named by the controller and bound by name handle when the target is set or the file is linked;
// each update evaluates the interpolator and writes the value into the bound modifier. A float
// base serves the eighteen parameter controllers, a bool base the active switch.
#pragma once

#include "engine/animation/NiInterpController.h"

class NiParticleSystem;
class NiPSysModifier;

class NiPSysModifierCtlr : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    // The system asks each of its modifier controllers to drop state tied to its particles.
    virtual void OnSystemReset() {}

    const NiFixedString& GetModifierName() const { return m_kModifierName; }
    // Takes effect at the next SetTarget.
    void SetModifierName(const NiFixedString& name) { m_kModifierName = name; }
    NiPSysModifier* GetModifierPointer() const { return m_pkModifier; }

    void SetTarget(NiObjectNET* target) override;
    NiFixedString GetControllerName() const override { return m_kModifierName; }
    bool AcceptsTarget(NiObjectNET* target) const override;

    void LoadBinary(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiPSysModifierCtlr() = default;
    explicit NiPSysModifierCtlr(const NiFixedString& modifierName) : m_kModifierName(modifierName) {}

    void CopyMembers(NiPSysModifierCtlr* dest, NiCloningProcess& cloning);
    void BindModifier();
    // The target as a particle system, or null.
    NiParticleSystem* GetSystem() const;

    NiFixedString m_kModifierName;
    // Not counted: the system's modifier list holds it while it is bound.
    NiPSysModifier* m_pkModifier = nullptr;
};

class NiPSysModifierFloatCtlr : public NiPSysModifierCtlr
{
    NiDeclareRTTI;

public:
    void Update(float time) override;
    // False (value untouched) while no modifier of the controller's kind is bound.
    bool GetModifierValue(float& value) const;
    void SetModifierValue(float value);

    bool AcceptsTarget(NiObjectNET* target) const override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiPSysModifierFloatCtlr() = default;
    explicit NiPSysModifierFloatCtlr(const char* modifierName);

    // The class the bound modifier must be a kind of for the parameter to be read or written.
    virtual const NiRTTI* GetModifierType() const = 0;
    virtual float ReadParameter(const NiPSysModifier* modifier) const = 0;
    virtual void WriteParameter(NiPSysModifier* modifier, float value) const = 0;
};

class NiPSysModifierBoolCtlr : public NiPSysModifierCtlr
{
    NiDeclareRTTI;

public:
    void Update(float time) override;
    virtual bool GetModifierValue(bool& value) const = 0;
    virtual void SetModifierValue(bool value) = 0;

    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiPSysModifierBoolCtlr() = default;
    explicit NiPSysModifierBoolCtlr(const char* modifierName);
};

class NiPSysModifierActiveCtlr : public NiPSysModifierBoolCtlr
{
    NiDeclareRTTI;

public:
    NiPSysModifierActiveCtlr() = default;
    explicit NiPSysModifierActiveCtlr(const char* modifierName) : NiPSysModifierBoolCtlr(modifierName) {}

    bool GetModifierValue(bool& value) const override;
    // Calls the modifier's SetActive only on a change.
    void SetModifierValue(bool value) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

// The parameter controllers differ only in the modifier class and the parameter they drive.
#define NI_PSYS_FLOAT_PARAMETER_CTLR(ClassName)                                                              \
    class ClassName : public NiPSysModifierFloatCtlr                                                         \
    {                                                                                                        \
        NiDeclareRTTI;                                                                                       \
                                                                                                             \
    public:                                                                                                  \
        ClassName() = default;                                                                               \
        explicit ClassName(const char* modifierName) : NiPSysModifierFloatCtlr(modifierName) {}              \
        NiObject* CreateClone(NiCloningProcess& cloning) override;                                           \
        void GetViewerStrings(NiViewerStringsArray* strings) override;                                       \
                                                                                                             \
    protected:                                                                                               \
        const NiRTTI* GetModifierType() const override;                                                      \
        float ReadParameter(const NiPSysModifier* modifier) const override;                                  \
        void WriteParameter(NiPSysModifier* modifier, float value) const override;                           \
    }

NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterSpeedCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterDeclinationCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterDeclinationVarCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterPlanarAngleCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterPlanarAngleVarCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterInitialRadiusCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysEmitterLifeSpanCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysGravityStrengthCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysInitialRotSpeedCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysInitialRotSpeedVarCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysInitialRotAngleCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysInitialRotAngleVarCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysFieldMagnitudeCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysFieldAttenuationCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysFieldMaxDistanceCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysAirFieldAirFrictionCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysAirFieldInheritVelocityCtlr);
NI_PSYS_FLOAT_PARAMETER_CTLR(NiPSysAirFieldSpreadCtlr);

#undef NI_PSYS_FLOAT_PARAMETER_CTLR
