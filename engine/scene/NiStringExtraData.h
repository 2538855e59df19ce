// Extra data holding one interned string.
#pragma once

#include "engine/core/NiExtraData.h"

class NiStringExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiStringExtraData() = default;
    explicit NiStringExtraData(const NiFixedString& value) : m_kString(value) {}

    const NiFixedString& GetValue() const { return m_kString; }
    void SetValue(const NiFixedString& value) { m_kString = value; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiFixedString m_kString;
};

NiSmartPointer(NiStringExtraData);
