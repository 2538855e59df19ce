// Process affinity and yielding over Linux scheduling calls.
#include "platform/system/Process.h"

#include <sched.h>

namespace plat
{

bool SetProcessAffinityMask(uint64_t mask)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        return false;
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < 64; ++cpu)
    {
        if ((mask >> cpu) & 1u && CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &wanted);
        }
    }
    if (CPU_COUNT(&wanted) == 0)
    {
        return false;
    }
    return sched_setaffinity(0, sizeof(wanted), &wanted) == 0;
}

void YieldThread()
{
    sched_yield();
}

} // namespace plat
