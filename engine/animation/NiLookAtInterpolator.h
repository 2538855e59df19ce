// Objects that turn a scene object so that one of its local axes points at another object: the
// look-at controller writes the rotation into its target, the look-at interpolator gives a whole
// transform (with optional translation, roll and scale sub-interpolators).
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiQuatTransform.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/math/NiMatrix3.h"

class NiAVObject;

// Bits of the look-at flags word shared by both classes.
struct NiLookAtFlags
{
    static constexpr uint16_t FLIP_MASK = 0x0001;
    static constexpr uint16_t AXIS_MASK = 0x0006;
    static constexpr uint16_t AXIS_POS = 1;

    // The local rotation that aims `axis` of an object with local translation `translate` under
    // `parent` at `lookAt`. False (rotation untouched) for an axis outside 0-2; `identity` tells
    // whether the target sat on the object, which gives the identity.
    static bool Aim(uint16_t flags, const NiAVObject* parent, const NiPoint3& translate,
                    const NiPoint3& lookAt, NiMatrix3& rotation, bool& identity);
};

class NiLookAtController : public NiTimeController
{
    NiDeclareRTTI;

public:
    NiLookAtController();

    uint16_t GetLookAtFlags() const { return m_uLookAtFlags; }
    void SetLookAtFlags(uint16_t flags) { m_uLookAtFlags = flags; }
    NiAVObject* GetLookAt() const { return m_pkLookAt; }
    void SetLookAt(NiAVObject* object) { m_pkLookAt = object; }
    uint16_t GetAxis() const
    {
        return static_cast<uint16_t>((m_uLookAtFlags & NiLookAtFlags::AXIS_MASK) >> 1);
    }
    void SetAxis(uint16_t axis);
    bool GetFlip() const { return (m_uLookAtFlags & NiLookAtFlags::FLIP_MASK) != 0; }
    void SetFlip(bool flip);

    void Update(float time) override;
    bool IsTransformController() const override { return true; }
    bool IsTargetValid(NiObjectNET* target) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_uLookAtFlags = 0;
    NiAVObject* m_pkLookAt = nullptr;
};

class NiLookAtInterpolator : public NiInterpolator
{
    NiDeclareRTTI;

public:
    NiLookAtInterpolator();
    ~NiLookAtInterpolator() override;

    uint16_t GetLookAtFlags() const { return m_uLookAtFlags; }
    void SetLookAtFlags(uint16_t flags) { m_uLookAtFlags = flags; }
    void SetAxis(uint16_t axis);
    void SetFlip(bool flip);
    NiAVObject* GetLookAt() const { return m_pkLookAt; }
    void SetLookAt(NiAVObject* object) { m_pkLookAt = object; }
    const NiFixedString& GetLookAtName() const { return m_kLookAtName; }
    void SetLookAtName(const NiFixedString& name) { m_kLookAtName = name; }
    const NiQuatTransform& GetPoseValue() const { return m_kTransformValue; }
    void SetPoseValue(const NiQuatTransform& value) { m_kTransformValue = value; }
    NiInterpolator* GetTranslateInterpolator() const { return m_spTranslate; }
    void SetTranslateInterpolator(NiInterpolator* interpolator) { m_spTranslate = interpolator; }
    NiInterpolator* GetRollInterpolator() const { return m_spRoll; }
    void SetRollInterpolator(NiInterpolator* interpolator) { m_spRoll = interpolator; }
    NiInterpolator* GetScaleInterpolator() const { return m_spScale; }
    void SetScaleInterpolator(NiInterpolator* interpolator) { m_spScale = interpolator; }

    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    void CollapseConstantKeys() override;
    void GetKeyTimeRange(float& begin, float& end) const override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    NiInterpolatorPtr CopyForTimeRange(float start, float end) override;
    bool BindDependencies(NiObject* lookup) override;
    bool UnbindDependencies() override;
    bool NeedsEveryFrame() const override { return true; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool Fail(NiQuatTransform& value);

    uint16_t m_uLookAtFlags = 0;
    NiAVObject* m_pkLookAt = nullptr;
    NiFixedString m_kLookAtName;
    NiQuatTransform m_kTransformValue;
    NiInterpolatorPtr m_spTranslate;
    NiInterpolatorPtr m_spRoll;
    NiInterpolatorPtr m_spScale;
};

NiSmartPointer(NiLookAtInterpolator);
NiSmartPointer(NiLookAtController);
