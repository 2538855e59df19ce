// The task ring: doubles when full, keeping the live entries in order at the front.
#include "engine/core/NiTaskQueue.h"

#include "engine/core/NiMemory.h"

NiTaskQueue::NiTaskQueue() : m_items(static_cast<NiTask**>(NiMalloc(sizeof(NiTask*))))
{
    if (m_items)
    {
        m_items[0] = nullptr;
    }
}

NiTaskQueue::~NiTaskQueue()
{
    NiFree(m_items);
}

bool NiTaskQueue::Add(NiTask* task)
{
    if (!m_items)
    {
        return false;
    }
    if (m_head < 0)
    {
        m_items[0] = task;
        m_head = 0;
        m_tail = 1 % m_capacity;
        return true;
    }
    if (static_cast<uint32_t>(m_head) == m_tail)
    {
        const uint32_t newCapacity = m_capacity * 2;
        auto** items = static_cast<NiTask**>(NiMalloc(sizeof(NiTask*) * newCapacity));
        if (!items)
        {
            return false;
        }
        for (uint32_t i = 0; i < m_capacity; ++i)
        {
            items[i] = m_items[(static_cast<uint32_t>(m_head) + i) % m_capacity];
        }
        for (uint32_t i = m_capacity; i < newCapacity; ++i)
        {
            items[i] = nullptr;
        }
        NiFree(m_items);
        m_items = items;
        m_head = 0;
        m_tail = m_capacity;
        m_capacity = newCapacity;
    }
    m_items[m_tail] = task;
    m_tail = (m_tail + 1) % m_capacity;
    return true;
}

NiTask* NiTaskQueue::Remove()
{
    if (m_head < 0)
    {
        return nullptr;
    }
    NiTask* task = m_items[m_head];
    m_items[m_head] = nullptr;
    m_head = static_cast<int32_t>((static_cast<uint32_t>(m_head) + 1) % m_capacity);
    if (static_cast<uint32_t>(m_head) == m_tail)
    {
        m_head = -1;
        m_tail = 0;
    }
    return task;
}

uint32_t NiTaskQueue::GetSize() const
{
    if (m_head < 0)
    {
        return 0;
    }
    const uint32_t head = static_cast<uint32_t>(m_head);
    return head < m_tail ? m_tail - head : m_capacity - head + m_tail;
}
