// The failure handlers of the process: the fault, assertion and out-of-memory paths behind one
// guard, each sending the crash report with its tag before the process ends.
#include "app/shell/FailureReports.h"

#include "app/memory/MemoryRouting.h"
#include "platform/CrashSignals.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

namespace
{
// The process ends with exit code -1 after a failure, as after a fault.
constexpr int kFailureExitCode = 255;

std::atomic<CrashReportSender> g_crashSender{nullptr};
// Set by the first failure: a failure inside its report, or the abort that may follow it, sends
// no second one.
std::atomic<bool> g_reportStarted{false};
std::terminate_handler g_runtimeTerminate = nullptr;

void WriteError(const char* text)
{
    if (text != nullptr && write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

void Report(const CrashContext& context, const char* tag)
{
    if (g_reportStarted.exchange(true))
        return;
    if (const CrashReportSender sender = g_crashSender.load())
        sender(context, tag);
}

// The report of a failure that is not a signal: its place is the code that called the handler,
// found on the stack that the report's walk sees.
[[noreturn]] void ReportAndEnd(const char* tag, uint32_t code, void* caller)
{
    CrashContext context;
    context.exceptionCode = code;
    context.instructionAddress = reinterpret_cast<uintptr_t>(caller);
    Report(context, tag);
    _exit(kFailureExitCode);
}
} // namespace

void SetCrashReportSender(CrashReportSender sender)
{
    g_crashSender.store(sender);
}

void OnFatalFault(const CrashContext& context)
{
    Report(context, "CRASH");
}

void OnAssertionFailure(const char* text, void* /*context*/)
{
    void* const caller = __builtin_return_address(0);
    WriteError("client: assertion failed: ");
    WriteError(text);
    WriteError("\n");
    ReportAndEnd("ASSERT", kAssertionExceptionCode, caller);
}

void OnTerminate()
{
    void* const caller = __builtin_return_address(0);
    if (const std::exception_ptr escaped = std::current_exception())
    {
        bool outOfMemory = false;
        try
        {
            std::rethrow_exception(escaped);
        }
        catch (const std::bad_alloc&)
        {
            outOfMemory = true;
        }
        catch (...)
        {
        }
        if (outOfMemory)
        {
            WriteError("client: out of memory\n");
            ReportAndEnd("MEMORY", kOutOfMemoryExceptionCode, caller);
        }
    }
    if (g_runtimeTerminate != nullptr)
        g_runtimeTerminate();
    std::abort();
}

bool InstallFailureHandlers()
{
    SetHeapAssertionFunction(&OnAssertionFailure);
    const std::terminate_handler previous = std::set_terminate(&OnTerminate);
    if (previous != &OnTerminate)
        g_runtimeTerminate = previous;
    return InstallCrashHandlers(&OnFatalFault);
}
