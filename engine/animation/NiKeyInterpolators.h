// The six typed key-based interpolators: float, point, rotation, colour, bool and the bool
// timeline that never loses a short pulse between two evaluations. Each holds a pose value, a
// shared key data object and its cached key index; all six are one design.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiKeyData.h"
#include "engine/core/math/NiColor.h"

template <class Derived, class Value, class Data> class NiTKeyInterpolator : public NiKeyBasedInterpolator
{
public:
    static constexpr KeyValueKind kValueKind = Data::kValueKind;

    NiTKeyInterpolator();
    explicit NiTKeyInterpolator(Data* data);
    explicit NiTKeyInterpolator(const Value& pose);

    const Value& GetPoseValue() const { return m_kValue; }
    // Drops the data and holds the value.
    void SetPoseValue(const Value& value);
    Data* GetData() const { return m_spData; }
    void SetData(Data* data);
    NiAnimationKey* GetKeys(uint32_t& count, KeyInterpolation& interp, uint8_t& stride) const;
    uint32_t GetLastKeyIndex() const { return m_uiLastKeyIndex; }

    void CollapseConstantKeys() override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    NiInterpolatorPtr CopyForTimeRange(float start, float end) override;

    uint16_t GetChannelCount() const override { return 1; }
    uint32_t GetChannelKeyCount(uint16_t) const override;
    KeyInterpolation GetChannelInterpolation(uint16_t) const override;
    KeyValueKind GetChannelValueKind(uint16_t) const override { return kValueKind; }
    NiAnimationKey* GetChannelKeys(uint16_t) const override;
    uint8_t GetChannelKeySize(uint16_t) const override;
    bool IsChannelPosed(uint16_t) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    // The value at a time: the cached value, the keys or the pose; false when it is invalid.
    bool EvaluateValue(float time, Value& value);
    void CopyInterpolatorMembers(NiTKeyInterpolator* dest, NiCloningProcess& cloning);

    Value m_kValue;
    NiPointer<Data> m_spData;
    uint32_t m_uiLastKeyIndex = 0;
};

class NiFloatInterpolator : public NiTKeyInterpolator<NiFloatInterpolator, float, NiFloatData>
{
    NiDeclareRTTI;

public:
    using NiTKeyInterpolator::NiTKeyInterpolator;
    bool EvaluateFloat(float time, NiObjectNET* target, float& value) override;
    bool SupportsFloatValue() const override { return true; }
    // Keys set in code: a count of 0 empties the data (the data object stays).
    void ReplaceKeys(uint32_t count, NiAnimationKey* keys, KeyInterpolation interp);
};
NiSmartPointer(NiFloatInterpolator);

class NiPoint3Interpolator : public NiTKeyInterpolator<NiPoint3Interpolator, NiPoint3, NiPosData>
{
    NiDeclareRTTI;

public:
    using NiTKeyInterpolator::NiTKeyInterpolator;
    bool EvaluatePoint3(float time, NiObjectNET* target, NiPoint3& value) override;
    bool SupportsPoint3Value() const override { return true; }
};
NiSmartPointer(NiPoint3Interpolator);

class NiQuaternionInterpolator : public NiTKeyInterpolator<NiQuaternionInterpolator, NiQuaternion, NiRotData>
{
    NiDeclareRTTI;

public:
    using NiTKeyInterpolator::NiTKeyInterpolator;
    bool EvaluateQuaternion(float time, NiObjectNET* target, NiQuaternion& value) override;
    bool SupportsQuaternionValue() const override { return true; }
    void GetKeyTimeRange(float& begin, float& end) const override;
};
NiSmartPointer(NiQuaternionInterpolator);

class NiColorInterpolator : public NiTKeyInterpolator<NiColorInterpolator, NiColorA, NiColorData>
{
    NiDeclareRTTI;

public:
    using NiTKeyInterpolator::NiTKeyInterpolator;
    bool EvaluateColor(float time, NiObjectNET* target, NiColorA& value) override;
    bool SupportsColorValue() const override { return true; }
};
NiSmartPointer(NiColorInterpolator);

// The bool value is a byte: 0, 1, or 2 for none.
class NiBoolInterpolator : public NiTKeyInterpolator<NiBoolInterpolator, uint8_t, NiBoolData>
{
    NiDeclareRTTI;

public:
    using NiTKeyInterpolator::NiTKeyInterpolator;
    explicit NiBoolInterpolator(bool pose) : NiTKeyInterpolator(static_cast<uint8_t>(pose ? 1 : 0)) {}
    bool EvaluateBool(float time, NiObjectNET* target, bool& value) override;
    bool SupportsBoolValue() const override { return true; }
};
NiSmartPointer(NiBoolInterpolator);

class NiBoolTimelineInterpolator : public NiBoolInterpolator
{
    NiDeclareRTTI;

public:
    NiBoolTimelineInterpolator() = default;
    explicit NiBoolTimelineInterpolator(NiBoolData* data) : NiBoolInterpolator(data) {}
    explicit NiBoolTimelineInterpolator(bool pose) : NiBoolInterpolator(pose) {}

    bool EvaluateBool(float time, NiObjectNET* target, bool& value) override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiPreviousKeyIndex = 0;
    uint8_t m_bPreviousKeyValue = 0;
};
NiSmartPointer(NiBoolTimelineInterpolator);

extern template class NiTKeyInterpolator<NiFloatInterpolator, float, NiFloatData>;
extern template class NiTKeyInterpolator<NiPoint3Interpolator, NiPoint3, NiPosData>;
extern template class NiTKeyInterpolator<NiQuaternionInterpolator, NiQuaternion, NiRotData>;
extern template class NiTKeyInterpolator<NiColorInterpolator, NiColorA, NiColorData>;
extern template class NiTKeyInterpolator<NiBoolInterpolator, uint8_t, NiBoolData>;
