// A bounded multi-producer multi-consumer queue of sample handles: each cell's sequence number
// says whether it waits for a writer or a reader of the current lap.
#include "audio/system/EndOfSampleQueue.h"

namespace CorvAudio
{

static_assert((EndOfSampleQueue::kCapacity & (EndOfSampleQueue::kCapacity - 1)) == 0);

EndOfSampleQueue::EndOfSampleQueue()
{
    for (size_t i = 0; i < kCapacity; ++i)
    {
        m_cells[i].sequence.store(i, std::memory_order_relaxed);
    }
}

bool EndOfSampleQueue::Push(const void* handle)
{
    size_t position = m_enqueue.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = m_cells[position & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (lag == 0)
        {
            if (m_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                cell.handle = handle;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false;
        }
        else
        {
            position = m_enqueue.load(std::memory_order_relaxed);
        }
    }
}

bool EndOfSampleQueue::Pop(const void*& handle)
{
    size_t position = m_dequeue.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = m_cells[position & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lag = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position + 1);
        if (lag == 0)
        {
            if (m_dequeue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                handle = cell.handle;
                cell.sequence.store(position + kCapacity, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false;
        }
        else
        {
            position = m_dequeue.load(std::memory_order_relaxed);
        }
    }
}

} // namespace CorvAudio
