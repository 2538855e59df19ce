// Screen textures: the rectangle list, its scene-file form, comparison and cloning.
#include "engine/scene/NiScreenTexture.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"

#include <cstring>

NiImplementRTTI(NiScreenTexture, NiObject);

namespace
{
constexpr uint32_t kRectBytesInFile = 6 * 2 + 4 * 4;
}

NiScreenTexture::NiScreenTexture() = default;

NiScreenTexture::NiScreenTexture(NiTexture* texture) : m_spTexProp(new NiTexturingProperty)
{
    m_spTexProp->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    m_spTexProp->SetBaseTexture(texture);
    m_spTexProp->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
}

NiScreenTexture::~NiScreenTexture()
{
    if (NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled())
    {
        renderer->PurgeScreenTextureRendererData(this);
    }
    m_spTexProp = nullptr;
    NiFree(m_pkRects);
}

bool NiScreenTexture::Reserve(uint32_t count)
{
    if (count <= m_uiCapacity)
    {
        return true;
    }
    uint32_t capacity = m_uiCapacity == 0 ? 1 : m_uiCapacity;
    while (capacity < count)
    {
        capacity *= 2;
    }
    auto* rects = static_cast<ScreenRect*>(NiRealloc(m_pkRects, sizeof(ScreenRect) * capacity));
    if (!rects)
    {
        return false;
    }
    m_pkRects = rects;
    m_uiCapacity = capacity;
    return true;
}

int32_t NiScreenTexture::AddScreenRect(int16_t top, int16_t left, uint16_t width, uint16_t height,
                                       uint16_t texTop, uint16_t texLeft, const NiColorA& color)
{
    if (m_uiCount >= 0x7FFFFFFF || !Reserve(m_uiCount + 1))
    {
        return -1;
    }
    ScreenRect& rect = m_pkRects[m_uiCount];
    rect = ScreenRect{top, left, width, height, texTop, texLeft, color};
    return static_cast<int32_t>(m_uiCount++);
}

void NiScreenTexture::RemoveScreenRect(uint32_t index)
{
    if (index >= m_uiCount)
    {
        return;
    }
    std::memmove(m_pkRects + index, m_pkRects + index + 1, sizeof(ScreenRect) * (m_uiCount - index - 1));
    --m_uiCount;
}

NiScreenTexture::ScreenRect* NiScreenTexture::GetScreenRect(uint32_t index) const
{
    return index < m_uiCount ? m_pkRects + index : nullptr;
}

void NiScreenTexture::Draw()
{
    if (NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled())
    {
        renderer->RenderScreenTexture(this);
    }
}

NiObject* NiScreenTexture::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiScreenTexture;
    cloning.GetCloneMap().SetAt(this, clone);
    if (m_uiCount != 0 && clone->Reserve(m_uiCount))
    {
        std::memcpy(clone->m_pkRects, m_pkRects, sizeof(ScreenRect) * m_uiCount);
        clone->m_uiCount = m_uiCount;
    }
    clone->m_spTexProp = m_spTexProp;
    clone->m_usDirtyFlags = m_usDirtyFlags;
    return clone;
}

void NiScreenTexture::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    m_uiCount = 0;
    uint32_t count = 0;
    stream.Read(count);
    if (uint64_t{count} * kRectBytesInFile > stream.GetRemainingInput() || !Reserve(count))
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        ScreenRect& rect = m_pkRects[i];
        rect = ScreenRect();
        stream.Read(rect.m_sPixTop);
        stream.Read(rect.m_sPixLeft);
        stream.Read(rect.m_usPixWidth);
        stream.Read(rect.m_usPixHeight);
        stream.Read(rect.m_usTexTop);
        stream.Read(rect.m_usTexLeft);
        stream.Read(rect.m_kColor.r);
        stream.Read(rect.m_kColor.g);
        stream.Read(rect.m_kColor.b);
        stream.Read(rect.m_kColor.a);
        m_uiCount = i + 1;
    }
    stream.ReadLinkID();
}

void NiScreenTexture::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spTexProp = NiDynamicCast(NiTexturingProperty, stream.GetObjectFromLinkID());
}

bool NiScreenTexture::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spTexProp != nullptr)
    {
        m_spTexProp->RegisterStreamables(stream);
    }
    return true;
}

void NiScreenTexture::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiCount);
    for (uint32_t i = 0; i < m_uiCount; ++i)
    {
        const ScreenRect& rect = m_pkRects[i];
        stream.Write(rect.m_sPixTop);
        stream.Write(rect.m_sPixLeft);
        stream.Write(rect.m_usPixWidth);
        stream.Write(rect.m_usPixHeight);
        stream.Write(rect.m_usTexTop);
        stream.Write(rect.m_usTexLeft);
        stream.Write(rect.m_kColor.r);
        stream.Write(rect.m_kColor.g);
        stream.Write(rect.m_kColor.b);
        stream.Write(rect.m_kColor.a);
    }
    stream.SaveLinkID(m_spTexProp);
}

bool NiScreenTexture::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiScreenTexture*>(object);
    if (m_uiCount != other->m_uiCount)
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiCount; ++i)
    {
        const ScreenRect& a = m_pkRects[i];
        const ScreenRect& b = other->m_pkRects[i];
        if (a.m_sPixTop != b.m_sPixTop || a.m_sPixLeft != b.m_sPixLeft || a.m_usPixWidth != b.m_usPixWidth ||
            a.m_usPixHeight != b.m_usPixHeight || a.m_usTexTop != b.m_usTexTop ||
            a.m_usTexLeft != b.m_usTexLeft || !(a.m_kColor == b.m_kColor))
        {
            return false;
        }
    }
    if (m_spTexProp == nullptr || other->m_spTexProp == nullptr)
    {
        return m_spTexProp == other->m_spTexProp;
    }
    return m_spTexProp->IsEqual(other->m_spTexProp);
}
