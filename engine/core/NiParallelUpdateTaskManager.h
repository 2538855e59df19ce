// The process-wide task manager with one worker thread that runs tasks as they arrive, one per
// wake-up, highest priority first. A batch ends with a signal task that wakes whoever waits for
// the batch. When no worker thread can be made, tasks run on the thread that queues them.
#pragma once

#include "engine/core/NiSemaphore.h"
#include "engine/core/NiTask.h"
#include "engine/core/NiTaskManager.h"
#include "engine/core/NiThreadProcedure.h"

#include <atomic>
#include <cstdint>

class NiThread;

class NiParallelUpdateTaskManager : public NiTaskManager
{
    NiDeclareRTTI;

public:
    // Runs last in a batch and releases the thread waiting for it.
    class SignalTask : public NiTask
    {
        NiDeclareRTTI;

    public:
        explicit SignalTask(NiParallelUpdateTaskManager* manager) : m_manager(manager) {}
        void DoTask() override;
        // A discarded batch end still ends the batch, or the next one would wait for ever.
        bool Finish() override;

    private:
        NiParallelUpdateTaskManager* m_manager;
    };

    explicit NiParallelUpdateTaskManager(uint32_t maximumTasks);
    ~NiParallelUpdateTaskManager() override;

    bool AddTask(NiTask* task, uint32_t priority) override;
    int32_t Start() override;
    bool ExecuteNextTask(uint32_t priority) override;
    bool RemoveAllTasks() override;
    int32_t Stop() override;
    // With `reserved` the last place of the queue, kept for the signal task, may be used.
    virtual bool AddTask(bool reserved, NiTask* task, uint32_t priority);

    // The batch protocol on this manager; the static forms use the singleton.
    void BeginBatch();
    void EndBatch();
    bool IsAccepting() const { return m_accepting.load(std::memory_order_acquire); }
    bool HasWorker() const { return m_thread != nullptr; }
    uint32_t GetMaximumTasks() const { return m_maximumTasks; }

    static bool Initialize(uint32_t maximumTasks);
    static void Shutdown();
    static NiParallelUpdateTaskManager* Get();
    static void BeginTaskBatch();
    static void EndTaskBatch();
    static void SignalBatch();
    static void WaitForBatch();
    static bool SetWorkerPriority(uint32_t level);
    static bool SetWorkerAffinity(uint32_t mask);

protected:
    // The suspended worker, null when the system cannot make one.
    virtual NiThread* CreateWorkerThread(NiThreadProcedure* procedure);

private:
    class WorkerProcedure : public NiThreadProcedure
    {
    public:
        explicit WorkerProcedure(NiParallelUpdateTaskManager* manager) : m_manager(manager) {}
        uint32_t ThreadProcedure(NiThread* thread) override;

    private:
        NiParallelUpdateTaskManager* m_manager;
    };

    // One wake-up of the worker: the first queue, from the highest priority, that yields a task
    // runs it; when none does, the wake-up is handed on.
    void RunOneWakeUp();
    // Aborts every queued task and hands it back through Finish.
    void AbortQueuedTasks();

    uint32_t m_maximumTasks;
    NiSemaphore m_taskSemaphore;
    NiSemaphore m_signalSemaphore;
    SignalTask m_signalTask;
    NiThread* m_thread = nullptr;
    WorkerProcedure* m_procedure = nullptr;
    std::atomic<bool> m_accepting{false};
    bool m_workerSuspended = false;

    static NiParallelUpdateTaskManager* ms_pkManager;
};

NiSmartPointer(NiParallelUpdateTaskManager);
