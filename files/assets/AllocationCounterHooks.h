// The asset loads measure their memory with the calling thread's allocation counter, which
// lives with the program's allocators above this layer; the application installs the two
// functions that reach it. Without them nothing is measured.
#pragma once

#include <cstdint>

struct AllocationCounterHooks
{
    void (*setCounter)(uint32_t* counter) = nullptr;
    uint32_t* (*getCounter)() = nullptr;
};

void SetAllocationCounterHooks(const AllocationCounterHooks& hooks);

// Points the calling thread's counter at `counter` for its lifetime, starting it at `start`,
// and puts back whatever counter the thread had before (so nested loads keep the outer one).
class ScopedAllocationCounter
{
public:
    explicit ScopedAllocationCounter(uint32_t start);
    ~ScopedAllocationCounter();
    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    // Bytes allocated less bytes freed since the start (negative when more was freed).
    int64_t GetNetBytes() const { return static_cast<int64_t>(m_counter) - m_start; }

private:
    uint32_t m_counter;
    int64_t m_start;
    uint32_t* m_previous = nullptr;
    bool m_active = false;
};
