// Shadow render clicks: the casters' face culling set for the pass and the render-needed bit
// cleared once the map is drawn.
#include "engine/scene/NiShadowRenderClick.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiShadowGenerator.h"

const NiRTTI NiShadowRenderClick::ms_RTTI("NiShadowRenderClick", &NiViewRenderClick::ms_RTTI);

NiShadowRenderClick::NiShadowRenderClick()
{
    SetUseRendererBackgroundColor(false);
    SetBackgroundColor(NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
}

void NiShadowRenderClick::PerformRendering(int32_t frameNumber)
{
    if (NiRenderer* renderer = NiRenderer::GetRenderer())
    {
        renderer->SetShadowCasterBackfaces(m_pkGenerator != nullptr && m_pkGenerator->GetRenderBackfaces());
    }
    NiViewRenderClick::PerformRendering(frameNumber);
    SetRenderNeeded(false);
}
