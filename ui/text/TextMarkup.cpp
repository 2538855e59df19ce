// Reading the UI's text markup into characters, breaks and links.
#include "ui/text/TextMarkup.h"

#include "core/static/ConstantTables.h"

namespace CorvUi
{
namespace
{
bool IsHighSurrogateUnit(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogateUnit(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool MarkupStartsWith(std::u16string_view text, size_t at, std::u16string_view prefix)
{
    return at <= text.size() && text.size() - at >= prefix.size() &&
           text.compare(at, prefix.size(), prefix) == 0;
}

// One UTF-16 character at `at` (a pair joined; a lone surrogate becomes U+FFFD); `at` moves past it.
char32_t NextMarkupCharacter(std::u16string_view text, size_t& at)
{
    const char16_t unit = text[at++];
    if (IsHighSurrogateUnit(unit))
    {
        if (at < text.size() && IsLowSurrogateUnit(text[at]))
        {
            const char16_t low = text[at++];
            return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(low) - 0xDC00);
        }
        return kReplacementCharacter;
    }
    if (IsLowSurrogateUnit(unit))
        return kReplacementCharacter;
    return unit;
}

bool IsMarkupBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

// Reads a link whose "((LINK" starts at `at`; on success `at` is past its "))".
bool ReadMarkupLink(std::u16string_view text, size_t& at, MarkupLink& link)
{
    size_t pos = at + kLinkMarkup[0].size();
    bool any = false;
    while (true)
    {
        while (pos < text.size() && IsMarkupBlank(text[pos]))
            ++pos;
        if (MarkupStartsWith(text, pos, kLinkMarkup[1]))
        {
            at = pos + kLinkMarkup[1].size();
            return any;
        }
        // data=" text=" color=" highlight=" and the closing quote.
        int which = -1;
        for (int i = 2; i <= 5; ++i)
        {
            if (MarkupStartsWith(text, pos, kLinkMarkup[i]))
            {
                which = i;
                break;
            }
        }
        if (which < 0)
            return false;
        pos += kLinkMarkup[which].size();
        const size_t close = text.find(kLinkMarkup[6], pos);
        if (close == std::u16string_view::npos)
            return false;
        const std::u16string_view value = text.substr(pos, close - pos);
        pos = close + kLinkMarkup[6].size();
        any = true;
        switch (which)
        {
        case 2:
            link.data.assign(value);
            break;
        case 3:
            link.text.assign(value);
            break;
        case 4:
            link.hasColor = ParseMarkupColor(value, link.color);
            break;
        default:
            link.hasHighlight = ParseMarkupColor(value, link.highlight);
            break;
        }
    }
}

int MarkupHexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

bool ParseMarkupColor(std::u16string_view text, MarkupColor& color)
{
    if (!text.empty() && text[0] == u'#')
        text.remove_prefix(1);
    if (text.size() == 6 && text.find(u',') == std::u16string_view::npos)
    {
        uint32_t value = 0;
        for (char16_t c : text)
        {
            const int digit = MarkupHexDigit(c);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        color = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f};
        return true;
    }
    int channels[3] = {0, 0, 0};
    int count = 0;
    int digits = 0;
    for (char16_t c : text)
    {
        if (c == u',')
        {
            if (digits == 0 || ++count > 2)
                return false;
            digits = 0;
        }
        else if (c >= u'0' && c <= u'9')
        {
            if (++digits > 3)
                return false;
            channels[count] = channels[count] * 10 + (c - u'0');
        }
        else if (c != u' ')
            return false;
    }
    if (count != 2 || digits == 0)
        return false;
    for (int& channel : channels)
    {
        if (channel > 255)
            return false;
    }
    color = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f};
    return true;
}

std::u16string_view CutUtf16(std::u16string_view text, size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    size_t cut = maxUnits;
    if (cut > 0 && IsHighSurrogateUnit(text[cut - 1]) && IsLowSurrogateUnit(text[cut]))
        --cut;
    return text.substr(0, cut);
}

ParsedMarkup ParseTextMarkup(std::u16string_view text, bool ignoreFormattingTags)
{
    ParsedMarkup parsed;
    std::vector<MarkupElement>& out = parsed.elements;
    size_t at = 0;
    const auto add = [&](MarkupElement::Kind kind, char32_t code, int32_t link) {
        out.push_back({kind, code, link, static_cast<uint32_t>(at)});
    };
    while (at < text.size())
    {
        if (!ignoreFormattingTags && text[at] == u'<')
        {
            bool tag = false;
            for (int i = 0; i < 4 && !tag; ++i)
            {
                if (MarkupStartsWith(text, at, kLineBreakTags[i]))
                {
                    at += kLineBreakTags[i].size();
                    add(i < 2 ? MarkupElement::kLineBreak : MarkupElement::kParagraph, 0, -1);
                    tag = true;
                }
            }
            if (tag)
                continue;
        }
        if (!ignoreFormattingTags && MarkupStartsWith(text, at, kLinkMarkup[0]))
        {
            MarkupLink link;
            size_t end = at;
            if (ReadMarkupLink(text, end, link))
            {
                const int32_t index = static_cast<int32_t>(parsed.links.size());
                const std::u16string shown = link.text;
                parsed.links.push_back(std::move(link));
                for (size_t k = 0; k < shown.size();)
                {
                    const char32_t code = NextMarkupCharacter(shown, k);
                    out.push_back({MarkupElement::kCharacter, code, index, static_cast<uint32_t>(at)});
                }
                at = end;
                if (!out.empty() && out.back().link == index)
                    out.back().sourceEnd = static_cast<uint32_t>(at);
                continue;
            }
        }
        const char16_t unit = text[at];
        if (unit == u'\n')
        {
            ++at;
            add(MarkupElement::kLineBreak, 0, -1);
            continue;
        }
        if (unit == u'\r')
        {
            ++at;
            continue;
        }
        if (unit == u'\t')
        {
            ++at;
            for (int i = 0; i < kTabBlanks; ++i)
                add(MarkupElement::kCharacter, u' ', -1);
            continue;
        }
        const char32_t code = NextMarkupCharacter(text, at);
        add(MarkupElement::kCharacter, code, -1);
    }
    return parsed;
}
} // namespace CorvUi
