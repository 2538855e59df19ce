// A small printf engine over UTF-16 formats, since the C library has none for char16_t.
#pragma once

#include <cstdarg>
#include <cstddef>

// Writes at most size - 1 units of the formatted text to dst (which may be null when size is 0)
// and terminates it; returns the length of the whole formatted text, or -1 on a bad format.
int VFormatUtf16(char16_t* dst, size_t size, const char16_t* format, va_list args);
