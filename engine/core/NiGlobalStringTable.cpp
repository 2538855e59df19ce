// Interned string table: blocks, buckets, reference counts.
#include "engine/core/NiGlobalStringTable.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiSystem.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<NiGlobalStringTable*> s_table{nullptr};

uint8_t* BlockOf(const char* handle)
{
    return reinterpret_cast<uint8_t*>(const_cast<char*>(handle)) - NiGlobalStringTable::kHeaderSize;
}

std::atomic_ref<uint32_t> CountOf(const char* handle)
{
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(BlockOf(handle)));
}
} // namespace

NiGlobalStringTable::NiGlobalStringTable()
{
    for (auto& bucket : m_buckets)
    {
        bucket = new NiTPrimitiveArray<GlobalStringHandle>(0, kBucketGrowBy);
    }
}

NiGlobalStringTable::~NiGlobalStringTable()
{
    // Blocks still held by handles are left to them.
    for (auto& bucket : m_buckets)
    {
        delete bucket;
    }
}

void NiGlobalStringTable::Create()
{
    if (s_table.load() == nullptr)
    {
        s_table.store(new NiGlobalStringTable());
    }
}

void NiGlobalStringTable::Destroy()
{
    delete s_table.exchange(nullptr);
}

bool NiGlobalStringTable::Exists()
{
    return s_table.load() != nullptr;
}

uint32_t NiGlobalStringTable::HashFunction(const char* text, uint32_t length)
{
    uint32_t hash = 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        hash = hash * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    }
    return hash % kNumBuckets;
}

NiGlobalStringTable::GlobalStringHandle NiGlobalStringTable::FindLocked(const char* text, uint32_t length,
                                                                        uint32_t bucket) const
{
    const NiTPrimitiveArray<GlobalStringHandle>& entries = *m_buckets[bucket];
    for (uint32_t i = 0; i < entries.GetSize(); ++i)
    {
        GlobalStringHandle handle = entries.GetAt(i);
        if (handle == nullptr)
        {
            continue;
        }
        if (handle == text)
        {
            return handle;
        }
        if (GetLength(handle) == length && std::memcmp(handle, text, length) == 0)
        {
            return handle;
        }
    }
    return nullptr;
}

NiGlobalStringTable::GlobalStringHandle NiGlobalStringTable::AddString(const char* text)
{
    NiGlobalStringTable* table = s_table.load();
    if (text == nullptr || table == nullptr)
    {
        return nullptr;
    }
    const size_t fullLength = std::strlen(text);
    if (fullLength > kMaxLength)
    {
        return nullptr;
    }
    const uint32_t length = static_cast<uint32_t>(fullLength);
    const uint32_t bucket = HashFunction(text, length);

    NiBeginLongLivedAllocation();
    GlobalStringHandle result = nullptr;
    {
        NiCriticalSectionGuard guard(table->m_lock);
        result = table->FindLocked(text, length, bucket);
        if (result != nullptr)
        {
            CountOf(result).fetch_add(1);
        }
        else
        {
            const size_t blockSize = (kHeaderSize + length + 1 + 3) & ~size_t{3};
            uint8_t* block = static_cast<uint8_t*>(NiMalloc(blockSize));
            if (block != nullptr)
            {
                const uint32_t count = 2;
                const uint16_t length16 = static_cast<uint16_t>(length);
                const uint16_t bucket16 = static_cast<uint16_t>(bucket);
                std::memcpy(block, &count, 4);
                std::memcpy(block + 4, &length16, 2);
                std::memcpy(block + 6, &bucket16, 2);
                std::memcpy(block + kHeaderSize, text, length + 1);
                result = reinterpret_cast<GlobalStringHandle>(block + kHeaderSize);

                NiTPrimitiveArray<GlobalStringHandle>& entries = *table->m_buckets[bucket];
                if (entries.GetEffectiveSize() != 0)
                {
                    ++table->m_collisions;
                }
                if (entries.AddFirstEmpty(result) == NiTPrimitiveArray<GlobalStringHandle>::kInvalidIndex)
                {
                    NiFree(block);
                    result = nullptr;
                }
                else
                {
                    ++table->m_stringCount;
                }
            }
        }
    }
    NiEndLongLivedAllocation();
    return result;
}

