// An engine thread: always created suspended around a procedure, with seven priority levels and a
// processor affinity. On Linux "suspended" is a start gate the new thread waits at; a thread can
// suspend itself again, but not another running thread.
#pragma once

#include "engine/core/NiMemObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>

class NiThreadProcedure;

struct NiProcessorAffinity
{
    static constexpr uint32_t kAny = 0xFFFFFFFF;
    uint32_t m_processor = kAny;
    uint32_t m_mask = kAny;
};

class NiThread : public NiMemObject
{
public:
    enum Priority : uint32_t
    {
        IDLE = 0,
        LOWEST = 1,
        BELOW_NORMAL = 2,
        NORMAL = 3,
        ABOVE_NORMAL = 4,
        HIGHEST = 5,
        TIME_CRITICAL = 6,
    };
    enum Status : uint32_t
    {
        RUNNING = 0,
        SUSPENDED = 1,
        COMPLETE = 2,
    };
    static constexpr uint32_t kFailed = 0xFFFFFFFF;

    // A suspended thread around the procedure, or null (also without a procedure).
    static NiThread* Create(NiThreadProcedure* procedure, uint32_t stackSize = 0);
    ~NiThread();
    NiThread(const NiThread&) = delete;
    NiThread& operator=(const NiThread&) = delete;

    // Previous suspend count, kFailed without a thread or when the system cannot do it.
    uint32_t Suspend();
    uint32_t Resume();
    // Waits for a running thread to end; false at once for a suspended or finished thread.
    bool WaitForCompletion();

    bool SetPriority(uint32_t level);
    uint32_t GetPriority() const { return m_priority; }
    bool SetThreadAffinity(const NiProcessorAffinity& affinity);
    NiProcessorAffinity GetThreadAffinity() const { return m_affinity; }
    uint32_t GetStatus() const { return m_status.load(); }
    uint32_t GetReturnValue() const { return m_returnValue.load(); }
    NiThreadProcedure* GetProcedure() const { return m_procedure; }
    void SetProcedure(NiThreadProcedure* procedure) { m_procedure = procedure; }
    // The name is kept whole; the operating system gets its first 15 characters.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }

    // The slot through which code finds the NiThread it runs on.
    static bool AllocateThreadLocal();
    static void FreeThreadLocal();
    static bool IsThreadLocalValid();
    static void SetCurrentThread(NiThread* thread);
    // The calling thread's NiThread, null for threads the engine did not start.
    static NiThread* GetCurrentThread();

    // The process's affinity mask (its first 32 processors), 0 when it cannot be read.
    static uint32_t GetProcessAffinityMask();

private:
    NiThread(NiThreadProcedure* procedure, uint32_t stackSize);
    bool CreateSuspended();
    static void* EntryRoutine(void* argument);
    bool ApplyPriority(uint32_t level);

    NiProcessorAffinity m_affinity;
    uint32_t m_stackSize;
    NiThreadProcedure* m_procedure;
    uint32_t m_priority = NORMAL;
    std::atomic<uint32_t> m_status{SUSPENDED};
    std::atomic<uint32_t> m_returnValue{kFailed};
    pthread_t m_handle{};
    bool m_hasHandle = false;
    char* m_name = nullptr;

    // Start gate and suspension: the thread runs only while the suspend count is 0.
    std::mutex m_mutex;
    std::condition_variable m_condition;
    uint32_t m_suspendCount = 1;
    bool m_started = false;   // the thread has passed the start gate
    bool m_cancelled = false; // the object is going away before the thread was ever resumed
    bool m_finished = false;
    int m_tid = 0;
};
