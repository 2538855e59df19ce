// Number classification, parsing and printing without the process locale.
#include "core/text/StringParse.h"

#include "core/text/CLocale.h"
#include "core/text/SafeString.h"
#include "core/text/StringCompare.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace
{
template <typename T> bool IsInteger(const T* s)
{
    if (!s)
        return false;
    if (*s == '-')
        ++s;
    for (; *s; ++s)
    {
        if (*s < '0' || *s > '9')
            return false;
    }
    return true;
}

template <typename T> bool IsDigits(const T* s)
{
    if (!s)
        return false;
    for (; *s; ++s)
    {
        if (*s < '0' || *s > '9')
            return false;
    }
    return true;
}

template <typename T> bool IsNumber(const T* s)
{
    if (!s)
        return false;
    if (*s == '-')
        ++s;
    bool dot = false;
    for (; *s; ++s)
    {
        if (*s == '.')
        {
            if (dot)
                return false;
            dot = true;
        }
        else if (*s < '0' || *s > '9')
            return false;
    }
    return true;
}

// Wide number text reduced to bytes: ASCII units as they are, others become a byte that
// stops every number parser (so no unit aliases a digit through its low byte).
std::string NumberBytes(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
    {
        if (*text < 0x80)
            out.push_back(static_cast<char>(*text));
        else if (IsWideSpace(*text))
            out.push_back(' ');
        else
            out.push_back('\x7f');
    }
    return out;
}

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

template <typename T> int WriteNumber(uint64_t magnitude, bool negative, int radix, T* dst, size_t size)
{
    if (!dst || size == 0)
        return kSafeStrInvalid;
    if (radix < 2 || radix > 36)
    {
        dst[0] = 0;
        return kSafeStrInvalid;
    }
    char digits[72];
    size_t n = 0;
    do
    {
        digits[n++] = kDigits[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (negative)
        digits[n++] = '-';
    if (n + 1 > size)
    {
        dst[0] = 0;
        return 34;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<T>(digits[n - 1 - i]);
    dst[n] = 0;
    return 0;
}

// Signed text in base 10, two's-complement digits in other bases, as the runtime prints them.
template <typename T> int WriteSigned(int32_t value, int radix, T* dst, size_t size)
{
    if (radix == 10 && value < 0)
        return WriteNumber(static_cast<uint64_t>(-static_cast<int64_t>(value)), true, radix, dst, size);
    return WriteNumber(static_cast<uint32_t>(value), false, radix, dst, size);
}
} // namespace

bool IsIntegerString(const char* text)
{
    return IsInteger(text);
}
bool IsIntegerWString(const char16_t* text)
{
    return IsInteger(text);
}
bool IsDigitString(const char* text)
{
    return IsDigits(text);
}
bool IsDigitWString(const char16_t* text)
{
    return IsDigits(text);
}
bool IsNumberString(const char* text)
{
    return IsNumber(text);
}
bool IsNumberWString(const char16_t* text)
{
    return IsNumber(text);
}

int ParseBool(const char* text)
{
    if (!text)
        return -1;
    for (const char* word : {"no", "false", "0", "off"})
    {
        if (StrIEquals(text, word))
            return 0;
    }
    for (const char* word : {"yes", "true", "1", "on"})
    {
        if (StrIEquals(text, word))
            return 1;
    }
    return -1;
}

int32_t ParseInt(const char* text)
{
    if (!text)
        return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t ParseInt64(const char* text)
{
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

double ParseFloat(const char* text)
{
    return text ? ParseDoubleC(text, nullptr) : 0.0;
}

double ParseDoubleC(const char* text, char** end)
{
    // Whatever locale the process runs in, numbers in data files use a '.' decimal point.
    const locale_t cLocale = GetCLocale();
    return cLocale ? strtod_l(text, end, cLocale) : std::strtod(text, end);
}

int32_t ParseWInt(const char16_t* text)
{
    return ParseInt(NumberBytes(text).c_str());
}

int64_t ParseWInt64(const char16_t* text)
{
    return ParseInt64(NumberBytes(text).c_str());
}

double ParseWFloat(const char16_t* text)
{
    return ParseFloat(NumberBytes(text).c_str());
}

int IntToStr(int32_t value, char* dst, size_t size)
{
    return WriteSigned(value, 10, dst, size);
}

int IntToWStr(int32_t value, char16_t* dst, size_t size, int radix)
{
    return WriteSigned(value, radix, dst, size);
}

int UIntToStr(uint32_t value, char* dst, size_t size, int radix)
{
    return WriteNumber(value, false, radix, dst, size);
}

int UIntToWStr(uint32_t value, char16_t* dst, size_t size, int radix)
{
    return WriteNumber(value, false, radix, dst, size);
}

std::u16string IntToWString(int32_t value)
{
    char16_t buffer[64] = {};
    IntToWStr(value, buffer, 64, 10);
    return buffer;
}

std::u16string UIntToWString(uint32_t value, int radix)
{
    char16_t buffer[64] = {};
    UIntToWStr(value, buffer, 64, radix);
    return buffer;
}
