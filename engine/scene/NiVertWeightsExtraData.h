// Obsolete extra data kept only so that old files load; it carries nothing and is removed from
// its owner after linking.
#pragma once

#include "engine/core/NiExtraData.h"

class NiVertWeightsExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiVertWeightsExtraData() = default;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiVertWeightsExtraData);
