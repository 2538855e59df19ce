// The engine's small system services: its clock, formatted printing into bounded buffers, the
// strict-endian setting and the long-lived allocation hooks.
#pragma once

#include <cstddef>
#include <cstdint>

// Seconds since the first call.
double NiGetCurrentTimeInSec();
// The low 32 bits of the high-resolution counter, and the counter's ticks per second.
uint32_t NiGetPerformanceCounter();
uint64_t NiGetPerformanceFrequency();

// Formats at most bufferSize - 1 characters (count caps them further unless it is
// kNiTruncate) and always terminates; returns the characters written. An empty buffer gives 0.
inline constexpr size_t kNiTruncate = static_cast<size_t>(-1);
int NiSprintf(char* buffer, size_t bufferSize, size_t count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// When on, scene files whose byte order differs from the machine's are refused.
bool NiGetStrictEndian();
void NiSetStrictEndian(bool strict);

// Called around allocations that belong to process-wide engine structures, so that they are not
// charged to the caller's temporary allocation scope. Both do nothing unless the game installs
// its own; null restores the default.
using NiLongLivedAllocationFunction = void (*)();
void NiSetLongLivedAllocationFunctions(NiLongLivedAllocationFunction begin,
                                       NiLongLivedAllocationFunction end);
void NiBeginLongLivedAllocation();
void NiEndLongLivedAllocation();

// Shows text with a caption to the user; returns 0.
int NiMessageBox(const char* text, const char* caption);

// The hook through which engine code reports content errors: (text, caption, flags). Its default
// shows a message box; with the hook set to null nothing is reported.
using NiMessageBoxHookFunction = int (*)(const char* text, const char* caption, unsigned int flags);
void NiSetMessageBoxHook(NiMessageBoxHookFunction hook);
NiMessageBoxHookFunction NiGetMessageBoxHook();
// Calls the hook when one is set.
void NiReportContentError(const char* text, const char* caption);
