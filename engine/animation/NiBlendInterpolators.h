// Blend interpolators: several sources animating one channel at once, each with a priority, a
// weight and a fade; only the two highest priorities present take part. One class per value
// kind, and a transform blend that accumulates root motion across loops.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiQuatTransform.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"

#include <memory>

class NiBlendInterpolator : public NiInterpolator
{
    NiDeclareRTTI;

public:
    static constexpr uint8_t INVALID_INDEX = 255;
    static constexpr uint8_t kArrayGrowBy = 2;
    // Entries beyond this are refused: index 255 means none.
    static constexpr uint8_t kMaxEntries = 254;

    static constexpr uint8_t MANAGER_CONTROLLED_MASK = 0x01;
    static constexpr uint8_t ONLY_USE_HIGHEST_WEIGHT_MASK = 0x02;
    static constexpr uint8_t COMPUTE_NORMALIZED_WEIGHTS_MASK = 0x04;

    struct BlendEntry
    {
        NiInterpolatorPtr m_spSource;
        float m_fWeight = 0.0f;
        float m_fShare = 0.0f;
        int8_t m_scPriority = 0;
        float m_fFade = 0.0f;
        float m_fEntryTime = -FLT_MAX;
    };

    ~NiBlendInterpolator() override;

    virtual uint8_t AddSource(NiInterpolator* source, float weight, int8_t priority, float fade);
    virtual NiInterpolatorPtr RemoveSource(uint8_t index);
    virtual bool AcceptsSource(NiInterpolator* source) const = 0;
    virtual bool GrowEntries();

    void SetSourceWeight(uint8_t index, float weight);
    void SetSourceFade(uint8_t index, float fade);
    void SetSourceTime(uint8_t index, float time);
    void ComputeShares();
    uint8_t FindDominantEntry() const;

    bool IsManagerControlled() const { return (m_ucBlendFlags & MANAGER_CONTROLLED_MASK) != 0; }
    void SetManagerControlled(bool managed)
    {
        m_ucBlendFlags = static_cast<uint8_t>(managed ? (m_ucBlendFlags | MANAGER_CONTROLLED_MASK)
                                                      : (m_ucBlendFlags & ~MANAGER_CONTROLLED_MASK));
    }
    bool GetOnlyUseHighestWeight() const { return (m_ucBlendFlags & ONLY_USE_HIGHEST_WEIGHT_MASK) != 0; }
    void SetOnlyUseHighestWeight(bool only);
    uint8_t GetArraySize() const { return m_ucArraySize; }
    uint8_t GetInterpCount() const { return m_ucInterpCount; }
    uint8_t GetSingleIndex() const { return m_ucSingleIdx; }
    NiInterpolator* GetSingleSource() const { return m_pkSingleSource; }
    float GetSingleSourceTime() const { return m_fSingleSourceTime; }
    int8_t GetHighestPriority() const { return m_scTopPriority; }
    int8_t GetNextHighestPriority() const { return m_scSecondPriority; }
    float GetWeightThreshold() const { return m_fWeightThreshold; }
    void SetWeightThreshold(float threshold) { m_fWeightThreshold = threshold; }
    const BlendEntry& GetEntry(uint8_t index) const { return m_pkEntries[index]; }
    NiInterpolator* GetSource(uint8_t index) const;
    float GetShare(uint8_t index) const { return index < m_ucArraySize ? m_pkEntries[index].m_fShare : 0.0f; }

