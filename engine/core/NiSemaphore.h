// Counting semaphore with a maximum that also keeps a readable count, for polling whether a
// wait would block.
#pragma once

#include "engine/core/NiMemObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class NiSemaphore : public NiMemObject
{
public:
    NiSemaphore() : NiSemaphore(0, 1) {}
    NiSemaphore(int32_t count, int32_t maxCount);
    NiSemaphore(const NiSemaphore&) = delete;
    NiSemaphore& operator=(const NiSemaphore&) = delete;

    // Blocks until a unit is available, takes it and returns the readable count.
    int32_t Wait();
    // Releases one unit (refused at the maximum) and returns the readable count.
    int32_t Signal();
    int32_t GetCount() const { return m_count.load(); }
    int32_t GetMaxCount() const { return m_maxCount; }

private:
    std::atomic<int32_t> m_count;
    int32_t m_maxCount;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int32_t m_units;
};
