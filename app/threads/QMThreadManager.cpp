// The game's job types, the multi-builder thread and its part of the idle wait.
#include "app/threads/QMThreadManager.h"

#include "core/threads/CriticalSection.h"
#include "core/threads/WorkerThread.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

namespace qm_thread_monitor
{
namespace
{
std::unique_ptr<QMThreadManager> g_qmThreadManager;

constexpr uint32_t kBuilderIdleSleepMs = 100;
} // namespace

QMThreadManager::QMThreadManager(bool threaded) : ThreadManager(threaded)
{
    RegisterJobType(14, 127, 128, 32767, 32768);
    RegisterJobType(11, 240, 255, 0, 255);
    RegisterJobType(12, 240, 255, 0, 255);
    RegisterJobType(13, 244, 245, 32767, 32768);
    RegisterJobType(15, 244, 245, 32767, 32768);

    auto* builder = new (std::nothrow) WorkerThread(kMultiBuilderThreadId, kMultiBuilderThreadName,
                                                    IsThreaded() ? CorvThread::kModeThreaded : 0);
    if (builder == nullptr)
    {
        // Multis are then not built; the registry must never hold a null thread.
        std::fprintf(stderr, "QMThreadManager::QMThreadManager: could not create the multi-builder thread\n");
        return;
    }
    AddThread(builder);
}

QMThreadManager::~QMThreadManager() = default;

CorvThread* QMThreadManager::GetMultiBuilderThread()
{
    return FindThread(kMultiBuilderThreadId);
}

void QMThreadManager::WaitForIdle()
{
    ThreadManager::WaitForIdle();
    auto* builder = dynamic_cast<WorkerThread*>(FindThread(kMultiBuilderThreadId));
    if (builder == nullptr)
    {
        return;
    }
    for (;;)
    {
        bool busy = false;
        {
            CorvScopeThreadLock lock(&builder->GetQueueLock());
            // The busy flag alone misses a request queued since the builder last went idle.
            busy = builder->IsBusy() != 0 || builder->GetQueuedCount() != 0;
        }
        if (!busy)
        {
            return;
        }
        if (!builder->IsThreadedMode())
        {
            // A cooperative builder only runs in the per-frame pass: run its steps here.
            builder->ProcessOne();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBuilderIdleSleepMs));
    }
}

bool CreateQMThreadManager(bool threaded)
{
    if (!g_qmThreadManager && thread_monitor::ThreadManager::Get() == nullptr)
    {
        g_qmThreadManager.reset(new (std::nothrow) QMThreadManager(threaded));
    }
    return g_qmThreadManager != nullptr;
}

QMThreadManager* GetQMThreadManager()
{
    return g_qmThreadManager.get();
}

bool QMThreadManagerExists()
{
    return g_qmThreadManager != nullptr;
}

void UpdateQMThreadManager()
{
    if (g_qmThreadManager)
    {
        g_qmThreadManager->Update();
    }
}

void WaitForQMThreadManagerIdle()
{
    if (g_qmThreadManager)
    {
        g_qmThreadManager->WaitForIdle();
    }
}

void DestroyQMThreadManager()
{
    g_qmThreadManager.reset();
}
} // namespace qm_thread_monitor
