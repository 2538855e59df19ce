// Stand-in variance-shadow blur material: name, type record and fragment list.
#include "engine/materials/NiVSMBlurMaterial.h"

const NiRTTI NiVSMBlurMaterial::ms_RTTI("NiVSMBlurMaterial", &NiFragmentMaterial::ms_RTTI);

NiVSMBlurMaterial::NiVSMBlurMaterial(NiMaterialNodeLibrary* library)
    : NiFragmentMaterial(library, "NiVSMBlurMaterial")
{
}

NiMaterialNodeLibrary* NiVSMBlurMaterial::CreateMaterialNodeLibrary()
{
    auto* library = new NiMaterialNodeLibrary(1);
    library->AddFragment("TransformPosition");
    library->AddFragment("GaussianBlur");
    return library;
}
