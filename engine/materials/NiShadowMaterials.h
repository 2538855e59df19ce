// The material framework's side of the shadow system: makes the shadow-write and blur materials
// for the shadow manager. Install before the shadow manager starts.
#pragma once

#include "engine/scene/NiShadowMaterialServices.h"

class NiShadowMaterials : public NiShadowMaterialServices
{
public:
    bool IsFragmentMaterial(const NiMaterial* material) const override;
    NiMaterial* CreateShadowWriteMaterial(uint32_t lightIndex) override;
    bool CreateVSMBlurMaterial(NiPointer<NiRefObject>& nodeLibrary, NiMaterialPtr& material) override;

    // Installs one process-wide instance as the shadow system's material services.
    static void Install();
    static void Uninstall();
};
