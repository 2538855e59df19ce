// XML value helpers.
#include "files/assets/XmlValues.h"

#include "core/text/StringCompare.h"
#include "core/text/TextConvert.h"

#include <tinyxml.h>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        v = c - 'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

// Reads [space][sign][0x]digits to the end of the text: the magnitude (saturated) and the sign.
bool ParseWhole(const char* text, int base, uint64_t& magnitude, bool& negative, bool& overflow)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], 16) >= 0)
        p += 2;
    magnitude = 0;
    overflow = false;
    bool any = false;
    for (int d; (d = DigitValue(*p, base)) >= 0; ++p)
    {
        any = true;
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            overflow = true;
        else
            magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return any && *p == 0;
}

bool ParseUnsigned32(const char* text, int base, uint32_t& value)
{
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    if (!ParseWhole(text, base, magnitude, negative, overflow))
        return false;
    if (overflow || magnitude > UINT32_MAX)
        value = UINT32_MAX;
    else
        value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude))
                         : static_cast<uint32_t>(magnitude);
    return true;
}
} // namespace

bool XmlGetStringAttribute(const TiXmlElement* element, const char* name, std::string& out)
{
    if (element == nullptr || name == nullptr)
        return false;
    const char* value = element->Attribute(name);
    if (value == nullptr)
        return false;
    out = value;
    return true;
}

bool ParseUInt32Text(const char* text, uint32_t& value)
{
    return ParseUnsigned32(text, 10, value);
}

bool ParseHexUInt32Text(const char* text, uint32_t& value)
{
    return ParseUnsigned32(text, 16, value);
}

bool ParseUInt64Text(const char* text, uint64_t& value)
{
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    if (!ParseWhole(text, 10, magnitude, negative, overflow))
        return false;
    value = overflow ? UINT64_MAX : negative ? 0 - magnitude : magnitude;
    return true;
}

bool ParseInt32Text(const char* text, int32_t& value)
{
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    if (!ParseWhole(text, 10, magnitude, negative, overflow))
        return false;
    if (negative)
        value = overflow || magnitude > 0x80000000ull
                    ? INT32_MIN
                    : static_cast<int32_t>(0 - static_cast<int64_t>(magnitude));
    else
        value = overflow || magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
    return true;
}

bool ParseBoolText(const char* text, bool& value)
{
    if (text == nullptr)
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    if (lower == "true" || lower == "yes" || lower == "1")
        value = true;
    else if (lower == "false" || lower == "no" || lower == "0")
        value = false;
    else
        return false;
    return true;
}

bool XmlGetElementTextW(const TiXmlElement* element, std::u16string& out)
{
    if (element == nullptr)
        return false;
    for (const TiXmlNode* node = element->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        const TiXmlText* text = node->ToText();
        if (text == nullptr || text->Value() == nullptr)
            continue;
        const std::string_view utf8(text->Value());
        if (utf8.size() <= kXmlElementTextMaxBytes)
        {
            out = Utf8ToUtf16String(utf8);
            return true;
        }
    }
    return false;
}

bool XmlSetElementTextW(TiXmlElement* element, const std::u16string& text)
{
    if (element == nullptr)
        return false;
    for (TiXmlNode* node = element->FirstChild(); node != nullptr;)
    {
        TiXmlNode* next = node->NextSibling();
        if (node->ToText() != nullptr)
            element->RemoveChild(node);
        node = next;
    }
    std::string utf8 = Utf16ToUtf8String(text);
    if (utf8.size() > kXmlElementTextMaxBytes)
    {
        size_t cut = kXmlElementTextMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    element->LinkEndChild(new TiXmlText(utf8.c_str()));
    return true;
}
