// Shadow material services over the framework's shadow-write and blur materials.
#include "engine/materials/NiShadowMaterials.h"

#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiShadowWriteMaterials.h"
#include "engine/materials/shadow/NiVSMBlurMaterial.h"

#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiRenderer.h"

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

void NiShadowMaterials::Install()
{
    static NiShadowMaterials s_services;
    NiShadowMaterialServices::Set(&s_services);
}

void NiShadowMaterials::Uninstall()
{
    NiShadowMaterialServices::Set(nullptr);
}
