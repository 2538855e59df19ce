// Named block of user data carried by a named object; subclasses add the data itself.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiObject.h"

class NiExtraData : public NiObject
{
    NiDeclareRTTI;

public:
    NiExtraData() = default;
    explicit NiExtraData(const NiFixedString& name) : m_kName(name) {}

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // An entry answering false is neither saved nor compared.
    virtual bool IsStreamable() const { return true; }
    // An entry answering false is not carried into clones.
    virtual bool IsCloneable() const { return true; }

protected:
    void CopyMembers(NiExtraData* dest, NiCloningProcess& cloning);

private:
    NiFixedString m_kName;
};

NiSmartPointer(NiExtraData);
