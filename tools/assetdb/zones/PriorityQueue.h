// A max-heap of pointers to elements that live elsewhere. Each element keeps its own heap slot
// (its back-index), so any queued element can be taken out or re-sorted in O(log n) without a
// search; the terrain simplifier's refinement order rests on that.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace tessmor
{

// How the queue reads an element's priority and keeps its back-index. The default serves any
// element with a float `priority` and a signed 32-bit `position`.
template <typename Element> struct QueueElementTraits
{
    static bool Greater(const Element& a, const Element& b) { return a.priority > b.priority; }
    static int32_t Position(const Element& e) { return e.position; }
    static void SetPosition(Element& e, int32_t position) { e.position = position; }
};

template <typename Element, typename Traits = QueueElementTraits<Element>> class PriorityQueue
{
public:
    static constexpr int32_t kInitialCapacity = 32;
    // Keeps the array's byte size within 32 bits, as the queue's users expect.
    static constexpr int32_t kMaxCapacity = 0x3FFFFFFF;

    PriorityQueue() : m_capacity(kInitialCapacity), m_items(new Element*[kInitialCapacity]) {}
    PriorityQueue(const PriorityQueue&) = delete;
    PriorityQueue& operator=(const PriorityQueue&) = delete;

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    Element* At(int32_t slot) const { return m_items[slot]; }
    // Read only while the queue is not empty.
    Element* Top() const { return m_items[0]; }

    // Adds an element that is not queued (position -1) and answers the slot it settles in.
    int32_t Push(Element* element)
    {
        if (m_count == m_capacity)
            Reserve(m_capacity + m_capacity / 2 + 1);
        Element** const items = m_items.get();
        int32_t slot = m_count++;
        while (slot > 0)
        {
            const int32_t parent = (slot - 1) / 2;
            if (!Traits::Greater(*element, *items[parent]))
                break;
            Place(items, slot, items[parent]);
            slot = parent;
        }
        Place(items, slot, element);
        return slot;
    }

    void Remove(Element* element) { RemoveAt(Traits::Position(*element)); }

    void RemoveAt(int32_t slot)
    {
        Traits::SetPosition(*m_items[slot], -1);
        const int32_t last = --m_count;
        if (slot == last)
            return;
        Place(slot, m_items[last]);
        Update(slot);
    }

    // Restores the heap order around `slot` after its element's priority changed.
    void Update(int32_t slot)
    {
        // Locals: writing a back-index could otherwise make the compiler reload the members.
        Element** const items = m_items.get();
        if (slot > 0 && Traits::Greater(*items[slot], *items[(slot - 1) / 2]))
        {
            Element* held = items[slot];
            do
            {
                const int32_t parent = (slot - 1) / 2;
                Place(items, slot, items[parent]);
                slot = parent;
            } while (slot > 0 && Traits::Greater(*held, *items[(slot - 1) / 2]));
            Place(items, slot, held);
            return;
        }
        const int32_t last = m_count - 1;
        int32_t child = LargerChild(items, last, slot);
        if (child < 0 || !Traits::Greater(*items[child], *items[slot]))
            return;
        Element* held = items[slot];
        do
        {
            Place(items, slot, items[child]);
            slot = child;
            child = LargerChild(items, last, slot);
        } while (child >= 0 && Traits::Greater(*items[child], *held));
        Place(items, slot, held);
    }

    // Grows the array to at least `wanted` slots; never shrinks.
    void Reserve(int32_t wanted)
    {
        if (wanted <= m_capacity)
            return;
        if (wanted > kMaxCapacity)
            throw std::bad_alloc();
        std::unique_ptr<Element*[]> items(new Element*[wanted]);
        for (int32_t i = 0; i < m_count; ++i)
            items[i] = m_items[i];
        m_items = std::move(items);
        m_capacity = wanted;
    }

private:
    void Place(int32_t slot, Element* element) { Place(m_items.get(), slot, element); }

    static void Place(Element** items, int32_t slot, Element* element)
    {
        items[slot] = element;
        Traits::SetPosition(*element, slot);
    }

    // The child that would move up into `slot` of a heap ending at `last`: the right one only
    // when strictly greater; -1 for a leaf.
    static int32_t LargerChild(Element* const* items, int32_t last, int32_t slot)
    {
        const int32_t child = 2 * slot + 1;
        if (child > last)
            return -1;
        if (child < last && Traits::Greater(*items[child + 1], *items[child]))
            return child + 1;
        return child;
    }

    int32_t m_capacity;
    int32_t m_count = 0;
    std::unique_ptr<Element*[]> m_items;
};

} // namespace tessmor
