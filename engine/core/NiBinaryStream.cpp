// Stream entry points over the installed read and write functions.
#include "engine/core/NiBinaryStream.h"

uint32_t NiBinaryStream::Read(void* buffer, uint32_t bytes)
{
    const uint32_t one = 1;
    return Read(buffer, bytes, &one, 1);
}

uint32_t NiBinaryStream::Read(void* buffer, uint32_t bytes, const uint32_t* componentSizes,
                              uint32_t componentCount)
{
    if (m_read == nullptr)
    {
        return 0;
    }
    const uint32_t moved = m_read(this, buffer, bytes, componentSizes, componentCount);
    m_absolutePosition += moved;
    return moved;
}

uint32_t NiBinaryStream::Write(const void* buffer, uint32_t bytes)
{
    const uint32_t one = 1;
    return Write(buffer, bytes, &one, 1);
}

uint32_t NiBinaryStream::Write(const void* buffer, uint32_t bytes, const uint32_t* componentSizes,
                               uint32_t componentCount)
{
    if (m_write == nullptr)
    {
        return 0;
    }
    const uint32_t moved = m_write(this, buffer, bytes, componentSizes, componentCount);
    m_absolutePosition += moved;
    return moved;
}

uint32_t NiBinaryStream::GetLine(char* buffer, uint32_t capacity)
{
    if (buffer == nullptr || capacity == 0)
    {
        return 0;
    }
    if (capacity < 2)
    {
        buffer[0] = '\0';
        return 0;
    }
    uint32_t stored = 0;
    uint32_t consumed = 0;
    while (stored < capacity - 1)
    {
        char c;
        if (Read(&c, 1) != 1)
        {
            break;
        }
        ++consumed;
        if (c == '\n')
        {
            break;
        }
        if (c != '\r')
        {
            buffer[stored++] = c;
        }
    }
    buffer[stored] = '\0';
    return consumed;
}

uint32_t NiBinaryStream::PutS(const char* text)
{
    uint32_t written = 0;
    if (text == nullptr)
    {
        return 0;
    }
    for (const char* c = text; *c; ++c)
    {
        if (Write(c, 1) != 1)
        {
            break;
        }
        ++written;
    }
    return written;
}
