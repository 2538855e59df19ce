// Extra data holding one float.
#pragma once

#include "engine/core/NiExtraData.h"

class NiFloatExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiFloatExtraData() = default;
    explicit NiFloatExtraData(float value) : m_fValue(value) {}

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_fValue = 0.0f;
};

NiSmartPointer(NiFloatExtraData);
