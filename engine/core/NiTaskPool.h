// A process-wide pool of one task class, so that a frame's background updates allocate nothing
// once the pool has grown: blocks of tasks that double in size, a free array handed out from
// the front, and one recursive lock shared by the scene thread and the manager's workers.
// The pool exists between Create and Destroy (the owning library's life); without it Take
// answers null.
#pragma once

#include "engine/core/NiCriticalSection.h"

#include <cstdint>
#include <new>
#include <vector>

template <class Task> class NiTaskPool
{
public:
    static constexpr uint32_t kInitialBlockSize = 8;

    // Nothing is freed at exit: a pool still alive then is left to the process, since its
    // tasks' destructors may reach engine objects already gone.
    ~NiTaskPool() = default;

    void Create()
    {
        NiCriticalSectionGuard guard(m_lock);
        m_exists = true;
    }

    void Destroy()
    {
        NiCriticalSectionGuard guard(m_lock);
        m_free.clear();
        for (Block* block = m_blocks; block != nullptr;)
        {
            Block* next = block->m_next;
            for (uint32_t i = 0; i < block->m_count; ++i)
                block->m_tasks[i].~Task();
            ::operator delete(block->m_tasks);
            delete block;
            block = next;
        }
        m_blocks = nullptr;
        m_taskCount = 0;
        m_nextBlockSize = kInitialBlockSize;
        m_exists = false;
    }

    bool Exists() const
    {
        NiCriticalSectionGuard guard(m_lock);
        return m_exists;
    }

    // An idle task; the pool grows by a block when none is idle.
    Task* Take()
    {
        NiCriticalSectionGuard guard(m_lock);
        if (!m_exists)
            return nullptr;
        if (m_free.empty())
            AllocateBlock();
        Task* task = m_free.front();
        m_free.front() = m_free.back();
        m_free.pop_back();
        return task;
    }

    // Makes a task idle again; a task already idle is left alone.
    void Give(Task* task)
    {
        NiCriticalSectionGuard guard(m_lock);
        if (!m_exists || task == nullptr)
            return;
        for (Task* idle : m_free)
        {
            if (idle == task)
                return;
        }
        m_free.push_back(task);
    }

    // Observations for checks and tests, taken under the lock.
    uint32_t FreeCount() const
    {
        NiCriticalSectionGuard guard(m_lock);
        return m_exists ? static_cast<uint32_t>(m_free.size()) : 0;
    }
    uint32_t TaskCount() const
    {
        NiCriticalSectionGuard guard(m_lock);
        return m_exists ? m_taskCount : 0;
    }
    uint32_t NextBlockSize() const
    {
        NiCriticalSectionGuard guard(m_lock);
        return m_exists ? m_nextBlockSize : 0;
    }
    Task* FreeAt(uint32_t index) const
    {
        NiCriticalSectionGuard guard(m_lock);
        return m_exists && index < m_free.size() ? m_free[index] : nullptr;
    }

private:
    struct Block
    {
        Task* m_tasks = nullptr;
        uint32_t m_count = 0;
        Block* m_next = nullptr;
    };

    void AllocateBlock()
    {
        auto* block = new Block;
        block->m_count = m_nextBlockSize;
        block->m_tasks = static_cast<Task*>(::operator new(sizeof(Task) * block->m_count));
        // Reserving up front keeps giving tasks back free of allocation.
        m_free.reserve(m_taskCount + block->m_count);
        for (uint32_t i = 0; i < block->m_count; ++i)
        {
            Task* task = new (&block->m_tasks[i]) Task;
            // The pool's own reference: no counted pointer may ever delete a pooled task.
            task->IncRefCount();
            m_free.push_back(task);
        }
        m_taskCount += block->m_count;
        block->m_next = m_blocks;
        m_blocks = block;
        m_nextBlockSize *= 2;
    }

    mutable NiCriticalSection m_lock;
    bool m_exists = false;
    std::vector<Task*> m_free;
    Block* m_blocks = nullptr;
    uint32_t m_taskCount = 0;
    uint32_t m_nextBlockSize = kInitialBlockSize;
};