NiGlobalStringTable::GlobalStringHandle NiGlobalStringTable::FindString(const char* text, uint32_t length)
{
    NiGlobalStringTable* table = s_table.load();
    if (text == nullptr || table == nullptr || length > kMaxLength)
    {
        return nullptr;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    return table->FindLocked(text, length, HashFunction(text, length));
}

void NiGlobalStringTable::RemoveString(const char* handle, uint32_t bucketIndex)
{
    NiGlobalStringTable* table = s_table.load();
    if (handle == nullptr || table == nullptr || bucketIndex >= kNumBuckets)
    {
        // Without the table (after engine shutdown) the block is left alone.
        return;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    NiTPrimitiveArray<GlobalStringHandle>& entries = *table->m_buckets[bucketIndex];
    for (uint32_t i = 0; i < entries.GetSize(); ++i)
    {
        if (entries.GetAt(i) != handle)
        {
            continue;
        }
        // Another thread may have taken a new reference since the count reached 1.
        uint32_t expected = 1;
        if (CountOf(handle).compare_exchange_strong(expected, 0))
        {
            entries.SetAt(i, nullptr);
            --table->m_stringCount;
            NiFree(BlockOf(handle));
        }
        return;
    }
}

uint32_t NiGlobalStringTable::GetRefCount(const char* handle)
{
    return handle ? CountOf(handle).load() : 0;
}

void NiGlobalStringTable::IncRefCount(const char* handle)
{
    if (handle)
    {
        CountOf(handle).fetch_add(1);
    }
}

void NiGlobalStringTable::DecRefCount(const char* handle)
{
    if (handle == nullptr)
    {
        return;
    }
    std::atomic_ref<uint32_t> count = CountOf(handle);
    // While other holders remain the block cannot go away: no lock is needed.
    uint32_t current = count.load();
    while (current > 2)
    {
        if (count.compare_exchange_weak(current, current - 1))
        {
            return;
        }
    }
    // This may be the last holder besides the table. New holders are only made under the table's
    // lock, so the drop to 1 and the removal happen under it too: otherwise another thread could
    // take and drop the string and free the block between our decrement and our removal.
    NiGlobalStringTable* table = s_table.load();
    if (table == nullptr)
    {
        count.fetch_sub(1);
        return;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    if (count.fetch_sub(1) - 1 == 1)
    {
        RemoveString(handle, GetBucketIndex(handle));
    }
}

uint32_t NiGlobalStringTable::GetLength(const char* handle)
{
    if (handle == nullptr)
    {
        return 0;
    }
    uint16_t length;
    std::memcpy(&length, BlockOf(handle) + 4, 2);
    return length;
}

uint32_t NiGlobalStringTable::GetBucketIndex(const char* handle)
{
    uint16_t bucket;
    std::memcpy(&bucket, BlockOf(handle) + 6, 2);
    return bucket;
}

uint32_t NiGlobalStringTable::GetBucketSize(uint32_t bucket)
{
    NiGlobalStringTable* table = s_table.load();
    if (table == nullptr || bucket >= kNumBuckets)
    {
        return 0;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    return table->m_buckets[bucket]->GetSize();
}

uint32_t NiGlobalStringTable::GetMaxBucketSize()
{
    NiGlobalStringTable* table = s_table.load();
    if (table == nullptr)
    {
        return 0;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    uint32_t largest = 0;
    for (const auto* bucket : table->m_buckets)
    {
        if (bucket->GetSize() > largest)
        {
            largest = bucket->GetSize();
        }
    }
    return largest;
}

uint32_t NiGlobalStringTable::GetTotalNumberOfStrings()
{
    NiGlobalStringTable* table = s_table.load();
    if (table == nullptr)
    {
        return 0;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    return table->m_stringCount;
}

uint32_t NiGlobalStringTable::GetNumCollisions()
{
    NiGlobalStringTable* table = s_table.load();
    if (table == nullptr)
    {
        return 0;
    }
    NiCriticalSectionGuard guard(table->m_lock);
    return table->m_collisions;
}
