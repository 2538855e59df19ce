// The process's three failure paths and the one guard they share: a fault ("CRASH"), an assertion
// of the client's heaps ("ASSERT") and running out of memory ("MEMORY") each send the crash report,
// the first of them only, and end the process with exit code -1.
#pragma once

#include <cstdint>

struct CrashContext;

// Codes in the reports' numbering for the two failures that are not signals: a breakpoint, where
// a heap's own assertion stops, and the system's code for memory that could not be had.
constexpr uint32_t kAssertionExceptionCode = 0x80000003;
constexpr uint32_t kOutOfMemoryExceptionCode = 0xC0000017;

// Sends the crash report for a failure with its tag; runs inside the failing path, once.
using CrashReportSender = void (*)(const CrashContext& context, const char* tag);
// ClientMain installs the network code's sender, which stores the report for the next session.
void SetCrashReportSender(CrashReportSender sender);

// The fault handler of the crash capture: reports "CRASH"; the capture then ends the process.
void OnFatalFault(const CrashContext& context);
// The heaps' assertion function: reports "ASSERT" and ends the process.
void OnAssertionFailure(const char* text, void* context);
// The terminate handler: an exception that escaped everything and is a std::bad_alloc reports
// "MEMORY" and ends the process; anything else goes on to the runtime's handler, whose abort the
// fault handler reports as "CRASH".
[[noreturn]] void OnTerminate();

// Installs the three: the crash capture, the assertion function of every heap of the client, the
// terminate handler. False when the crash capture could not be installed (the other two are).
bool InstallFailureHandlers();
