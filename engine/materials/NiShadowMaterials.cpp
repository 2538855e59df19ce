// Shadow material services over the framework's shadow-write and blur materials.
#include "engine/materials/NiShadowMaterials.h"

#include "engine/materials/NiVSMBlurMaterial.h"
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiShadowWriteMaterials.h"

bool NiShadowMaterials::IsFragmentMaterial(const NiMaterial* material) const
{
    return NiFragmentMaterial::IsFragmentMaterial(material);
}

NiMaterial* NiShadowMaterials::CreateShadowWriteMaterial(uint32_t lightIndex)
{
    switch (lightIndex)
    {
    case 0:
        return new NiDirectionalShadowWriteMaterial(NiCreateDirectionalShadowWriteNodeLibrary());
    case 1:
        return new NiPointShadowWriteMaterial(NiCreatePointShadowWriteNodeLibrary());
    case 2:
        return new NiSpotShadowWriteMaterial(NiCreateSpotShadowWriteNodeLibrary());
    default:
        return nullptr;
    }
}

bool NiShadowMaterials::CreateVSMBlurMaterial(NiPointer<NiRefObject>& nodeLibrary, NiMaterialPtr& material)
{
    NiFragmentNodeLibraryPtr library = NiVSMBlurMaterial::CreateMaterialNodeLibrary();
    nodeLibrary = static_cast<NiFragmentNodeLibrary*>(library);
    material = new NiVSMBlurMaterial(library);
    return true;
}

void NiShadowMaterials::Install()
{
    static NiShadowMaterials s_services;
    NiShadowMaterialServices::Set(&s_services);
}

void NiShadowMaterials::Uninstall()
{
    NiShadowMaterialServices::Set(nullptr);
}
