// Extra data holding one signed 32-bit integer.
#pragma once

#include "engine/core/NiExtraData.h"

class NiIntegerExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiIntegerExtraData() = default;
    explicit NiIntegerExtraData(int32_t value) : m_iValue(value) {}

    int32_t GetValue() const { return m_iValue; }
    void SetValue(int32_t value) { m_iValue = value; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    int32_t m_iValue = 0;
};

NiSmartPointer(NiIntegerExtraData);
