// Conversions between the three text encodings the client handles: narrow bytes (UTF-8 stands
// in for the ANSI code page), UTF-16 wide text in char16_t, and UTF-8. Every form cuts rather
// than fails; capacities count elements of the destination and include the terminator.
#pragma once

#include <string>
#include <string_view>

// Standard-conforming conversions (surrogate pairs joined and split, malformed input replaced
// by U+FFFD), used where the system converter would have been.
int WideToUtf8(char* dst, int size, const char16_t* src);
int Utf8ToWide(char16_t* dst, int count, const char* src);
int Utf8ToWideN(char16_t* dst, int count, const char* src, int srcBytes);
std::string Utf16ToUtf8String(std::u16string_view src);
std::u16string Utf8ToUtf16String(std::string_view src);

// The client's own unit-by-unit converters: no surrogate pairing, no validation.
int Utf16ToUtf8(char* dst, int size, const char16_t* src, int srcCount);
// dst must hold kUtf8ToUtf16Capacity units; at most kUtf8ToUtf16Capacity - 1 are decoded.
constexpr int kUtf8ToUtf16Capacity = 256;
int Utf8ToUtf16(char16_t* dst, const char* src, int srcBytes);

// Byte-to-unit widening and low-byte narrowing, without any code-page mapping.
void AsciiToWide(char16_t* dst, const char* src, int count);
void NarrowCopy(char* dst, const char16_t* src, int count);
std::string NarrowString(std::u16string_view src);
std::u16string WidenString(std::string_view src);
