// The click-generator base: its name and the screen-filling clicks that are reused, in order,
// from frame to frame.
#include "engine/scene/NiShadowClickGenerator.h"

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
