// The renderer-specific property: a default instance and clones, nothing streamed of its own.
#include "engine/scene/NiRendererSpecificProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiRendererSpecificProperty, NiProperty);

void NiRendererSpecificProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiRendererSpecificProperty);
}

NiObject* NiRendererSpecificProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiRendererSpecificProperty;
    CopyMembers(clone, cloning);
    return clone;
}

void NiRendererSpecificProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
}
