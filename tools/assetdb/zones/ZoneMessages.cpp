// The zone readers' messages, written to stderr and flushed one by one.
#include "tools/assetdb/zones/ZoneMessages.h"

#include <cstdarg>
#include <cstdio>

namespace tessmor
{

void ZoneMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
}

} // namespace tessmor
