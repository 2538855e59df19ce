// Process-wide values written once at start-up and read from any thread: the five version
// values the crash report prints. (The main window handle is the shell's GetMainWindow.)
#pragma once

#include <cstdint>

constexpr int kCrashReportVersionCount = 5;
void SetCrashReportVersion(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
// Copies the five stored values (all 0 before they are set).
void GetCrashReportVersion(uint32_t (&values)[kCrashReportVersionCount]);

// The part of a narrow path after its last '\\', or the path itself.
const char* FileNameFromPath(const char* path);
