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
    // exactly as Insert on each would. Keys are taken and hashed a block at a time, and a block's
    // first slots are fetched while the block before it is inserted, so that a large table's
    // cache misses overlap instead of following one another.
    template <class KeyAt> void InsertInOrder(uint32_t count, KeyAt keyAt)
    {
        KeyBlock blocks[2];
        uint32_t taken = 0;
        auto take = [&](KeyBlock& block)
        {
            block.size = count - taken < kBlockSize ? count - taken : kBlockSize;
            for (uint32_t i = 0; i < block.size; ++i)
            {
                const std::array<uint32_t, 3> key = keyAt(taken + i);
                block.key0[i] = key[0];
                block.key1[i] = key[1];
                block.key2[i] = key[2];
                block.slots[i] = Slot{key[0], key[1], key[2], taken + i};
            }
            taken += block.size;
            HashAndFetch(block);
        };
        if (count == 0)
            return;
        take(blocks[0]);
        for (uint32_t current = 0;; current ^= 1)
        {
            KeyBlock& next = blocks[current ^ 1];
            next.size = 0;
            if (taken < count)
                take(next);
            InsertBlock(blocks[current]);
            if (next.size == 0)
                return;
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
    static constexpr uint32_t kBlockSize = 32;
    // Words past `size` are stale or zero: they are hashed with the rest and never inserted.
    struct KeyBlock
    {
        uint32_t key0[kBlockSize] = {};
        uint32_t key1[kBlockSize] = {};
        uint32_t key2[kBlockSize] = {};
        uint32_t hash[kBlockSize] = {};
        uint32_t start[kBlockSize] = {};  // each key's first probe slot at `capacity`
        uint32_t second[kBlockSize] = {}; // and its second
        Slot slots[kBlockSize] = {};      // each key as stored, with its value
        uint32_t capacity = 0;
        uint32_t size = 0;
    };

    // Hashes the block's keys side by side and asks the processor for each key's first two
    // probe slots: at half load, a key often needs the second.
    void HashAndFetch(KeyBlock& block) const;
    void InsertBlock(const KeyBlock& block);
    // Insert with the key's first probe slot already found; the key's value word is set here.
    bool InsertFrom(Slot slot, uint32_t start, int32_t value);
    uint32_t StartSlot(uint32_t hash) const;
    // Moves on to the next prime; false at the largest capacity.
    bool Grow();
    void SetCapacity(uint32_t position);

    std::vector<Slot> m_slots;
    uint32_t m_primePosition = 1;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_step = 0;
    // Turns the remainder by the capacity into two multiplications (the probes' start slots).
    uint64_t m_remainderFactor = 0;
};
