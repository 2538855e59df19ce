// The formatting of template error lines into a UI-log sink.
#include "ui/definitions/UiLogSink.h"

#include <cstdarg>
#include <cstdio>

namespace CorvUi
{
namespace
{
constexpr size_t kMaxLineBytes = 4096;
} // namespace

void WriteUiLog(IUiLogSink* sink, int filterType, const char* format, ...)
{
    IUiLogSink* const target = sink ? sink : ServiceSlot<IUiLogSink>::GetInstalled();
    if (!target)
        return;
    char line[kMaxLineBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (written < 0)
        return;
    target->Write(filterType, line);
}
} // namespace CorvUi
