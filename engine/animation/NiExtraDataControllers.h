// Controllers that animate a value held in a named extra-data object of their target: one float,
// a colour, one element of a float array or three consecutive elements of it.
#pragma once

#include "engine/animation/NiInterpController.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiFixedString.h"

class NiExtraDataController : public NiSingleInterpController
{
    NiDeclareRTTI;

public:
    ~NiExtraDataController() override;

    const NiFixedString& GetExtraDataName() const { return m_kExtraDataName; }
    void SetExtraDataName(const NiFixedString& name) { m_kExtraDataName = name; }
    NiExtraData* GetExtraData() const { return m_spExtraData; }

    NiFixedString GetControllerName() const override { return m_kExtraDataName; }
    // Re-binds the extra data by name on the new target.
    void SetTarget(NiObjectNET* target) override;
    bool AcceptsTarget(NiObjectNET* target) const override;

    void LoadBinary(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiExtraDataController() = default;
    explicit NiExtraDataController(const NiFixedString& name) : m_kExtraDataName(name) {}
    void CopyMembers(NiExtraDataController* dest, NiCloningProcess& cloning);
    void BindExtraData();
    // Shared update steps; false when there is no value to write.
    bool PrepareExtraDataUpdate(float time);

    NiFixedString m_kExtraDataName;
    NiExtraDataPtr m_spExtraData;
    bool m_hasOldData = false;
};

class NiFloatExtraDataController : public NiExtraDataController
{
    NiDeclareRTTI;

public:
    NiFloatExtraDataController() = default;
    explicit NiFloatExtraDataController(const NiFixedString& name) : NiExtraDataController(name) {}

    void Update(float time) override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiColorExtraDataController : public NiExtraDataController
{
    NiDeclareRTTI;

public:
    NiColorExtraDataController() = default;
    explicit NiColorExtraDataController(const NiFixedString& name) : NiExtraDataController(name) {}

    void Update(float time) override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

class NiFloatsExtraDataController : public NiExtraDataController
{
    NiDeclareRTTI;

public:
    NiFloatsExtraDataController() = default;
    NiFloatsExtraDataController(const NiFixedString& name, int32_t index)
        : NiExtraDataController(name), m_iFloatsExtraDataIndex(index)
    {
    }

    int32_t GetFloatsExtraDataIndex() const { return m_iFloatsExtraDataIndex; }
    void SetFloatsExtraDataIndex(int32_t index) { m_iFloatsExtraDataIndex = index; }

    // "name[index]", built on first request and kept.
    NiFixedString GetControllerName() const override;
    void Update(float time) override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    int32_t m_iFloatsExtraDataIndex = -1;
    mutable NiFixedString m_kCtlrID;
};

class NiFloatsExtraDataPoint3Controller : public NiExtraDataController
{
    NiDeclareRTTI;

public:
    NiFloatsExtraDataPoint3Controller() = default;
    NiFloatsExtraDataPoint3Controller(const NiFixedString& name, int32_t index)
        : NiExtraDataController(name), m_iFloatsExtraDataIndex(index)
    {
    }

    int32_t GetFloatsExtraDataIndex() const { return m_iFloatsExtraDataIndex; }
    void SetFloatsExtraDataIndex(int32_t index) { m_iFloatsExtraDataIndex = index; }

    NiFixedString GetControllerName() const override;
    void Update(float time) override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    int32_t m_iFloatsExtraDataIndex = -1;
    mutable NiFixedString m_kCtlrID;
};
