// A map from the radar overlay's 32-bit cell and block keys to small values: open addressing in
// one array that keeps its room when cleared, since the radar empties and refills its maps on
// every new image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm_maps
{
template <typename Value> class OverlayKeyMap
{
public:
    using Entry = std::pair<uint32_t, Value>;

    template <typename Map, typename Item> class Iterator
    {
    public:
        Iterator(Map* map, size_t slot) : m_map(map), m_slot(slot) { Skip(); }
        Item& operator*() const { return m_map->m_entries[m_slot]; }
        Item* operator->() const { return &m_map->m_entries[m_slot]; }
        Iterator& operator++()
        {
            ++m_slot;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_slot == other.m_slot; }
        bool operator!=(const Iterator& other) const { return m_slot != other.m_slot; }

    private:
        void Skip()
        {
            while (m_slot < m_map->m_entries.size() && !m_map->IsUsed(m_slot))
                ++m_slot;
        }

        Map* m_map;
        size_t m_slot;
    };

    Value* Find(uint32_t key)
    {
        const size_t slot = Probe(key);
        return slot != kNone && IsUsed(slot) ? &m_entries[slot].second : nullptr;
    }
    const Value* Find(uint32_t key) const
    {
        const size_t slot = Probe(key);
        return slot != kNone && IsUsed(slot) ? &m_entries[slot].second : nullptr;
    }

    // The value under the key, a default one put there first when the key is new.
    Value& operator[](uint32_t key)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            Grow();
        const size_t slot = Probe(key);
        if (!IsUsed(slot))
        {
            m_stamps[slot] = m_generation;
            m_entries[slot] = Entry{key, Value{}};
            ++m_count;
        }
        return m_entries[slot].second;
    }

    // Empties the map in constant time: slots of an older generation read as free.
    void Clear()
    {
        m_count = 0;
        if (++m_generation == 0)
        {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_generation = 1;
        }
    }

    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    Iterator<OverlayKeyMap, Entry> begin() { return {this, 0}; }
    Iterator<OverlayKeyMap, Entry> end() { return {this, m_entries.size()}; }
    Iterator<const OverlayKeyMap, const Entry> begin() const { return {this, 0}; }
    Iterator<const OverlayKeyMap, const Entry> end() const { return {this, m_entries.size()}; }

private:
    static constexpr size_t kNone = ~size_t{0};
    static constexpr size_t kFirstCapacity = 64;

    bool IsUsed(size_t slot) const { return m_stamps[slot] == m_generation; }

    // The slot holding the key, or the free slot where it would go; kNone while there is no room.
    size_t Probe(uint32_t key) const
    {
        if (m_entries.empty())
            return kNone;
        const size_t last = m_entries.size() - 1;
        // Cell keys differ mostly in the low bits of x and y: Fibonacci hashing spreads them.
        size_t slot = static_cast<size_t>(uint64_t{key} * 0x9E3779B97F4A7C15ull >> m_shift);
        while (IsUsed(slot) && m_entries[slot].first != key)
            slot = (slot + 1) & last;
        return slot;
    }

    void Grow()
    {
        std::vector<Entry> entries = std::move(m_entries);
        std::vector<uint32_t> stamps = std::move(m_stamps);
        const uint32_t generation = m_generation;
        m_entries.assign(entries.empty() ? kFirstCapacity : entries.size() * 2, Entry{});
        m_stamps.assign(m_entries.size(), 0u);
        m_shift = 64;
        for (size_t size = m_entries.size(); size > 1; size /= 2)
            --m_shift;
        m_generation = 1;
        m_count = 0;
        for (size_t slot = 0; slot < entries.size(); ++slot)
        {
            if (stamps[slot] == generation)
                (*this)[entries[slot].first] = std::move(entries[slot].second);
        }
    }

    std::vector<Entry> m_entries; // a power of two in size, at most half full
    std::vector<uint32_t> m_stamps;
    uint32_t m_generation = 1;
    uint32_t m_shift = 64; // 64 less the capacity's power of two
    size_t m_count = 0;
};
} // namespace qm_maps
