// Material resources: copies and the object-type names.
#include "engine/core/NiMaterialResource.h"

NiMaterialResource* NiMaterialResource::Clone() const
{
    auto* clone = new NiMaterialResource;
    clone->m_kType = m_kType;
    clone->m_kSemantic = m_kSemantic;
    clone->m_kLabel = m_kLabel;
    clone->m_kVariable = m_kVariable;
    clone->m_kDefaultValue = m_kDefaultValue;
    clone->m_uiCount = m_uiCount;
    clone->m_uiSource = m_uiSource;
    clone->m_uiObjectIndex = m_uiObjectIndex;
    clone->m_uiObjectType = m_uiObjectType;
    return clone;
}

const char* NiMaterialResource::GetObjectTypeName(uint32_t objectType)
{
    switch (objectType)
    {
    case OT_GENERALLIGHT:
        return "GeneralLight";
    case OT_POINTLIGHT:
        return "PointLight";
    case OT_DIRECTIONALLIGHT:
        return "DirectionalLight";
    case OT_SPOTLIGHT:
        return "SpotLight";
    case OT_ENVIRONMENTMAP:
        return "EnvironmentMap";
    case OT_PROJECTEDSHADOWMAP:
        return "ProjectedShadowMap";
    case OT_PROJECTEDLIGHTMAP:
        return "ProjectedLightMap";
    case OT_FOGMAP:
        return "FogMap";
    default:
        return nullptr;
    }
}
