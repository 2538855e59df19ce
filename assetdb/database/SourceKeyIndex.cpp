// The source key hash table: lookup2 over the compared bytes, linear probing.
#include "assetdb/database/SourceKeyIndex.h"

#include "assetdb/database/SourceKinds.h"
#include "core/text/HashString.h"

#include <cstring>

namespace CorvAssets
{
namespace
{
constexpr size_t kFirstKeyCapacity = 16;

bool SameSourceKey(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a, b, kSourceKeyHeadSize) == 0 && std::strcmp(SourceKeyName(a), SourceKeyName(b)) == 0;
}
} // namespace

uint32_t HashSourceKey(const uint8_t* key)
{
    return HashSourceKey(key, std::strlen(SourceKeyName(key)));
}

uint32_t HashSourceKey(const uint8_t* key, size_t nameLength)
{
    return Lookup2Hash(key, kSourceKeyHeadSize + nameLength, 0);
}

void SourceKeyIndex::Reserve(size_t count)
{
    size_t capacity = kFirstKeyCapacity;
    while (capacity < count * 2)
        capacity *= 2;
    if (capacity > m_slots.size())
        Rehash(capacity);
}

bool SourceKeyIndex::Insert(const uint8_t* key, int32_t index)
{
    return InsertHashed(key, HashSourceKey(key), index);
}

bool SourceKeyIndex::InsertHashed(const uint8_t* key, uint32_t hash, int32_t index)
{
    if ((m_count + 1) * 2 > m_slots.size())
        Rehash(m_slots.empty() ? kFirstKeyCapacity : m_slots.size() * 2);
    Slot& slot = m_slots[Probe(key, hash)];
    if (slot.key != nullptr)
        return false;
    slot = Slot{key, hash, index};
    ++m_count;
    return true;
}

int32_t SourceKeyIndex::Find(const uint8_t* key) const
{
    if (m_count == 0)
        return -1;
    return m_slots[Probe(key, HashSourceKey(key))].index;
}

void SourceKeyIndex::Clear()
{
    m_slots.clear();
    m_count = 0;
}

size_t SourceKeyIndex::Probe(const uint8_t* key, uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask)
    {
        const Slot& slot = m_slots[at];
        if (slot.key == nullptr || (slot.hash == hash && SameSourceKey(slot.key, key)))
            return at;
    }
}

void SourceKeyIndex::Rehash(size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old)
    {
        if (slot.key == nullptr)
            continue;
        size_t at = slot.hash & mask;
        while (m_slots[at].key != nullptr)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}
} // namespace CorvAssets
