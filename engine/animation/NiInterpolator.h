// Interpolators: objects that give the value of one kind (transform, colour, point, rotation,
// float, bool) at a time, keeping no link to what they animate; and the key-based interpolators,
// whose values come from key channels.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiObject.h"

#include <cfloat>
#include <cstdint>

class NiColorA;
class NiObjectNET;
class NiQuatTransform;
class NiInterpolator;
NiSmartPointer(NiInterpolator);

class NiInterpolator : public NiObject
{
    NiDeclareRTTI;

public:
    // Each evaluation answers whether it produced a valid value; after false the value is unused.
    virtual bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value);
    virtual bool EvaluateColor(float time, NiObjectNET* target, NiColorA& value);
    virtual bool EvaluatePoint3(float time, NiObjectNET* target, NiPoint3& value);
    virtual bool EvaluateQuaternion(float time, NiObjectNET* target, NiQuaternion& value);
    virtual bool EvaluateFloat(float time, NiObjectNET* target, float& value);
    virtual bool EvaluateBool(float time, NiObjectNET* target, bool& value);
    virtual bool SupportsBoolValue() const { return false; }
    virtual bool SupportsFloatValue() const { return false; }
    virtual bool SupportsQuaternionValue() const { return false; }
    virtual bool SupportsPoint3Value() const { return false; }
    virtual bool SupportsColorValue() const { return false; }
    virtual bool SupportsTransformValue() const { return false; }
    virtual void CollapseConstantKeys() {}
    virtual void GetKeyTimeRange(float& begin, float& end) const;
    virtual void EnsureKeysAtTimeRange(float start, float end);
    // A copy cut to [start, end], with its dependencies turned back into names.
    virtual NiInterpolatorPtr CopyForTimeRange(float start, float end);
    virtual bool BindDependencies(NiObject* lookup);
    virtual bool UnbindDependencies();
    // Forces the owning controller to evaluate even when time did not change.
    virtual bool NeedsEveryFrame() const { return false; }

    float GetLastTime() const { return m_fLastTime; }

    void GetViewerStrings(NiViewerStringsArray* strings) override;

    static constexpr float kInvalidFloat = -FLT_MAX;
    static constexpr uint8_t kInvalidBool = 2;

protected:
    NiInterpolator() = default;
    void CopyMembers(NiInterpolator* dest, NiCloningProcess& cloning);

    // Time of the last successful evaluation.
    float m_fLastTime = -FLT_MAX;
};

class NiKeyBasedInterpolator : public NiInterpolator
{
    NiDeclareRTTI;

public:
    virtual uint16_t GetChannelCount() const = 0;
    virtual uint32_t GetChannelKeyCount(uint16_t channel) const = 0;
    virtual KeyInterpolation GetChannelInterpolation(uint16_t channel) const = 0;
    virtual KeyValueKind GetChannelValueKind(uint16_t channel) const = 0;
    virtual NiAnimationKey* GetChannelKeys(uint16_t channel) const = 0;
    virtual uint8_t GetChannelKeySize(uint16_t channel) const = 0;
    // The channel holds a constant pose value instead of keys.
    virtual bool IsChannelPosed(uint16_t channel) const = 0;

    void GetKeyTimeRange(float& begin, float& end) const override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    NiAnimationKey* GetKeyAt(uint32_t index, uint16_t channel) const;
    // Key bytes of a channel as this build stores them (Euler records with their axis keys).
    uint32_t GetChannelKeyBytes(uint16_t channel) const;

protected:
    NiKeyBasedInterpolator() = default;
};
