// The allocator table, the per-thread allocator stack and allocation counter, the header path
// shared by every allocation entry point, and the replacement of the global operator new and
// delete in all their forms. The default allocator is built on first use in static storage
// that is never destroyed, so it serves allocations made before and after static construction.
#include "app/memory/MemoryRouting.h"

#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/CorvelSMBAllocator.h"
#include "app/memory/MemoryAllocatorScope.h"
#include "assetdb/database/AllocatorSelection.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <sched.h>

namespace
{
std::atomic<CorvelMemoryAllocator*> g_table[CorvelMemoryAllocator::kTableSize];
std::mutex g_tableLock;
// Given to each allocator as it registers; guarded by the table's lock.
HeapAssertionFunction g_heapAssertion = nullptr;

alignas(CorvelMemoryAllocator) unsigned char g_defaultStorage[sizeof(CorvelMemoryAllocator)];
alignas(CorvelSMBAllocator) unsigned char g_smbStorage[sizeof(CorvelSMBAllocator)];
std::atomic<int> g_defaultState{0};
CorvelMemoryAllocator* g_defaultAllocator = nullptr;
CorvelMemoryAllocator* g_smbAllocator = nullptr;

thread_local bool t_buildingDefault = false;
thread_local uint32_t* t_allocationCounter = nullptr;
thread_local int32_t t_scopeDepth = 0;
thread_local int32_t t_scopeStack[MemoryAllocatorScope::kMaxDepth];

CorvelMemoryAllocator* EnsureDefault()
{
    if (g_defaultState.load(std::memory_order_acquire) == 2) [[likely]]
    {
        return g_defaultAllocator;
    }
    int expected = 0;
    if (g_defaultState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        t_buildingDefault = true;
        g_defaultAllocator = new (g_defaultStorage)
            CorvelMemoryAllocator("Default Allocator", CorvelMemoryAllocator::kDefaultReserve, true,
                                  CorvelMemoryAllocator::kDefaultIndex);
        t_buildingDefault = false;
        g_defaultState.store(2, std::memory_order_release);
        return g_defaultAllocator;
    }
    if (t_buildingDefault)
    {
        // The default allocator's own constructor (the SMB allocator) asks for it: it is in the
        // table already.
        return g_table[CorvelMemoryAllocator::kDefaultIndex].load(std::memory_order_acquire);
    }
    while (g_defaultState.load(std::memory_order_acquire) != 2)
    {
        sched_yield();
    }
    return g_defaultAllocator;
}

int CurrentIndex()
{
    const int depth = t_scopeDepth;
    if (depth <= 0)
    {
        return CorvelMemoryAllocator::kDefaultIndex;
    }
    return t_scopeStack[(depth < MemoryAllocatorScope::kMaxDepth ? depth : MemoryAllocatorScope::kMaxDepth) -
                        1];
}

CorvelMemoryAllocator* TableEntry(uint32_t index)
{
    return index < CorvelMemoryAllocator::kTableSize ? g_table[index].load(std::memory_order_acquire)
                                                     : nullptr;
}

void* PlaceHeader(void* block, int index)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t user = (start + 4 + 15) & ~uintptr_t{15};
    const uint32_t header = MemoryRouting::MakeHeader(index, static_cast<ptrdiff_t>(user - 4 - start));
    std::memcpy(reinterpret_cast<void*>(user - 4), &header, sizeof header);
    return reinterpret_cast<void*>(user);
}

void* AllocThrough(int index, size_t size, bool zeroed)
{
    EnsureDefault();
    if (size > QN::Allocator::GeneralAllocator::kMaxRequest)
    {
        return nullptr;
    }
    CorvelMemoryAllocator* allocator = TableEntry(static_cast<uint32_t>(index));
    if (!allocator)
    {
        return nullptr;
    }
    void* block = allocator->Alloc(size + MemoryRouting::kHeaderRoom, 0);
    if (!block)
    {
        return nullptr;
    }
    void* user = PlaceHeader(block, index);
    if (zeroed)
    {
        std::memset(user, 0, size);
    }
    return user;
}

void* AlignedAllocThrough(size_t size, size_t alignment)
{
    EnsureDefault();
    if (alignment <= 16)
    {
        return AllocThrough(CurrentIndex(), size, false);
    }
    if (size > QN::Allocator::GeneralAllocator::kMaxRequest ||
        alignment > QN::Allocator::GeneralAllocator::kMaxRequest)
    {
        return nullptr;
    }
    int index = CurrentIndex();
    if (index == (g_smbAllocator ? g_smbAllocator->GetIndex() : -1))
    {
        // Pool items cannot honour an alignment offset; over-aligned blocks come from the default.
        index = CorvelMemoryAllocator::kDefaultIndex;
    }
    CorvelMemoryAllocator* allocator = TableEntry(static_cast<uint32_t>(index));
    if (!allocator)
    {
        return nullptr;
    }
    // The block is placed so that block + 16, the user pointer, is aligned.
    void* block =
        allocator->AllocAligned(size + MemoryRouting::kHeaderRoom, alignment, MemoryRouting::kHeaderRoom, 0);
    if (!block)
    {
        return nullptr;
    }
    return PlaceHeader(block, index);
}

