// Stand-in generated-shader material: library and working directory only.
#include "engine/materials/NiFragmentMaterial.h"

const NiRTTI NiFragmentMaterial::ms_RTTI("NiFragmentMaterial", &NiMaterial::ms_RTTI);

NiFragmentMaterial::NiFragmentMaterial(NiFragmentNodeLibrary* library, const NiFixedString& name)
    : NiMaterial(name), m_spLibrary(library)
{
}

NiFragmentMaterial::~NiFragmentMaterial() = default;

bool NiFragmentMaterial::IsShaderCurrent(NiShader* shader, NiGeometry*, NiSkinInstance*, NiPropertyState*,
                                         NiDynamicEffectState*, uint32_t)
{
    return shader == nullptr;
}

NiShader* NiFragmentMaterial::GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*,
                                               NiDynamicEffectState*, uint32_t)
{
    return nullptr;
}

void NiFragmentMaterial::SetWorkingDirectory(const char* path)
{
    m_kWorkingDirectory = path;
}

bool NiFragmentMaterial::IsFragmentMaterial(const NiMaterial* material)
{
    for (const NiRTTI* rtti = material != nullptr ? material->GetRTTI() : nullptr; rtti != nullptr;
         rtti = rtti->GetBaseRTTI())
    {
        if (rtti == &ms_RTTI)
        {
            return true;
        }
    }
    return false;
}
