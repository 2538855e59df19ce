// Bounded, padded TinyXML parses of outside text.
#include "core/text/XmlParse.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

int XmlElementDepth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    const auto skipTo = [&](std::string_view end)
    {
        const size_t found = text.find(end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while (i < text.size() && deepest <= limit)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--"))
        {
            skipTo("-->");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            skipTo("]]>");
        }
        else if (rest.starts_with("<?"))
        {
            skipTo("?>");
        }
        else if (rest.starts_with("<!"))
        {
            skipTo(">");
        }
        else if (rest.starts_with("</"))
        {
            depth = std::max(0, depth - 1);
            skipTo(">");
        }
        else
        {
            char quote = 0;
            bool selfClosed = false;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                {
                    quote = c == quote ? 0 : quote;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosed = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!selfClosed)
            {
                deepest = std::max(deepest, ++depth);
            }
        }
    }
    return deepest;
}

XmlParseStatus ParseXmlBuffer(std::span<const char> buffer, TiXmlDocument& document,
                              const XmlParseLimits& limits)
{
    const char* const begin = buffer.data();
    const char* const zero =
        begin == nullptr ? nullptr : static_cast<const char*>(std::memchr(begin, 0, buffer.size()));
    if (zero == nullptr)
    {
        return XmlParseStatus::kBadBuffer;
    }
    const size_t length = static_cast<size_t>(zero - begin);
    if (buffer.size() - length < kXmlParsePadding ||
        std::any_of(zero, zero + kXmlParsePadding, [](char c) { return c != 0; }))
    {
        return XmlParseStatus::kBadBuffer;
    }
    if (length == 0)
    {
        return XmlParseStatus::kEmpty;
    }
    if (length > limits.maxBytes)
    {
        return XmlParseStatus::kTooLarge;
    }
    if (XmlElementDepth(std::string_view(begin, length), limits.maxDepth) > limits.maxDepth)
    {
        return XmlParseStatus::kTooDeep;
    }
    document.Parse(begin, nullptr, limits.detectEncoding ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_UTF8);
    return document.Error() || document.RootElement() == nullptr ? XmlParseStatus::kMalformed
                                                                 : XmlParseStatus::kOk;
}

XmlParseStatus ParseXmlText(std::string_view text, TiXmlDocument& document, const XmlParseLimits& limits)
{
    const size_t length = std::min(text.size(), text.find('\0'));
    if (length == 0)
    {
        return XmlParseStatus::kEmpty;
    }
    if (length > limits.maxBytes)
    {
        return XmlParseStatus::kTooLarge;
    }
    // Exactly sized, so that a read past the padding leaves the heap block (and a sanitizer
    // build reports it) instead of landing in a string's spare capacity.
    const size_t size = length + kXmlParsePadding;
    const std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text.data(), length);
    std::memset(copy.get() + length, 0, kXmlParsePadding);
    return ParseXmlBuffer(std::span<const char>(copy.get(), size), document, limits);
}

const char* XmlParseStatusName(XmlParseStatus status)
{
    switch (status)
    {
    case XmlParseStatus::kOk:
        return "ok";
    case XmlParseStatus::kEmpty:
        return "empty";
    case XmlParseStatus::kTooLarge:
        return "too large";
    case XmlParseStatus::kTooDeep:
        return "nested too deeply";
    case XmlParseStatus::kMalformed:
        return "malformed";
    case XmlParseStatus::kBadBuffer:
        return "unpadded buffer";
    }
    return "unknown";
}
