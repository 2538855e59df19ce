// The game's thread manager: the core thread manager plus the game's job types 11 to 15 and the
// "QM-MultiBuilderThread" worker (id 2) on which houses and boats are built. The application
// creates it in Init, runs its per-frame pass in the main loop and destroys it in Shutdown
// through the functions below.
#pragma once

#include "core/threads/ThreadManager.h"

class CorvThread;
class WorkerThread;

namespace qm_thread_monitor
{
class QMThreadManager final : public thread_monitor::ThreadManager
{
public:
    static constexpr uint32_t kMultiBuilderThreadId = 2;
    static constexpr const char* kMultiBuilderThreadName = "QM-MultiBuilderThread";

    explicit QMThreadManager(bool threaded);
    ~QMThreadManager() override;

    // Waits for both scheduler kinds, then for the multi-builder to run dry.
    void WaitForIdle() override;
    CorvThread* GetMultiBuilderThread();
};

// Create-if-absent: builds the manager (which starts every worker, disk and multi-builder
// thread) when none exists; true when one exists afterwards.
bool CreateQMThreadManager(bool threaded = true);
QMThreadManager* GetQMThreadManager();
bool QMThreadManagerExists();
// The main loop's per-frame pass (finished requests deleted, deferred ones resubmitted).
void UpdateQMThreadManager();
// Waits until no job is pending and the multi-builder is idle; nothing when no manager exists.
void WaitForQMThreadManagerIdle();
// Deletes the manager (every thread stops) and clears the global.
void DestroyQMThreadManager();
} // namespace qm_thread_monitor
