// Work request bookkeeping and the two standard completions.
#include "core/threads/WorkRequest.h"

namespace
{
std::atomic<int32_t> g_liveWorkRequests{0};
}

WorkRequest::WorkRequest()
{
    g_liveWorkRequests.fetch_add(1);
}

WorkRequest::~WorkRequest()
{
    g_liveWorkRequests.fetch_sub(1);
}

void WorkRequest::Reset()
{
    m_state.store(kIdle);
    m_completion = nullptr;
    OnReset();
}

int32_t WorkRequest::GetLiveCount()
{
    return g_liveWorkRequests.load();
}

void WorkRequest::CompletionEvent::OnWorkComplete(WorkRequest*)
{
    m_event.Set();
}

void WorkRequest::CompletionDeleter::OnWorkComplete(WorkRequest* request)
{
    delete request;
}

WorkRequest::CompletionDeleter& WorkRequest::CompletionDeleter::Instance()
{
    static CompletionDeleter deleter;
    return deleter;
}
