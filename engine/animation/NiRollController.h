// The older float-keyed time controller, holding its keys itself, and its roll form, which turns
// its target about the target's local z axis every update.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiKeyData.h"
#include "engine/core/NiTimeController.h"

class NiFloatController : public NiTimeController
{
    NiDeclareRTTI;

public:
    ~NiFloatController() override;

    NiFloatData* GetFloatData() const { return m_spFloatData; }
    void SetFloatData(NiFloatData* data) { m_spFloatData = data; }
    // Takes the keys; the key-time range follows the first and last key (unchanged without keys).
    void ReplaceFloatKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    NiAnimationKey* GetFloatKeys(uint32_t& count, KeyInterpolation& interp, uint8_t& keySize) const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiFloatController() = default;
    void CopyMembers(NiFloatController* dest, NiCloningProcess& cloning);
    // The key value at the scaled time (0 without keys).
    float ValueAtScaledTime();

    uint32_t m_uiFloatCache = 0;
    NiFloatDataPtr m_spFloatData;
};

class NiRollController : public NiFloatController
{
    NiDeclareRTTI;

public:
    NiRollController() = default;

    void Update(float time) override;
    bool IsTransformController() const override { return true; }
    bool IsTargetValid(NiObjectNET* target) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiRollController);
