// Value notations of the settings files.
#include "app/settings/SettingsValueText.h"

#include "core/text/StringCompare.h"
#include "core/text/StringParse.h"

#include <cmath>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z')
    {
        return c - 'A' + 10;
    }
    return 99;
}
} // namespace

bool ParseBoolAttribute(const char* text)
{
    if (text == nullptr)
    {
        return true;
    }
    return !(StrIEquals(text, "false") || StrEquals(text, "0"));
}

int32_t ParseLongText(const char* text)
{
    return text != nullptr ? ParseInt(text) : 0;
}

uint32_t ParseULongText(const char* text, int base)
{
    if (text == nullptr || base < 2 || base > 36)
    {
        return 0;
    }
    const char* p = text;
    while (IsSpace(*p))
    {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
    {
        p += 2;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; DigitValue(*p) < base; ++p)
    {
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
        if (magnitude > UINT32_MAX)
        {
            overflow = true;
            magnitude = UINT32_MAX;
        }
    }
    if (overflow)
    {
        return UINT32_MAX;
    }
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

double ParseFloatText(const char* text)
{
    const double value = text != nullptr ? ParseFloat(text) : 0.0;
    return std::isnan(value) ? 0.0 : value;
}

bool ParseFullNumber(const char* text, double& value)
{
    if (text == nullptr || *text == '\0')
    {
        return false;
    }
    char* end = nullptr;
    const double parsed = ParseDoubleC(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed))
    {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseFullIndex(const char* text, uint32_t limit, uint32_t& value)
{
    if (text == nullptr || *text == '\0')
    {
        return false;
    }
    uint64_t parsed = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
        {
            return false;
        }
        parsed = parsed * 10 + static_cast<uint64_t>(*p - '0');
        if (parsed > limit)
        {
            return false;
        }
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}
