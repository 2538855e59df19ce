// Variance shadow technique: bilinear sampling and the two blur passes after a 2-D map is drawn.
#include "engine/scene/NiVSMShadowTechnique.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenFillingRenderView.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiShadowClickGenerator.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowMaterialServices.h"
#include "engine/scene/NiShadowRenderClick.h"

const NiRTTI NiVSMShadowTechnique::ms_RTTI("NiVSMShadowTechnique", &NiShadowTechnique::ms_RTTI);

namespace
{
// The quad of a screen-filling click's view, or null.
NiScreenElements* ScreenQuad(NiViewRenderClick* click)
{
    NiRenderView* head = click->GetRenderViews().GetHead();
    auto* view = NiRTTICast<NiScreenFillingRenderView>(head);
    return view != nullptr ? &view->GetScreenQuad() : nullptr;
}

NiTexturingProperty* QuadTexturing(NiScreenElements* quad)
{
    return quad != nullptr ? static_cast<NiTexturingProperty*>(quad->GetProperty(NiProperty::TEXTURING))
                           : nullptr;
}
} // namespace

NiVSMShadowTechnique::NiVSMShadowTechnique(const NiFixedString& name,
                                           const NiFixedString& directionalReadFragment,
                                           const NiFixedString& pointReadFragment,
                                           const NiFixedString& spotReadFragment,
                                           const NiFixedString& directionalWriteFragment,
                                           const NiFixedString& pointWriteFragment,
                                           const NiFixedString& spotWriteFragment, bool useDescription)
    : NiShadowTechnique(name, directionalReadFragment, pointReadFragment, spotReadFragment,
                        directionalWriteFragment, pointWriteFragment, spotWriteFragment, useDescription)
{
    m_kFormatPrefs.m_ePixelLayout = NiTexture::FormatPrefs::FLOAT_COLOR_64;
    m_kFormatPrefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    m_kFormatPrefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
}

NiVSMShadowTechnique::~NiVSMShadowTechnique()
{
    m_spBlurMaterial = nullptr;
    m_spBlurMaterialNodeLibrary = nullptr;
    m_spBlurRenderTargetGroup = nullptr;
    m_spBlurTexture = nullptr;
}

void NiVSMShadowTechnique::SetBlurKernelSize(int32_t size)
{
    // Kernels are even-sized.
    if (size % 2 != 0)
    {
        size -= 1;
    }
    if (size != m_iBlurKernelSize)
    {
        m_iBlurKernelSize = size;
        m_bSettingsChanged = true;
    }
}

void NiVSMShadowTechnique::PrepareShadowMap(NiShadowMap* map)
{
    if (map != nullptr)
    {
        map->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
    }
}

bool NiVSMShadowTechnique::SetupBlur(NiShadowMap* map)
{
    if (m_bBlurDisabled || map == nullptr || map->GetTexture() == nullptr)
    {
        return false;
    }
    NiRenderer* renderer = NiRenderer::GetRenderer();
    const float mapWidth = static_cast<float>(map->GetTexture()->GetWidth());
    const float mapHeight = static_cast<float>(map->GetTexture()->GetHeight());
    if (mapWidth > m_fBlurTextureWidth || mapHeight > m_fBlurTextureHeight)
    {
        m_fBlurTextureWidth = mapWidth;
        m_fBlurTextureHeight = mapHeight;
        m_spBlurTexture = nullptr;
        m_spBlurRenderTargetGroup = nullptr;
    }
    if (m_spBlurRenderTargetGroup == nullptr)
    {
        m_spBlurTexture =
            NiRenderedTexture::Create(renderer, static_cast<uint32_t>(m_fBlurTextureWidth),
                                      static_cast<uint32_t>(m_fBlurTextureHeight), m_kFormatPrefs, 0);
        if (m_spBlurTexture == nullptr)
        {
            return false;
        }
        m_spBlurRenderTargetGroup =
            NiRenderTargetGroup::Create(renderer, m_spBlurTexture->GetBuffer(), false, false);
        if (m_spBlurRenderTargetGroup == nullptr)
        {
            m_spBlurTexture = nullptr;
            return false;
        }
    }
    if (m_spBlurMaterial == nullptr)
    {
        NiShadowMaterialServices* services = ServiceSlot<NiShadowMaterialServices>::GetInstalled();
        if (services == nullptr ||
            !services->CreateVSMBlurMaterial(m_spBlurMaterialNodeLibrary, m_spBlurMaterial) ||
            m_spBlurMaterial == nullptr)
        {
            return false;
        }
    }
    return true;
}

void NiVSMShadowTechnique::AppendPostProcessRenderClicks(NiShadowMap* map,
                                                         NiShadowClickGenerator* clickGenerator)
{
    // Cube maps are not blurred.
    if (map == nullptr || clickGenerator == nullptr || map->GetMapType() != NiShadowMap::TYPE_SHADOWMAP ||
        m_iBlurKernelSize == 0 || map->GetRenderClick() == nullptr || !SetupBlur(map))
    {
        return;
    }
    const float u = static_cast<float>(map->GetTexture()->GetWidth()) / m_fBlurTextureWidth;
    const float v = static_cast<float>(map->GetTexture()->GetHeight()) / m_fBlurTextureHeight;

    // Into the used corner of the blur texture...
    NiViewRenderClick* first =
        clickGenerator->GetScreenFillingClick(map->GetTexture(), m_spBlurRenderTargetGroup, m_spBlurMaterial);
    if (first != nullptr)
    {
        first->SetViewport(NiRect<float>(0.0f, u, 1.0f, 1.0f - v));
        NiScreenElements* quad = ScreenQuad(first);
        if (NiTexturingProperty* texturing = QuadTexturing(quad); texturing != nullptr)
        {
            texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
        }
        if (quad != nullptr)
        {
            if (m_bSettingsChanged)
            {
                quad->SetMaterialNeedsUpdate(true);
            }
            quad->UpdateProperties();
        }
        NiShadowManager::AppendRenderClick(first);
    }
    // ...and back into the map, reading only that corner.
    NiViewRenderClick* second = clickGenerator->GetScreenFillingClick(
        m_spBlurTexture, map->GetRenderClick()->GetRenderTargetGroup(), m_spBlurMaterial);
    if (second != nullptr)
    {
        NiScreenElements* quad = ScreenQuad(second);
        NiTexturingProperty* texturing = QuadTexturing(quad);
        if (texturing != nullptr)
        {
            texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
            if (NiTexturingProperty::Map* base = texturing->GetBaseMap(); base != nullptr)
            {
                if (base->GetTextureTransform() == nullptr)
                {
                    base->SetTextureTransform(new NiTextureTransform);
                }
                base->GetTextureTransform()->SetScale(NiPoint2(u, -v));
            }
        }
        if (quad != nullptr)
        {
            if (m_bSettingsChanged)
            {
                quad->SetMaterialNeedsUpdate(true);
            }
            quad->UpdateProperties();
        }
        NiShadowManager::AppendRenderClick(second);
    }
    m_bSettingsChanged = false;
}
