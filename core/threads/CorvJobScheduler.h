// The client's job scheduler: a kick wakes the thread manager's worker threads (general jobs)
// or disk threads (disk jobs).
#pragma once

#include "core/threads/JobScheduler.h"

class CorvJobScheduler final : public QN::Jobs::JobScheduler
{
public:
    void Kick(uint32_t kind) override;
};
