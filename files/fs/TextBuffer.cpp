// Text cursor: never reads outside its bytes.
#include "files/fs/TextBuffer.h"

#include "files/fs/CorvMemoryInputFile.h"

#include <cstdint>

TextBuffer::TextBuffer() : m_ownsData(true) {}

TextBuffer::TextBuffer(const CorvInputFile* input)
{
    const auto* file = dynamic_cast<const CorvMemoryInputFile*>(input);
    if (file == nullptr || file->GetSize64() > INT32_MAX)
        return;
    m_data = reinterpret_cast<const char*>(file->GetData());
    m_size = m_data != nullptr ? static_cast<int32_t>(file->GetSize()) : 0;
}

TextBuffer::TextBuffer(const TextBuffer& other) : m_data(other.m_data), m_size(other.m_size) {}

TextBuffer::TextBuffer(const char* data, int32_t size)
    : m_data(data), m_size(data != nullptr && size > 0 ? size : 0)
{
}

TextBuffer::~TextBuffer()
{
    if (m_ownsData && m_data != nullptr)
        delete[] m_data;
}

bool TextBuffer::IsAtEnd()
{
    if (!m_end && m_position >= m_size)
        m_end = true;
    return m_end;
}

bool TextBuffer::Seek(int32_t position)
{
    if (position < 0)
        position = 0;
    if (position > m_size)
        position = m_size;
    m_position = position;
    m_end = m_position == m_size;
    return m_end;
}

char TextBuffer::PeekChar() const
{
    return m_data != nullptr && m_position < m_size ? m_data[m_position] : 0;
}

bool TextBuffer::ReadLine(char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return false;
    destination[0] = 0;
    if (IsAtEnd() || m_data == nullptr)
        return false;
    size_t kept = 0;
    while (m_position < m_size && m_data[m_position] != '\r' && m_data[m_position] != '\n')
    {
        if (kept + 1 < capacity)
            destination[kept++] = m_data[m_position];
        ++m_position;
    }
    destination[kept] = 0;
    if (m_position < m_size && m_data[m_position] == '\r')
        ++m_position;
    if (m_position < m_size && m_data[m_position] == '\n')
        ++m_position;
    return true;
}

void TextBuffer::SkipLine()
{
    if (IsAtEnd() || m_data == nullptr)
        return;
    while (m_position < m_size && m_data[m_position] != '\r' && m_data[m_position] != '\n')
        ++m_position;
    while (m_position < m_size && (m_data[m_position] == '\r' || m_data[m_position] == '\n'))
        ++m_position;
}
