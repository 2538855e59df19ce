// The target list's index from object id to entry. Every listed object is looked up on every
// update, so the index is open addressing in one power-of-two array (linear probing, removal by
// shifting the following run back), with no division and one array read in the common case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm_actions
{
template <typename Value> class TargetListIndex
{
public:
    Value* Find(uint64_t id)
    {
        const size_t slot = Probe(id);
        return slot != kNone && m_slots[slot].used ? &m_slots[slot].value : nullptr;
    }
    const Value* Find(uint64_t id) const { return const_cast<TargetListIndex*>(this)->Find(id); }
    bool Contains(uint64_t id) const { return Find(id) != nullptr; }

    // False, with nothing changed, when the id is there already.
    bool Insert(uint64_t id, Value value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        const size_t slot = Probe(id);
        if (m_slots[slot].used)
            return false;
        m_slots[slot] = Slot{id, std::move(value), true};
        ++m_count;
        return true;
    }

    bool Erase(uint64_t id)
    {
        size_t hole = Probe(id);
        if (hole == kNone || !m_slots[hole].used)
            return false;
        // Later members of the run move into the hole unless their home lies cyclically after it,
        // so that every probe still meets its id before a free slot.
        const size_t last = m_slots.size() - 1;
        for (size_t next = (hole + 1) & last; m_slots[next].used; next = (next + 1) & last)
        {
            const size_t home = Home(m_slots[next].id);
            if (((next - home) & last) >= ((next - hole) & last))
            {
                m_slots[hole] = std::move(m_slots[next]);
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
        return true;
    }

    void Clear()
    {
        m_slots.clear();
        m_shift = 64;
        m_count = 0;
    }

    size_t Size() const { return m_count; }

private:
    static constexpr size_t kNone = ~size_t{0};
    static constexpr size_t kFirstCapacity = 64;

    struct Slot
    {
        uint64_t id = 0;
        Value value{};
        bool used = false;
    };

    // Serials are mostly consecutive: Fibonacci hashing spreads them over the table.
    size_t Home(uint64_t id) const { return static_cast<size_t>(id * 0x9E3779B97F4A7C15ull >> m_shift); }

    // The slot holding the id, or the free slot where it would go; kNone while there is no table.
    size_t Probe(uint64_t id) const
    {
        if (m_slots.empty())
            return kNone;
        const size_t last = m_slots.size() - 1;
        size_t slot = Home(id);
        while (m_slots[slot].used && m_slots[slot].id != id)
            slot = (slot + 1) & last;
        return slot;
    }

    void Grow()
    {
        std::vector<Slot> slots = std::move(m_slots);
        m_slots.assign(slots.empty() ? kFirstCapacity : slots.size() * 2, Slot{});
        m_shift = 64;
        for (size_t size = m_slots.size(); size > 1; size /= 2)
            --m_shift;
        m_count = 0;
        for (Slot& slot : slots)
        {
            if (slot.used)
                Insert(slot.id, std::move(slot.value));
        }
    }

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    uint32_t m_shift = 64;     // 64 less the size's power of two
    size_t m_count = 0;
};
} // namespace qm_actions
