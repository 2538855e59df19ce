// The worker-thread task manager and its batch protocol.
#include "engine/core/NiParallelUpdateTaskManager.h"

#include "engine/core/NiThread.h"

NiImplementRTTI(NiParallelUpdateTaskManager, NiTaskManager);
NiImplementRTTI(NiParallelUpdateTaskManager::SignalTask, NiTask);

NiParallelUpdateTaskManager* NiParallelUpdateTaskManager::ms_pkManager = nullptr;

namespace
{
// Every queue may be full at once, each of its tasks holding one wake-up, so the task semaphore
// must be able to count them all or wake-ups are lost and a batch never ends.
int32_t TaskSemaphoreMaximum(uint32_t maximumTasks)
{
    const uint64_t total = uint64_t{maximumTasks} * NiTaskManager::NUM_PRIORITIES + 1;
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}
} // namespace

void NiParallelUpdateTaskManager::SignalTask::DoTask()
{
    if (m_manager)
    {
        m_manager->m_signalSemaphore.Signal();
    }
    SetStatus(COMPLETED);
}

bool NiParallelUpdateTaskManager::SignalTask::Finish()
{
    if (GetStatus() == ABORTED && m_manager)
    {
        m_manager->m_signalSemaphore.Signal();
    }
    return NiTask::Finish();
}

uint32_t NiParallelUpdateTaskManager::WorkerProcedure::ThreadProcedure(NiThread*)
{
    while (m_manager->GetStatus() == RUNNING)
    {
        m_manager->m_taskSemaphore.Wait();
        if (m_manager->GetStatus() != RUNNING)
        {
            break;
        }
        m_manager->RunOneWakeUp();
    }
    return 0;
}

NiParallelUpdateTaskManager::NiParallelUpdateTaskManager(uint32_t maximumTasks)
    : m_maximumTasks(maximumTasks), m_taskSemaphore(0, TaskSemaphoreMaximum(maximumTasks)),
      m_signalSemaphore(1, 1), m_signalTask(this)
{
    // The embedded signal task is never released through its count.
    m_signalTask.IncRefCount();
    m_signalTask.SetStatus(NiTask::COMPLETED);
}

NiParallelUpdateTaskManager::~NiParallelUpdateTaskManager()
{
    if (m_thread)
    {
        SetStatus(STOPPING);
        m_taskSemaphore.Signal();
    }
    delete m_thread;
    delete m_procedure;
    // Tasks queued after a stop would otherwise never be handed back.
    AbortQueuedTasks();
}

NiThread* NiParallelUpdateTaskManager::CreateWorkerThread(NiThreadProcedure* procedure)
{
    return NiThread::Create(procedure);
}

bool NiParallelUpdateTaskManager::AddTask(NiTask* task, uint32_t priority)
{
    return AddTask(false, task, priority);
}

bool NiParallelUpdateTaskManager::AddTask(bool reserved, NiTask* task, uint32_t priority)
{
    if (!task || priority >= NUM_PRIORITIES)
    {
        return false;
    }
    {
        NiCriticalSectionGuard guard(m_lock);
        const uint32_t limit = reserved ? m_maximumTasks : (m_maximumTasks > 0 ? m_maximumTasks - 1 : 0);
        if (m_queues[priority].GetSize() >= limit || !m_queues[priority].Add(task))
        {
            return false;
        }
        task->SetStatus(NiTask::PENDING);
    }
    m_taskSemaphore.Signal();
    if (!m_thread && GetStatus() == RUNNING)
    {
        // No worker: the wake-up is spent here, on the thread that queued the task.
        m_taskSemaphore.Wait();
        RunOneWakeUp();
    }
    return true;
}

int32_t NiParallelUpdateTaskManager::Start()
{
    if (GetStatus() == RUNNING)
    {
        return RUNNING;
    }
    SetStatus(RUNNING);
    if (!m_procedure)
    {
        m_procedure = new WorkerProcedure(this);
    }
    if (!m_thread)
    {
        m_thread = CreateWorkerThread(m_procedure);
    }
    if (m_thread)
    {
        m_thread->SetName("NiParallelUpdateTaskManager");
        m_workerSuspended = m_thread->Resume() == NiThread::kFailed;
    }
    else
    {
        // Run what was queued before the start, as the worker would have.
        while (m_taskSemaphore.GetCount() > 0)
        {
            m_taskSemaphore.Wait();
            RunOneWakeUp();
        }
    }
    return GetStatus();
}

