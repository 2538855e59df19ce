// A small printf-style formatter over UTF-16 formats, for the files' WPrintf: %s takes a UTF-16
// text, %hs and %S a narrow (UTF-8) one, numbers as in printf; the result comes back as UTF-8.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Formats at most `maxUnits` UTF-16 units of output.
std::u16string FormatWide(const char16_t* format, va_list args, size_t maxUnits);
// The same, converted to UTF-8 (unpaired surrogates become U+FFFD).
std::string FormatWideToUtf8(const char16_t* format, va_list args, size_t maxUnits);
