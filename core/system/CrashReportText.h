// Turns a fault into a plain-text report (version, time, user, processor, memory, the
// exception, registers, the stack walk, memory around the instruction and stack pointers, and
// the loaded modules), appended to a text file named from a dump-file pattern. Two pieces
// serve the crash report message: the module of an address and the faulting stack's return
// addresses. Everything here may run inside a fatal-signal handler, so it writes through
// async-signal-safe calls only; PrepareCrashReportText gathers the rest beforehand.
#pragma once

#include <cstddef>
#include <cstdint>

struct CrashContext;

constexpr int kCrashReturnAddressCount = 20;

// Takes what a handler cannot safely ask for later: the user name, the processor count, the
// time zone and the loaded modules. Call at start-up and after loading a shared object.
// The header's version numbers are the second to fifth values of SetCrashReportVersion.
void PrepareCrashReportText();

const char* GetExceptionName(uint32_t exceptionCode);

// Appends one report to the file named by expanding `fileNamePattern` (strftime-style %Y %m %d
// %H %M %S %%; a ".dmp" in the name becomes the end ".txt"). Returns 1 when the report was
// written and the file closed, 0 when the file could not be opened.
int WriteCrashReportText(const CrashContext& context, const char* fileNamePattern);

// The module holding the address, its 1-based load segment and the offset within it.
bool FindAddressModule(uintptr_t address, char* path, size_t capacity, int* section, uintptr_t* offset);

// The faulting instruction and the return addresses above it, at most 20; frames past those
// are counted in `furtherCount`, which stops once it passes 100.
void CollectReturnAddresses(const CrashContext& context, uintptr_t table[kCrashReturnAddressCount],
                            int* count, int* furtherCount);
