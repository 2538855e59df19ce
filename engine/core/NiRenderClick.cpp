// Render clicks: target-group selection with the background-colour rules and the callbacks
// around a pass.
#include "engine/core/NiRenderClick.h"

#include "engine/core/NiRenderClickValidator.h"
#include "engine/core/NiRenderer.h"

const NiRTTI NiRenderClick::ms_RTTI("NiRenderClick", nullptr);
const NiRTTI NiRenderClickValidator::ms_RTTI("NiRenderClickValidator", nullptr);
NiFixedString NiRenderClick::ms_kDefaultName;
NiFixedString NiRenderClick::ms_kRenderStepName;
NiFixedString NiRenderClick::ms_kRenderFrameName;

NiRenderClick::NiRenderClick() : m_kName(ms_kDefaultName) {}

NiRenderClick::~NiRenderClick() = default;

void NiRenderClick::SetValidator(NiRenderClickValidator* validator)
{
    m_spValidator = validator;
}

void NiRenderClick::CreateDefaultNames()
{
    ms_kDefaultName = "Render Click";
    ms_kRenderStepName = "Render Step";
    ms_kRenderFrameName = "Render Frame";
}

void NiRenderClick::ReleaseDefaultNames()
{
    ms_kDefaultName = static_cast<const char*>(nullptr);
    ms_kRenderStepName = static_cast<const char*>(nullptr);
    ms_kRenderFrameName = static_cast<const char*>(nullptr);
}

void NiRenderClick::Render(int32_t frameNumber)
{
    if (m_pfnPreProcessingCallback != nullptr &&
        !m_pfnPreProcessingCallback(this, m_pvPreProcessingCallbackData))
    {
        return;
    }
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer != nullptr)
    {
        NiRenderTargetGroup* target = m_spRenderTargetGroup;
        if (target == nullptr)
        {
            target = renderer->GetDefaultRenderTargetGroup();
        }
        NiRenderTargetGroup* current = renderer->GetCurrentRenderTargetGroup();
        const bool sameTarget = target == current;
        // With clear mode 0 on the current target, nothing is cleared and the colour is untouched.
        if (!sameTarget || m_uiClearMode != 0)
        {
            const bool useRendererColor = GetUseRendererBackgroundColor();
            const bool persistColor = GetPersistBackgroundColorToRenderer();
            NiColorA savedColor;
            if (!useRendererColor)
            {
                if (!persistColor)
                {
                    renderer->GetBackgroundColor(savedColor);
                }
                renderer->SetBackgroundColor(m_kBackgroundColor);
            }
            if (sameTarget)
            {
                renderer->ClearBuffer(&m_kViewport, m_uiClearMode);
            }
            else
            {
                if (current != nullptr)
                {
                    renderer->EndUsingRenderTargetGroup();
                }
                renderer->BeginUsingRenderTargetGroup(target, m_uiClearMode);
            }
            if (!useRendererColor && !persistColor)
            {
                renderer->SetBackgroundColor(savedColor);
            }
        }
    }
    PerformRendering(frameNumber);
    if (m_pfnPostProcessingCallback != nullptr)
    {
        m_pfnPostProcessingCallback(this, m_pvPostProcessingCallbackData);
    }
}
