// Transform animation of scene objects: the three key channels (rotation, translation, scale),
// the interpolator that evaluates them or a constant pose into a transform value, and the
// controller that writes that value into its target's local transform.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiInterpController.h"
#include "engine/animation/NiQuatTransform.h"

class NiTransformData : public NiObject
{
    NiDeclareRTTI;

public:
    struct Channel
    {
        uint32_t m_uiNumKeys = 0;
        NiAnimationKey* m_pkKeys = nullptr;
        KeyInterpolation m_eType = INTERP_NONE;
        uint8_t m_ucKeySize = 0;
    };

    NiTransformData() = default;
    ~NiTransformData() override;

    // Each frees the channel's old keys and takes ownership of the new ones (none empties it).
    void SetRotationKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    void SetTranslationKeys(KeyInterpolation interp, NiAnimationKey* keys, uint32_t count);
    void SetScaleKeys(KeyInterpolation interp, NiAnimationKey* keys, uint32_t count);

    const Channel& GetRotation() const { return m_kRotation; }
    const Channel& GetTranslation() const { return m_kTranslation; }
    const Channel& GetScale() const { return m_kScale; }
    uint32_t GetNumRotKeys() const { return m_kRotation.m_uiNumKeys; }
    uint32_t GetNumPosKeys() const { return m_kTranslation.m_uiNumKeys; }
    uint32_t GetNumScaleKeys() const { return m_kScale.m_uiNumKeys; }

    // Hand the channel's array to the caller (who owns it from then on) and leave the channel empty.
    Channel DetachTranslationKeys();
    Channel DetachScaleKeys();

    void InsertKeysAtRangeEnds(float start, float end);
    // A new data object holding the keys of [start, end], times made relative to start.
    NiPointer<NiTransformData> CopyRange(float start, float end) const;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    static void SetChannel(Channel& channel, KeyValueKind kind, NiAnimationKey* keys, uint32_t count,
                           KeyInterpolation interp);

    Channel m_kRotation;
    Channel m_kTranslation;
    Channel m_kScale;
};
NiSmartPointer(NiTransformData);

class NiTransformInterpolator : public NiKeyBasedInterpolator
{
    NiDeclareRTTI;

public:
    NiTransformInterpolator() = default;
    explicit NiTransformInterpolator(NiTransformData* data) : m_spData(data) {}
    explicit NiTransformInterpolator(const NiQuatTransform& pose) : m_kPoseValue(pose) {}

    NiTransformData* GetData() const { return m_spData; }
    void SetData(NiTransformData* data);
    const NiQuatTransform& GetPoseValue() const { return m_kPoseValue; }
    void SetPoseValue(const NiQuatTransform& pose) { m_kPoseValue = pose; }

    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    void CollapseConstantKeys() override;
    void GetKeyTimeRange(float& begin, float& end) const override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    NiInterpolatorPtr CopyForTimeRange(float start, float end) override;

    uint16_t GetChannelCount() const override { return 3; }
    uint32_t GetChannelKeyCount(uint16_t channel) const override;
    KeyInterpolation GetChannelInterpolation(uint16_t channel) const override;
    KeyValueKind GetChannelValueKind(uint16_t channel) const override;
    NiAnimationKey* GetChannelKeys(uint16_t channel) const override;
    uint8_t GetChannelKeySize(uint16_t channel) const override;
    bool IsChannelPosed(uint16_t channel) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    const NiTransformData::Channel* ChannelAt(uint16_t channel) const;

    NiQuatTransform m_kPoseValue;
    NiTransformDataPtr m_spData;
    uint32_t m_uiLastPosIndex = 0;
    uint32_t m_uiLastRotIndex = 0;
    uint32_t m_uiLastScaleIndex = 0;
};
NiSmartPointer(NiTransformInterpolator);

class NiTransformController : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    NiTransformController() = default;

    void Update(float time) override;
    bool IsTransformController() const override { return true; }
    bool AcceptsTarget(NiObjectNET* target) const override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t) const override
    {
        return interpolator != nullptr && interpolator->SupportsTransformValue();
    }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    // Data linked directly by controllers of old files, wrapped in an interpolator while linking.
    NiTransformDataPtr m_spOldData;
};
NiSmartPointer(NiTransformController);
