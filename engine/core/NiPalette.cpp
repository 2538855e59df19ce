// Palettes: construction and assignment with revisions, the global list and streaming.
#include "engine/core/NiPalette.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiPalette, NiObject);

namespace
{
NiCriticalSection s_listLock;
NiPalette* s_head = nullptr;
NiPalette* s_tail = nullptr;
} // namespace

NiPalette::NiPalette()
{
    AddToList();
}

NiPalette::NiPalette(uint32_t entries, bool hasAlpha) : m_bAlpha(hasAlpha)
{
    AddToList();
    Resize(entries);
    Notify();
}

NiPalette::NiPalette(uint32_t entries, bool hasAlpha, const PaletteEntry* colours) : m_bAlpha(hasAlpha)
{
    AddToList();
    Resize(entries);
    if (colours != nullptr && m_pkPalette != nullptr)
    {
        std::memcpy(m_pkPalette, colours, sizeof(PaletteEntry) * m_uiEntries);
    }
    Notify();
}

NiPalette::NiPalette(const NiPalette& other) : NiObject(), m_bAlpha(other.m_bAlpha)
{
    AddToList();
    Resize(other.m_uiEntries);
    if (m_pkPalette != nullptr)
    {
        std::memcpy(m_pkPalette, other.m_pkPalette, sizeof(PaletteEntry) * m_uiEntries);
    }
    Notify();
}

NiPalette& NiPalette::operator=(const NiPalette& other)
{
    if (this == &other)
    {
        return *this;
    }
    SetRendererData(nullptr);
    m_bAlpha = other.m_bAlpha;
    m_uiRevID = 1;
    if (m_uiEntries != other.m_uiEntries)
    {
        Resize(other.m_uiEntries);
    }
    if (m_pkPalette != nullptr)
    {
        std::memcpy(m_pkPalette, other.m_pkPalette, sizeof(PaletteEntry) * m_uiEntries);
    }
    return *this;
}

NiPalette::~NiPalette()
{
    delete m_pkRendererData;
    NiFree(m_pkPalette);
    NiCriticalSectionGuard guard(s_listLock);
    (m_pkPrev != nullptr ? m_pkPrev->m_pkNext : s_head) = m_pkNext;
    (m_pkNext != nullptr ? m_pkNext->m_pkPrev : s_tail) = m_pkPrev;
}

void NiPalette::AddToList()
{
    NiCriticalSectionGuard guard(s_listLock);
    m_pkNext = s_head;
    if (s_head != nullptr)
    {
        s_head->m_pkPrev = this;
    }
    else
    {
        s_tail = this;
    }
    s_head = this;
}

NiPalette* NiPalette::GetListHead()
{
    NiCriticalSectionGuard guard(s_listLock);
    return s_head;
}

void NiPalette::Resize(uint32_t entries)
{
    NiFree(m_pkPalette);
    m_pkPalette = nullptr;
    m_uiEntries = 0;
    if (entries != 0)
    {
        m_pkPalette = static_cast<PaletteEntry*>(NiMalloc(sizeof(PaletteEntry) * entries));
        if (m_pkPalette != nullptr)
        {
            std::memset(m_pkPalette, 0, sizeof(PaletteEntry) * entries);
            m_uiEntries = entries;
        }
    }
}

void NiPalette::Notify()
{
    if (NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled())
    {
        renderer->NotifyPalette(this);
    }
}

void NiPalette::SetRendererData(RendererData* data)
{
    if (data != m_pkRendererData)
    {
        delete m_pkRendererData;
        m_pkRendererData = data;
    }
}

void NiPalette::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint8_t alpha = 0;
    uint32_t entries = 0;
    stream.Read(alpha);
    stream.Read(entries);
    m_bAlpha = alpha != 0;
    // Four bytes per entry must be present.
    if (entries > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return;
    }
    if (entries != m_uiEntries)
    {
        Resize(entries);
    }
    if (m_pkPalette != nullptr)
    {
        stream.ReadRaw(m_pkPalette, m_uiEntries * 4, 1);
    }
    Notify();
}

void NiPalette::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
}

bool NiPalette::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiPalette::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bAlpha ? 1 : 0));
    stream.Write(m_uiEntries);
    if (m_uiEntries != 0)
    {
        stream.WriteRaw(m_pkPalette, m_uiEntries * 4, 1);
    }
}

bool NiPalette::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiPalette*>(object);
    return m_bAlpha == other->m_bAlpha && m_uiEntries == other->m_uiEntries &&
           (m_uiEntries == 0 || std::memcmp(m_pkPalette, other->m_pkPalette, m_uiEntries * 4) == 0);
}

void NiPalette::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPalette"));
}
