// A CorvThread that runs WorkRequests from its own queue in arrival order; a request that is not
// done after a step goes to the back of its queue.
#pragma once

#include "core/threads/CorvThread.h"
#include "core/threads/CriticalSection.h"

#include <cstdint>
#include <vector>

class WorkRequest;

class WorkerThread : public CorvThread
{
public:
    WorkerThread(uint32_t id, const char* name, int32_t mode);
    ~WorkerThread() override;

    // A worker never ends by itself.
    bool Run() override;
    // Runs one step of the next request; false (and pauses) when both queues are empty.
    virtual bool ProcessOne();

    // Queues the request and wakes the thread; the number queued afterwards.
    uint32_t AddRequest(WorkRequest* request);
    uint32_t GetQueuedCount();
    int32_t IsBusy();
    // Runs one request to completion on the calling thread, taking it out of the queue first or
    // waiting for the step that is running.
    bool RunRequestNow(WorkRequest* request);

    CriticalSection& GetQueueLock() { return m_queueLock; }

private:
    bool TakeFromQueues(WorkRequest* request);

    std::vector<WorkRequest*> m_queues[2];
    int32_t m_busy = 0;
    CriticalSection m_queueLock;
    CriticalSection m_runLock;
};
