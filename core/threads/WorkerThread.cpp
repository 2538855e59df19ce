// Work-request queues: the queue lock guards queues, states and the busy flag; the run lock is
// held while a step runs, never together with a wait on the queue lock.
#include "core/threads/WorkerThread.h"

#include "core/threads/WorkRequest.h"

#include <algorithm>
#include <thread>

WorkerThread::WorkerThread(uint32_t id, const char* name, int32_t mode) : CorvThread(id, name, mode)
{
    m_queues[0].reserve(10);
    m_queues[1].reserve(10);
}

WorkerThread::~WorkerThread()
{
    // The loop must be over before the queues go: it calls back into this object.
    Stop();
    // Same order as a running step: the run lock, then the queue lock.
    CorvScopeThreadLock runLock(&m_runLock);
    CorvScopeThreadLock queueLock(&m_queueLock);
    m_queues[0].clear();
    m_queues[1].clear();
}

bool WorkerThread::Run()
{
    ProcessOne();
    return false;
}

bool WorkerThread::ProcessOne()
{
    WorkRequest* request = nullptr;
    int from = 0;
    {
        CorvScopeThreadLock lock(&m_queueLock);
        if (m_queues[0].empty() && m_queues[1].empty())
        {
            m_busy = 0;
            Pause();
            return false;
        }
        m_busy = 1;
        from = m_queues[1].empty() ? 0 : 1;
        request = m_queues[from].front();
        m_queues[from].erase(m_queues[from].begin());
        if (request->GetState() != WorkRequest::kDone)
        {
            request->SetState(WorkRequest::kRunning);
        }
    }
    CorvScopeThreadLock run(&m_runLock);
    if (request->GetState() != WorkRequest::kDone)
    {
        if (request->Execute() == 1)
        {
            {
                CorvScopeThreadLock lock(&m_queueLock);
                request->SetState(WorkRequest::kDone);
            }
            if (WorkRequest::CompletionCallback* completion = request->GetCompletion())
            {
                completion->OnWorkComplete(request);
            }
        }
        else
        {
            CorvScopeThreadLock lock(&m_queueLock);
            request->SetState(WorkRequest::kRequeued);
            m_queues[from].push_back(request);
        }
    }
    return true;
}

uint32_t WorkerThread::AddRequest(WorkRequest* request)
{
    if (request == nullptr)
    {
        return GetQueuedCount();
    }
    uint32_t total = 0;
    {
        CorvScopeThreadLock lock(&m_queueLock);
        request->SetState(WorkRequest::kQueued);
        m_queues[0].push_back(request);
        total = static_cast<uint32_t>(m_queues[0].size() + m_queues[1].size());
    }
    Resume();
    return total;
}

uint32_t WorkerThread::GetQueuedCount()
{
    CorvScopeThreadLock lock(&m_queueLock);
    return static_cast<uint32_t>(m_queues[0].size() + m_queues[1].size());
}

int32_t WorkerThread::IsBusy()
{
    CorvScopeThreadLock lock(&m_queueLock);
    return m_busy;
}

bool WorkerThread::TakeFromQueues(WorkRequest* request)
{
    for (auto& queue : m_queues)
    {
        const auto it = std::find(queue.begin(), queue.end(), request);
        if (it != queue.end())
        {
            queue.erase(it);
            return true;
        }
    }
    return false;
}

bool WorkerThread::RunRequestNow(WorkRequest* request)
{
    if (request == nullptr)
    {
        return false;
    }
    for (;;)
    {
        {
            CorvScopeThreadLock lock(&m_queueLock);
            if (TakeFromQueues(request) || request->GetState() != WorkRequest::kRunning)
            {
                if (request->GetState() == WorkRequest::kDone)
                {
                    return true;
                }
                request->SetState(WorkRequest::kRunning);
                break;
            }
        }
        // The worker is in a step of this request: wait for it, then look again.
        CorvScopeThreadLock run(&m_runLock);
    }
    CorvScopeThreadLock run(&m_runLock);
    while (request->Execute() != 1)
    {
        request->SetState(WorkRequest::kRequeued);
        std::this_thread::yield();
    }
    {
        CorvScopeThreadLock lock(&m_queueLock);
        request->SetState(WorkRequest::kDone);
    }
    if (WorkRequest::CompletionCallback* completion = request->GetCompletion())
    {
        completion->OnWorkComplete(request);
    }
    return true;
}
