// Shadow material services over the framework's shadow-write and blur materials.
#include "engine/materials/NiShadowMaterials.h"

#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiShadowWriteMaterials.h"
#include "engine/materials/shadow/NiVSMBlurMaterial.h"

#include "engine/core/NiMaterial.h"

bool NiShadowMaterials::IsFragmentMaterial(const NiMaterial* material) const
{
    return NiFragmentMaterial::IsFragmentMaterial(material);
}

NiMaterial* NiShadowMaterials::CreateShadowWriteMaterial(uint32_t lightIndex)
{
    NiShadowWriteMaterial* material = nullptr;
    switch (lightIndex)
    {
    case 0:
        material = new NiDirectionalShadowWriteMaterial(NiCreateDirectionalShadowWriteNodeLibrary());
        break;
    case 1:
        material = new NiPointShadowWriteMaterial(NiCreatePointShadowWriteNodeLibrary());
        break;
    case 2:
        material = new NiSpotShadowWriteMaterial(NiCreateSpotShadowWriteNodeLibrary());
        break;
    default:
        return nullptr;
    }
    // A renderer made before the shadow manager started gives the caches now; one made later
    // gives them at its creation.
    NiInstallStandardMaterialProgramCaches(material);
    return material;
}

bool NiShadowMaterials::CreateVSMBlurMaterial(NiPointer<NiRefObject>& nodeLibrary, NiMaterialPtr& material)
{
    NiFragmentNodeLibraryPtr library = NiCreateVSMBlurNodeLibrary();
    nodeLibrary = static_cast<NiFragmentNodeLibrary*>(library);
    NiPointer<NiVSMBlurMaterial> blur = new NiVSMBlurMaterial(library);
    material = static_cast<NiVSMBlurMaterial*>(blur);
    // The renderer's default caches; without a renderer the material makes no programs.
    if (NiRenderer* renderer = NiRenderer::GetRenderer())
    {
        NiGPUProgramCache* vertexCache = nullptr;
        NiGPUProgramCache* pixelCache = nullptr;
        renderer->CreateMaterialGPUProgramCaches(
            blur->GetName(), blur->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX),
            blur->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), vertexCache, pixelCache);
        NiGPUProgramCachePtr holdVertex = vertexCache;
        NiGPUProgramCachePtr holdPixel = pixelCache;
        if (vertexCache != nullptr && pixelCache != nullptr)
        {
            blur->SetProgramCache(vertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
            blur->SetProgramCache(pixelCache, NiFragmentMaterial::PROGRAM_PIXEL);
        }
    }
    return true;
}

namespace
{
NiShadowMaterials s_shadowMaterialServices;
} // namespace

void NiShadowMaterials::Install()
{
    ServiceSlot<NiShadowMaterialServices>::Install(&s_shadowMaterialServices);
}

void NiShadowMaterials::Uninstall()
{
    ServiceSlot<NiShadowMaterialServices>::Remove(&s_shadowMaterialServices);
}
