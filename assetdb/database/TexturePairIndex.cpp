// Texture-pair hash index: lookup2 hash, triangular probe, growth through a prime table.
#include "assetdb/database/TexturePairIndex.h"

#include "core/text/HashString.h"

#include <cstring>

namespace
{
constexpr uint32_t kPrimes[] = {7,    13,   23,    53,    97,    193,   389,    769,   1543,
                                3079, 6151, 12289, 24593, 49157, 98317, 196613, 393241};
constexpr uint32_t kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

bool IsEmptySlot(const std::array<uint32_t, 4>& slot)
{
    return (slot[0] | slot[1] | slot[2]) == 0;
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

// The factor that lets RemainderOf replace `hash % capacity`.
uint64_t RemainderFactor(uint32_t capacity)
{
    return UINT64_MAX / capacity + 1;
}

// hash % capacity by two multiplications: the fraction hash / capacity in 64 bits, times the
// capacity, keeps the remainder in its top word. Exact for every 32-bit hash and capacity.
uint32_t RemainderOf(uint32_t hash, uint64_t factor, uint32_t capacity)
{
    const uint64_t fraction = factor * hash;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * capacity) >> 64);
}

// The slot the probe from `start` ends on (the first empty one), or -1 when the probe comes
// back to its start first. The increment grows by one step before each move, so the probe visits
// start, start + 2 step, start + 5 step, start + 9 step, ...
int64_t ProbeForInsert(const std::vector<std::array<uint32_t, 4>>& slots, uint32_t capacity, uint32_t step,
                       uint32_t start)
{
    uint32_t slot = start;
    uint32_t increment = step; // kept below the capacity: the probe needs no division
    for (;;)
    {
        if (IsEmptySlot(slots[slot]))
            return slot;
        increment = AdvanceSlot(increment, step, capacity);
        const uint32_t next = AdvanceSlot(slot, increment, capacity);
        if (next == start)
            return -1;
        slot = next;
    }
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

void TexturePairIndex::SetCapacity(uint32_t position)
{
    m_primePosition = position;
    m_step = kPrimes[position - 1];
    m_capacity = kPrimes[position];
    m_remainderFactor = RemainderFactor(m_capacity);
}

void TexturePairIndex::Clear()
{
    SetCapacity(1);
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
            SetCapacity(position);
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

bool TexturePairIndex::Grow()
{
    for (uint32_t position = m_primePosition + 1; position < kPrimeCount; ++position)
    {
        const uint32_t step = kPrimes[position - 1];
        const uint32_t capacity = kPrimes[position];
        const uint64_t factor = RemainderFactor(capacity);
        std::vector<Slot> slots(capacity, Slot{});
        bool placedAll = true;
        for (const Slot& old : m_slots)
        {
            if (IsEmptySlot(old))
                continue;
            const uint32_t start = RemainderOf(HashTexturePairKey(old[0], old[1], old[2]), factor, capacity);
            const int64_t at = ProbeForInsert(slots, capacity, step, start);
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
        SetCapacity(position);
        return true;
    }
    return false;
}

bool TexturePairIndex::Insert(uint32_t key0, uint32_t key1, uint32_t key2, int32_t value)
{
    return InsertFrom(Slot{key0, key1, key2, 0}, StartSlot(HashTexturePairKey(key0, key1, key2)), value);
}

uint32_t TexturePairIndex::StartSlot(uint32_t hash) const
{
    return RemainderOf(hash, m_remainderFactor, m_capacity);
}

bool TexturePairIndex::InsertFrom(Slot slot, uint32_t start, int32_t value)
{
    slot[3] = static_cast<uint32_t>(value);
    if (IsEmptySlot(slot))
        return false;
    int64_t at = ProbeForInsert(m_slots, m_capacity, m_step, start);
    while (at < 0)
    {
        if (!Grow())
            return false;
        at = ProbeForInsert(m_slots, m_capacity, m_step,
                            StartSlot(HashTexturePairKey(slot[0], slot[1], slot[2])));
    }
    m_slots[static_cast<size_t>(at)] = slot;
    ++m_count;
    if (static_cast<uint64_t>(m_count) * 4 > static_cast<uint64_t>(m_capacity) * 3)
        Grow(); // at the largest capacity the index stays full rather than growing past it
    return true;
}

void TexturePairIndex::HashAndFetch(KeyBlock& block) const
{
    // Four keys to a vector: the mix is a long chain of dependent steps, so lanes side by side
    // cost about what one key does.
    using Lanes = uint32_t __attribute__((vector_size(16)));
    constexpr uint32_t kLanes = sizeof(Lanes) / sizeof(uint32_t);
    static_assert(kBlockSize % kLanes == 0);
    uint32_t* hash = block.hash;
    for (uint32_t i = 0; i < kBlockSize; i += kLanes)
    {
        Lanes key0, key1, key2;
        std::memcpy(&key0, &block.key0[i], sizeof(Lanes));
        std::memcpy(&key1, &block.key1[i], sizeof(Lanes));
        std::memcpy(&key2, &block.key2[i], sizeof(Lanes));
        const Lanes lanes = Lookup2HashWordLanes(key0, key1, key2, 0);
        std::memcpy(&hash[i], &lanes, sizeof(Lanes));
    }
    const Slot* slots = m_slots.data();
    block.capacity = m_capacity;
    // The probe's second slot: its increment grows by one step before the first move.
    const uint32_t twoSteps = AdvanceSlot(m_step, m_step, m_capacity);
    for (uint32_t i = 0; i < block.size; ++i)
    {
        const uint32_t start = StartSlot(hash[i]);
        const uint32_t second = AdvanceSlot(start, twoSteps, m_capacity);
        block.start[i] = start;
        block.second[i] = second;
        __builtin_prefetch(&slots[start], 1);
        __builtin_prefetch(&slots[second], 1);
    }
}

void TexturePairIndex::InsertBlock(const KeyBlock& block)
{
    // The block was hashed before the one ahead of it went in; a growth since moves the starts.
    // A block that may grow the index goes the long way.
    if (block.capacity != m_capacity ||
        (static_cast<uint64_t>(m_count) + block.size) * 4 > static_cast<uint64_t>(m_capacity) * 3)
    {
        for (uint32_t i = 0; i < block.size; ++i)
            InsertFrom(block.slots[i],
                       block.capacity == m_capacity ? block.start[i] : StartSlot(block.hash[i]),
                       static_cast<int32_t>(block.slots[i][3]));
        return;
    }
    Slot* slots = m_slots.data();
    uint32_t count = m_count;
    for (uint32_t i = 0; i < block.size; ++i)
    {
        const Slot& slot = block.slots[i];
        if (IsEmptySlot(slot))
            continue; // the all-zero key is never stored
        // Most keys end on one of the two probe slots fetched ahead: both are read before either
        // is chosen, so that their reads overlap, and only keys finding neither free walk the
        // probe.
        const uint32_t first = block.start[i];
        const uint32_t second = block.second[i];
        const bool firstEmpty = IsEmptySlot(slots[first]);
        const bool secondEmpty = IsEmptySlot(slots[second]);
        int64_t at = firstEmpty ? first : second;
        if (!(firstEmpty | secondEmpty))
            at = ProbeForInsert(m_slots, m_capacity, m_step, first);
        if (at < 0)
        {
            // No free slot on the probe: the long way grows the index.
            m_count = count;
            InsertFrom(slot, first, static_cast<int32_t>(slot[3]));
            count = m_count;
            slots = m_slots.data();
            if (block.capacity != m_capacity)
            {
                for (++i; i < block.size; ++i)
                    InsertFrom(block.slots[i], StartSlot(block.hash[i]),
                               static_cast<int32_t>(block.slots[i][3]));
                return;
            }
            continue;
        }
        slots[at] = slot;
        ++count;
    }
    m_count = count;
}

int32_t TexturePairIndex::Find(uint32_t key0, uint32_t key1, uint32_t key2) const
{
    if (key0 == 0 && key1 == 0 && key2 == 0)
        return -1; // the empty-slot key
    const uint32_t start = StartSlot(HashTexturePairKey(key0, key1, key2));
    uint32_t slot = start;
    uint32_t increment = m_step;
    for (uint32_t probes = 0; probes < m_capacity; ++probes)
    {
        const Slot& here = m_slots[slot];
        if (SameKey(here, key0, key1, key2))
            return static_cast<int32_t>(here[3]);
        if (IsEmptySlot(here))
            return -1;
        increment = AdvanceSlot(increment, m_step, m_capacity);
        uint32_t next = AdvanceSlot(slot, increment, m_capacity);
        if (next == start)
            next = start + 1 == m_capacity ? 0 : start + 1;
        slot = next;
    }
    return -1;
}
