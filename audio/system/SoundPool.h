// A first-in first-out pool of free sounds over a fixed array, so that taking and returning a
// sound never allocates.
#pragma once

#include <array>
#include <cstddef>

namespace CorvAudio
{

template <typename T, size_t Capacity> class SoundPool
{
public:
    bool Empty() const { return m_count == 0; }
    size_t Size() const { return m_count; }
    T* Front() const { return m_count == 0 ? nullptr : m_items[m_head]; }

    // Null when empty.
    T* PopFront()
    {
        if (m_count == 0)
        {
            return nullptr;
        }
        T* const item = m_items[m_head];
        m_head = (m_head + 1) % Capacity;
        --m_count;
        return item;
    }

    // False (nothing kept) when full.
    bool PushBack(T* item)
    {
        if (m_count == Capacity)
        {
            return false;
        }
        m_items[(m_head + m_count) % Capacity] = item;
        ++m_count;
        return true;
    }

private:
    std::array<T*, Capacity> m_items{};
    size_t m_head = 0;
    size_t m_count = 0;
};

} // namespace CorvAudio
