// One particle-system update carried to the parallel update task manager, and the process-wide
// pool the tasks are recycled through so that a frame allocates none once the pool has grown.
#pragma once

#include "engine/core/NiTask.h"

#include <cstdint>

class NiParticleSystem;

class NiPSysUpdateTask : public NiTask
{
    NiDeclareRTTI;

public:
    NiPSysUpdateTask() = default;
    ~NiPSysUpdateTask() override;

    // Runs the system's update, then hands the task back.
    void DoTask() override;
    // Drops the system and returns the task to the pool; the manager calls it for a task it
    // discards, the caller for one the manager refused.
    bool Finish() override;
    bool Recycle() { return Finish(); }

    // An idle task from the pool (the pool grows by doubling blocks when none is idle).
    static NiPSysUpdateTask* GetFromPool();
    // Makes a task idle again; a task already idle is left alone.
    static void ReturnToPool(NiPSysUpdateTask* task);
    static void SetSystem(NiPSysUpdateTask* task, NiParticleSystem* system, float time);

    NiParticleSystem* GetSystem() const;
    float GetTime() const { return m_fTime; }

    // The pool's life, tied to the particle library's.
    static void CreatePool();
    static void DestroyPool();
    static bool HasPool();
    // Observations for checks and tests, taken under the pool lock.
    static uint32_t GetPoolFreeCount();
    static uint32_t GetPoolTaskCount();
    static uint32_t GetPoolNextBlockSize();
    static NiPSysUpdateTask* GetPoolFreeAt(uint32_t index);

private:
    // Counted; null while idle.
    NiObject* m_pkSystem = nullptr;
    float m_fTime = 0.0f;
};