bool NiParallelUpdateTaskManager::ExecuteNextTask(uint32_t priority)
{
    if (priority >= NUM_PRIORITIES)
    {
        return false;
    }
    NiTask* task;
    {
        NiCriticalSectionGuard guard(m_lock);
        task = m_queues[priority].Remove();
    }
    if (!task)
    {
        return false;
    }
    task->SetStatus(NiTask::RUNNING);
    task->DoTask();
    return true;
}

void NiParallelUpdateTaskManager::RunOneWakeUp()
{
    for (uint32_t priority = NUM_PRIORITIES; priority-- > 0;)
    {
        if (GetTaskCount(priority) > 0 && ExecuteNextTask(priority))
        {
            return;
        }
    }
    // Nothing to run: the unit belongs to a task another thread took; hand it on only to a
    // worker, which would otherwise sleep through a later task's wake-up.
    if (m_thread)
    {
        m_taskSemaphore.Signal();
    }
}

void NiParallelUpdateTaskManager::AbortQueuedTasks()
{
    for (uint32_t priority = NUM_PRIORITIES; priority-- > 0;)
    {
        for (;;)
        {
            NiTask* task;
            {
                NiCriticalSectionGuard guard(m_lock);
                task = m_queues[priority].Remove();
            }
            if (!task)
            {
                break;
            }
            task->SetStatus(NiTask::ABORTED);
            task->Finish();
        }
    }
}

bool NiParallelUpdateTaskManager::RemoveAllTasks()
{
    AbortQueuedTasks();
    SetStatus(IDLE);
    return true;
}

int32_t NiParallelUpdateTaskManager::Stop()
{
    SetStatus(STOPPING);
    RemoveAllTasks();
    m_taskSemaphore.Signal();
    if (m_thread && !m_workerSuspended)
    {
        m_thread->WaitForCompletion();
    }
    return IDLE;
}

void NiParallelUpdateTaskManager::BeginBatch()
{
    m_accepting.store(true, std::memory_order_release);
    m_signalSemaphore.Wait();
}

void NiParallelUpdateTaskManager::EndBatch()
{
    if (GetStatus() != RUNNING || !AddTask(true, &m_signalTask, LOW))
    {
        // Nothing would run the signal task (stopped manager, or no place left): release the
        // next batch rather than leave it waiting for ever.
        m_signalSemaphore.Signal();
    }
    m_accepting.store(false, std::memory_order_release);
}

bool NiParallelUpdateTaskManager::Initialize(uint32_t maximumTasks)
{
    if (ms_pkManager)
    {
        return true;
    }
    ms_pkManager = new NiParallelUpdateTaskManager(maximumTasks);
    if (!ms_pkManager)
    {
        return false;
    }
    ms_pkManager->IncRefCount();
    ms_pkManager->Start();
    return true;
}

void NiParallelUpdateTaskManager::Shutdown()
{
    if (ms_pkManager)
    {
        ms_pkManager->Stop();
        NiParallelUpdateTaskManager* manager = ms_pkManager;
        ms_pkManager = nullptr;
        manager->DecRefCount();
    }
}

NiParallelUpdateTaskManager* NiParallelUpdateTaskManager::Get()
{
    return ms_pkManager;
}

void NiParallelUpdateTaskManager::BeginTaskBatch()
{
    if (ms_pkManager)
    {
        ms_pkManager->BeginBatch();
    }
}

void NiParallelUpdateTaskManager::EndTaskBatch()
{
    if (ms_pkManager)
    {
        ms_pkManager->EndBatch();
    }
}

void NiParallelUpdateTaskManager::SignalBatch()
{
    if (ms_pkManager)
    {
        ms_pkManager->m_signalSemaphore.Signal();
    }
}

void NiParallelUpdateTaskManager::WaitForBatch()
{
    if (ms_pkManager)
    {
        ms_pkManager->m_signalSemaphore.Wait();
    }
}

bool NiParallelUpdateTaskManager::SetWorkerPriority(uint32_t level)
{
    return ms_pkManager && ms_pkManager->m_thread && ms_pkManager->m_thread->SetPriority(level);
}

bool NiParallelUpdateTaskManager::SetWorkerAffinity(uint32_t mask)
{
    if (!ms_pkManager || !ms_pkManager->m_thread)
    {
        return false;
    }
    NiProcessorAffinity affinity;
    affinity.m_mask = mask;
    return ms_pkManager->m_thread->SetThreadAffinity(affinity);
}
