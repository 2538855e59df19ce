// Default engine allocator: size-class pools for small blocks, the aligned heap for the rest.
#include "engine/core/NiDefaultAllocator.h"

#include "engine/core/NiSizeClassPool.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
size_t ReadHeader(const void* block)
{
    size_t size;
    std::memcpy(&size, block, sizeof(size));
    return size;
}

void WriteHeader(void* block, size_t size)
{
    std::memcpy(block, &size, sizeof(size));
}

size_t NormaliseAlignment(size_t alignment)
{
    // posix_memalign needs a power of two of at least a pointer; smaller requests get the default.
    if (alignment <= kNiMemDefaultAlignment)
    {
        return kNiMemDefaultAlignment;
    }
    size_t power = kNiMemDefaultAlignment;
    while (power < alignment)
    {
        power <<= 1;
    }
    return power;
}
} // namespace

NiDefaultAllocator::~NiDefaultAllocator()
{
    if (m_initialized)
    {
        Shutdown();
    }
}

void NiDefaultAllocator::Initialize()
{
    if (m_initialized)
    {
        return;
    }
    for (size_t n = 1; n <= kMaxPooledSize; ++n)
    {
        m_pools[n] = new NiSizeClassPool(n);
    }
    m_initialized = true;
    m_cache.Enable();
}

void NiDefaultAllocator::Shutdown()
{
    m_cache.Disable();
    for (size_t n = 1; n <= kMaxPooledSize; ++n)
    {
        delete m_pools[n];
        m_pools[n] = nullptr;
    }
    m_initialized = false;
}

int NiDefaultAllocator::RefillCache(void* opaque, int size, void** blocks, int count)
{
    NiSizeClassPool* pool = static_cast<NiDefaultAllocator*>(opaque)->m_pools[size];
    return pool != nullptr ? pool->AllocateBatch(blocks, count) : 0;
}

void NiDefaultAllocator::ReturnToPools(void* opaque, int size, void* const* blocks, int count)
{
    if (NiSizeClassPool* pool = static_cast<NiDefaultAllocator*>(opaque)->m_pools[size])
    {
        pool->ReleaseBatch(blocks, count);
    }
}

const NiSizeClassPool* NiDefaultAllocator::GetPool(size_t size) const
{
    m_cache.DrainAll();
    return size >= 1 && size <= kMaxPooledSize ? m_pools[size] : nullptr;
}

void* NiDefaultAllocator::HeapAllocate(size_t size, size_t alignment)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, alignment, size) != 0)
    {
        return nullptr;
    }
    return memory;
}

void* NiDefaultAllocator::Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                                   const char*, int, const char*)
{
    alignment = NormaliseAlignment(alignment);
    if (size == 0)
    {
        // No pool serves zero bytes; the engine itself never asks for them.
        size = 1;
    }
    const bool header = UsesHeader(alignment, event, accurateSize);
    if (header)
    {
        if (size > SIZE_MAX - kHeaderSize)
        {
            // The header would wrap the size round to a tiny block.
            return nullptr;
        }
        size += kHeaderSize;
    }
    void* block;
    if (size <= kMaxPooledSize && alignment == kNiMemDefaultAlignment && !IsAlignedEvent(event) &&
        m_pools[size] != nullptr)
    {
        block = m_cache.Alloc(static_cast<int>(size));
    }
    else
    {
        block = HeapAllocate(size, alignment);
    }
    if (block == nullptr)
    {
        return nullptr;
    }
    if (!header)
    {
        return block;
    }
    WriteHeader(block, size);
    return static_cast<uint8_t*>(block) + kHeaderSize;
}

void NiDefaultAllocator::Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes)
{
    if (memory == nullptr)
    {
        return;
    }
    if (event != NI_ALIGNEDFREE && event != NI_ALIGNEDREALLOC && sizeInBytes == kNiMemUnknownSize)
    {
        memory = static_cast<uint8_t*>(memory) - kHeaderSize;
        sizeInBytes = ReadHeader(memory);
    }
    if (sizeInBytes == 0)
    {
        sizeInBytes = 1;
    }
    if (sizeInBytes > kMaxPooledSize || m_pools[sizeInBytes] == nullptr)
    {
        std::free(memory);
        return;
    }
    m_cache.Free(static_cast<int>(sizeInBytes), memory);
}

void* NiDefaultAllocator::Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event,
                                     bool accurateSize, size_t oldSize, const char* file, int line,
                                     const char* function)
{
    alignment = NormaliseAlignment(alignment);
    if (event != NI_ALIGNEDFREE && event != NI_ALIGNEDREALLOC && oldSize == kNiMemUnknownSize &&
        !accurateSize)
    {
        oldSize = ReadHeader(static_cast<uint8_t*>(memory) - kHeaderSize);
    }
    const bool header = UsesHeader(alignment, event, accurateSize);
    size_t newSize = size == 0 ? 1 : size;
    if (header)
    {
        if (newSize > SIZE_MAX - kHeaderSize)
        {
            return nullptr;
        }
        newSize += kHeaderSize;
    }
    if (oldSize != kNiMemUnknownSize && header && oldSize >= newSize)
    {
        size = oldSize;
        return memory;
    }

    if (IsAlignedEvent(event) ||
        (oldSize != kNiMemUnknownSize && oldSize > kMaxPooledSize && newSize > kMaxPooledSize))
    {
        // Heap to heap. There is no aligned realloc here, so move the block by hand.
        void* oldBlock = header ? static_cast<uint8_t*>(memory) - kHeaderSize : memory;
        void* newBlock = HeapAllocate(newSize, alignment);
        if (newBlock == nullptr)
        {
            return nullptr;
        }
        const size_t oldBytes = oldSize != kNiMemUnknownSize ? oldSize : malloc_usable_size(oldBlock);
        std::memcpy(newBlock, oldBlock, oldBytes < newSize ? oldBytes : newSize);
        std::free(oldBlock);
        size = newSize;
        if (!header)
        {
            return newBlock;
        }
        WriteHeader(newBlock, newSize);
        return static_cast<uint8_t*>(newBlock) + kHeaderSize;
    }

    if (oldSize == kNiMemUnknownSize)
    {
        // A block without a header whose size the caller does not know cannot be copied safely.
        return nullptr;
    }
    size_t request = size;
    size_t requestAlignment = alignment;
    void* fresh = Allocate(request, requestAlignment, event, accurateSize, file, line, function);
    if (fresh == nullptr)
    {
        return nullptr;
    }
    const size_t oldPayload = header ? oldSize - kHeaderSize : oldSize;
    const size_t newPayload = header ? request - kHeaderSize : request;
    std::memcpy(fresh, memory, oldPayload < newPayload ? oldPayload : newPayload);
    Deallocate(memory, event, header ? kNiMemUnknownSize : oldSize);
    size = request;
    return fresh;
}

bool NiDefaultAllocator::TrackAllocate(const void*, size_t, NiMemEventType, const char*, int, const char*)
{
    return false;
}

bool NiDefaultAllocator::TrackDeallocate(const void*, NiMemEventType)
{
    return false;
}

bool NiDefaultAllocator::VerifyAddress(const void*)
{
    return true;
}
