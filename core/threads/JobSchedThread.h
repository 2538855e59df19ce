// A worker or disk thread of the thread manager: each step asks the scheduler to run one job of
// its kind and sleeps on its wake event when there is none.
#pragma once

#include "core/threads/CorvThread.h"

#include <cstdint>

class JobSchedThread : public CorvThread
{
public:
    JobSchedThread(uint32_t id, uint32_t schedulerKind, const char* name, int32_t mode);
    ~JobSchedThread() override;

    bool Run() override;
    uint32_t GetSchedulerKind() const { return m_schedulerKind; }

private:
    const uint32_t m_schedulerKind;
};
