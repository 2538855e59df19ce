// Call-stack capture and the small text helpers the heap's debug layer uses in its reports:
// return addresses of the calling thread, their symbol names, class names of objects with a
// virtual table, and "file, line, function" locations.
#pragma once

#include <cstddef>

namespace QN::Allocator
{
constexpr size_t kMaxStackDepth = 23;

// Stores at most min(capacity - 1, 23) return addresses of the caller and a terminating 0;
// returns the count.
size_t CaptureStack(void** buffer, size_t capacity);
// One entry per address, separated by a blank: "name() + displacement", or the address in hex.
size_t DescribeStack(void* const* addresses, size_t count, char* text, size_t size);
// The class name of an object with a virtual table, or false when it cannot be told.
bool GetClassName(const void* object, char* buffer, size_t size);
// "base name, line" then ", function" (or just the function), cut to the buffer; returns the length.
size_t FormatLocation(const char* file, int line, const char* function, char* buffer, size_t size);
} // namespace QN::Allocator
