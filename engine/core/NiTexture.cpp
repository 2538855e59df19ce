// Texture base: the global texture list and the renderer record's lifetime.
#include "engine/core/NiTexture.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTexture, NiObjectNET);

namespace
{
NiCriticalSection s_textureListLock;
NiTexture* s_textureHead = nullptr;
NiTexture* s_textureTail = nullptr;

void DeleteRendererData(NiTextureRendererData* data)
{
    if (data == nullptr)
    {
        return;
    }
    // Only a renderer makes these records, so one is current to delete them.
    if (NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled())
    {
        renderer->DeleteRendererData(data);
    }
}
} // namespace

NiTexture::NiTexture()
{
    NiCriticalSectionGuard guard(s_textureListLock);
    m_pkPrev = s_textureTail;
    if (s_textureTail != nullptr)
    {
        s_textureTail->m_pkNext = this;
    }
    else
    {
        s_textureHead = this;
    }
    s_textureTail = this;
}

NiTexture::~NiTexture()
{
    DeleteRendererData(m_pkRendererData);
    m_pkRendererData = nullptr;
    NiCriticalSectionGuard guard(s_textureListLock);
    (m_pkPrev != nullptr ? m_pkPrev->m_pkNext : s_textureHead) = m_pkNext;
    (m_pkNext != nullptr ? m_pkNext->m_pkPrev : s_textureTail) = m_pkPrev;
}

NiTextureRendererData* NiTexture::CreateRendererDataHook(NiRenderer*)
{
    return nullptr;
}

void NiTexture::SetRendererData(NiTextureRendererData* data)
{
    if (data != m_pkRendererData)
    {
        DeleteRendererData(m_pkRendererData);
        m_pkRendererData = data;
    }
}

void NiTexture::LockTextureList()
{
    s_textureListLock.Lock();
}

void NiTexture::UnlockTextureList()
{
    s_textureListLock.Unlock();
}

NiTexture* NiTexture::GetListHead()
{
    return s_textureHead;
}

void NiTexture::LoadBinary(NiStream& stream)
{
    NiObjectNET::LoadBinary(stream);
}

void NiTexture::LinkObject(NiStream& stream)
{
    NiObjectNET::LinkObject(stream);
}

bool NiTexture::RegisterStreamables(NiStream& stream)
{
    return NiObjectNET::RegisterStreamables(stream);
}

void NiTexture::SaveBinary(NiStream& stream)
{
    NiObjectNET::SaveBinary(stream);
}

bool NiTexture::IsEqual(NiObject* object)
{
    return NiObjectNET::IsEqual(object);
}

void NiTexture::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObjectNET::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTexture"));
}
