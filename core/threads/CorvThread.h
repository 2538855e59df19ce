// The base of every client thread object: an id, a name and a work step that runs either on an
// operating-system thread of its own (threaded) or once per frame on the main thread (cooperative).
#pragma once

#include "core/threads/EventHolder.h"
#include "core/threads/QnThread.h"

#include <atomic>
#include <cstdint>
#include <string>

class CorvThread
{
public:
    enum State : int32_t
    {
        kStateNotStarted = 0,
        kStateRunning = 1,
        kStateFinished = 2,
    };
    static constexpr int32_t kModeThreaded = 1;
    // How long a threaded object waits for a wake-up before it runs its step anyway.
    static constexpr uint32_t kWakeWaitMs = 250;

    CorvThread(uint32_t id, const char* name, int32_t mode);
    virtual ~CorvThread();
    CorvThread(const CorvThread&) = delete;
    CorvThread& operator=(const CorvThread&) = delete;

    // Threaded: asks the loop to end and waits for it (at once when no thread ever ran).
    virtual void Stop();
    // One step of the thread's work; true when the work is over.
    virtual bool Run() = 0;

    // Threaded: starts the operating-system thread once. Cooperative: runs one step unless paused.
    void Update();
    void Pause();
    void Resume();
    // Sleeps only on the object's own thread.
    void Sleep(uint32_t ms);

    bool IsFinished() const { return m_state.load() == kStateFinished; }
    int32_t GetState() const { return m_state.load(); }
    int32_t GetMode() const { return m_mode; }
    bool IsThreadedMode() const { return m_mode == kModeThreaded; }
    uint32_t GetId() const { return m_id; }
    const char* GetName() const { return m_name.c_str(); }
    bool IsStarted() const { return m_started.load(); }
    bool IsPaused() const { return m_paused.load(); }
    // True once an operating-system thread was created for this object.
    bool HasOsThread() const { return !m_thread.IsEmpty(); }
    QN::Thread::Thread& GetThreadObject() { return m_thread; }
    void SetPreferredProcessor(int32_t processor) { m_preferredProcessor = processor; }

private:
    static intptr_t ThreadEntry(void* self);
    void ThreadMain();

    QN::Thread::Thread m_thread;
    EventHolder m_finished;
    EventHolder m_wake;
    std::atomic<int32_t> m_state;
    const int32_t m_mode;
    // Copied: the creator's buffer need not outlive the call.
    const std::string m_name;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_paused{true};
    const uint32_t m_id;
    std::atomic<bool> m_stop{false};
    int32_t m_preferredProcessor = -1;
};
