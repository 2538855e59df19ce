// The thread library's thread object: a reference-counted record shared by the owner and the running
// thread, started behind a gate (the "created suspended" state) so that its name, priority and
// preferred processor are set before it runs.
#pragma once

#include "core/threads/Timer.h"

#include <cstddef>
#include <cstdint>

namespace QN::Thread
{
struct ThreadRecord;
// Opaque identity of a started or attached thread; null when there is none.
using ThreadHandle = const ThreadRecord*;
using ThreadFunction = intptr_t (*)(void* context);

class IRunnable
{
public:
    virtual ~IRunnable() = default;
    virtual intptr_t Run(void* context) = 0;
};

struct ThreadParameters
{
    uint32_t reserved = 0;
    size_t stackSize = 0;        // 0: the default
    int priority = 0;            // 0: leave unchanged
    int preferredProcessor = -1; // -1: next in turn
    uint32_t affinityMask = 0;
    const char* name = nullptr;
};

// Status values of a thread object.
enum ThreadStatus : int
{
    kStatusNone = 0,
    kStatusRunning = 1,
    kStatusEnded = 2,
};

class Thread
{
public:
    static constexpr size_t kMaxNameLength = 63;
    // The operating system keeps 15 characters of a thread's name.
    static constexpr size_t kOsNameLength = 15;

    Thread() = default;
    ~Thread();
    Thread(const Thread& other);
    Thread& operator=(const Thread& other);

    // Starts the function (or runnable) on a new thread; null when the thread cannot be created.
    ThreadHandle Begin(ThreadFunction function, void* context, const ThreadParameters* params = nullptr);
    ThreadHandle Begin(IRunnable* runnable, void* context, const ThreadParameters* params = nullptr);
    // Binds this object to the calling thread, which the library did not start.
    ThreadHandle AttachCurrentThread();
    // Drops this object's reference.
    void Release();

    ThreadHandle GetHandle() const { return m_record; }
    bool IsEmpty() const { return m_record == nullptr; }
    void SetName(const char* name);
    const char* GetName() const;
    // Sets a priority level (-15 idle .. 15 time critical); levels the system refuses move toward
    // the next accepted one.
    bool SetPriority(int level);
    int GetPriority() const;
    // Returns the processor stored: 32 (no preference) for -1 or less, otherwise modulo the count.
    int SetPreferredProcessor(int processor);
    int GetPreferredProcessor() const;
    // Operating-system id of the thread, 0 before it runs.
    uint32_t GetId() const;
    // 0: no thread existed before the deadline; 1: still running at the deadline; 2: ended.
    int WaitForEnd(uint32_t deadline = kInfiniteDeadline);
    // kStatusRunning, kStatusEnded or kStatusNone; the exit code once ended.
    int GetStatus(intptr_t* exitCode = nullptr) const;

private:
    ThreadHandle Start(ThreadFunction function, IRunnable* runnable, void* context,
                       const ThreadParameters* params);

    ThreadRecord* m_record = nullptr;
};

// The calling thread's handle; threads the library did not start get a record on first use.
ThreadHandle GetCurrentThreadHandle();
uint32_t GetCurrentThreadId();
int GetCurrentPriority();
// Processors the library spreads threads over; read once, overridable for tests (0 re-reads).
int GetSystemProcessorCount();
void SetSystemProcessorCount(int count);
// Records in use that did not fit the pool of 128.
size_t GetHeapRecordCount();
size_t GetPooledRecordCount();

// The operating-system calls behind the library, replaceable so that failures can be exercised.
using OsThreadCreator = bool (*)(void* (*entry)(void*), void* arg, size_t stackSize);
void SetOsThreadCreator(OsThreadCreator creator); // nullptr restores the default
// Answers whether the system accepts the level for the thread (id 0: not running yet).
using OsPriorityFunction = bool (*)(uint32_t threadId, int level);
void SetOsPriorityFunction(OsPriorityFunction function); // nullptr restores the default
} // namespace QN::Thread
