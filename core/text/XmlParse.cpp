// Bounded, padded TinyXML parses of outside text.
#include "core/text/XmlParse.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// TinyXML recurses once per element whose content it reads. This scan walks the text the way
// TinyXML 2.6.2 does (the same node kinds, the same ends of comments, unknown nodes, declarations
// and CDATA, text stepping over whole UTF-8 sequences and numeric character references, the
// encoding taken from the declaration) and stops where TinyXML would report an error, so that the
// depth it finds is the depth TinyXML will reach. Recursion is replaced by a stack of open names.
class TinyXmlDepthScan
{
public:
    TinyXmlDepthScan(std::string_view text, int limit, bool detectEncoding)
        : m_text(text.substr(0, std::min(text.size(), text.find('\0')))), m_limit(limit),
          m_encoding(detectEncoding ? Encoding::kUnknown : Encoding::kUtf8)
    {
    }

    int Run()
    {
        size_t p = 0;
        if (m_encoding == Encoding::kUnknown && At(0) == '\xEF' && At(1) == '\xBB' && At(2) == '\xBF')
        {
            m_encoding = Encoding::kUtf8;
        }
        p = SkipWhiteSpace(p);
        while (At(p) != 0 && !Stopped())
        {
            p = SkipWhiteSpace(p);
            if (At(p) != '<')
            {
                break; // text outside the root ends TinyXML's document
            }
            const Kind kind = Identify(p);
            std::string encodingName;
            const bool declaration = kind == Kind::kDeclaration;
            p = ParseNode(kind, p, declaration && m_encoding == Encoding::kUnknown ? &encodingName : nullptr);
            if (p == kFailed)
            {
                break;
            }
            if (declaration && m_encoding == Encoding::kUnknown)
            {
                m_encoding = EncodingNamed(encodingName);
            }
            p = SkipWhiteSpace(p);
        }
        return m_deepest;
    }

private:
    enum class Encoding
    {
        kUnknown,
        kUtf8,
        kLegacy,
    };
    enum class Kind
    {
        kDeclaration,
        kComment,
        kCdata,
        kUnknown,
        kElement,
    };
    static constexpr size_t kFailed = std::string_view::npos;

