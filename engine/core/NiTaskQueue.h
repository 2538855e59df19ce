// A growable ring of task pointers in arrival order; it holds no references to the tasks.
#pragma once

#include <cstdint>

class NiTask;

class NiTaskQueue
{
public:
    NiTaskQueue();
    ~NiTaskQueue();
    NiTaskQueue(const NiTaskQueue&) = delete;
    NiTaskQueue& operator=(const NiTaskQueue&) = delete;

    // False only when the ring cannot grow.
    bool Add(NiTask* task);
    // The oldest task, null when empty.
    NiTask* Remove();
    uint32_t GetSize() const;
    bool IsEmpty() const { return m_head < 0; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    NiTask** m_items;
    uint32_t m_capacity = 1;
    int32_t m_head = -1;
    uint32_t m_tail = 0;
};
