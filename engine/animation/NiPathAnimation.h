// Path animation: an object moved along a curve of position keys, the place along it given by
// percent keys over time; it may face along the path, bank into curves and move at constant speed.
// The controller writes its target directly; the interpolator gives a transform value.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiKeyData.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiQuaternion.h"

#include <memory>

// The members and the algorithm that the path controller and interpolator share.
class NiPathCore
{
public:
    static constexpr uint16_t PATH_LENGTH_STALE = 0x01;
    static constexpr uint16_t PATH_OPEN = 0x02;
    static constexpr uint16_t PATH_CURVE_FRAME = 0x04;
    static constexpr uint16_t PATH_BANK = 0x08;
    static constexpr uint16_t PATH_CONSTANT_SPEED = 0x10;
    static constexpr uint16_t PATH_FOLLOW = 0x20;
    static constexpr uint16_t PATH_FLIP = 0x40;

    NiPathCore() = default;
    NiPathCore(const NiPathCore&) = delete;
    NiPathCore& operator=(const NiPathCore&) = delete;
    // Settings, data objects, arc-length table and length of another path.
    void CopyFrom(const NiPathCore& other);

    void SetPositionKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    void SetPercentKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    void SetBit(uint16_t bit, bool on);
    // Turning constant speed on builds the arc-length table when it is stale.
    void SetConstantSpeed(bool on);
    float GetPathLength();
    // After the data objects were replaced or linked.
    void DataChanged();

    bool HasKeys() const;
    float PercentAt(float time);
    void FindPathSegment(float percent, uint32_t& i0, uint32_t& i1, float& u);
    NiPoint3 PathPosition(uint32_t i0, uint32_t i1, float u) const;
    NiMatrix3 PathRotation(uint32_t i0, uint32_t i1, float u) const;
    float PathSpeed(uint32_t i0, uint32_t i1, float u) const;
    float SegmentLength(uint32_t i0, uint32_t i1, float u) const;

    void Load(NiStream& stream);
    void Save(NiStream& stream) const;
    bool Equals(const NiPathCore& other) const;

    // The shares of an owner's cloning, linking and streaming that touch the path's data objects.
    void CloneFrom(const NiPathCore& other, NiCloningProcess& cloning);
    void ProcessDataClones(NiCloningProcess& cloning);
    void LinkData(NiStream& stream);
    void RegisterDataStreamables(NiStream& stream);

    uint16_t m_usPathFlags = PATH_LENGTH_STALE | PATH_OPEN;
    uint32_t m_uiPositionCache = 0;
    uint32_t m_uiPercentCache = 0;
    NiPosDataPtr m_spPositionKeys;
    NiFloatDataPtr m_spPercentKeys;
    std::unique_ptr<float[]> m_pfArcLengths;
    float m_fPathLength = -1.0f;
    float m_fBankLimit = 0.0f;
    float m_fNormalBlend = 0.0f;
    uint16_t m_usFacingAxis = 0;
    float m_fCurvatureLimit = 0.0f;
    int32_t m_iBankSign = 1;

private:
    void BuildArcLengths();
    void ConstantSpeedSegment(float x, uint32_t& i0, uint32_t& i1, float& u);
    void CurveFrameAt(uint32_t i0, uint32_t i1, float u, NiPoint3& t, NiPoint3& n, NiPoint3& b,
                      float& k) const;
};

class NiPathController : public NiTimeController
{
    NiDeclareRTTI;

public:
    NiPathController() = default;

    NiPathCore& Path() { return m_kPath; }
    void SetPercentKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);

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
    NiPathCore m_kPath;
};

class NiPathInterpolator : public NiKeyBasedInterpolator
{
    NiDeclareRTTI;

public:
    NiPathInterpolator() = default;
    NiPathInterpolator(NiPosData* path, NiFloatData* percent);

    NiPathCore& Path() { return m_kPath; }

    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    void GetKeyTimeRange(float& begin, float& end) const override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    NiInterpolatorPtr CopyForTimeRange(float start, float end) override;
    uint16_t GetChannelCount() const override { return 2; }
    uint32_t GetChannelKeyCount(uint16_t channel) const override;
    KeyInterpolation GetChannelInterpolation(uint16_t channel) const override;
    KeyValueKind GetChannelValueKind(uint16_t channel) const override;
    NiAnimationKey* GetChannelKeys(uint16_t channel) const override;
    uint8_t GetChannelKeySize(uint16_t channel) const override;
    bool IsChannelPosed(uint16_t) const override { return false; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPathCore m_kPath;
    NiQuaternion m_kCachedRotation{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    NiPoint3 m_kCachedTranslation{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

NiSmartPointer(NiPathController);
NiSmartPointer(NiPathInterpolator);