    void CollapseConstantKeys() override;
    void EnsureKeysAtTimeRange(float start, float end) override;

    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    static constexpr uint32_t kNewLayoutVersion = 0x0A010070; // 10.1.0.112

protected:
    NiBlendInterpolator();
    NiBlendInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize);

    void CopyMembers(NiBlendInterpolator* dest, NiCloningProcess& cloning);
    void SetArraySize(uint8_t size);
    void AddPriority(int8_t priority);
    void RebuildPriorities();
    void InvalidateShares();
    // A weight or fade of an entry: a lone source keeps the whole share, so its inputs stay.
    void SetShareInput(uint8_t index, float BlendEntry::*input, float value);
    void ComputeTwoShares();
    float SingleTime(float time) const { return IsManagerControlled() ? m_fSingleSourceTime : time; }
    float EntryTime(const BlendEntry& entry, float time) const
    {
        return IsManagerControlled() ? entry.m_fEntryTime : time;
    }
    // The entries that take part in a mix: with a source and a share above 0.
    bool TakesPart(uint8_t index) const
    {
        return m_pkEntries[index].m_spSource != nullptr && m_pkEntries[index].m_fShare > 0.0f;
    }
    // Mixes the values of the entries that take part: `add(value, share)` for each source that
    // gives one at its time, `leaveOut(share)` for each that gives none. True when any gave one.
    template <class T, class Add, class LeaveOut>
    bool MixEntries(float time, NiObjectNET* target,
                    bool (NiInterpolator::*evaluate)(float, NiObjectNET*, T&), Add add, LeaveOut leaveOut)
    {
        ComputeShares();
        bool any = false;
        for (uint8_t i = 0; i < m_ucArraySize; ++i)
        {
            if (!TakesPart(i))
            {
                continue;
            }
            const BlendEntry& entry = m_pkEntries[i];
            const float t = EntryTime(entry, time);
            T result{};
            if (t == -FLT_MAX || !((*entry.m_spSource).*evaluate)(t, target, result))
            {
                leaveOut(entry.m_fShare);
                continue;
            }
            any = true;
            add(result, entry.m_fShare);
        }
        return any;
    }

    // The point and colour blends: the lone source's value, or the mean by share of the values
    // the sources give. `kept` and `hasValue` keep the result; `invalid` stands for no value.
    template <class T>
    bool EvaluateMean(float time, NiObjectNET* target,
                      bool (NiInterpolator::*evaluate)(float, NiObjectNET*, T&), const T& invalid, T& kept,
                      bool& hasValue, T& value);

    uint8_t m_ucBlendFlags = 0;
    uint8_t m_ucArraySize = 0;
    uint8_t m_ucInterpCount = 0;
    uint8_t m_ucSingleIdx = INVALID_INDEX;
    int8_t m_scTopPriority = -128;
    int8_t m_scSecondPriority = -128;
    std::unique_ptr<BlendEntry[]> m_pkEntries;
    NiInterpolator* m_pkSingleSource = nullptr;
    float m_fWeightThreshold = 0.0f;
    float m_fSingleSourceTime = -FLT_MAX;
    float m_fTopWeightSum = -FLT_MAX;
    float m_fSecondWeightSum = -FLT_MAX;
    float m_fTopFadeMax = -FLT_MAX;
    // Set while the blend asks its sources, so that a file whose blends feed each other in a
    // loop ends the loop instead of recursing without end.
    bool m_bInUse = false;

    class InUseGuard
    {
    public:
        explicit InUseGuard(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
        ~InUseGuard()
        {
            if (m_entered)
            {
                m_flag = false;
            }
        }
        // False when the blend was already in use further up the call chain.
        bool Entered() const { return m_entered; }

    private:
        bool& m_flag;
        bool m_entered;
    };
    // Every evaluation starts so: false when the blend is already in use further up the call
    // chain (`guard` not entered: the time is not kept) or has no source.
    bool BeginEvaluation(const InUseGuard& guard, float time);
};
NiSmartPointer(NiBlendInterpolator);

class NiBlendBoolInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendBoolInterpolator() = default;
    NiBlendBoolInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluateBool(float time, NiObjectNET* target, bool& value) override;
    bool SupportsBoolValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint8_t m_bBoolValue = kInvalidBool;
};

class NiBlendFloatInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendFloatInterpolator() = default;
    NiBlendFloatInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluateFloat(float time, NiObjectNET* target, float& value) override;
    bool SupportsFloatValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fFloatValue = kInvalidFloat;
};

class NiBlendPoint3Interpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendPoint3Interpolator() = default;
    NiBlendPoint3Interpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluatePoint3(float time, NiObjectNET* target, NiPoint3& value) override;
    bool SupportsPoint3Value() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPoint3 m_kPoint3Value{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool m_bHasValue = false;
};

class NiBlendColorInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendColorInterpolator() = default;
    NiBlendColorInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluateColor(float time, NiObjectNET* target, NiColorA& value) override;
    bool SupportsColorValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiColorA m_kColorValue{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool m_bHasValue = false;
};

class NiBlendQuaternionInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendQuaternionInterpolator() = default;
    NiBlendQuaternionInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluateQuaternion(float time, NiObjectNET* target, NiQuaternion& value) override;
    bool SupportsQuaternionValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiQuaternion m_kQuaternionValue{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
};

class NiBlendTransformInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    NiBlendTransformInterpolator() = default;
    NiBlendTransformInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize)
        : NiBlendInterpolator(managerControlled, weightThreshold, arraySize)
    {
    }
    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiBlendAccumTransformInterpolator : public NiBlendInterpolator
{
    NiDeclareRTTI;

public:
    struct AccumEntry
    {
        float m_fEntryLastTime = -FLT_MAX;
        NiQuatTransform m_kLastValue;
        NiQuatTransform m_kDelta;
        NiMatrix3 m_kReferenceFrame = NiMatrix3::IDENTITY;
    };

    NiBlendAccumTransformInterpolator();
    NiBlendAccumTransformInterpolator(bool managerControlled, float weightThreshold, uint8_t arraySize);

    uint8_t AddSource(NiInterpolator* source, float weight, int8_t priority, float fade) override;
    NiInterpolatorPtr RemoveSource(uint8_t index) override;
    bool GrowEntries() override;
    bool EvaluateTransform(float time, NiObjectNET* target, NiQuatTransform& value) override;
    bool SupportsTransformValue() const override { return true; }
    bool AcceptsSource(NiInterpolator* source) const override;
    virtual bool ReadAccumulation(NiQuatTransform& value) const;
    void RestartAccumulation();
    void WriteAccumulation(const NiQuatTransform& transform);

    const NiQuatTransform& GetAccumulated() const { return m_kAccumulated; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool EvaluateSingle(float time, NiObjectNET* target, NiQuatTransform& value);
    bool EvaluateBlended(float time, NiObjectNET* target, NiQuatTransform& value);
    void UpdateEntry(uint8_t index, float time, NiObjectNET* target, const NiQuaternion& accumulatedRotation);
    void ResetAccumEntry(uint8_t index);

    NiQuatTransform m_kAccumulated;
    std::unique_ptr<AccumEntry[]> m_pkAccumEntries;
    bool m_bRestartPending = false;
};
