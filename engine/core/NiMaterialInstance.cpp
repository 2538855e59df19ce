// Shader selection for one material of a geometry, cached until the geometry's states change.
#include "engine/core/NiMaterialInstance.h"

#include "engine/core/NiGeometry.h"

bool NiMaterialInstance::MustRevalidate(const NiGeometry* geometry) const
{
    const bool waiting = geometry != nullptr && geometry->GetDefaultMaterialNeedsUpdateFlag();
    return m_eNeedsUpdate == NEEDS_UPDATE || (m_eNeedsUpdate == UPDATED && waiting);
}

NiShader* NiMaterialInstance::GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin,
                                               NiPropertyState* propertyState,
                                               NiDynamicEffectState* effectState) const
{
    if (m_spCachedShader == nullptr || MustRevalidate(geometry))
    {
        return nullptr;
    }
    if (m_spMaterial == nullptr)
    {
        return m_spCachedShader;
    }
    return m_spMaterial->IsShaderCurrent(m_spCachedShader, geometry, skin, propertyState, effectState,
                                         m_uiMaterialExtraData)
               ? static_cast<NiShader*>(m_spCachedShader)
               : nullptr;
}

NiShader* NiMaterialInstance::ComputeShader(NiGeometry* geometry, NiSkinInstance* skin,
                                            NiPropertyState* propertyState, NiDynamicEffectState* effectState)
{
    if (m_spMaterial == nullptr)
    {
        return m_spCachedShader;
    }
    if (!MustRevalidate(geometry) && m_spCachedShader != nullptr)
    {
        m_eNeedsUpdate = UPDATED;
        return m_spCachedShader;
    }
    const bool current = m_spCachedShader != nullptr &&
                         m_spMaterial->IsShaderCurrent(m_spCachedShader, geometry, skin, propertyState,
                                                       effectState, m_uiMaterialExtraData);
    if (!current)
    {
        NiShader* shader =
            m_spMaterial->GetCurrentShader(geometry, skin, propertyState, effectState, m_uiMaterialExtraData);
        if (shader == nullptr)
        {
            return nullptr;
        }
        m_spCachedShader = shader;
        shader->SetupGeometry(geometry);
    }
    m_eNeedsUpdate = UPDATED;
    return m_spCachedShader;
}
