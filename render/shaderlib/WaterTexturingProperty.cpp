// The water texturing property's maps and transforms.
#include "render/shaderlib/WaterTexturingProperty.h"

#include "engine/core/NiTextureTransform.h"

NiImplementRTTI(WaterTexturingProperty, NiTexturingProperty);

namespace
{
template <class T> void Replace(T*& slot, T* value)
{
    if (slot != value)
    {
        delete slot;
        slot = value;
    }
}
} // namespace

WaterTexturingProperty::WaterTexturingProperty() : m_spReflectionColorSpace(GetSRGBColorSpace()) {}

WaterTexturingProperty::~WaterTexturingProperty()
{
    Replace<Map>(m_pkDiffuseMap, nullptr);
    Replace<Map>(m_pkDetailMap, nullptr);
    Replace<Map>(m_pkNormalMap, nullptr);
    Replace<Map>(m_pkReflectionMap, nullptr);
    Replace<NiTextureTransform>(m_pkBaseTransform, nullptr);
    Replace<NiTextureTransform>(m_pkDetailTransform, nullptr);
}

NiObject* WaterTexturingProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new WaterTexturingProperty;
    CopyMembers(clone, cloning);
    clone->SetDiffuseMap(m_pkDiffuseMap != nullptr ? m_pkDiffuseMap->Clone() : nullptr);
    clone->SetWaterDetailMap(m_pkDetailMap != nullptr ? m_pkDetailMap->Clone() : nullptr);
    clone->SetWaterNormalMap(m_pkNormalMap != nullptr ? m_pkNormalMap->Clone() : nullptr);
    clone->SetReflectionMap(m_pkReflectionMap != nullptr ? m_pkReflectionMap->Clone() : nullptr);
    clone->m_uiReserved = m_uiReserved;
    clone->SetBaseTransform(m_pkBaseTransform != nullptr ? new NiTextureTransform(*m_pkBaseTransform)
                                                         : nullptr);
    clone->SetDetailTransform(m_pkDetailTransform != nullptr ? new NiTextureTransform(*m_pkDetailTransform)
                                                             : nullptr);
    clone->m_spReflectionColorSpace = m_spReflectionColorSpace;
    clone->m_iBodyMode = m_iBodyMode;
    return clone;
}

void WaterTexturingProperty::SetDiffuseMap(Map* map)
{
    Replace(m_pkDiffuseMap, map);
}

void WaterTexturingProperty::SetWaterDetailMap(Map* map)
{
    Replace(m_pkDetailMap, map);
}

void WaterTexturingProperty::SetWaterNormalMap(Map* map)
{
    Replace(m_pkNormalMap, map);
}

void WaterTexturingProperty::SetReflectionMap(Map* map)
{
    Replace(m_pkReflectionMap, map);
}

void WaterTexturingProperty::SetBaseTransform(NiTextureTransform* transform)
{
    Replace(m_pkBaseTransform, transform);
}

void WaterTexturingProperty::SetDetailTransform(NiTextureTransform* transform)
{
    Replace(m_pkDetailTransform, transform);
}
