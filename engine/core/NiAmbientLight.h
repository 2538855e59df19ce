// Ambient light: a light with no position or direction.
#pragma once

#include "engine/core/NiLight.h"

class NiAmbientLight : public NiLight
{
    NiDeclareRTTI;

public:
    NiAmbientLight();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiAmbientLight* dest, NiCloningProcess& cloning);
};

NiSmartPointer(NiAmbientLight);
