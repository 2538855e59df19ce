// The memory monitor: a text report of a debug heap's metrics with the change since the
// previous report of the same slot, a marker file named after the time since start, the main
// loop's per-frame hook, and the wide-text formatter that came with them.
#pragma once

#include <cstddef>
#include <string>

namespace QN::Allocator
{
class GeneralAllocatorDebug;
}

constexpr int kMemoryReportSlots = 16;

// Appends the report of `heap` to `text`; nothing happens for a null heap or a slot outside
// 0..kMemoryReportSlots-1.
void WriteMemoryReport(const char16_t* name, int slot, QN::Allocator::GeneralAllocatorDebug* heap,
                       std::u16string& text);
// When enabled, creates the empty file "MemoryMon-<seconds since start>.txt" in `folder`
// (the working folder when empty); true when a file was made.
bool CreateMemoryMonitorFile(bool enabled, const std::string& folder = std::string());
// The main loop's per-frame hook; nothing to do in this client.
void MemoryMonitorFrame();
// printf-style formatting into a wide buffer of `capacity` units, always terminated and cut to
// fit. %s and %ls take UTF-16 text, %hs narrow text; %d %i %u %x %X %c %lld %I64d and the
// usual flags, width and precision work as in printf. Returns the length written.
size_t FormatWide(char16_t* buffer, size_t capacity, const char16_t* format, ...);
