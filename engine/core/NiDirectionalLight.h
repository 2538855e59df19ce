// Directional light: shines along the first column of its world rotation.
#pragma once

#include "engine/core/NiLight.h"
#include "engine/core/math/NiPoint3.h"

class NiDirectionalLight : public NiLight
{
    NiDeclareRTTI;

public:
    NiDirectionalLight();

    const NiPoint3& GetWorldDirection() const { return m_kWorldDir; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void UpdateWorldData() override;

protected:
    void CopyMembers(NiDirectionalLight* dest, NiCloningProcess& cloning);

    NiPoint3 m_kWorldDir{1.0f, 0.0f, 0.0f};
};

NiSmartPointer(NiDirectionalLight);
