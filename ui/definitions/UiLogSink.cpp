// The installed UI-log sink and the formatting of template error lines.
#include "ui/definitions/UiLogSink.h"

#include <cstdarg>
#include <cstdio>

namespace CorvUi
{
namespace
{
IUiLogSink* g_uiLogSink = nullptr;
constexpr size_t kMaxLineBytes = 4096;
} // namespace

void SetUiLogSink(IUiLogSink* sink)
{
    g_uiLogSink = sink;
}

IUiLogSink* GetUiLogSink()
{
    return g_uiLogSink;
}

void WriteUiLog(IUiLogSink* sink, int filterType, const char* format, ...)
{
    IUiLogSink* const target = sink ? sink : g_uiLogSink;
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
