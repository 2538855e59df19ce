// The Direct3D 9 persistent texture data: its stream creator, its stream identity and its
// comparison.
#include "engine/dx9/resources/NiDX9PersistentSrcTextureRendererData.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiDX9PersistentSrcTextureRendererData, NiPersistentSrcTextureRendererData);

namespace
{
constexpr const char* kEngineClassName = "NiPersistentSrcTextureRendererData";
}

NiObject* NiDX9PersistentSrcTextureRendererData::CreateObject()
{
    return new NiDX9PersistentSrcTextureRendererData;
}

NiObject* NiDX9PersistentSrcTextureRendererData::CreateEngineObject()
{
    return new NiPersistentSrcTextureRendererData;
}

void NiDX9PersistentSrcTextureRendererData::RegisterLoader()
{
    NiStream::UnregisterLoader(kEngineClassName);
    NiStream::RegisterLoader(kEngineClassName, &CreateObject);
}

void NiDX9PersistentSrcTextureRendererData::RestoreEngineLoader()
{
    NiStream::UnregisterLoader(kEngineClassName);
    NiStream::RegisterLoader(kEngineClassName, &CreateEngineObject);
}

const NiRTTI* NiDX9PersistentSrcTextureRendererData::GetStreamableRTTI() const
{
    return &NiPersistentSrcTextureRendererData::ms_RTTI;
}

bool NiDX9PersistentSrcTextureRendererData::IsEqual(NiObject* object)
{
    return NiIsKindOf(&ms_RTTI, object) && NiPersistentSrcTextureRendererData::IsEqual(object);
}

void NiDX9PersistentSrcTextureRendererData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPersistentSrcTextureRendererData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiDX9PersistentSrcTextureRendererData"));
}
