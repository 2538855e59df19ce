// String palette: offsets into a character block, its file block and equality.
#include "engine/animation/NiStringPalette.h"

#include "engine/core/NiStream.h"

#include <cstring>

NiImplementRTTI(NiStringPalette, NiObject);

uint32_t NiStringPalette::AddString(const char* text)
{
    const uint32_t length = text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
    const uint32_t needed = m_uiLength + length + 1;
    if (needed > m_uiAllocatedSize)
    {
        uint32_t size = m_uiAllocatedSize == 0 ? 64 : m_uiAllocatedSize;
        while (size < needed)
        {
            size *= 2;
        }
        auto buffer = std::make_unique<char[]>(size);
        if (m_uiLength != 0)
        {
            std::memcpy(buffer.get(), m_pcBuffer.get(), m_uiLength);
        }
        m_pcBuffer = std::move(buffer);
        m_uiAllocatedSize = size;
    }
    const uint32_t offset = m_uiLength;
    if (length != 0)
    {
        std::memcpy(m_pcBuffer.get() + offset, text, length);
    }
    m_pcBuffer[offset + length] = '\0';
    m_uiLength = needed;
    return offset;
}

bool NiStringPalette::IsValidOffset(uint32_t offset) const
{
    if (offset == kNullOffset)
    {
        return true;
    }
    const uint32_t size = m_uiLength < m_uiAllocatedSize ? m_uiLength : m_uiAllocatedSize;
    if (m_pcBuffer == nullptr || offset >= size)
    {
        return false;
    }
    return std::memchr(m_pcBuffer.get() + offset, '\0', size - offset) != nullptr;
}

const char* NiStringPalette::GetString(uint32_t offset) const
{
    if (offset == kNullOffset || !IsValidOffset(offset))
    {
        return nullptr;
    }
    return m_pcBuffer.get() + offset;
}

NiObject* NiStringPalette::CreateClone(NiCloningProcess&)
{
    // Clones share the palette.
    return this;
}

void NiStringPalette::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint32_t size = 0;
    stream.Read(size);
    m_pcBuffer.reset();
    m_uiAllocatedSize = 0;
    m_uiLength = 0;
    if (size != 0 && !stream.IsCorrupt())
    {
        if (size > stream.GetRemainingInput())
        {
            stream.MarkCorrupt();
            return;
        }
        m_pcBuffer = std::make_unique<char[]>(size);
        stream.ReadArray(m_pcBuffer.get(), size);
        m_uiAllocatedSize = size;
    }
    stream.Read(m_uiLength);
}

void NiStringPalette::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    const uint32_t size = m_uiLength < m_uiAllocatedSize ? m_uiLength : m_uiAllocatedSize;
    stream.Write(size);
    if (size != 0)
    {
        stream.WriteArray(m_pcBuffer.get(), size);
    }
    stream.Write(m_uiLength);
}

bool NiStringPalette::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiStringPalette*>(object);
    if (other->m_uiAllocatedSize != m_uiAllocatedSize || other->m_uiLength != m_uiLength)
    {
        return false;
    }
    return m_uiAllocatedSize == 0 ||
           std::memcmp(m_pcBuffer.get(), other->m_pcBuffer.get(), m_uiAllocatedSize) == 0;
}
