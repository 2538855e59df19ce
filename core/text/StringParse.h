// Classifying and parsing numbers in text, and numbers back to text, always in the "C" locale.
// Results that the client kept in a 32-bit long stay 32-bit (clamped as the runtime clamps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An optional '-' then decimal digits only; the empty text and a lone '-' count.
bool IsIntegerString(const char* text);
bool IsIntegerWString(const char16_t* text);
// Every character a decimal digit; true for the empty text.
bool IsDigitString(const char* text);
bool IsDigitWString(const char16_t* text);
// An optional '-' then digits with at most one '.'.
bool IsNumberString(const char* text);
bool IsNumberWString(const char16_t* text);

// 0 for no/false/0/off, 1 for yes/true/1/on (any case), -1 otherwise.
int ParseBool(const char* text);
// Leading white space and a sign allowed, stops at the first non-digit, 0 when none.
int32_t ParseInt(const char* text);
int64_t ParseInt64(const char* text);
double ParseFloat(const char* text);
// strtod in the "C" locale.
double ParseDoubleC(const char* text, char** end);
int32_t ParseWInt(const char16_t* text);
int64_t ParseWInt64(const char16_t* text);
double ParseWFloat(const char16_t* text);

// Number to text in a caller buffer: 0 on success; 22 for a bad buffer or radix, 34 when the
// text does not fit (the buffer is then left empty rather than holding a cut number).
int IntToStr(int32_t value, char* dst, size_t size);
int IntToWStr(int32_t value, char16_t* dst, size_t size, int radix);
int UIntToStr(uint32_t value, char* dst, size_t size, int radix);
int UIntToWStr(uint32_t value, char16_t* dst, size_t size, int radix);
std::u16string IntToWString(int32_t value);
std::u16string UIntToWString(uint32_t value, int radix);
