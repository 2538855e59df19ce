// Modifiers that change how particles look: colour by normalised age from colour keys, size
// growing in after birth and fading out before death, and spin.
#pragma once

#include "engine/animation/NiKeyData.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/particles/NiPSysModifier.h"

class NiPSysColorModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysColorModifier() = default;
    NiPSysColorModifier(const char* name, NiColorData* colorData);
    ~NiPSysColorModifier() override;

    void Update(float time, NiPSysData* data) override;

    NiColorData* GetColorData() const { return m_spColorData; }
    // Takes a reference to the data and reads its first and last key times.
    void SetColorData(NiColorData* colorData);
    // Reads the key times again after the data's keys were edited.
    void ResetKeyTimes();
    float GetFirstKeyTime() const { return m_fFirstKeyTime; }
    float GetLastKeyTime() const { return m_fLastKeyTime; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiColorDataPtr m_spColorData;
    float m_fFirstKeyTime = 0.0f;
    float m_fLastKeyTime = 0.0f;
};

class NiPSysGrowFadeModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysGrowFadeModifier() = default;
    NiPSysGrowFadeModifier(const char* name, float growTime, uint16_t growGeneration, float fadeTime,
                           uint16_t fadeGeneration);

    void Update(float time, NiPSysData* data) override;

    float GetGrowTime() const { return m_fGrowTime; }
    void SetGrowTime(float time) { m_fGrowTime = time; }
    uint16_t GetGrowGeneration() const { return m_usGrowGeneration; }
    void SetGrowGeneration(uint16_t generation) { m_usGrowGeneration = generation; }
    float GetFadeTime() const { return m_fFadeTime; }
    void SetFadeTime(float time) { m_fFadeTime = time; }
    uint16_t GetFadeGeneration() const { return m_usFadeGeneration; }
    void SetFadeGeneration(uint16_t generation) { m_usFadeGeneration = generation; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fGrowTime = 0.0f;
    uint16_t m_usGrowGeneration = 0;
    float m_fFadeTime = 0.0f;
    uint16_t m_usFadeGeneration = 0;
};

class NiPSysRotationModifier : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    // Files before this version carry only the speed, the random-axis flag and the axis.
    static constexpr uint32_t kVersionRotationVariation = 0x14000002; // 20.0.0.2

    NiPSysRotationModifier() = default;
    NiPSysRotationModifier(const char* name, float speed, float speedVar, bool randomSpeedSign, float angle,
                           float angleVar, bool randomInitialAxis, const NiPoint3& initialAxis);

    void Update(float time, NiPSysData* data) override;
    void InitializeNewParticle(NiPSysData* data, uint16_t slot) override;

    float GetInitialRotSpeed() const { return m_fInitialRotSpeed; }
    void SetInitialRotSpeed(float speed) { m_fInitialRotSpeed = speed; }
    float GetInitialRotSpeedVar() const { return m_fInitialRotSpeedVar; }
    void SetInitialRotSpeedVar(float variation) { m_fInitialRotSpeedVar = variation; }
    float GetInitialRotAngle() const { return m_fInitialRotAngle; }
    void SetInitialRotAngle(float angle) { m_fInitialRotAngle = angle; }
    float GetInitialRotAngleVar() const { return m_fInitialRotAngleVar; }
    void SetInitialRotAngleVar(float variation) { m_fInitialRotAngleVar = variation; }
    const NiPoint3& GetInitialAxis() const { return m_kInitialAxis; }
    void SetInitialAxis(const NiPoint3& axis) { m_kInitialAxis = axis; }
    bool GetRandomInitialAxis() const { return m_bRandomInitialAxis; }
    void SetRandomInitialAxis(bool random) { m_bRandomInitialAxis = random; }
    bool GetRandomRotSpeedSign() const { return m_bRandomRotSpeedSign; }
    void SetRandomRotSpeedSign(bool random) { m_bRandomRotSpeedSign = random; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fInitialRotSpeed = 0.0f;
    float m_fInitialRotSpeedVar = 0.0f;
    float m_fInitialRotAngle = 0.0f;
    float m_fInitialRotAngleVar = 0.0f;
    NiPoint3 m_kInitialAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    bool m_bRandomInitialAxis = true;
    bool m_bRandomRotSpeedSign = false;
};
