// Render-view base: type record and the default view name.
#include "engine/core/NiRenderView.h"

const NiRTTI NiRenderView::ms_RTTI("NiRenderView", nullptr);
NiFixedString NiRenderView::ms_kDefaultName;

NiRenderView::NiRenderView() : m_kName(ms_kDefaultName) {}

void NiRenderView::CreateDefaultName()
{
    ms_kDefaultName = "Render View";
}

void NiRenderView::ReleaseDefaultName()
{
    ms_kDefaultName = static_cast<const char*>(nullptr);
}
