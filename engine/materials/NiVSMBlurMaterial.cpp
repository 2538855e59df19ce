// Stand-in variance-shadow blur material: name, type record and fragment list.
#include "engine/materials/NiVSMBlurMaterial.h"

#include "engine/materials/NiShadowWriteMaterials.h"

const NiRTTI NiVSMBlurMaterial::ms_RTTI("NiVSMBlurMaterial", &NiFragmentMaterial::ms_RTTI);

NiVSMBlurMaterial::NiVSMBlurMaterial(NiFragmentNodeLibrary* library)
    : NiNamedFragmentMaterial("NiVSMBlurMaterial", library)
{
}

NiFragmentNodeLibrary* NiVSMBlurMaterial::CreateMaterialNodeLibrary()
{
    return NiCreateNamedFragmentLibrary({"TransformPosition", "GaussianBlur"});
}
