// Memory stream reads, writes with growth, and byte-swapping variants.
#include "engine/core/NiMemStream.h"

#include "engine/core/NiEndian.h"
#include "engine/core/NiMemory.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<NiMemStream::GrowFunction> s_grow{&NiMemStream::DefaultGrow};
std::atomic<uint32_t> s_maxGrowth{NiMemStream::kDefaultMaxGrowth};
} // namespace

NiMemStream::NiMemStream()
{
    m_buffer = static_cast<char*>(NiMalloc(kInitialSize));
    m_allocated = m_buffer != nullptr ? kInitialSize : 0;
    m_read = &MemRead;
    m_write = &MemWrite;
}

NiMemStream::NiMemStream(const void* buffer, uint32_t size)
    : m_buffer(static_cast<char*>(const_cast<void*>(buffer))), m_end(size), m_allocated(size), m_static(true)
{
    m_read = &MemRead;
    m_write = &MemWrite;
}

NiMemStream::~NiMemStream()
{
    if (!m_static && !m_handedOut)
    {
        NiFree(m_buffer);
    }
}

void NiMemStream::Seek(int32_t offset)
{
    const int64_t target = static_cast<int64_t>(m_pos) + offset;
    if (target >= 0 && target < static_cast<int64_t>(m_allocated))
    {
        m_pos = static_cast<uint32_t>(target);
        m_absolutePosition = m_pos;
    }
}

void NiMemStream::SetEndianSwap(bool swap)
{
    m_read = swap ? &MemReadAndSwap : &MemRead;
    m_write = swap ? &MemWriteAndSwap : &MemWrite;
}

void* NiMemStream::GetBuffer()
{
    m_handedOut = true;
    return m_buffer;
}

uint32_t NiMemStream::DefaultGrow(uint32_t allocated, uint32_t needed, uint32_t room)
{
    uint64_t size = needed <= static_cast<uint64_t>(allocated) + room
                        ? 2ull * allocated
                        : static_cast<uint64_t>(allocated) - room + needed;
    const uint32_t maxStep = s_maxGrowth.load();
    if (size - allocated > maxStep && needed - room < maxStep)
    {
        size = static_cast<uint64_t>(allocated) + maxStep;
    }
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

void NiMemStream::SetGrowFunction(GrowFunction function)
{
    if (function != nullptr)
    {
        s_grow = function;
    }
}

NiMemStream::GrowFunction NiMemStream::GetGrowFunction()
{
    return s_grow.load();
}

void NiMemStream::SetMaxGrowth(uint32_t step)
{
    if (step != 0)
    {
        s_maxGrowth = step;
    }
}

uint32_t NiMemStream::GetMaxGrowth()
{
    return s_maxGrowth.load();
}

uint32_t NiMemStream::MemRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t*, uint32_t)
{
    NiMemStream* self = static_cast<NiMemStream*>(stream);
    if (self->m_pos >= self->m_end)
    {
        return 0;
    }
    const uint32_t available = self->m_end - self->m_pos;
    const uint32_t count = bytes < available ? bytes : available;
    std::memcpy(buffer, self->m_buffer + self->m_pos, count);
    self->m_pos += count;
    return count;
}

uint32_t NiMemStream::MemWrite(NiBinaryStream* stream, const void* buffer, uint32_t bytes, const uint32_t*,
                               uint32_t)
{
    NiMemStream* self = static_cast<NiMemStream*>(stream);
    if (self->m_static)
    {
        return 0;
    }
    const uint32_t room = self->m_allocated - self->m_pos;
    if (bytes > room)
    {
        uint32_t size = s_grow.load()(self->m_allocated, bytes, room);
        // A replaced growth function must still make room for the write.
        if (static_cast<uint64_t>(size) < static_cast<uint64_t>(self->m_pos) + bytes)
        {
            if (static_cast<uint64_t>(self->m_pos) + bytes > 0xFFFFFFFFull)
            {
                self->m_growFailed = true;
                return 0;
            }
            size = self->m_pos + bytes;
        }
        char* grown = static_cast<char*>(NiMalloc(size));
        if (grown == nullptr)
        {
            self->m_growFailed = true;
            return 0;
        }
        if (self->m_buffer != nullptr)
        {
            std::memcpy(grown, self->m_buffer, self->m_end);
            NiFree(self->m_buffer);
        }
        self->m_buffer = grown;
        self->m_allocated = size;
    }
    std::memcpy(self->m_buffer + self->m_pos, buffer, bytes);
    self->m_pos += bytes;
    if (self->m_pos > self->m_end)
    {
        self->m_end = self->m_pos;
    }
    return bytes;
}

uint32_t NiMemStream::MemReadAndSwap(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                     const uint32_t* sizes, uint32_t count)
{
    const uint32_t read = MemRead(stream, buffer, bytes, sizes, count);
    NiEndian::SwapComponents(buffer, read, sizes, count);
    return read;
}

uint32_t NiMemStream::MemWriteAndSwap(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                                      const uint32_t* sizes, uint32_t count)
{
    char local[64];
    char* copy = bytes <= sizeof(local) ? local : static_cast<char*>(NiMalloc(bytes));
    if (copy == nullptr)
    {
        return 0;
    }
    std::memcpy(copy, buffer, bytes);
    NiEndian::SwapComponents(copy, bytes, sizes, count);
    const uint32_t written = MemWrite(stream, copy, bytes, sizes, count);
    if (copy != local)
    {
        NiFree(copy);
    }
    return written;
}
