// Source key -> source index: an open-addressing hash table of key pointers, compared by number,
// zone, kind and name. Filling it touches each key once and allocates nothing per key, which
// matters when a database with tens of thousands of sources is attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CorvAssets
{
class SourceKeyIndex
{
public:
    // Room for `count` keys without growing.
    void Reserve(size_t count);
    // False, and the stored index kept, when an equal key is already stored: the first stays.
    // The key's bytes must outlive its entry.
    bool Insert(const uint8_t* key, int32_t index);
    // Insert for a key whose HashSourceKey is already known.
    bool InsertHashed(const uint8_t* key, uint32_t hash, int32_t index);
    // Asks the processor for the slot a key of this hash is looked for first; for a run of
    // inserts, a few keys ahead, with no growth in between (after Reserve).
    void FetchSlot(uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)], 1);
    }
    // The index stored for an equal key, or -1.
    int32_t Find(const uint8_t* key) const;
    size_t Size() const { return m_count; }
    void Clear();

private:
    struct Slot
    {
        const uint8_t* key = nullptr; // null: empty
        uint32_t hash = 0;
        int32_t index = -1;
    };

    // The slot holding an equal key, or the empty slot where it would go.
    size_t Probe(const uint8_t* key, uint32_t hash) const;
    void Rehash(size_t capacity);

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    size_t m_count = 0;
};

// The hash of the bytes a key is compared by: number, zone, kind and the name without its end.
uint32_t HashSourceKey(const uint8_t* key);
// The same for a key whose name is `nameLength` bytes long.
uint32_t HashSourceKey(const uint8_t* key, size_t nameLength);
} // namespace CorvAssets
