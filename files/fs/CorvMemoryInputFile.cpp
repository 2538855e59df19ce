// Memory input file: seek clamps to the data, read copies what is left.
#include "files/fs/CorvMemoryInputFile.h"

#include "files/fs/FileSystem.h"

#include <cstring>

CorvMemoryInputFile::CorvMemoryInputFile(uint8_t* buffer, uint64_t size)
    : m_data(buffer), m_size(buffer != nullptr ? size : 0)
{
}

CorvMemoryInputFile::~CorvMemoryInputFile()
{
    CorvMemoryInputFile::Close();
}

void CorvMemoryInputFile::Attach(uint8_t* buffer, uint64_t size)
{
    Close();
    m_data = buffer;
    m_size = buffer != nullptr ? size : 0;
    m_position = 0;
}

void CorvMemoryInputFile::Close()
{
    if (m_data != nullptr)
        FileSystem::FreeBuffer(m_data);
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

bool CorvMemoryInputFile::IsEOF() const
{
    return m_data == nullptr || m_position >= m_size;
}

bool CorvMemoryInputFile::Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor)
{
    int64_t offset = static_cast<int64_t>((uint64_t{offsetHigh} << 32) | offsetLow);
    const int64_t size = static_cast<int64_t>(m_size);
    if (offset > size)
        offset = size;
    int64_t position = static_cast<int64_t>(m_position);
    if (anchor == kSeekCurrent || anchor == kSeekEnd)
        position += static_cast<int32_t>(static_cast<uint32_t>(offset));
    else if (anchor == kSeekStart)
        position = offset;
    if (position < 0)
        position = 0;
    if (position > size)
        position = size;
    m_position = static_cast<uint64_t>(position);
    return true;
}

void CorvMemoryInputFile::Read(void* buffer, size_t elementSize, size_t elementCount)
{
    if (m_data == nullptr || m_position >= m_size || buffer == nullptr)
        return;
    const uint64_t left = m_size - m_position;
    uint64_t wanted = static_cast<uint64_t>(elementSize) * elementCount;
    if (elementCount != 0 && wanted / elementCount != elementSize)
        wanted = left; // the product overflowed: more than is left in any case
    const uint64_t count = wanted < left ? wanted : left;
    std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
}

uint8_t* CorvMemoryInputFile::Detach()
{
    uint8_t* data = m_data;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    return data;
}
