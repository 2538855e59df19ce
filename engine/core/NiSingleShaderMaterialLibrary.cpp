// The engine's single-shader material library.
#include "engine/core/NiSingleShaderMaterialLibrary.h"

#include "engine/core/NiSingleShaderMaterial.h"

namespace
{
NiMaterialLibraryPtr s_library;
}

NiSingleShaderMaterialLibrary::NiSingleShaderMaterialLibrary() : NiMaterialLibrary(NiFixedString(kName)) {}

NiMaterial* NiSingleShaderMaterialLibrary::CreateMaterial(const NiFixedString& name)
{
    return NiSingleShaderMaterial::Create(name);
}

void NiSingleShaderMaterialLibrary::StaticStartup()
{
    s_library = new NiSingleShaderMaterialLibrary;
}

void NiSingleShaderMaterialLibrary::StaticShutdown()
{
    s_library = nullptr;
}

NiSingleShaderMaterialLibrary* NiSingleShaderMaterialLibrary::GetInstance()
{
    return static_cast<NiSingleShaderMaterialLibrary*>(static_cast<NiMaterialLibrary*>(s_library));
}
