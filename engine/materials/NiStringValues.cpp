// Value strings: booleans, integers, floats, vectors and colours read from and written to
// counted strings. Numbers are read and written in the "C" locale; any text is accepted as input
// and read only up to its length.
#include "engine/materials/NiString.h"

#include "core/text/CLocale.h"
#include "engine/core/NiSystem.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
bool IsValueSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '(' || c == ',' || c == ')';
}

// Cuts a text into tokens separated by runs of " \t(,)", without touching the text.
class ValueTokenizer
{
public:
    ValueTokenizer(const char* text, uint32_t length) : m_text(text), m_length(length) {}

    // The next token, or false when the text has no more.
    bool Next(std::string& token)
    {
        while (m_position < m_length && IsValueSeparator(m_text[m_position]))
        {
            ++m_position;
        }
        if (m_position >= m_length)
        {
            return false;
        }
        const uint32_t start = m_position;
        while (m_position < m_length && !IsValueSeparator(m_text[m_position]))
        {
            ++m_position;
        }
        token.assign(m_text + start, m_position - start);
        return true;
    }

private:
    const char* m_text;
    uint32_t m_length;
    uint32_t m_position = 0;
};

// A zero counts as read only when the text holds a "-" or a "0".
bool ZeroWasWritten(const char* text)
{
    return std::strpbrk(text, "-0") != nullptr;
}

bool ParseValueFloat(const char* text, float& value)
{
    const locale_t cLocale = GetCLocale();
    value = cLocale ? strtof_l(text, nullptr, cLocale) : std::strtof(text, nullptr);
    return value != 0.0f || ZeroWasWritten(text);
}

bool ParseValueInt(const char* text, int32_t& value)
{
    // A number beyond 32 bits reads as the nearest 32-bit limit.
    const long long wide = std::strtoll(text, nullptr, 10);
    if (wide > std::numeric_limits<int32_t>::max())
    {
        value = std::numeric_limits<int32_t>::max();
    }
    else if (wide < std::numeric_limits<int32_t>::min())
    {
        value = std::numeric_limits<int32_t>::min();
    }
    else
    {
        value = static_cast<int32_t>(wide);
    }
    return value != 0 || ZeroWasWritten(text);
}

// Reads the components in order, each written as soon as it is read; colours must lie in [0, 1].
bool ParseValueComponents(ValueTokenizer& tokens, float* const* components, uint32_t count, bool colour)
{
    std::string token;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!tokens.Next(token) || !ParseValueFloat(token.c_str(), *components[i]))
        {
            return false;
        }
        if (colour && (*components[i] < 0.0f || *components[i] > 1.0f))
        {
            return false;
        }
    }
    return true;
}

bool StartsWithMarker(ValueTokenizer& tokens, const char* marker)
{
    std::string token;
    return tokens.Next(token) && token == marker;
}
} // namespace

bool NiString::ToBool(bool& value) const
{
    const uint32_t length = Length();
    uint32_t start = 0;
    while (start < length && (m_kString[start] == ' ' || m_kString[start] == '\t'))
    {
        ++start;
    }
    const uint32_t remaining = length - start;
    if (remaining < 4)
    {
        return false;
    }
    const auto same = [&](const char* word, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            char c = m_kString[start + i];
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (c != word[i])
            {
                return false;
            }
        }
        return true;
    };
    if (same("true", 4))
    {
        value = true;
        return true;
    }
    if (remaining >= 5 && same("false", 5))
    {
        value = false;
        return true;
    }
    return false;
}

bool NiString::ToBoolOrFalse(const NiString& text)
{
    bool value = false;
    return text.ToBool(value) && value;
}

bool NiString::ToInt(int32_t& value) const
{
    if (m_kString == nullptr)
    {
        return false;
    }
    return ParseValueInt(m_kString, value);
}

bool NiString::ToFloat(float& value) const
{
    if (m_kString == nullptr)
    {
        return false;
    }
    return ParseValueFloat(m_kString, value);
}

bool NiString::ToPoint3(NiPoint3& value) const
{
    if (m_kString == nullptr)
    {
        return false;
    }
    ValueTokenizer tokens(m_kString, Length());
    float* const components[] = {&value.x, &value.y, &value.z};
    return ParseValueComponents(tokens, components, 3, false);
}

bool NiString::ToRGB(NiColor& value) const
{
    if (m_kString == nullptr)
    {
        return false;
    }
    ValueTokenizer tokens(m_kString, Length());
    float* const components[] = {&value.r, &value.g, &value.b};
    return StartsWithMarker(tokens, "#RGB") && ParseValueComponents(tokens, components, 3, true);
}

bool NiString::ToRGBA(NiColorA& value) const
{
    if (m_kString == nullptr)
    {
        return false;
    }
    ValueTokenizer tokens(m_kString, Length());
    float* const components[] = {&value.r, &value.g, &value.b, &value.a};
    return StartsWithMarker(tokens, "#RGBA") && ParseValueComponents(tokens, components, 4, true);
}

NiString NiString::FromBool(bool value)
{
    return NiString(value ? "TRUE" : "FALSE");
}

NiString NiString::FromInt(int32_t value)
{
    char buffer[32];
    NiSprintf(buffer, sizeof(buffer), kNiTruncate, "%d", value);
    return NiString(buffer);
}

NiString NiString::FromFloat(float value)
{
    char buffer[50];
    NiSprintf(buffer, sizeof(buffer), kNiTruncate, "%f", static_cast<double>(value));
    // A decimal comma from the C library's locale would not read back elsewhere.
    for (char* c = buffer; *c != '\0'; ++c)
    {
        if (*c == ',')
        {
            *c = '.';
        }
    }
    return NiString(buffer);
}

NiString NiString::FromPoint3(const NiPoint3& value)
{
    char buffer[128];
    NiSprintf(buffer, sizeof(buffer), kNiTruncate, "(%f, %f, %f)", static_cast<double>(value.x),
              static_cast<double>(value.y), static_cast<double>(value.z));
    return NiString(buffer);
}

NiString NiString::FromRGB(const NiColor& value)
{
    char buffer[128];
    NiSprintf(buffer, sizeof(buffer), kNiTruncate, "#RGB(%f, %f, %f)", static_cast<double>(value.r),
              static_cast<double>(value.g), static_cast<double>(value.b));
    return NiString(buffer);
}

NiString NiString::FromRGBA(const NiColorA& value)
{
    char buffer[160];
    NiSprintf(buffer, sizeof(buffer), kNiTruncate, "#RGBA(%f, %f, %f, %f)", static_cast<double>(value.r),
              static_cast<double>(value.g), static_cast<double>(value.b), static_cast<double>(value.a));
    return NiString(buffer);
}
