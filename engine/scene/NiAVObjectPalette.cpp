// The abstract object palette: type record, viewer header, and no stream fields of its own.
#include "engine/scene/NiAVObjectPalette.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiAVObjectPalette, NiObject);

void NiAVObjectPalette::LinkObject(NiStream&) {}

void NiAVObjectPalette::SaveBinary(NiStream&) {}

void NiAVObjectPalette::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAVObjectPalette"));
}
