// Shadow click validation: a shadow click is drawn when some node its light affects is in the
// main camera's view.
#include "engine/scene/NiShadowClickValidator.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/scene/NiShadowRenderClick.h"

const NiRTTI NiShadowClickValidator::ms_RTTI("NiShadowClickValidator", &NiRenderClickValidator::ms_RTTI);

namespace
{
// Clicks are not scene objects, so the kind test walks their type records here.
bool IsShadowClick(const NiRenderClick* click)
{
    return NiRTTI::Derives(click->GetRTTI(), &NiShadowRenderClick::ms_RTTI);
}
} // namespace

NiShadowClickValidator::NiShadowClickValidator() = default;

NiShadowClickValidator::~NiShadowClickValidator()
{
    m_spCuller = nullptr;
    m_spCamera = nullptr;
}

bool NiShadowClickValidator::ValidateClick(NiRenderClick* click, uint32_t)
{
    if (click == nullptr || !IsShadowClick(click))
    {
        return true;
    }
    auto* shadowClick = static_cast<NiShadowRenderClick*>(click);
    if (shadowClick->GetAlwaysRender() || m_spCamera == nullptr || m_spCuller == nullptr)
    {
        shadowClick->SetRenderNeeded(true);
        return true;
    }
    // A click without a generator or light casts no shadow anyone could see.
    NiShadowGenerator* generator = shadowClick->GetGenerator();
    NiDynamicEffect* light = generator != nullptr ? generator->GetAssignedDynamicEffect() : nullptr;
    if (light == nullptr)
    {
        return false;
    }
    m_kVisible.RemoveAll();
    const NiDynamicEffect::NodeList& affected = light->GetAffectedNodeList();
    for (NiTListIterator pos = affected.GetHeadPos(); pos != nullptr; pos = affected.GetNextPos(pos))
    {
        NiNode* node = affected.Get(pos);
        if (node == nullptr)
        {
            continue;
        }
        m_spCuller->Cull(m_spCamera, node, &m_kVisible);
        if (m_kVisible.GetCount() != 0)
        {
            shadowClick->SetRenderNeeded(true);
            return true;
        }
    }
    return false;
}
