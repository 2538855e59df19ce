// The replaceable allocator interface through which every engine allocation passes, with the
// event kinds that tell an allocator what a request is for.
#pragma once

#include <cstddef>
#include <cstdint>

enum NiMemEventType : uint32_t
{
    NI_UNKNOWN = 0,
    NI_OPER_NEW = 1,
    NI_OPER_NEW_ARRAY = 2,
    NI_OPER_DELETE = 3,
    NI_OPER_DELETE_ARRAY = 4,
    NI_MALLOC = 5,
    NI_REALLOC = 6,
    NI_ALIGNEDMALLOC = 7,
    NI_ALIGNEDREALLOC = 8,
    NI_FREE = 9,
    NI_ALIGNEDFREE = 10,
};

// The alignment every ordinary engine block gets. Blocks hold objects with pointers and
// doubles, so on a 64-bit build this is the platform's fundamental alignment, not 4.
inline constexpr size_t kNiMemDefaultAlignment = alignof(std::max_align_t);
// Passed as a size when the caller does not know the size of the block it frees.
inline constexpr size_t kNiMemUnknownSize = static_cast<size_t>(-1);

class NiAllocator
{
public:
    virtual ~NiAllocator() = default;

    // size and alignment are in/out: an allocator reports what it really used.
    virtual void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                           const char* file, int line, const char* function) = 0;
    virtual void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes) = 0;
    virtual void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event,
                             bool accurateSize, size_t oldSize, const char* file, int line,
                             const char* function) = 0;
    // Announce and retire blocks obtained elsewhere, for allocators that keep records.
    virtual bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file,
                               int line, const char* function) = 0;
    virtual bool TrackDeallocate(const void* memory, NiMemEventType event) = 0;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual bool VerifyAddress(const void* memory) = 0;
};
