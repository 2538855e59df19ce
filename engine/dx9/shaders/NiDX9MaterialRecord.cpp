// The device copy of a material property's colours, rebuilt when the property changes.
#include "engine/dx9/shaders/NiDX9MaterialRecord.h"

#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"

namespace
{
plat::d3d9::ColorValue ToColorValue(const NiColor& color, float alpha)
{
    return {color.r, color.g, color.b, alpha};
}
} // namespace

void NiDX9MaterialRecord::Update(NiMaterialProperty* material, Slot& slot)
{
    if (material == nullptr)
    {
        UpdateDefault(slot);
        return;
    }
    auto* record = static_cast<NiDX9MaterialRecord*>(material->GetRendererData());
    if (record == nullptr)
    {
        record = new NiDX9MaterialRecord;
        material->SetRendererData(record);
        // A new record is filled even when the property's revision is 0.
        record->Refresh(*material);
        slot.m_bChanged = true;
    }
    else if (record->m_uiRevID != material->GetRevisionID())
    {
        record->Refresh(*material);
        slot.m_bChanged = true;
    }
    if (slot.m_pkCurrent != record)
    {
        slot.m_pkCurrent = record;
        slot.m_bChanged = true;
    }
}

void NiDX9MaterialRecord::UpdateDefault(Slot& slot)
{
    auto* material =
        NiDynamicCast(NiMaterialProperty, NiPropertyState::GetDefaultProperty(NiProperty::MATERIAL));
    if (material != nullptr)
    {
        Update(material, slot);
    }
}

void NiDX9MaterialRecord::Release(NiMaterialProperty* material, Slot& slot)
{
    if (material == nullptr)
    {
        return;
    }
    auto* record = static_cast<NiDX9MaterialRecord*>(material->GetRendererData());
    material->SetRendererData(nullptr);
    if (record == nullptr)
    {
        return;
    }
    if (slot.m_pkCurrent == record)
    {
        slot.m_pkCurrent = nullptr;
    }
    delete record;
}

void NiDX9MaterialRecord::Refresh(const NiMaterialProperty& material)
{
    const float alpha = material.GetAlpha();
    m_kMaterial.diffuse = ToColorValue(material.GetDiffuseColor(), alpha);
    m_kMaterial.ambient = ToColorValue(material.GetAmbientColor(), alpha);
    m_kMaterial.specular = ToColorValue(material.GetSpecularColor(), alpha);
    m_kMaterial.emissive = ToColorValue(material.GetEmittance(), alpha);
    m_kMaterial.power = material.GetShineness();
    m_uiRevID = material.GetRevisionID();
}
