// Bounded copy, append and format: one template serves the narrow and the UTF-16 family, so
// both cut and terminate the same way.
#include "core/text/SafeString.h"

#include "core/text/CLocale.h"
#include "core/text/WideFormat.h"

#include <cstdio>
#include <cstring>

namespace
{
template <typename T> size_t Len(const T* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

template <typename T> int CopyBounded(T* dst, size_t size, const T* src, size_t count, bool countIsCut)
{
    if (!dst || size == 0)
        return kSafeStrInvalid;
    if (!src)
    {
        dst[0] = 0;
        return kSafeStrInvalid;
    }
    size_t n = 0;
    while (n < count && n < size - 1 && src[n])
    {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
    const bool cut = countIsCut && src[n] != 0 && n == size - 1;
    return cut ? kSafeStrTruncated : kSafeStrOk;
}

template <typename T> int CatBounded(T* dst, size_t size, const T* src)
{
    if (!dst || size == 0)
        return kSafeStrInvalid;
    size_t used = 0;
    while (used < size && dst[used])
        ++used;
    if (used == size)
    {
        // An unterminated destination is a caller error; leave it empty rather than read on.
        dst[0] = 0;
        return kSafeStrInvalid;
    }
    if (!src)
        return kSafeStrInvalid;
    return CopyBounded(dst + used, size - used, src, static_cast<size_t>(-1), true);
}
} // namespace

int SafeStrCopy(char* dst, size_t size, const char* src)
{
    return CopyBounded(dst, size, src, static_cast<size_t>(-1), true);
}

int SafeStrCopyN(char* dst, size_t size, const char* src, size_t count)
{
    return CopyBounded(dst, size, src, count, false);
}

int SafeStrCat(char* dst, size_t size, const char* src)
{
    return CatBounded(dst, size, src);
}

int SafeWcsCopy(char16_t* dst, size_t size, const char16_t* src)
{
    return CopyBounded(dst, size, src, static_cast<size_t>(-1), true);
}

int SafeWcsCopyN(char16_t* dst, size_t size, const char16_t* src, size_t count)
{
    return CopyBounded(dst, size, src, count, false);
}

int SafeWcsCat(char16_t* dst, size_t size, const char16_t* src)
{
    return CatBounded(dst, size, src);
}

int SafeVFormat(char* dst, size_t size, const char* format, va_list args)
{
    if (!dst || size == 0)
        return -1;
    if (!format)
    {
        dst[0] = 0;
        return -1;
    }
    const ScopedCLocale cLocale;
    const int n = std::vsnprintf(dst, size, format, args);
    if (n < 0)
    {
        dst[0] = 0;
        return -1;
    }
    return static_cast<size_t>(n) < size ? n : -1;
}

int SafeFormat(char* dst, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = SafeVFormat(dst, size, format, args);
    va_end(args);
    return n;
}

int SafeVFormatW(char16_t* dst, size_t size, const char16_t* format, va_list args)
{
    if (!dst || size == 0)
        return -1;
    const int n = VFormatUtf16(dst, size, format, args);
    if (n < 0)
        return -1;
    return static_cast<size_t>(n) < size ? n : -1;
}

int SafeFormatW(char16_t* dst, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = SafeVFormatW(dst, size, format, args);
    va_end(args);
    return n;
}

void AppendFormat(std::string& target, const char* format, ...)
{
    char buffer[2048] = {};
    va_list args;
    va_start(args, format);
    SafeVFormat(buffer, sizeof buffer, format, args);
    va_end(args);
    target += buffer;
}

void AppendFormatW(std::u16string& target, const char16_t* format, ...)
{
    char16_t buffer[2048] = {};
    va_list args;
    va_start(args, format);
    SafeVFormatW(buffer, 2048, format, args);
    va_end(args);
    target += buffer;
}

char* StrDup(const char* src)
{
    if (!src)
        return nullptr;
    const size_t n = std::strlen(src) + 1;
    char* copy = new char[n];
    SafeStrCopy(copy, n, src);
    return copy;
}

void StrFree(char* text)
{
    delete[] text;
}

size_t StrLength(const char* text)
{
    return text ? Len(text) : 0;
}

size_t WStrLength(const char16_t* text)
{
    return text ? Len(text) : 0;
}
