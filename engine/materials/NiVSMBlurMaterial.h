// The variance-shadow blur material, drawn on a screen-filling quad whose base map holds the
// texture to blur, with the builder of its node library. Stand-in until the material framework
// generates its programs.
#pragma once

#include "engine/materials/NiShadowWriteMaterials.h"

class NiVSMBlurMaterial : public NiNamedFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiVSMBlurMaterial(NiFragmentNodeLibrary* library);
    static NiFragmentNodeLibrary* CreateMaterialNodeLibrary();
};
