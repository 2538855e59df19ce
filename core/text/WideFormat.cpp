// UTF-16 printf engine: conversions are parsed here, numbers are handed to snprintf with a
// rebuilt narrow conversion (so they match the narrow formatter digit for digit), and text
// arguments are copied unit by unit with width and precision applied in units.
#include "core/text/WideFormat.h"

#include "core/text/CLocale.h"
#include "core/text/TextConvert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class Sink
{
public:
    Sink(char16_t* dst, size_t size) : m_dst(dst), m_size(size) {}

    void Put(char16_t u)
    {
        if (m_dst && m_length + 1 < m_size)
            m_dst[m_length] = u;
        ++m_length;
    }
    void Pad(size_t count, char16_t u)
    {
        for (size_t i = 0; i < count; ++i)
            Put(u);
    }
    void Finish()
    {
        if (m_dst && m_size > 0)
            m_dst[m_length < m_size ? m_length : m_size - 1] = 0;
    }
    size_t Length() const { return m_length; }

private:
    char16_t* m_dst;
    size_t m_size;
    size_t m_length = 0;
};

enum class Length
{
    Default,
    Char,
    Short,
    Long,
    LongLong,
    Size,
    Max,
    PtrDiff,
    LongDouble,
    Wide,
};

void PutText(Sink& sink, const char16_t* text, size_t n, bool leftAlign, int width)
{
    const size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
    if (!leftAlign)
        sink.Pad(pad, u' ');
    for (size_t i = 0; i < n; ++i)
        sink.Put(text[i]);
    if (leftAlign)
        sink.Pad(pad, u' ');
}

void PutNarrow(Sink& sink, const char* text, int n)
{
    for (int i = 0; i < n; ++i)
        sink.Put(static_cast<unsigned char>(text[i]));
}

template <typename T> void PutPrintf(Sink& sink, const std::string& narrowFormat, T value)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, narrowFormat.c_str(), value);
    if (n < 0)
        return;
    if (n < static_cast<int>(sizeof buf))
    {
        PutNarrow(sink, buf, n);
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), narrowFormat.c_str(), value);
    PutNarrow(sink, out.data(), n);
}
} // namespace

