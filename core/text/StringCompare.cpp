// Comparison and search loops; ASCII-only case folding keeps results independent of locale.
#include "core/text/StringCompare.h"

#include <type_traits>

namespace
{
template <typename T> inline unsigned Fold(T c)
{
    const unsigned u = static_cast<std::make_unsigned_t<T>>(c);
    return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u;
}

template <typename T> inline unsigned Raw(T c)
{
    return static_cast<std::make_unsigned_t<T>>(c);
}

// Compares at most count elements; folds case when asked. Returns <0, 0, >0.
template <typename T, bool kFold> int CompareN(const T* a, const T* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned x = kFold ? Fold(a[i]) : Raw(a[i]);
        const unsigned y = kFold ? Fold(b[i]) : Raw(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

template <typename T, bool kFold> bool StartsWith(const T* text, const T* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
    {
        const unsigned x = kFold ? Fold(text[i]) : Raw(text[i]);
        const unsigned y = kFold ? Fold(prefix[i]) : Raw(prefix[i]);
        if (x != y)
            return false;
    }
    return true;
}

template <typename T> const T* Find(const T* text, const T* word)
{
    if (!text || !word)
        return nullptr;
    for (const T* p = text;; ++p)
    {
        if (StartsWith<T, false>(p, word))
            return p;
        if (!*p)
            return nullptr;
    }
}

constexpr size_t kAll = static_cast<size_t>(-1);
} // namespace

bool IsWideSpace(char16_t u)
{
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000;
}

int StrCompare(const char* a, const char* b)
{
    return CompareN<char, false>(a, b, kAll);
}

int StrICompare(const char* a, const char* b)
{
    return CompareN<char, true>(a, b, kAll);
}

bool StrEquals(const char* a, const char* b)
{
    return CompareN<char, false>(a, b, kAll) == 0;
}

bool StrIEquals(const char* a, const char* b)
{
    return CompareN<char, true>(a, b, kAll) == 0;
}

bool StrNEquals(const char* a, const char* b, size_t count)
{
    return count != 0 && CompareN<char, false>(a, b, count) == 0;
}

bool StrNIEquals(const char* a, const char* b, size_t count)
{
    return CompareN<char, true>(a, b, count) == 0;
}

bool StrStartsWith(const char* text, const char* prefix)
{
    return text && prefix && *prefix && StartsWith<char, false>(text, prefix);
}

bool StrIStartsWith(const char* text, const char* prefix)
{
    return text && prefix && *prefix && StartsWith<char, true>(text, prefix);
}

bool WStrEquals(const char16_t* a, const char16_t* b)
{
    return CompareN<char16_t, false>(a, b, kAll) == 0;
}

bool WStrIEquals(const char16_t* a, const char16_t* b)
{
    return CompareN<char16_t, true>(a, b, kAll) == 0;
}

bool WStrNEquals(const char16_t* a, const char16_t* b, size_t count)
{
    return CompareN<char16_t, false>(a, b, count) == 0;
}

bool WStrNIEquals(const char16_t* a, const char16_t* b, size_t count)
{
    return CompareN<char16_t, true>(a, b, count) == 0;
}

bool WStrIStartsWith(const char16_t* text, const char16_t* prefix)
{
    return text && prefix && StartsWith<char16_t, true>(text, prefix);
}

const char* StrChr(const char* text, char c)
{
    if (!text)
        return nullptr;
    for (;; ++text)
    {
        if (*text == c)
            return text;
        if (!*text)
            return nullptr;
    }
}

const char16_t* WStrChr(const char16_t* text, char16_t c)
{
    if (!text)
        return nullptr;
    for (;; ++text)
    {
        if (*text == c)
            return text;
        if (!*text)
            return nullptr;
    }
}

const char* StrStr(const char* text, const char* word)
{
    return Find(text, word);
}

const char16_t* WStrStr(const char16_t* text, const char16_t* word)
{
    return Find(text, word);
}

const char* StrIFind(const char* text, const char* word)
{
    if (!text || !word || !*word)
        return nullptr;
    for (const char* p = text; *p; ++p)
    {
        if (StrIStartsWith(p, word))
            return p;
    }
    return nullptr;
}

const char16_t* WStrIFind(const char16_t* text, const char16_t* word)
{
    if (!text || !word)
        return nullptr;
    for (const char16_t* p = text; *p; ++p)
    {
        if (WStrIStartsWith(p, word))
            return p;
    }
    return nullptr;
}

const char16_t* FindWholeWord(const char16_t* text, const char16_t* word)
{
    if (!text || !word || !*text || !*word)
        return nullptr;
    size_t wordLength = 0;
    while (word[wordLength])
        ++wordLength;
    const char16_t* cursor = text;
    for (;;)
    {
        const char16_t* hit = WStrStr(cursor, word);
        if (!hit)
            return nullptr;
        const char16_t* end = hit + wordLength;
        const bool startOk = hit == text || IsWideSpace(hit[-1]);
        const bool endOk = *end == 0 || IsWideSpace(*end);
        if (startOk && endOk)
            return hit;
        // Skip the rest of the word the hit sits in.
        while (*end && !IsWideSpace(*end))
            ++end;
        if (!*end)
            return nullptr;
        cursor = end + 1;
    }
}
