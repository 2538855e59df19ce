// A unit of work queued on one WorkerThread and run there in arrival order, step by step.
#pragma once

#include "core/threads/EventHolder.h"

#include <atomic>
#include <cstdint>

class WorkRequest
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kQueued = 1,
        kRunning = 2,
        kRequeued = 3,
        kDone = 4,
    };

    class CompletionCallback
    {
    public:
        virtual ~CompletionCallback() = default;
        virtual void OnWorkComplete(WorkRequest* request) = 0;
    };

    // Signals a manual-reset event when the request is done.
    class CompletionEvent final : public CompletionCallback
    {
    public:
        CompletionEvent() : m_event(true, false) {}
        void OnWorkComplete(WorkRequest* request) override;
        bool Wait(uint32_t timeoutMs = EventHolder::kInfinite) { return m_event.Wait(timeoutMs); }
        void Reset() { m_event.Reset(); }
        bool IsSet() const { return m_event.IsSet(); }

    private:
        EventHolder m_event;
    };

    // Deletes the request when it is done; one object serves the whole process.
    class CompletionDeleter final : public CompletionCallback
    {
    public:
        void OnWorkComplete(WorkRequest* request) override;
        static CompletionDeleter& Instance();
    };

    WorkRequest();
    virtual ~WorkRequest();
    WorkRequest(const WorkRequest&) = delete;
    WorkRequest& operator=(const WorkRequest&) = delete;

    // One step of the work; 1 when done, 0 to be queued again.
    virtual int Execute() { return 1; }
    virtual void OnReset() {}
    void Reset();

    int32_t GetState() const { return m_state.load(); }
    void SetState(int32_t state) { m_state.store(state); }
    CompletionCallback* GetCompletion() const { return m_completion; }
    void SetCompletion(CompletionCallback* completion) { m_completion = completion; }

    // Requests alive in the process.
    static int32_t GetLiveCount();

private:
    std::atomic<int32_t> m_state{kIdle};
    CompletionCallback* m_completion = nullptr;
};
