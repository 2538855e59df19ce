// UTF-8 and UTF-16 conversions: a strict pair that replaces malformed input, and the client's
// own lenient unit-by-unit pair whose exact cutting rules callers depend on.
#include "core/text/TextConvert.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point starting at src[i]; malformed input yields U+FFFD for its longest
// valid prefix (at least one byte), so progress is always made.
char32_t DecodeUtf8(const unsigned char* src, size_t n, size_t& i)
{
    const unsigned char b = src[i++];
    if (b < 0x80)
        return b;
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
    {
        need = 1;
        cp = b & 0x1F;
    }
    else if (b >= 0xE0 && b <= 0xEF)
    {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    }
    else
        return kReplacement;
    for (int k = 0; k < need; ++k)
    {
        if (i >= n || src[i] < lo || src[i] > hi)
            return kReplacement;
        cp = (cp << 6) | (src[i++] & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

// Decodes the whole input; writes at most cap units to out (may be null) and returns the
// number of units the whole input needs.
size_t DecodeAll(const char* src, size_t n, char16_t* out, size_t cap)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    size_t i = 0, units = 0;
    auto put = [&](char16_t u)
    {
        if (out && units < cap)
            out[units] = u;
        ++units;
    };
    while (i < n)
    {
        if (s[i] < 0x80)
        {
            // ASCII runs are the common case: one tight loop, no decoding.
            if (out)
            {
                while (i < n && s[i] < 0x80 && units < cap)
                    out[units++] = s[i++];
            }
            while (i < n && s[i] < 0x80)
            {
                ++i;
                ++units;
            }
            continue;
        }
        const char32_t cp = DecodeUtf8(s, n, i);
        if (cp >= 0x10000)
        {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            put(static_cast<char16_t>(cp));
    }
    return units;
}

size_t EncodeAll(const char16_t* src, size_t n, char* out, size_t cap)
{
    size_t bytes = 0;
    auto put = [&](unsigned v)
    {
        if (out && bytes < cap)
            out[bytes] = static_cast<char>(v);
        ++bytes;
    };
    for (size_t i = 0; i < n; ++i)
    {
        char32_t cp = src[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = kReplacement;
        if (cp < 0x80)
            put(cp);
        else if (cp < 0x800)
        {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
        else
        {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }
    return bytes;
}

size_t Length16(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The system converter's contract: a result that does not fit keeps what fitted, ends with a
// terminator in the last element and reports size - 1.
template <typename T> int FinishCut(T* dst, int size, size_t needed, bool terminate)
{
    if (needed < static_cast<size_t>(size) || (!terminate && needed <= static_cast<size_t>(size)))
    {
        if (terminate)
            dst[needed] = 0;
        return static_cast<int>(needed);
    }
    dst[size - 1] = 0;
    return size - 1;
}
} // namespace

int WideToUtf8(char* dst, int size, const char16_t* src)
{
    const size_t n = src ? Length16(src) : 0;
    if (!dst)
        return static_cast<int>(EncodeAll(src, n, nullptr, 0));
    if (size <= 0)
        return 0;
    const size_t needed = EncodeAll(src, n, dst, static_cast<size_t>(size));
    return FinishCut(dst, size, needed, true);
}

int Utf8ToWide(char16_t* dst, int count, const char* src)
{
    const size_t n = src ? std::strlen(src) : 0;
    if (!dst)
        return static_cast<int>(DecodeAll(src, n, nullptr, 0));
    if (count <= 0)
        return 0;
    const size_t needed = DecodeAll(src, n, dst, static_cast<size_t>(count));
    return FinishCut(dst, count, needed, true);
}

int Utf8ToWideN(char16_t* dst, int count, const char* src, int srcBytes)
{
    const size_t n = (src && srcBytes > 0) ? static_cast<size_t>(srcBytes) : 0;
    if (!dst)
        return static_cast<int>(DecodeAll(src, n, nullptr, 0));
    if (count <= 0)
        return 0;
    const size_t needed = DecodeAll(src, n, dst, static_cast<size_t>(count));
    return FinishCut(dst, count, needed, false);
}

std::string Utf16ToUtf8String(std::u16string_view src)
{
    std::string out(EncodeAll(src.data(), src.size(), nullptr, 0), '\0');
    EncodeAll(src.data(), src.size(), out.data(), out.size());
    return out;
}

std::u16string Utf8ToUtf16String(std::string_view src)
{
    std::u16string out(DecodeAll(src.data(), src.size(), nullptr, 0), u'\0');
    DecodeAll(src.data(), src.size(), out.data(), out.size());
    return out;
}

int Utf16ToUtf8(char* dst, int size, const char16_t* src, int srcCount)
{
    if (!src || srcCount < 0)
        srcCount = 0;
    if (!dst)
    {
        int needed = 0;
        for (int i = 0; i < srcCount; ++i)
            needed += src[i] <= 0x7F ? 1 : (src[i] <= 0x7FF ? 2 : 3);
        return needed;
    }
    if (size <= 0)
        return 0;
    int w = 0;
    for (int i = 0; i < srcCount && w < size - 1; ++i)
    {
        const unsigned u = src[i];
        if (u <= 0x7F)
            dst[w++] = static_cast<char>(u);
        else if (u <= 0x7FF && w < size - 2)
        {
            dst[w++] = static_cast<char>(0xC0 | (u >> 6));
            dst[w++] = static_cast<char>(0x80 | (u & 0x3F));
        }
        else if (u > 0x7FF && w < size - 3)
        {
            dst[w++] = static_cast<char>(0xE0 | (u >> 12));
            dst[w++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            dst[w++] = static_cast<char>(0x80 | (u & 0x3F));
        }
        else
            break; // a unit that does not fit whole is never split
    }
    dst[w] = 0;
    return w;
}

int Utf8ToUtf16(char16_t* dst, const char* src, int srcBytes)
{
    if (!dst)
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int n = 0;
    int i = 0;
    while (s && n < kUtf8ToUtf16Capacity - 1 && i < srcBytes && s[i] != 0)
    {
        const uint32_t b = s[i];
        const int left = srcBytes - i;
        uint32_t u;
        if (b < 0x80)
        {
            u = b;
            i += 1;
        }
        else if (b < 0xE0 && left >= 2)
        {
            u = ((b - 0xC0u) << 6) | (s[i + 1] - 0x80u);
            i += 2;
        }
        else if (left >= 3)
        {
            u = (b << 12) | ((s[i + 1] - 0x80u) << 6) | (s[i + 2] - 0x80u);
            i += 3;
        }
        else
            break;
        dst[n++] = static_cast<char16_t>(u & 0xFFFF);
    }
    dst[n] = 0;
    return n;
}

void AsciiToWide(char16_t* dst, const char* src, int count)
{
    if (!dst || count <= 0)
        return;
    int n = 0;
    while (src && src[n] && n < count - 1)
    {
        dst[n] = static_cast<unsigned char>(src[n]);
        ++n;
    }
    dst[n] = 0;
}

void NarrowCopy(char* dst, const char16_t* src, int count)
{
    if (!dst || count <= 0)
        return;
    int n = 0;
    while (src && src[n] && n < count - 1)
    {
        dst[n] = static_cast<char>(src[n] & 0xFF);
        ++n;
    }
    dst[n] = 0;
}

std::string NarrowString(std::u16string_view src)
{
    std::string out(src.size(), '\0');
    for (size_t i = 0; i < src.size(); ++i)
        out[i] = static_cast<char>(src[i] & 0xFF);
    return out;
}

std::u16string WidenString(std::string_view src)
{
    std::u16string out(src.size(), u'\0');
    for (size_t i = 0; i < src.size(); ++i)
        out[i] = static_cast<unsigned char>(src[i]);
    return out;
}