int VFormatUtf16(char16_t* dst, size_t size, const char16_t* format, va_list args)
{
    Sink sink(dst, size);
    const ScopedCLocale cLocale;
    if (!format)
    {
        sink.Finish();
        return -1;
    }
    va_list ap;
    va_copy(ap, args);
    bool bad = false;
    const char16_t* p = format;
    while (*p && !bad)
    {
        if (*p != u'%')
        {
            sink.Put(*p++);
            continue;
        }
        const char16_t* start = p++;
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == u'*')
        {
            width = va_arg(ap, int);
            if (width < 0)
            {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        }
        else
        {
            while (*p >= u'0' && *p <= u'9')
                width = (width < 0 ? 0 : width) * 10 + (*p++ - u'0');
        }
        int precision = -1;
        if (*p == u'.')
        {
            ++p;
            precision = 0;
            if (*p == u'*')
            {
                precision = va_arg(ap, int);
                if (precision < 0)
                    precision = -1; // a negative precision counts as none
                ++p;
            }
            else
            {
                while (*p >= u'0' && *p <= u'9')
                    precision = precision * 10 + (*p++ - u'0');
            }
        }
        Length len = Length::Default;
        if (p[0] == u'h' && p[1] == u'h')
            len = Length::Char, p += 2;
        else if (*p == u'h')
            len = Length::Short, ++p;
        else if (p[0] == u'l' && p[1] == u'l')
            len = Length::LongLong, p += 2;
        else if (*p == u'l')
            len = Length::Long, ++p;
        else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')
            len = Length::LongLong, p += 3;
        else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2')
            len = Length::Default, p += 3;
        else if (*p == u'I' || *p == u'z')
            len = Length::Size, ++p;
        else if (*p == u'j')
            len = Length::Max, ++p;
        else if (*p == u't')
            len = Length::PtrDiff, ++p;
        else if (*p == u'L')
            len = Length::LongDouble, ++p;
        else if (*p == u'w')
            len = Length::Wide, ++p;
        const bool leftAlign = flags.find('-') != std::string::npos;
        const char16_t conv = *p;
        if (conv == 0)
        {
            bad = true;
            break;
        }
        ++p;

        std::string narrowFormat = "%" + flags;
        if (width >= 0)
            narrowFormat += std::to_string(width);
        if (precision >= 0)
            narrowFormat += "." + std::to_string(precision);
        switch (conv)
        {
        case u'%':
            sink.Put(u'%');
            break;
        case u'd':
        case u'i':
        {
            long long v;
            switch (len)
            {
            case Length::Char:
                v = static_cast<signed char>(va_arg(ap, int));
                break;
            case Length::Short:
                v = static_cast<short>(va_arg(ap, int));
                break;
            case Length::Long:
                v = va_arg(ap, long);
                break;
            case Length::LongLong:
                v = va_arg(ap, long long);
                break;
            case Length::Size:
                v = static_cast<long long>(va_arg(ap, ptrdiff_t));
                break;
            case Length::Max:
                v = static_cast<long long>(va_arg(ap, intmax_t));
                break;
            case Length::PtrDiff:
                v = va_arg(ap, ptrdiff_t);
                break;
            default:
                v = va_arg(ap, int);
                break;
            }
            narrowFormat += "lld";
            PutPrintf(sink, narrowFormat, v);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        {
            unsigned long long v;
            switch (len)
            {
            case Length::Char:
                v = static_cast<unsigned char>(va_arg(ap, unsigned));
                break;
            case Length::Short:
                v = static_cast<unsigned short>(va_arg(ap, unsigned));
                break;
            case Length::Long:
                v = va_arg(ap, unsigned long);
                break;
            case Length::LongLong:
                v = va_arg(ap, unsigned long long);
                break;
            case Length::Size:
                v = va_arg(ap, size_t);
                break;
            case Length::Max:
                v = static_cast<unsigned long long>(va_arg(ap, uintmax_t));
                break;
            case Length::PtrDiff:
                v = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t));
                break;
            default:
                v = va_arg(ap, unsigned);
                break;
            }
            narrowFormat += "ll";
            narrowFormat.push_back(static_cast<char>(conv));
            PutPrintf(sink, narrowFormat, v);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        {
            if (len == Length::LongDouble)
            {
                narrowFormat.push_back('L');
                narrowFormat.push_back(static_cast<char>(conv));
                PutPrintf(sink, narrowFormat, va_arg(ap, long double));
            }
            else
            {
                narrowFormat.push_back(static_cast<char>(conv));
                PutPrintf(sink, narrowFormat, va_arg(ap, double));
            }
            break;
        }
        case u'p':
        {
            PutPrintf(sink, "0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(ap, void*))));
            break;
        }
        case u'c':
        case u'C':
        {
            const bool narrow = (conv == u'c' && len == Length::Short) ||
                                (conv == u'C' && len != Length::Long && len != Length::Wide);
            const int v = va_arg(ap, int);
            const char16_t unit =
                narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
            PutText(sink, &unit, 1, leftAlign, width);
            break;
        }
        case u's':
        case u'S':
        {
            const bool narrow = (conv == u's' && len == Length::Short) ||
                                (conv == u'S' && len != Length::Long && len != Length::Wide);
            if (narrow)
            {
                const char* text = va_arg(ap, const char*);
                const std::u16string wide = Utf8ToUtf16String(text ? text : "(null)");
                size_t n = wide.size();
                if (precision >= 0 && static_cast<size_t>(precision) < n)
                    n = static_cast<size_t>(precision);
                PutText(sink, wide.data(), n, leftAlign, width);
            }
            else
            {
                const char16_t* text = va_arg(ap, const char16_t*);
                if (!text)
                    text = u"(null)";
                size_t n = 0;
                while (text[n] && (precision < 0 || n < static_cast<size_t>(precision)))
                    ++n;
                PutText(sink, text, n, leftAlign, width);
            }
            break;
        }
        case u'n':
            // Writing through an argument pointer is never honoured.
            (void)va_arg(ap, void*);
            break;
        default:
            // An unknown conversion is copied as it stands.
            for (const char16_t* q = start; q < p; ++q)
                sink.Put(*q);
            break;
        }
    }
    va_end(ap);
    sink.Finish();
    if (bad)
        return -1;
    return static_cast<int>(sink.Length());
}
