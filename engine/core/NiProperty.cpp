// The property base: controller updates and the class's viewer header.
#include "engine/core/NiProperty.h"

#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiProperty, NiObjectNET);

void NiProperty::Update(float time)
{
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        controller->Update(time);
    }
}

void NiProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObjectNET::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiProperty"));
}
