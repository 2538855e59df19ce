// Messages of the region loader and its readers: formatted onto stderr, flushed one by one so
// that they interleave correctly with the data-build mode's progress marks.
#pragma once

namespace tessmor
{

void ZoneMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tessmor
