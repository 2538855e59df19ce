// The open-addressing hash index of the texture-pair table: a key of three 32-bit words to a
// record index. Capacities come from a fixed prime table; a slot of three zero key words is
// empty, so that key cannot be stored.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class TexturePairIndex
{
public:
    static constexpr uint32_t kMaxCapacity = 393241;

    TexturePairIndex();

    // False when the key is all zeros, or when the key finds no free slot even at the largest
    // capacity: the index never grows past it.
    bool Insert(uint32_t key0, uint32_t key1, uint32_t key2, int32_t value);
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

    // The slot the key's probe ends on (its own or the first empty one), or -1 when the probe
    // comes back to its start first.
    static int64_t ProbeForInsert(const std::vector<Slot>& slots, uint32_t capacity, uint32_t step,
                                  const Slot& key);
    // Moves on to the next prime; false at the largest capacity.
    bool Grow();

    std::vector<Slot> m_slots;
    uint32_t m_primePosition = 1;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_step = 0;
};

// lookup2 over the key's 12 little-endian bytes with initial value 0.
uint32_t HashTexturePairKey(uint32_t key0, uint32_t key1, uint32_t key2);
