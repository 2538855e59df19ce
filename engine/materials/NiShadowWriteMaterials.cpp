// Stand-in shadow-write materials: names, type records and fragment lists.
#include "engine/materials/NiShadowWriteMaterials.h"

#include "engine/materials/NiMaterialFragmentNode.h"

const NiRTTI NiDirectionalShadowWriteMaterial::ms_RTTI("NiDirectionalShadowWriteMaterial",
                                                       &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiSpotShadowWriteMaterial::ms_RTTI("NiSpotShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiPointShadowWriteMaterial::ms_RTTI("NiPointShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);

NiFragmentNodeLibrary* NiCreateNamedFragmentLibrary(std::initializer_list<const char*> fragments)
{
    auto* library = new NiFragmentNodeLibrary;
    for (const char* fragment : fragments)
    {
        NiMaterialFragmentNodePtr node = new NiMaterialFragmentNode;
        node->SetName(fragment);
        library->AddNode(node);
    }
    return library;
}

NiDirectionalShadowWriteMaterial::NiDirectionalShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiNamedFragmentMaterial("NiDirectionalShadowWriteMaterial", library)
{
}

NiFragmentNodeLibrary* NiDirectionalShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return NiCreateNamedFragmentLibrary({"TransformPosition", "WriteDepthToColor", "WriteVSMDepthToColor"});
}

NiSpotShadowWriteMaterial::NiSpotShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiNamedFragmentMaterial("NiSpotShadowWriteMaterial", library)
{
}

NiFragmentNodeLibrary* NiSpotShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return NiCreateNamedFragmentLibrary({"TransformPosition", "WriteDepthToColor", "WriteVSMDepthToColor"});
}

NiPointShadowWriteMaterial::NiPointShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiNamedFragmentMaterial("NiPointShadowWriteMaterial", library)
{
}

NiFragmentNodeLibrary* NiPointShadowWriteMaterial::CreateMaterialNodeLibrary()
{
    return NiCreateNamedFragmentLibrary({"TransformPosition", "WriteDistanceToColor", "WriteDepthToColor"});
}
