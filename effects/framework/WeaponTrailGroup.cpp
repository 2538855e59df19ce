// A weapon trail's ribbon pool: making ribbons with their textures and drawing properties, and
// passing starts, stops, nodes, fading and updates to them.
#include "effects/framework/WeaponTrailGroup.h"

#include "effects/framework/DynamicEffectsManager.h"
#include "effects/framework/WeaponTrailTriShape.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/scene/NiDitherProperty.h"

NiImplementRTTI(WeaponTrailGroup, NiObject);

namespace
{
// The map of the named texture on the coordinate set, or null when it has no name or cannot be
// made.
NiTexturingProperty::Map* TrailMap(DynamicEffectsManager& owner, const WeaponTrailTexture& texture,
                                   uint32_t coordinateSet, uint32_t clamp)
{
    if (texture.m_kFileName.empty())
    {
        return nullptr;
    }
    NiSourceTexture* const source = owner.GetTexture(texture.m_kFileName.c_str());
    if (source == nullptr)
    {
        return nullptr;
    }
    return new NiTexturingProperty::Map(source, coordinateSet, clamp, NiTexturingProperty::FILTER_TRILERP);
}
} // namespace

WeaponTrailGroup::WeaponTrailGroup() = default;

WeaponTrailGroup::~WeaponTrailGroup()
{
    Detach();
}

void WeaponTrailGroup::Detach()
{
    for (const NiPointer<WeaponTrailTriShape>& ribbon : m_ribbons)
    {
        if (NiNode* const parent = ribbon->GetParent())
        {
            parent->DetachChild(ribbon);
        }
    }
    m_owner = nullptr;
}

WeaponTrailTriShape* WeaponTrailGroup::GetRibbon(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_ribbons.size())
    {
        return nullptr;
    }
    return m_ribbons[static_cast<size_t>(index)];
}

void WeaponTrailGroup::AddRibbon()
{
    NiPointer<WeaponTrailTriShape> ribbon = new WeaponTrailTriShape;
    ribbon->SetDefinition(&m_definition);
    ribbon->Initialize();
    if (m_owner != nullptr)
    {
        auto* const texturing = new NiTexturingProperty;
        texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
        if (NiTexturingProperty::Map* const base =
                TrailMap(*m_owner, m_definition.m_kBase, 0, NiTexturingProperty::CLAMP_S_CLAMP_T))
        {
            texturing->SetMap(NiTexturingProperty::BASE_INDEX, base);
        }
        if (NiTexturingProperty::Map* const detail =
                TrailMap(*m_owner, m_definition.m_kDetail, 1, NiTexturingProperty::WRAP_S_WRAP_T))
        {
            texturing->SetMap(NiTexturingProperty::DETAIL_INDEX, detail);
        }
        ribbon->AttachProperty(texturing);
    }

    auto* const stencil = new NiStencilProperty;
    stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
    ribbon->AttachProperty(stencil);
    auto* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    ribbon->AttachProperty(depth);
    auto* const alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    ribbon->AttachProperty(alpha);
    auto* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    ribbon->AttachProperty(vertexColours);
    auto* const dither = new NiDitherProperty;
    dither->SetDithering(true);
    ribbon->AttachProperty(dither);

    if (m_owner != nullptr && m_owner->GetRoot() != nullptr)
    {
        m_owner->GetRoot()->AttachChild(ribbon);
    }
    // The scene update, which the ribbon's own update by milliseconds hides.
    NiAVObject& scene = *ribbon;
    scene.Update(0.0f, true);
    scene.UpdateProperties();
    m_ribbons.push_back(ribbon);
}

int32_t WeaponTrailGroup::Start(float seconds, int flag)
{
    for (size_t i = 0; i < m_ribbons.size(); ++i)
    {
        if (!m_ribbons[i]->IsActive())
        {
            m_ribbons[i]->Start(seconds, flag);
            return static_cast<int32_t>(i);
        }
    }
    const size_t first = m_ribbons.size();
    AddRibbon();
    AddRibbon();
    if (first >= m_ribbons.size())
    {
        return -1;
    }
    m_ribbons[first]->Start(seconds, flag);
    return static_cast<int32_t>(first);
}

bool WeaponTrailGroup::Stop(int32_t index)
{
    if (WeaponTrailTriShape* const ribbon = GetRibbon(index))
    {
        return ribbon->Stop();
    }
    return false;
}

void WeaponTrailGroup::AttachNodes(int32_t index, NiAVObject* nodeA, NiAVObject* nodeB)
{
    if (WeaponTrailTriShape* const ribbon = GetRibbon(index))
    {
        ribbon->AttachNodes(nodeA, nodeB);
    }
}

void WeaponTrailGroup::SetFading(int32_t index, bool fading)
{
    if (WeaponTrailTriShape* const ribbon = GetRibbon(index))
    {
        ribbon->SetFading(fading);
    }
}

void WeaponTrailGroup::Update(uint32_t elapsedMs)
{
    for (const NiPointer<WeaponTrailTriShape>& ribbon : m_ribbons)
    {
        ribbon->Update(elapsedMs);
    }
}
