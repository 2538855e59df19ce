// Start-up and shutdown of the material framework, which installs the standard material's maker and program
// caches.
#include "engine/materials/NiMaterialsLibrary.h"

#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiRenderer.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiStandardMaterial.h"

namespace
{
bool s_added = false;

NiMaterial* CreateStandardMaterial()
{
    NiPointer<NiFragmentNodeLibrary> library = NiStandardMaterial::CreateStandardNodeLibrary();
    auto* material = new NiStandardMaterial(library);
    material->AddDefaultFallbacks();
    return material;
}

// The standard material and the materials built like it (the shadow and blur materials).
bool IsFragment(const NiMaterial* material)
{
    return NiRTTI::Derives(material->GetRTTI(), &NiFragmentMaterial::ms_RTTI);
}

bool InstallProgramCaches(NiMaterial* material)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || material == nullptr || !IsFragment(material))
    {
        return false;
    }
    auto* standard = static_cast<NiFragmentMaterial*>(material);
    NiGPUProgramCache* vertexCache = nullptr;
    NiGPUProgramCache* pixelCache = nullptr;
    renderer->CreateMaterialGPUProgramCaches(
        standard->GetName(), standard->GetProgramVersion(NiFragmentMaterial::PROGRAM_VERTEX),
        standard->GetProgramVersion(NiFragmentMaterial::PROGRAM_PIXEL), vertexCache, pixelCache);
    // A renderer that makes no caches leaves the material without programs: it draws nothing.
    NiGPUProgramCachePtr holdVertex = vertexCache;
    NiGPUProgramCachePtr holdPixel = pixelCache;
    if (vertexCache == nullptr || pixelCache == nullptr)
    {
        return false;
    }
    standard->SetProgramCache(vertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
    standard->SetProgramCache(pixelCache, NiFragmentMaterial::PROGRAM_PIXEL);
    return true;
}
} // namespace

void NiMaterialsLibrary::StaticSetup()
{
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiMaterialsLibrary::Startup, &NiMaterialsLibrary::Shutdown);
    }
}

void NiMaterialsLibrary::Startup()
{
    NiSetStandardMaterialFactory(&CreateStandardMaterial, &InstallProgramCaches);
}

void NiMaterialsLibrary::Shutdown()
{
    NiSetStandardMaterialFactory(nullptr, nullptr);
}
