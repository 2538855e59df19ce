// The click-generator base: its name and the screen-filling clicks that are reused, in order,
// from frame to frame.
#include "engine/scene/NiShadowClickGenerator.h"

#include "engine/core/NiMaterial.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenFillingRenderView.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"

const NiRTTI NiShadowClickGenerator::ms_RTTI("NiShadowClickGenerator", nullptr);

NiShadowClickGenerator::NiShadowClickGenerator(const NiFixedString& name) : m_kName(name) {}

NiShadowClickGenerator::~NiShadowClickGenerator()
{
    m_kScreenFillingClicks.clear();
}

void NiShadowClickGenerator::ReleaseScreenFillingClicks()
{
    for (const NiViewRenderClickPtr& click : m_kScreenFillingClicks)
    {
        if (click != nullptr)
        {
            click->SetRenderTargetGroup(nullptr);
        }
    }
    m_uiNextScreenFillingClick = 0;
}

NiViewRenderClick* NiShadowClickGenerator::GetScreenFillingClick(NiTexture* texture,
                                                                 NiRenderTargetGroup* group,
                                                                 NiMaterial* material)
{
    if (m_uiNextScreenFillingClick >= m_kScreenFillingClicks.size())
    {
        NiViewRenderClickPtr click = new NiViewRenderClick;
        NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
        auto* texturing = new NiTexturingProperty;
        texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                          new NiTexturingProperty::Map(nullptr, 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                                       NiTexturingProperty::FILTER_BILERP));
        view->GetScreenQuad().AttachProperty(texturing);
        // Both faces: post-process passes draw through the shadow-write shader, whose culling is
        // the reverse of ordinary geometry's and would drop the quad, leaving the map cleared.
        auto* stencil = new NiStencilProperty;
        stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
        view->GetScreenQuad().AttachProperty(stencil);
        view->SetPropertiesChanged(true);
        click->AppendRenderView(view);
        click->SetClearMode(NiRenderer::CLEAR_ALL);
        m_kScreenFillingClicks.push_back(click);
    }
    NiViewRenderClick* click = m_kScreenFillingClicks[m_uiNextScreenFillingClick];
    // Every screen-filling click is made here with its one screen-filling view.
    auto* view = static_cast<NiScreenFillingRenderView*>(
        static_cast<NiRenderView*>(click->GetRenderViews().GetHead()));
    NiScreenElements& quad = view->GetScreenQuad();
    quad.ApplyAndSetActiveMaterial(material, NiMaterialInstance::kDefaultExtraData);
    auto* texturing = static_cast<NiTexturingProperty*>(quad.GetProperty(NiProperty::TEXTURING));
    if (texturing != nullptr && texturing->GetBaseMap() != nullptr)
    {
        texturing->GetBaseMap()->SetTexture(texture);
    }
    click->SetRenderTargetGroup(group);
    ++m_uiNextScreenFillingClick;
    return click;
}
