// Stand-in shadow-write materials: names, type records and fragment lists.
#include "engine/materials/NiShadowWriteMaterials.h"

const NiRTTI NiDirectionalShadowWriteMaterial::ms_RTTI("NiDirectionalShadowWriteMaterial",
                                                       &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiSpotShadowWriteMaterial::ms_RTTI("NiSpotShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiPointShadowWriteMaterial::ms_RTTI("NiPointShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);

namespace
{
NiMaterialNodeLibrary* MakeLibrary(std::initializer_list<const char*> fragments)
{
    auto* library = new NiMaterialNodeLibrary(1);
    for (const char* fragment : fragments)
    {
        library->AddFragment(fragment);
    }
    return library;
}
} // namespace

NiDirectionalShadowWriteMaterial::NiDirectionalShadowWriteMaterial(NiMaterialNodeLibrary* library)
    : NiFragmentMaterial(library, "NiDirectionalShadowWriteMaterial")
{
}

NiMaterialNodeLibrary* NiDirectionalShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return MakeLibrary({"TransformPosition", "WriteDepthToColor", "WriteVSMDepthToColor"});
}

NiSpotShadowWriteMaterial::NiSpotShadowWriteMaterial(NiMaterialNodeLibrary* library)
    : NiFragmentMaterial(library, "NiSpotShadowWriteMaterial")
{
}

NiMaterialNodeLibrary* NiSpotShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return MakeLibrary({"TransformPosition", "WriteDepthToColor", "WriteVSMDepthToColor"});
}

NiPointShadowWriteMaterial::NiPointShadowWriteMaterial(NiMaterialNodeLibrary* library)
    : NiFragmentMaterial(library, "NiPointShadowWriteMaterial")
{
}

NiMaterialNodeLibrary* NiPointShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return MakeLibrary({"TransformPosition", "WriteDistanceToColor", "WriteDepthToColor"});
}
