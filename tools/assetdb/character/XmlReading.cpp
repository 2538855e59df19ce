// Bounded XML parsing and number readings for the character readers.
#include "tools/assetdb/character/XmlReading.h"

#include "core/text/XmlParse.h"

#include <tinyxml.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tessmor
{
std::unique_ptr<TiXmlDocument> ParseXmlBuffer(const char* text, size_t length)
{
    if (text == nullptr || length < 5)
        return nullptr;
    auto document = std::make_unique<TiXmlDocument>();
    // As TinyXML's own default, the encoding comes from the text. A document without an element
    // (only comments) is no error here; its readers find nothing in it.
    const XmlParseStatus status =
        ::ParseXmlText(std::string_view(text, length), *document,
                       XmlParseLimits{.maxDepth = kMaxXmlNesting, .detectEncoding = true});
    if (status == XmlParseStatus::kOk || (status == XmlParseStatus::kMalformed && !document->Error()))
        return document;
    return nullptr;
}

int32_t ReadXmlInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(value);
}

uint32_t ReadXmlColour(const char* text)
{
    if (text == nullptr)
        return 0;
    return static_cast<uint32_t>(std::strtol(text, nullptr, 16)) & 0xFFFFFFu;
}

float ReadXmlFloat(const char* text)
{
    return text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f;
}

uint8_t IntensityByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

uint8_t ReadIntensityAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return IntensityByte(text != nullptr ? ReadXmlFloat(text) : 1.0f);
}
} // namespace tessmor
