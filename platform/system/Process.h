// Process-level calls of the entry point and the main loop.
#pragma once

#include <cstdint>

namespace plat
{

// Restricts the process to the processors whose bits are set (processor n is bit n), keeping
// only those the process may use at all; false when nothing could be applied.
bool SetProcessAffinityMask(uint64_t mask);
// Gives up the rest of the time slice.
void YieldThread();

} // namespace plat