    // Past the text TinyXML finds its terminator and the zero padding.
    char At(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    unsigned char Byte(size_t i) const { return static_cast<unsigned char>(At(i)); }
    bool Stopped() const { return m_deepest > m_limit; }

    static bool IsWhiteSpace(char c)
    {
        return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
    }
    static bool IsAlpha(unsigned char c) { return c >= 127 || std::isalpha(c) != 0; }
    static bool IsAlphaNum(unsigned char c) { return c >= 127 || std::isalnum(c) != 0; }
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    bool StartsWith(size_t p, std::string_view tag, bool ignoreCase = false) const
    {
        for (size_t i = 0; i < tag.size(); ++i)
        {
            const char c = At(p + i);
            if (c == 0 || (ignoreCase ? Lower(c) != Lower(tag[i]) : c != tag[i]))
            {
                return false;
            }
        }
        return true;
    }

    size_t SkipWhiteSpace(size_t p) const
    {
        while (At(p) != 0)
        {
            // In UTF-8 TinyXML also passes over byte-order marks and the two non-characters.
            if (m_encoding == Encoding::kUtf8 && Byte(p) == 0xEF &&
                ((Byte(p + 1) == 0xBB && Byte(p + 2) == 0xBF) ||
                 (Byte(p + 1) == 0xBF && (Byte(p + 2) == 0xBE || Byte(p + 2) == 0xBF))))
            {
                p += 3;
            }
            else if (IsWhiteSpace(At(p)))
            {
                ++p;
            }
            else
            {
                break;
            }
        }
        return p;
    }

    Kind Identify(size_t p) const
    {
        if (StartsWith(p, "<?xml", true))
        {
            return Kind::kDeclaration;
        }
        if (StartsWith(p, "<!--"))
        {
            return Kind::kComment;
        }
        if (StartsWith(p, "<![CDATA["))
        {
            return Kind::kCdata;
        }
        if (StartsWith(p, "<!"))
        {
            return Kind::kUnknown;
        }
        return IsAlpha(Byte(p + 1)) || At(p + 1) == '_' ? Kind::kElement : Kind::kUnknown;
    }

    size_t ParseNode(Kind kind, size_t p, std::string* encodingName)
    {
        switch (kind)
        {
        case Kind::kDeclaration:
            return ParseDeclaration(p, encodingName);
        case Kind::kComment:
            return ParseComment(p);
        case Kind::kCdata:
            return ParseCdata(p);
        case Kind::kUnknown:
            return ParseUnknown(p);
        case Kind::kElement:
            return ParseElement(p);
        }
        return kFailed;
    }

    size_t ParseComment(size_t p) const
    {
        // An unclosed comment ends at the terminator without an error.
        for (p += 4; At(p) != 0; ++p)
        {
            if (StartsWith(p, "-->"))
            {
                return p + 3;
            }
        }
        return p;
    }

    size_t ParseCdata(size_t p) const
    {
        for (p += 9; At(p) != 0; ++p)
        {
            if (StartsWith(p, "]]>"))
            {
                p += 3;
                return At(p) != 0 ? p : kFailed;
            }
        }
        return kFailed;
    }

    size_t ParseUnknown(size_t p) const
    {
        for (++p; At(p) != 0; ++p)
        {
            if (At(p) == '>')
            {
                return p + 1;
            }
        }
        return p;
    }

    // One character of text as TinyXML's GetChar steps over it, its value appended when asked (only
    // needed while the encoding is unknown, where every character is one byte).
    size_t ReadChar(size_t p, std::string* value) const
    {
        const int length = m_encoding == Encoding::kUtf8 ? TiXmlBase::utf8ByteTable[Byte(p)] : 1;
        if (length == 0)
        {
            return kFailed;
        }
        if (length > 1)
        {
            return p + static_cast<size_t>(length);
        }
        if (At(p) == '&')
        {
            return ReadEntity(p, value);
        }
        if (value != nullptr)
        {
            value->push_back(At(p));
        }
        return p + 1;
    }

    size_t ReadEntity(size_t p, std::string* value) const
    {
        if (At(p + 1) == '#' && At(p + 2) != 0)
        {
            // A numeric reference runs to the next ';' wherever it is; the characters between it
            // and the nearest 'x' (or '#') before it must be digits.
            const bool hex = At(p + 2) == 'x';
            if (hex && At(p + 3) == 0)
            {
                return kFailed;
            }
            const size_t semicolon = m_text.find(';', p + (hex ? 3 : 2));
            if (semicolon == std::string_view::npos)
            {
                return kFailed;
            }
            uint64_t code = 0;
            uint64_t scale = 1;
            for (size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q)
            {
                const char c = At(q);
                uint64_t digit = 0;
                if (c >= '0' && c <= '9')
                {
                    digit = static_cast<uint64_t>(c - '0');
                }
                else if (hex && c >= 'a' && c <= 'f')
                {
                    digit = static_cast<uint64_t>(c - 'a' + 10);
                }
                else if (hex && c >= 'A' && c <= 'F')
                {
                    digit = static_cast<uint64_t>(c - 'A' + 10);
                }
                else
                {
                    return kFailed;
                }
                code += scale * digit;
                scale *= hex ? 16 : 10;
            }
            if (value != nullptr)
            {
                value->push_back(static_cast<char>(code));
            }
            return semicolon + 1;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [name, character] : kEntities)
        {
            if (StartsWith(p, name))
            {
                if (value != nullptr)
                {
                    value->push_back(character);
                }
                return p + name.size();
            }
        }
        // An unrecognised '&' is stepped over and, as TinyXML keeps it, left out of the value.
        return p + 1;
    }

    // Text up to and past `end` (a quoted attribute value); fails when the terminator comes first
    // or right after it.
    size_t ReadTextTo(size_t p, char end, std::string* value) const
    {
        while (At(p) != 0 && At(p) != end)
        {
            p = ReadChar(p, value);
            if (p == kFailed)
            {
                return kFailed;
            }
        }
        if (At(p) == 0)
        {
            return kFailed;
        }
        ++p;
        return At(p) != 0 ? p : kFailed;
    }

    // Element text up to the next '<', which it stops at.
    size_t ParseText(size_t p) const
    {
        p = SkipWhiteSpace(p);
        while (At(p) != 0 && At(p) != '<')
        {
            p = IsWhiteSpace(At(p)) ? p + 1 : ReadChar(p, nullptr);
            if (p == kFailed)
            {
                return kFailed;
            }
        }
        return At(p) == '<' && At(p + 1) != 0 ? p : kFailed;
    }

    size_t ReadName(size_t p) const
    {
        if (!IsAlpha(Byte(p)) && At(p) != '_')
        {
            return kFailed;
        }
        while (At(p) != 0 &&
               (IsAlphaNum(Byte(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':'))
        {
            ++p;
        }
        return p;
    }

    // An attribute: past its value, its name given when asked.
    size_t ParseAttribute(size_t p, std::string* value, std::string_view* name = nullptr) const
    {
        const size_t nameStart = SkipWhiteSpace(p);
        p = ReadName(nameStart);
        if (p == kFailed || At(p) == 0)
        {
            return kFailed;
        }
        if (name != nullptr)
        {
            *name = m_text.substr(nameStart, p - nameStart);
        }
        p = SkipWhiteSpace(p);
        if (At(p) != '=')
        {
            return kFailed;
        }
        p = SkipWhiteSpace(p + 1);
        if (At(p) == 0)
        {
            return kFailed;
        }
        if (At(p) == '\'' || At(p) == '"')
        {
            return ReadTextTo(p + 1, At(p), value);
        }
        while (At(p) != 0 && !IsWhiteSpace(At(p)) && At(p) != '/' && At(p) != '>')
        {
            if (At(p) == '\'' || At(p) == '"')
            {
                return kFailed;
            }
            if (value != nullptr)
            {
                value->push_back(At(p));
            }
            ++p;
        }
        return p;
    }

    size_t ParseDeclaration(size_t p, std::string* encodingName) const
    {
        for (p += 5; At(p) != 0;)
        {
            if (At(p) == '>')
            {
                return p + 1;
            }
            p = SkipWhiteSpace(p);
            const bool encoding = StartsWith(p, "encoding", true);
            if (encoding || StartsWith(p, "version", true) || StartsWith(p, "standalone", true))
            {
                std::string value;
                p = ParseAttribute(p, encoding ? &value : nullptr);
                if (p == kFailed)
                {
                    return kFailed;
                }
                if (encoding && encodingName != nullptr)
                {
                    *encodingName = std::move(value);
                }
            }
            else
            {
                while (At(p) != 0 && At(p) != '>' && !IsWhiteSpace(At(p)))
                {
                    ++p;
                }
            }
        }
        return kFailed;
    }

    Encoding EncodingNamed(const std::string& name) const
    {
        // The name is read as a C string: it ends at a character reference to 0.
        const std::string_view cut(name.c_str());
        const auto startsWith = [&](std::string_view prefix)
        {
            return cut.size() >= prefix.size() &&
                   std::equal(prefix.begin(), prefix.end(), cut.begin(),
                              [](char a, char b) { return Lower(a) == Lower(b); });
        };
        return cut.empty() || startsWith("UTF-8") || startsWith("UTF8") ? Encoding::kUtf8 : Encoding::kLegacy;
    }

    // The start tag at p: past it, with `open` telling whether content follows.
    size_t ParseStartTag(size_t p, bool& open)
    {
        m_attributes.clear();
        const size_t nameStart = SkipWhiteSpace(p + 1);
        p = ReadName(nameStart);
        if (p == kFailed || At(p) == 0)
        {
            return kFailed;
        }
        while (At(p) != 0)
        {
            p = SkipWhiteSpace(p);
            if (At(p) == 0)
            {
                return kFailed;
            }
            if (At(p) == '/')
            {
                open = false;
                return At(p + 1) == '>' ? p + 2 : kFailed;
            }
            if (At(p) == '>')
            {
                open = true;
                return p + 1;
            }
            // A second attribute of the same name is an error to TinyXML.
            std::string_view name;
            p = ParseAttribute(p, nullptr, &name);
            if (p == kFailed || At(p) == 0 || !m_attributes.insert(name).second)
            {
                return kFailed;
            }
        }
        return kFailed;
    }

    bool Open(size_t nameStart)
    {
        size_t end = nameStart;
        while (end < m_text.size() && (IsAlphaNum(Byte(end)) || At(end) == '_' || At(end) == '-' ||
                                       At(end) == '.' || At(end) == ':'))
        {
            ++end;
        }
        m_open.push_back(m_text.substr(nameStart, end - nameStart));
        m_deepest = std::max(m_deepest, static_cast<int>(m_open.size()));
        return !Stopped();
    }

    size_t ParseElement(size_t p)
    {
        m_open.clear();
        bool open = false;
        const size_t nameStart = SkipWhiteSpace(p + 1);
        p = ParseStartTag(p, open);
        if (p == kFailed || !open)
        {
            return p;
        }
        if (!Open(nameStart))
        {
            return kFailed;
        }
        for (p = SkipWhiteSpace(p); At(p) != 0; p = SkipWhiteSpace(p))
        {
            if (At(p) != '<')
            {
                p = ParseText(p);
            }
            else if (StartsWith(p, "</"))
            {
                // The innermost element's end tag, or TinyXML stops with an error.
                const std::string_view name = m_open.back();
                if (!StartsWith(p + 2, name))
                {
                    return kFailed;
                }
                p = SkipWhiteSpace(p + 2 + name.size());
                if (At(p) != '>')
                {
                    return kFailed;
                }
                ++p;
                m_open.pop_back();
                if (m_open.empty())
                {
                    return p;
                }
            }
            else
            {
                const Kind kind = Identify(p);
                if (kind == Kind::kElement)
                {
                    const size_t childName = SkipWhiteSpace(p + 1);
                    p = ParseStartTag(p, open);
                    if (p != kFailed && open && !Open(childName))
                    {
                        return kFailed;
                    }
                }
                else
                {
                    p = ParseNode(kind, p, nullptr);
                }
            }
            if (p == kFailed)
            {
                return kFailed;
            }
        }
        return kFailed; // the text ended inside an element
    }

    std::string_view m_text;
    int m_limit;
    Encoding m_encoding;
    int m_deepest = 0;
    std::vector<std::string_view> m_open;
    std::unordered_set<std::string_view> m_attributes;
};
} // namespace

int XmlElementDepth(std::string_view text, int limit, bool detectEncoding)
{
    return TinyXmlDepthScan(text, limit, detectEncoding).Run();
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
    if (XmlElementDepth(std::string_view(begin, length), limits.maxDepth, limits.detectEncoding) >
        limits.maxDepth)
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
