// Attribute value conversion for the template readers.
#include "ui/definitions/TemplateValues.h"

#include "core/text/StringCompare.h"
#include "core/text/StringParse.h"

#include <string>

namespace CorvUi
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

int32_t ParseInteger(const char* text)
{
    return ::ParseInt(text);
}

float ParseReal(const char* text)
{
    if (!text)
        return 0.0f;
    // Cut the text to its longest decimal prefix so that strtod's hexadecimal and infinity forms
    // never apply.
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    const char* const start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (IsDigit(*p))
    {
        ++p;
        digits = true;
    }
    if (*p == '.')
    {
        ++p;
        while (IsDigit(*p))
        {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0.0f;
    if (*p == 'e' || *p == 'E')
    {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
        {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    const std::string number(start, p);
    return static_cast<float>(ParseDoubleC(number.c_str(), nullptr));
}

bool ParseBool(const char* text)
{
    return text && StrIEquals(text, "true");
}
} // namespace CorvUi
