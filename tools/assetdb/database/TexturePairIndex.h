// The open-addressing hash index of the texture-pair table: a key of three 32-bit words to a
// record index. Capacities come from a fixed prime table; a slot of three zero key words is
// empty, so that key cannot be stored.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// lookup2 over the key's 12 little-endian bytes with initial value 0.
uint32_t HashTexturePairKey(uint32_t key0, uint32_t key1, uint32_t key2);

class TexturePairIndex
{
public:
    static constexpr uint32_t kMaxCapacity = 393241;

    TexturePairIndex();

    // False when the key is all zeros, or when the key finds no free slot even at the largest
    // capacity: the index never grows past it.
    bool Insert(uint32_t key0, uint32_t key1, uint32_t key2, int32_t value);
    // Inserts keys 0 .. count - 1 in that order, key j (`keyAt(j)`, three words) with the value j,
    // exactly as Insert on each would; each key's first slot is fetched a few keys ahead, so that
    // a large table's cache misses overlap instead of following one another.
    template <class KeyAt> void InsertInOrder(uint32_t count, KeyAt keyAt)
    {
        Pending ahead[kFetchAhead];
        for (uint32_t j = 0; j < count + kFetchAhead; ++j)
        {
            Pending& pending = ahead[j % kFetchAhead];
            if (j >= kFetchAhead)
                InsertHashed(pending.key, pending.hash, static_cast<int32_t>(j - kFetchAhead));
            if (j < count)
            {
                const std::array<uint32_t, 3> key = keyAt(j);
                pending.key = Slot{key[0], key[1], key[2], 0};
                pending.hash = HashTexturePairKey(key[0], key[1], key[2]);
                FetchSlot(pending.hash);
            }
        }
    }
    // The value stored for the key, or -1; the probe ends after one visit per slot.
    int32_t Find(uint32_t key0, uint32_t key1, uint32_t key2) const;

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Step() const { return m_step; }
    // Empties the index back to its first capacity.
    void Clear();
    // Grows at once to the capacity that `count` insertions would reach one by one.
    void Reserve(uint32_t count);

private:
    using Slot = std::array<uint32_t, 4>;
    struct Pending
    {
        Slot key;
        uint32_t hash;
    };
    static constexpr uint32_t kFetchAhead = 16;

    // Insert with the key's hash already made; the key's value word is set here.
    bool InsertHashed(Slot slot, uint32_t hash, int32_t value);
    // Asks the processor for the key's first slot ahead of its probe.
    void FetchSlot(uint32_t hash) const { __builtin_prefetch(&m_slots[hash % m_capacity], 1); }
    // The slot the probe of a key with the hash ends on (the first empty one), or -1 when the
    // probe comes back to its start first.
    static int64_t ProbeForInsert(const std::vector<Slot>& slots, uint32_t capacity, uint32_t step,
                                  uint32_t hash);
    // Moves on to the next prime; false at the largest capacity.
    bool Grow();

    std::vector<Slot> m_slots;
    uint32_t m_primePosition = 1;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_step = 0;
};
