// Channels stored as uniform cubic B-splines: the shared control-point store (plain floats or
// 16-bit compacted values), the basis with its one-entry cache, and the eight interpolators
// that read them.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiQuatTransform.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cfloat>
#include <cstdint>
#include <memory>

class NiBSplineBasisData : public NiObject
{
    NiDeclareRTTI;

public:
    NiBSplineBasisData() = default;

    int32_t GetControlPointCount() const { return m_iControlPointCount; }
    void SetControlPointCount(int32_t count) { m_iControlPointCount = count; }
    // The four basis values at a normalised parameter (clamped into [0, 1]) and the index of
    // the first control point they weigh; the last answer is reused for the same parameter.
    const float* ComputeBasis(float t, int32_t& firstIndex);
    // Basis evaluations made so far (cache misses).
    uint32_t GetEvaluationCount() const { return m_uiEvaluations; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream&) override {}
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    int32_t m_iControlPointCount = 0;
    float m_afBasisValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fLastParameter = -1.0f;
    int32_t m_iFirstIndex = 0;
    int32_t m_iLastIndex = 3;
    uint32_t m_uiEvaluations = 0;
};
NiSmartPointer(NiBSplineBasisData);

class NiBSplineData : public NiObject
{
    NiDeclareRTTI;

public:
    NiBSplineData() = default;

    uint32_t AddControlPoints(const float* values, uint32_t count, uint32_t dimension);
    uint32_t AddCompactControlPoints(const float* values, uint32_t count, uint32_t dimension, float& offset,
                                     float& halfRange);
    const float* GetControlPoint(uint32_t handle, uint32_t index, uint32_t dimension) const;
    const int16_t* GetCompactControlPoint(uint32_t handle, uint32_t index, uint32_t dimension) const;
    uint32_t GetControlPointCount() const { return m_uiControlPointCount; }
    uint32_t GetCompactControlPointCount() const { return m_uiCompactControlPointCount; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream&) override {}
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    std::unique_ptr<float[]> m_pfControlPoints;
    std::unique_ptr<int16_t[]> m_psCompactControlPoints;
    uint32_t m_uiControlPointCount = 0;
    uint32_t m_uiCompactControlPointCount = 0;
};
NiSmartPointer(NiBSplineData);

class NiBSplineInterpolator : public NiInterpolator
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kInvalidHandle = 0xFFFF;

    ~NiBSplineInterpolator() override;

    void SetData(NiBSplineData* data, NiBSplineBasisData* basis);
    NiBSplineData* GetData() const { return m_spData; }
    NiBSplineBasisData* GetBasisData() const { return m_spBasisData; }
    void SetTimeRange(float start, float end)
    {
        m_fStartTime = start;
        m_fEndTime = end;
    }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void CollapseConstantKeys() override {}
    void GetKeyTimeRange(float& begin, float& end) const override;
    void EnsureKeysAtTimeRange(float, float) override {}
    // B-spline channels are not cut to time ranges.
    NiInterpolatorPtr CopyForTimeRange(float, float) override { return nullptr; }

    virtual uint16_t GetChannelCount() const { return 1; }
    virtual uint32_t GetControlPointCount(uint16_t channel) const;
    virtual uint32_t GetChannelDimension(uint16_t channel) const = 0;
    virtual uint32_t GetChannelDegree(uint16_t channel) const { return channel < GetChannelCount() ? 3 : 0; }
    virtual bool IsChannelPosed(uint16_t channel) const;
    virtual bool UsesCompactControlPoints() const { return false; }
    virtual uint32_t GetChannelByteSize(uint16_t channel) const;
    virtual uint32_t GetControlHandle(uint16_t channel) const = 0;
    virtual void SetControlHandle(uint32_t handle, uint16_t channel) = 0;
    // Compact forms only: offset and half range of a channel (FLT_MAX otherwise).
    virtual float GetChannelOffset(uint16_t) const { return FLT_MAX; }
    virtual float GetChannelHalfRange(uint16_t) const { return FLT_MAX; }

    // Whether the data and basis hold every control point the channel's handle names.
    bool IsChannelUsable(uint16_t channel) const;

protected:
    NiBSplineInterpolator() = default;
    void CopyMembers(NiBSplineInterpolator* dest, NiCloningProcess& cloning);
    // The normalised parameter of a time, clamped into [0, 1].
    float ParameterOf(float time) const;
    // The curve of a channel at a parameter; false when the channel cannot be evaluated.
    bool EvaluateChannel(uint16_t channel, float t, float* out);

    float m_fStartTime = FLT_MAX;
    float m_fEndTime = -FLT_MAX;
    NiBSplineDataPtr m_spData;
    NiBSplineBasisDataPtr m_spBasisData;
};
NiSmartPointer(NiBSplineInterpolator);

// The one-channel forms; V is float, NiPoint3 or NiColorA.
template <class V, uint32_t Dim> class NiTBSplineValueInterpolator : public NiBSplineInterpolator
{
public:
    const V& GetPoseValue() const { return m_kValue; }
    // Stores the pose and drops the control points.
    void SetPoseValue(const V& value);

    uint32_t GetChannelDimension(uint16_t channel) const override { return channel == 0 ? Dim : 0; }
    uint32_t GetControlHandle(uint16_t channel) const override
    {
        return channel == 0 ? m_kCPHandle : kInvalidHandle;
    }
    void SetControlHandle(uint32_t handle, uint16_t channel) override
    {
        if (channel == 0)
        {
            m_kCPHandle = handle;
        }
    }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

protected:
    NiTBSplineValueInterpolator();
    explicit NiTBSplineValueInterpolator(const V& pose) : m_kValue(pose) {}
    bool EvaluateValue(float time, V& value);
    void CopyValueMembers(NiTBSplineValueInterpolator* dest, NiCloningProcess& cloning);

    V m_kValue;
    uint32_t m_kCPHandle = kInvalidHandle;
};

