// Wide formatting for output files; the numeric conversions are delegated to snprintf.
#include "files/fs/WideFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
void AppendUtf8(std::u16string& out, const char* text, long long maxUnits)
{
    // Decodes UTF-8 (invalid bytes become U+FFFD) into UTF-16.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    long long written = 0;
    while (*p != 0 && (maxUnits < 0 || written < maxUnits))
    {
        uint32_t cp = *p;
        int extra = 0;
        if (cp >= 0xf0 && cp < 0xf8)
        {
            cp &= 0x07;
            extra = 3;
        }
        else if (cp >= 0xe0)
        {
            cp &= 0x0f;
            extra = 2;
        }
        else if (cp >= 0xc0)
        {
            cp &= 0x1f;
            extra = 1;
        }
        else if (cp >= 0x80)
        {
            cp = 0xfffd;
        }
        ++p;
        for (int i = 0; i < extra; ++i)
        {
            if ((*p & 0xc0) != 0x80)
            {
                cp = 0xfffd;
                break;
            }
            cp = (cp << 6) | (*p & 0x3f);
            ++p;
        }
        if (cp >= 0x10000 && cp <= 0x10ffff)
        {
            out.push_back(static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff)));
            written += 2;
        }
        else
        {
            out.push_back(static_cast<char16_t>(cp > 0xffff ? 0xfffd : cp));
            ++written;
        }
    }
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] <= 0xdfff)
        {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        }
        else if (cp >= 0xd800 && cp <= 0xdfff)
        {
            cp = 0xfffd;
        }
        if (cp < 0x80)
        {
            out.push_back(static_cast<char>(cp));
        }
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
        else
        {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

void Pad(std::u16string& out, size_t start, long long width, bool left)
{
    const long long len = static_cast<long long>(out.size() - start);
    if (width <= len)
        return;
    const size_t padding = static_cast<size_t>(width - len);
    if (left)
    {
        out.append(padding, u' ');
        return;
    }
    std::u16string piece(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    out.resize(start);
    out.append(padding, u' ');
    out.append(piece);
}
} // namespace

std::u16string FormatWide(const char16_t* format, va_list args, size_t maxUnits)
{
    std::u16string out;
    if (format == nullptr || maxUnits == 0)
        return {};
    va_list ap;
    va_copy(ap, args);
    for (const char16_t* f = format; *f != 0 && out.size() < maxUnits; ++f)
    {
        if (*f != u'%')
        {
            out.push_back(*f);
            continue;
        }
        ++f;
        if (*f == u'%')
        {
            out.push_back(u'%');
            continue;
        }
        std::string printfSpec = "%";
        bool left = false;
        while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0')
        {
            left = left || *f == u'-';
            printfSpec.push_back(static_cast<char>(*f++));
        }
        long long width = -1;
        if (*f == u'*')
        {
            width = va_arg(ap, int);
            if (width < 0)
            {
                left = true;
                width = -width;
                printfSpec.push_back('-');
            }
            printfSpec += std::to_string(width);
            ++f;
        }
        else if (*f >= u'0' && *f <= u'9')
        {
            width = 0;
            while (*f >= u'0' && *f <= u'9')
            {
                width = width * 10 + (*f - u'0');
                printfSpec.push_back(static_cast<char>(*f++));
                if (width > 4096)
                    width = 4096;
            }
        }
        long long precision = -1;
        if (*f == u'.')
        {
            printfSpec.push_back('.');
            ++f;
            precision = 0;
            if (*f == u'*')
            {
                precision = va_arg(ap, int);
                printfSpec += std::to_string(precision < 0 ? 0 : precision);
                ++f;
            }
            else
            {
                while (*f >= u'0' && *f <= u'9')
                {
                    precision = precision * 10 + (*f - u'0');
                    printfSpec.push_back(static_cast<char>(*f++));
                    if (precision > 4096)
                        precision = 4096;
                }
            }
        }
        int longs = 0;
        bool shortFlag = false;
        bool sizeFlag = false;
        bool longDouble = false;
        for (;; ++f)
        {
            if (*f == u'l')
                ++longs;
            else if (*f == u'h')
                shortFlag = true;
            else if (*f == u'z' || *f == u'j' || *f == u't')
                sizeFlag = true;
            else if (*f == u'L')
                longDouble = true;
            else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4')
            {
                longs = 2;
                f += 2;
            }
            else
                break;
        }
        const char16_t conversion = *f;
        if (conversion == 0)
            break;
        const size_t start = out.size();
        char number[512];
        switch (conversion)
        {
        case u's':
        case u'S':
            if (shortFlag || conversion == u'S')
            {
                const char* text = va_arg(ap, const char*);
                AppendUtf8(out, text != nullptr ? text : "(null)", precision);
            }
            else
            {
                const char16_t* text = va_arg(ap, const char16_t*);
                if (text == nullptr)
                    text = u"(null)";
                for (long long i = 0; text[i] != 0 && (precision < 0 || i < precision); ++i)
                    out.push_back(text[i]);
            }
            Pad(out, start, width, left);
            break;
        case u'c':
            out.push_back(static_cast<char16_t>(va_arg(ap, int)));
            Pad(out, start, width, left);
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        {
            const bool isSigned = conversion == u'd' || conversion == u'i';
            printfSpec += "ll";
            printfSpec.push_back(static_cast<char>(conversion));
            long long value = 0;
            if (longs >= 2 || sizeFlag || longs == 1)
                value =
                    isSigned ? va_arg(ap, long long) : static_cast<long long>(va_arg(ap, unsigned long long));
            else
                value = isSigned ? va_arg(ap, int) : static_cast<long long>(va_arg(ap, unsigned int));
            if (shortFlag)
                value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
            std::snprintf(number, sizeof(number), printfSpec.c_str(), value);
            AppendUtf8(out, number, -1);
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (longDouble)
                printfSpec.push_back('L');
            printfSpec.push_back(static_cast<char>(conversion));
            if (longDouble)
            {
                std::snprintf(number, sizeof(number), printfSpec.c_str(), va_arg(ap, long double));
            }
            else
            {
                std::snprintf(number, sizeof(number), printfSpec.c_str(), va_arg(ap, double));
            }
            AppendUtf8(out, number, -1);
            break;
        case u'p':
            printfSpec.push_back('p');
            std::snprintf(number, sizeof(number), printfSpec.c_str(), va_arg(ap, void*));
            AppendUtf8(out, number, -1);
            break;
        case u'n':
            (void)va_arg(ap, void*); // never written: a format must not store through an argument
            break;
        default:
            out.push_back(conversion);
            break;
        }
    }
    va_end(ap);
    if (out.size() > maxUnits)
        out.resize(maxUnits);
    return out;
}

std::string FormatWideToUtf8(const char16_t* format, va_list args, size_t maxUnits)
{
    return ToUtf8(FormatWide(format, args, maxUnits));
}
