// Extra data holding one boolean, streamed as one byte.
#pragma once

#include "engine/core/NiExtraData.h"

class NiBooleanExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiBooleanExtraData() = default;
    explicit NiBooleanExtraData(bool value) : m_bValue(value) {}

    bool GetValue() const { return m_bValue; }
    void SetValue(bool value) { m_bValue = value; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool m_bValue = false;
};

NiSmartPointer(NiBooleanExtraData);