class NiBSplineFloatInterpolator : public NiTBSplineValueInterpolator<float, 1>
{
    NiDeclareRTTI;

public:
    NiBSplineFloatInterpolator() = default;
    explicit NiBSplineFloatInterpolator(float pose) : NiTBSplineValueInterpolator(pose) {}
    bool EvaluateFloat(float time, NiObjectNET* target, float& value) override;
    bool SupportsFloatValue() const override { return true; }
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplinePoint3Interpolator : public NiTBSplineValueInterpolator<NiPoint3, 3>
{
    NiDeclareRTTI;

public:
    NiBSplinePoint3Interpolator() = default;
    explicit NiBSplinePoint3Interpolator(const NiPoint3& pose) : NiTBSplineValueInterpolator(pose) {}
    bool EvaluatePoint3(float time, NiObjectNET* target, NiPoint3& value) override;
    bool SupportsPoint3Value() const override { return true; }
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplineColorInterpolator : public NiTBSplineValueInterpolator<NiColorA, 4>
{
    NiDeclareRTTI;

public:
    NiBSplineColorInterpolator() = default;
    explicit NiBSplineColorInterpolator(const NiColorA& pose) : NiTBSplineValueInterpolator(pose) {}
    bool EvaluateColor(float time, NiObjectNET* target, NiColorA& value) override;
    bool SupportsColorValue() const override { return true; }
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplineTransformInterpolator : public NiBSplineInterpolator
{
    NiDeclareRTTI;

public:
    enum Channel : uint16_t
    {
        POSITION = 0,
        ROTATION = 1,
        SCALE = 2,
    };

    NiBSplineTransformInterpolator() = default;
    NiBSplineTransformInterpolator(const NiPoint3& translate, const NiQuaternion& rotate, float scale)
        : m_kTransformValue(translate, rotate, scale)
    {
    }

    const NiQuatTransform& GetPoseValue() const { return m_kTransformValue; }
    // The part setters keep the data; the all-parts setter drops it.
    void SetPoseTranslate(const NiPoint3& translate);
    void SetPoseRotate(const NiQuaternion& rotate);
    void SetPoseScale(float scale);
    void SetPoseValue(const NiQuatTransform& value);

    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    uint16_t GetChannelCount() const override { return 3; }
    uint32_t GetChannelDimension(uint16_t channel) const override;
    bool IsChannelPosed(uint16_t channel) const override;
    uint32_t GetControlHandle(uint16_t channel) const override;
    void SetControlHandle(uint32_t handle, uint16_t channel) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyTransformMembers(NiBSplineTransformInterpolator* dest, NiCloningProcess& cloning);

    NiQuatTransform m_kTransformValue;
    uint32_t m_kTransCPHandle = kInvalidHandle;
    uint32_t m_kRotCPHandle = kInvalidHandle;
    uint32_t m_kScaleCPHandle = kInvalidHandle;
};

// Compact forms of the one-channel classes: one offset and half range.
template <class Plain> class NiTBSplineCompInterpolator : public Plain
{
public:
    using Plain::Plain;

    bool UsesCompactControlPoints() const override { return true; }
    float GetOffset(uint16_t channel) const { return channel == 0 ? m_fOffset : FLT_MAX; }
    float GetHalfRange(uint16_t channel) const { return channel == 0 ? m_fHalfRange : FLT_MAX; }
    void SetOffset(float value, uint16_t channel)
    {
        if (channel == 0)
        {
            m_fOffset = value;
        }
    }
    void SetHalfRange(float value, uint16_t channel)
    {
        if (channel == 0)
        {
            m_fHalfRange = value;
        }
    }
    float GetChannelOffset(uint16_t channel) const override { return GetOffset(channel); }
    float GetChannelHalfRange(uint16_t channel) const override { return GetHalfRange(channel); }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

protected:
    float m_fOffset = FLT_MAX;
    float m_fHalfRange = FLT_MAX;
};

class NiBSplineCompFloatInterpolator : public NiTBSplineCompInterpolator<NiBSplineFloatInterpolator>
{
    NiDeclareRTTI;

public:
    using NiTBSplineCompInterpolator::NiTBSplineCompInterpolator;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplineCompPoint3Interpolator : public NiTBSplineCompInterpolator<NiBSplinePoint3Interpolator>
{
    NiDeclareRTTI;

public:
    using NiTBSplineCompInterpolator::NiTBSplineCompInterpolator;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplineCompColorInterpolator : public NiTBSplineCompInterpolator<NiBSplineColorInterpolator>
{
    NiDeclareRTTI;

public:
    using NiTBSplineCompInterpolator::NiTBSplineCompInterpolator;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBSplineCompTransformInterpolator : public NiBSplineTransformInterpolator
{
    NiDeclareRTTI;

public:
    using NiBSplineTransformInterpolator::NiBSplineTransformInterpolator;

    bool UsesCompactControlPoints() const override { return true; }
    float GetOffset(uint16_t channel) const;
    float GetHalfRange(uint16_t channel) const;
    void SetOffset(float value, uint16_t channel);
    void SetHalfRange(float value, uint16_t channel);
    float GetChannelOffset(uint16_t channel) const override { return GetOffset(channel); }
    float GetChannelHalfRange(uint16_t channel) const override { return GetHalfRange(channel); }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_afOffset[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float m_afHalfRange[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
};
