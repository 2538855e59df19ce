// Bounded copies, appends and formats into caller buffers. Every capacity counts elements of
// the destination (bytes or UTF-16 units) and includes the terminator; results are cut to fit
// and always terminated when the capacity is at least 1.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Result codes of the copy and append family.
constexpr int kSafeStrOk = 0;
constexpr int kSafeStrInvalid = 22;   // null or zero-size destination, unterminated destination
constexpr int kSafeStrTruncated = 80; // the source was cut to fit

int SafeStrCopy(char* dst, size_t size, const char* src);
// Copies at most min(count, size - 1) bytes; a count past the buffer is not a truncation.
int SafeStrCopyN(char* dst, size_t size, const char* src, size_t count);
int SafeStrCat(char* dst, size_t size, const char* src);
int SafeWcsCopy(char16_t* dst, size_t size, const char16_t* src);
int SafeWcsCopyN(char16_t* dst, size_t size, const char16_t* src, size_t count);
int SafeWcsCat(char16_t* dst, size_t size, const char16_t* src);

// printf-style formatting; the result is the number of elements written, or -1 when the text
// was cut (the longest fitting prefix is kept) or the arguments could not be formatted.
int SafeFormat(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int SafeVFormat(char* dst, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// The wide forms run on UTF-16 formats: %s, %ls and %ws take char16_t text, %hs and %S take
// narrow (UTF-8) text, %c takes a UTF-16 unit; numbers follow printf in the "C" locale.
int SafeFormatW(char16_t* dst, size_t size, const char16_t* format, ...);
int SafeVFormatW(char16_t* dst, size_t size, const char16_t* format, va_list args);

// Formats through a 2048-element buffer (so cut there) and appends to target.
void AppendFormat(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatW(std::u16string& target, const char16_t* format, ...);

// A copy from the global array operator new[]; release it with StrFree.
char* StrDup(const char* src);
void StrFree(char* text);
size_t StrLength(const char* text);
size_t WStrLength(const char16_t* text);
