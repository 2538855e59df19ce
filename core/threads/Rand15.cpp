// Linear congruential 15-bit generator with per-thread state.
#include "core/threads/Rand15.h"

namespace
{
thread_local uint32_t t_rand15State = 1;
}

void Rand15Seed(uint32_t seed)
{
    t_rand15State = seed;
}

int Rand15()
{
    t_rand15State = t_rand15State * 214013u + 2531011u;
    return static_cast<int>((t_rand15State >> 16) & 0x7FFFu);
}
