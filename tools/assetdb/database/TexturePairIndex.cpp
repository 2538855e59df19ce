// Texture-pair hash index: lookup2 hash, triangular probe, growth through a prime table.
#include "tools/assetdb/database/TexturePairIndex.h"

#include "core/text/HashString.h"

namespace
{
constexpr uint32_t kPrimes[] = {7,    13,   23,    53,    97,    193,   389,    769,   1543,
                                3079, 6151, 12289, 24593, 49157, 98317, 196613, 393241};
constexpr uint32_t kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

bool IsEmptySlot(const std::array<uint32_t, 4>& slot)
{
    return slot[0] == 0 && slot[1] == 0 && slot[2] == 0;
}

// (a + b) modulo the capacity, for a and b below it.
uint32_t AdvanceSlot(uint32_t a, uint32_t b, uint32_t capacity)
{
    const uint32_t sum = a + b;
    return sum >= capacity ? sum - capacity : sum;
}

bool SameKey(const std::array<uint32_t, 4>& slot, uint32_t key0, uint32_t key1, uint32_t key2)
{
    return slot[0] == key0 && slot[1] == key1 && slot[2] == key2;
}
} // namespace

uint32_t HashTexturePairKey(uint32_t key0, uint32_t key1, uint32_t key2)
{
    return Lookup2HashWords(key0, key1, key2, 0);
}

TexturePairIndex::TexturePairIndex()
{
    Clear();
}

void TexturePairIndex::Clear()
{
    m_primePosition = 1;
    m_step = kPrimes[0];
    m_capacity = kPrimes[1];
    m_count = 0;
    m_slots.assign(m_capacity, Slot{});
}

void TexturePairIndex::Reserve(uint32_t count)
{
    if (m_count == 0)
    {
        // Nothing to move: take the final size directly.
        uint32_t position = m_primePosition;
        while (position + 1 < kPrimeCount &&
               static_cast<uint64_t>(count) * 4 > static_cast<uint64_t>(kPrimes[position]) * 3)
            ++position;
        if (position != m_primePosition)
        {
            m_primePosition = position;
            m_step = kPrimes[position - 1];
            m_capacity = kPrimes[position];
            m_slots.assign(m_capacity, Slot{});
        }
        return;
    }
    while (static_cast<uint64_t>(count) * 4 > static_cast<uint64_t>(m_capacity) * 3)
    {
        if (!Grow())
            return;
    }
}

int64_t TexturePairIndex::ProbeForInsert(const std::vector<Slot>& slots, uint32_t capacity, uint32_t step,
                                         uint32_t hash)
{
    const uint32_t start = hash % capacity;
    uint32_t slot = start;
    uint32_t increment = step; // kept below the capacity: the probe needs no division
    for (;;)
    {
        if (IsEmptySlot(slots[slot]))
            return slot;
        const uint32_t next = AdvanceSlot(slot, increment, capacity);
        increment = AdvanceSlot(increment, step, capacity);
        if (next == start)
            return -1;
        slot = next;
    }
}

bool TexturePairIndex::Grow()
{
    for (uint32_t position = m_primePosition + 1; position < kPrimeCount; ++position)
    {
        const uint32_t step = kPrimes[position - 1];
        const uint32_t capacity = kPrimes[position];
        std::vector<Slot> slots(capacity, Slot{});
        bool placedAll = true;
        for (const Slot& old : m_slots)
        {
            if (IsEmptySlot(old))
                continue;
            const int64_t at =
                ProbeForInsert(slots, capacity, step, HashTexturePairKey(old[0], old[1], old[2]));
            if (at < 0)
            {
                // This size cannot hold every key on its probes: take the next one.
                placedAll = false;
                break;
            }
            slots[static_cast<size_t>(at)] = old;
        }
        if (!placedAll)
            continue;
        m_slots.swap(slots);
        m_primePosition = position;
        m_step = step;
        m_capacity = capacity;
        return true;
    }
    return false;
}

bool TexturePairIndex::Insert(uint32_t key0, uint32_t key1, uint32_t key2, int32_t value)
{
    return InsertHashed(Slot{key0, key1, key2, 0}, HashTexturePairKey(key0, key1, key2), value);
}

bool TexturePairIndex::InsertHashed(Slot slot, uint32_t hash, int32_t value)
{
    slot[3] = static_cast<uint32_t>(value);
    if (IsEmptySlot(slot))
        return false;
    int64_t at = ProbeForInsert(m_slots, m_capacity, m_step, hash);
    while (at < 0)
    {
        if (!Grow())
            return false;
        at = ProbeForInsert(m_slots, m_capacity, m_step, hash);
    }
    m_slots[static_cast<size_t>(at)] = slot;
    ++m_count;
    if (static_cast<uint64_t>(m_count) * 4 > static_cast<uint64_t>(m_capacity) * 3)
        Grow(); // at the largest capacity the index stays full rather than growing past it
    return true;
}

int32_t TexturePairIndex::Find(uint32_t key0, uint32_t key1, uint32_t key2) const
{
    if (key0 == 0 && key1 == 0 && key2 == 0)
        return -1; // the empty-slot key
    const uint32_t start = HashTexturePairKey(key0, key1, key2) % m_capacity;
    uint32_t slot = start;
    uint32_t increment = m_step;
    for (uint32_t probes = 0; probes < m_capacity; ++probes)
    {
        const Slot& here = m_slots[slot];
        if (SameKey(here, key0, key1, key2))
            return static_cast<int32_t>(here[3]);
        if (IsEmptySlot(here))
            return -1;
        uint32_t next = AdvanceSlot(slot, increment, m_capacity);
        increment = AdvanceSlot(increment, m_step, m_capacity);
        if (next == start)
            next = (start + 1) % m_capacity;
        slot = next;
    }
    return -1;
}
