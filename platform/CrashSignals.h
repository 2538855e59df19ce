// Crash capture: fatal signals are caught on an alternate stack and handed, as one processor
// context, to a callback that writes what it can and ends the process. Everything the callback
// may call from here is async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

struct CrashContext
{
    // The fault as the crash reports number it (0xC0000005 for an access violation).
    uint32_t exceptionCode = 0;
    int signalNumber = 0;
    int signalCode = 0;
    uintptr_t instructionAddress = 0;
    // For an access violation: the data address and whether the access was a write.
    bool hasAccessInfo = false;
    bool accessWasWrite = false;
    uintptr_t dataAddress = 0;
    // The top (highest address) of the faulting thread's stack, or 0 when unknown.
    uintptr_t stackTop = 0;

    // General registers in the order of kCrashRegisterNames.
    static constexpr int kRegisterCount = 18;
    uint64_t registers[kRegisterCount] = {};
    uint64_t StackPointer() const { return registers[7]; }
    uint64_t FramePointer() const { return registers[6]; }
};

// RAX RBX RCX RDX RSI RDI RBP RSP R8-R15 RIP EFLAGS.
extern const char* const kCrashRegisterNames[CrashContext::kRegisterCount];

using CrashCallback = void (*)(const CrashContext& context);

// Catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack. The callback runs
// once; a fault inside it ends the process at once. Returns false when the handlers could not
// be installed.
bool InstallCrashHandlers(CrashCallback callback);
void RemoveCrashHandlers();

// Remembers the calling thread's stack top so that a crash on this thread can bound its dump.
void RecordThreadStackTop();

// The signal's code in the reports' numbering (access violation, illegal instruction, ...).
uint32_t ExceptionCodeFromSignal(int signalNumber, int signalCode);

// Copies `size` bytes from `address` without faulting; false when any byte is unreadable.
bool ReadMemorySafely(uintptr_t address, void* out, size_t size);