void* ThrowingNew(size_t size)
{
    for (;;)
    {
        if (void* p = AllocThrough(CurrentIndex(), size, false))
        {
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler)
        {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* ThrowingAlignedNew(size_t size, size_t alignment)
{
    for (;;)
    {
        if (void* p = AlignedAllocThrough(size, alignment))
        {
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler)
        {
            throw std::bad_alloc();
        }
        handler();
    }
}

[[maybe_unused]] void* NothrowNew(size_t size) noexcept
{
    try
    {
        return ThrowingNew(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

[[maybe_unused]] void* NothrowAlignedNew(size_t size, size_t alignment) noexcept
{
    try
    {
        return ThrowingAlignedNew(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// ---- the table ----

bool RegisterAllocator(int index, CorvelMemoryAllocator* allocator)
{
    if (!allocator || index == 0 || index >= CorvelMemoryAllocator::kTableSize || index < -1)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_tableLock);
    if (index == -1)
    {
        for (int i = 1; i < CorvelMemoryAllocator::kTableSize; ++i)
        {
            if (!g_table[i].load(std::memory_order_relaxed))
            {
                index = i;
                break;
            }
        }
        if (index == -1)
        {
            return false;
        }
    }
    g_table[index].store(allocator, std::memory_order_release);
    allocator->m_index = index;
    if (g_heapAssertion != nullptr)
    {
        allocator->SetAssertionFailureFunction(g_heapAssertion, nullptr);
    }
    return true;
}

void SetHeapAssertionFunction(HeapAssertionFunction function)
{
    std::lock_guard<std::mutex> guard(g_tableLock);
    g_heapAssertion = function;
    for (int i = 1; i < CorvelMemoryAllocator::kTableSize; ++i)
    {
        if (CorvelMemoryAllocator* allocator = g_table[i].load(std::memory_order_relaxed))
        {
            allocator->SetAssertionFailureFunction(function, nullptr);
        }
    }
}

void UnregisterAllocator(CorvelMemoryAllocator* allocator)
{
    if (!allocator)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(g_tableLock);
    const int index = allocator->m_index;
    if (index > 0 && index < CorvelMemoryAllocator::kTableSize &&
        g_table[index].load(std::memory_order_relaxed) == allocator)
    {
        g_table[index].store(nullptr, std::memory_order_release);
    }
    allocator->m_index = -1;
}

CorvelMemoryAllocator* GetRegisteredAllocator(int index)
{
    return index >= 0 ? TableEntry(static_cast<uint32_t>(index)) : nullptr;
}

// ---- the allocators the program builds ----

void MemoryRouting::CreateSMBAllocator()
{
    if (!g_smbAllocator)
    {
        g_smbAllocator = new (g_smbStorage) CorvelSMBAllocator();
    }
}

CorvelMemoryAllocator* GetDefaultAllocator()
{
    return EnsureDefault();
}

CorvelMemoryAllocator* GetSMBAllocator()
{
    EnsureDefault();
    return g_smbAllocator;
}

CorvelMemoryAllocator* GetLuaAllocator()
{
    static CorvelMemoryAllocator allocator("Lua", CorvelMemoryAllocator::kLuaReserve, true, -1);
    return &allocator;
}

CorvelMemoryAllocator* GetLuaFunctionRegistrationHeap()
{
    static CorvelMemoryAllocator allocator("Lua Corvel Function Registration Heap", 0, true, -1);
    return &allocator;
}

namespace
{
// Built during static construction, in this order, as the program's static objects.
const bool g_luaAllocatorsBuilt = (GetLuaAllocator(), GetLuaFunctionRegistrationHeap(), true);

// The asset database makes its records from the default allocator whatever the caller selected.
void SelectDefaultForAssets()
{
    PushAllocatorScope(GetDefaultAllocator());
}
void RestoreAfterAssets()
{
    PopAllocatorScope();
}
constexpr CorvAssets::AllocatorSelectionHooks kAssetAllocatorSelection = {&SelectDefaultForAssets,
                                                                          &RestoreAfterAssets};
const bool g_assetAllocatorSelectionInstalled =
    (CorvAssets::SetDefaultAllocatorSelection(&kAssetAllocatorSelection), true);
} // namespace

// ---- the per-thread stack and counter ----

bool PushAllocatorScope(CorvelMemoryAllocator* allocator)
{
    EnsureDefault();
    int index = allocator ? allocator->GetIndex() : -1;
    const bool registered = index > 0 && TableEntry(static_cast<uint32_t>(index)) == allocator;
    if (!registered)
    {
        index = CurrentIndex();
    }
    if (t_scopeDepth < MemoryAllocatorScope::kMaxDepth)
    {
        t_scopeStack[t_scopeDepth] = index;
    }
    ++t_scopeDepth;
    return registered && t_scopeDepth <= MemoryAllocatorScope::kMaxDepth;
}

void PopAllocatorScope()
{
    if (t_scopeDepth <= 0)
    {
        return;
    }
    --t_scopeDepth;
    if (t_scopeDepth < MemoryAllocatorScope::kMaxDepth)
    {
        t_scopeStack[t_scopeDepth] = -1;
    }
}

int GetCurrentAllocatorIndex()
{
    return CurrentIndex();
}

int GetAllocatorScopeDepth()
{
    return t_scopeDepth;
}

void SetThreadAllocationCounter(uint32_t* counter)
{
    t_allocationCounter = counter;
}

uint32_t* GetThreadAllocationCounter()
{
    return t_allocationCounter;
}

void ConsolidateDefaultHeap()
{
    EnsureDefault()->ConsolidateFastBins();
}

void DefaultAllocatorRefillBegin()
{
    PushAllocatorScope(EnsureDefault());
}

void DefaultAllocatorRefillEnd()
{
    PopAllocatorScope();
}

// ---- the header path ----

uint32_t MemoryRouting::ReadHeader(const void* user)
{
    uint32_t header;
    std::memcpy(&header, static_cast<const char*>(user) - 4, sizeof header);
    return header;
}

void* MemoryRouting::BlockOfUser(const void* user)
{
    const uint32_t header = ReadHeader(user);
    const int16_t field = static_cast<int16_t>(header >> 16);
    return const_cast<char*>(static_cast<const char*>(user) - 4 - (field - 1));
}

void* ScopedAlloc(size_t size)
{
    EnsureDefault();
    return AllocThrough(CurrentIndex(), size, false);
}

void* ScopedAllocZeroed(size_t size)
{
    EnsureDefault();
    return AllocThrough(CurrentIndex(), size, true);
}

void* ScopedAllocAligned(size_t size, size_t alignment)
{
    return AlignedAllocThrough(size, alignment);
}

void ScopedFree(void* user)
{
    if (!user)
    {
        return;
    }
    const uint32_t header = MemoryRouting::ReadHeader(user);
    if (CorvelMemoryAllocator* allocator = TableEntry(header & MemoryRouting::kIndexMask))
    {
        allocator->Free(MemoryRouting::BlockOfUser(user));
    }
}

void* ScopedRealloc(size_t size, void* user)
{
    EnsureDefault();
    if (size > QN::Allocator::GeneralAllocator::kMaxRequest)
    {
        return nullptr;
    }
    if (!user)
    {
        const int index = CurrentIndex();
        CorvelMemoryAllocator* allocator = TableEntry(static_cast<uint32_t>(index));
        void* block = allocator ? allocator->Realloc(nullptr, size + MemoryRouting::kHeaderRoom, 0) : nullptr;
        return block ? PlaceHeader(block, index) : nullptr;
    }
    const uint32_t header = MemoryRouting::ReadHeader(user);
    const int index = static_cast<int>(header & MemoryRouting::kIndexMask);
    CorvelMemoryAllocator* owner = TableEntry(static_cast<uint32_t>(index));
    if (!owner)
    {
        return nullptr;
    }
    char* block = static_cast<char*>(MemoryRouting::BlockOfUser(user));
    const size_t lead = static_cast<size_t>(static_cast<char*>(user) - block);
    const bool standardPlacement =
        reinterpret_cast<uintptr_t>(block) % 16 == 0 && lead == MemoryRouting::kHeaderRoom;
    if (owner == g_smbAllocator || !standardPlacement)
    {
        // Pool blocks (and blocks placed for an alignment) move to the current allocator.
        void* moved = ScopedAlloc(size);
        if (!moved)
        {
            return nullptr;
        }
        const size_t usable = owner->GetBlockUsableSize(block);
        const size_t old = usable > lead ? usable - lead : 0;
        std::memcpy(moved, user, old < size ? old : size);
        owner->Free(block);
        return moved;
    }
    char* grown = static_cast<char*>(owner->Realloc(block, size + MemoryRouting::kHeaderRoom, 0));
    if (!grown)
    {
        return nullptr;
    }
    // The heap keeps 16-byte alignment, so the header lands at the same distance.
    return PlaceHeader(grown, index);
}

// ---- global operator new and delete ----
// ThreadSanitizer brings its own global operators; the routing is left out of its build.
#if !QM_TSAN

void* operator new(size_t size)
{
    return ThrowingNew(size);
}

void* operator new[](size_t size)
{
    return ThrowingNew(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NothrowNew(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NothrowNew(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return ThrowingAlignedNew(size, static_cast<size_t>(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return ThrowingAlignedNew(size, static_cast<size_t>(alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NothrowAlignedNew(size, static_cast<size_t>(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NothrowAlignedNew(size, static_cast<size_t>(alignment));
}

void operator delete(void* p) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p) noexcept
{
    ScopedFree(p);
}

void operator delete(void* p, size_t) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p, size_t) noexcept
{
    ScopedFree(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    ScopedFree(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    ScopedFree(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    ScopedFree(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    ScopedFree(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    ScopedFree(p);
}
#endif
