// Scheduler construction and teardown through the job allocator, kicks and the idle wait.
#include "core/threads/JobScheduler.h"

#include "core/threads/CoreAllocator.h"
#include "core/threads/LocalBackend.h"

#include <chrono>
#include <thread>

namespace QN::Jobs
{
JobScheduler::JobScheduler() = default;

JobScheduler::~JobScheduler()
{
    if (m_backendsCreated)
    {
        for (LocalBackend*& backend : m_backends)
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
    }
}

bool JobScheduler::CreateBackends()
{
    CriticalSectionLock lock(m_lock);
    if (m_backendsCreated)
    {
        return true;
    }
    for (uint32_t kind = 0; kind < kBackendCount; ++kind)
    {
        LocalBackend* backend = QN::Allocator::NewJobObject<LocalBackend>(
            "QN::Jobs::LocalBackend::LocalBackend", 1, this, kind, &m_keepFinishedJobs);
        if (backend != nullptr && !backend->IsUsable())
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
        m_backends[kind] = backend;
    }
    m_backendsCreated = true;
    if (m_backends[0] == nullptr || m_backends[1] == nullptr)
    {
        for (LocalBackend*& backend : m_backends)
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
        m_backendsCreated = false;
        return false;
    }
    return true;
}

LocalBackend* JobScheduler::GetBackend(uint32_t kind) const
{
    return kind < kBackendCount ? m_backends[kind] : nullptr;
}

void JobScheduler::Kick(uint32_t kind)
{
    if (LocalBackend* backend = GetBackend(kind))
    {
        backend->Kick();
    }
}

uint32_t JobScheduler::GetPendingCount() const
{
    uint32_t pending = 0;
    for (const LocalBackend* backend : m_backends)
    {
        pending += backend ? backend->GetPendingCount() : 0;
    }
    return pending;
}

void JobScheduler::WaitForIdle(uint32_t sleepMs)
{
    while (GetPendingCount() != 0)
    {
        if (GetAssistFlag())
        {
            for (LocalBackend* backend : m_backends)
            {
                if (backend)
                {
                    backend->RunJob(63);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
}
} // namespace QN::Jobs
