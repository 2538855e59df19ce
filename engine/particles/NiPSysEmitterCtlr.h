// The controller that makes an emitter emit: a birth rate in particles per second and an on/off
// track decide which particles were born since the last update, each at an exact instant on a
// grid of spacing 1/rate, and the emitter receives their count and ages. Older files keep both
// tracks in a key container that loading turns into the two interpolators.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/particles/NiPSysModifierCtlr.h"

#include <cfloat>
#include <cstdint>

class NiPSysEmitterCtlr : public NiPSysModifierCtlr
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kBirthRateIndex = 0;
    static constexpr uint16_t kEmitterActiveIndex = 1;
    static constexpr uint16_t kInvalidIndex = 0xFFFF;
    static constexpr float kUnset = -FLT_MAX;

    NiPSysEmitterCtlr();
    explicit NiPSysEmitterCtlr(const char* modifierName);
    ~NiPSysEmitterCtlr() override;
    NiPSysEmitterCtlr(const NiPSysEmitterCtlr&) = delete;
    NiPSysEmitterCtlr& operator=(const NiPSysEmitterCtlr&) = delete;

    void Update(float time) override;
    void Stop() override;

    uint16_t InterpolatorCount() const override { return 2; }
    NiFixedString GetInterpolatorName(uint16_t index) const override;
    uint16_t FindInterpolatorIndex(const NiFixedString& name) const override;
    NiInterpolator* InterpolatorAt(uint16_t index) const override;
    void SetInterpolatorAt(NiInterpolator* interpolator, uint16_t index) override;
    void RecomputeKeyTimeRange() override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator*, uint16_t) override {}
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;
    bool AcceptsTarget(NiObjectNET* target) const override;

    NiInterpolator* GetEmitterActiveInterpolator() const { return m_spEmitterActiveInterpolator; }
    float GetLastEmissionTime() const { return m_fLastEmissionTime; }
    bool GetLastActive() const { return m_bLastActive; }
    // The ages handed to the emitter by the last emission, youngest last.
    const float* GetLastAges() const { return m_pfAges; }
    uint32_t GetLastAgeCount() const { return m_uiAgeCount; }
    uint32_t GetAgeCapacity() const { return m_uiAgeCapacity; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    // Files before this version keep both tracks in an NiPSysEmitterCtlrData.
    static constexpr uint32_t kVersionInterpolators = 0x0A010068; // 10.1.0.104

private:
    // Emits the grid points a + k / rate after d and up to min(b, c).
    void EmitForInterval(float a, float b, float c, float d, float rate, float emitTime);
    void UpdateConstantActive(float t, float systemLast, NiInterpolator* active, NiInterpolator* birthRate);
    void UpdateKeyedActive(float t, float systemLast, NiInterpolator* active, NiInterpolator* birthRate);
    float BirthRateAt(NiInterpolator* birthRate, float time);
    bool ReserveAges(uint32_t count);

    NiInterpolatorPtr m_spEmitterActiveInterpolator;
    // Only compared: tells a sequence taking over under a controller manager.
    NiInterpolator* m_pkLastBirthRateInterpolator = nullptr;
    float m_fLastEmissionTime = kUnset;
    bool m_bLastActive = false;
    // Engine memory kept between updates and only grown (doubling), so that a steady emission
    // allocates nothing.
    float* m_pfAges = nullptr;
    uint32_t m_uiAgeCapacity = 0;
    uint32_t m_uiAgeCount = 0;
};

class NiPSysEmitterCtlrData : public NiObject
{
    NiDeclareRTTI;

public:
    NiPSysEmitterCtlrData() = default;
    ~NiPSysEmitterCtlrData() override;
    NiPSysEmitterCtlrData(const NiPSysEmitterCtlrData&) = delete;
    NiPSysEmitterCtlrData& operator=(const NiPSysEmitterCtlrData&) = delete;

    // Takes ownership of the array; a null array or a count of 0 clears the keys.
    void SetBirthRateKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation type);
    void SetActiveKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation type);
    NiAnimationKey* GetBirthRateKeys(uint32_t& count, KeyInterpolation& type, uint8_t& size) const;
    NiAnimationKey* GetActiveKeys(uint32_t& count, KeyInterpolation& type, uint8_t& size) const;
    // Hands both arrays over without freeing them.
    void ReleaseKeys();

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiNumBirthRateKeys = 0;
    NiAnimationKey* m_pkBirthRateKeys = nullptr;
    KeyInterpolation m_eBirthRateKeyType = INTERP_NONE;
    uint8_t m_ucBirthRateKeySize = 0;
    uint32_t m_uiNumActiveKeys = 0;
    NiAnimationKey* m_pkActiveKeys = nullptr;
    KeyInterpolation m_eActiveKeyType = INTERP_NONE;
    uint8_t m_ucActiveKeySize = 0;
};
NiSmartPointer(NiPSysEmitterCtlrData);
