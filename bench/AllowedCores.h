// The cores this process may run on (its affinity mask), which is what "all cores" means for a
// benchmark: under taskset or a container's limit, the machine's count would overstate it.
#pragma once

#include <sched.h>

#include <thread>

namespace benchcores
{
inline int AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
        {
            return count;
        }
    }
    const unsigned machine = std::thread::hardware_concurrency();
    return machine != 0 ? static_cast<int>(machine) : 1;
}
} // namespace benchcores
