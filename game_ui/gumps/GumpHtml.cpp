// Conversion of gump HTML texts into label text: tags are found in a lower-cased copy so their
// case does not matter, while the visible text and attribute values keep theirs.
#include "game_ui/gumps/GumpHtml.h"

namespace qm_gumps
{
namespace
{
constexpr size_t kNotFound = std::u16string::npos;

std::u16string LowerCopy(const std::u16string& text)
{
    std::u16string lower = text;
    for (char16_t& c : lower)
    {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return lower;
}

bool IsHtmlBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

size_t SkipBlanks(const std::u16string& text, size_t position)
{
    while (position < text.size() && IsHtmlBlank(text[position]))
    {
        ++position;
    }
    return position;
}

// The same span replaced in the text and its lower-cased copy keeps the two aligned.
void ReplaceBoth(std::u16string& text, std::u16string& lower, size_t position, size_t count,
                 const std::u16string& with)
{
    text.replace(position, count, with);
    lower.replace(position, count, LowerCopy(with));
}

GumpHtmlAlign FindAlignment(const std::u16string& lower)
{
    constexpr std::u16string_view kCenterOpen = u"<center>";
    constexpr std::u16string_view kCenterClose = u"</center>";
    if (lower.starts_with(kCenterOpen))
    {
        const size_t last = lower.rfind(kCenterClose);
        if (last != kNotFound && last + kCenterClose.size() == lower.size())
        {
            return GumpHtmlAlign::kCenter;
        }
    }
    if (lower.find(u"<div align=center>") != kNotFound)
    {
        return GumpHtmlAlign::kCenter;
    }
    if (lower.find(u"<div align=right>") != kNotFound)
    {
        return GumpHtmlAlign::kRight;
    }
    return GumpHtmlAlign::kNone;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void ReadBaseFont(const std::u16string& text, const std::u16string& lower, GumpHtmlColor& color,
                  std::u16string& face)
{
    constexpr std::u16string_view kBaseFont = u"<basefont";
    constexpr std::u16string_view kColor = u"color=#";
    constexpr std::u16string_view kFace = u"face=";
    const size_t tag = lower.find(kBaseFont);
    if (tag == kNotFound)
    {
        return;
    }
    const size_t start = SkipBlanks(lower, tag + kBaseFont.size());
    // A tag without attributes, or one that runs out at the end of the text, sets nothing.
    if (start >= lower.size() || lower[start] == u'>')
    {
        return;
    }
    const size_t colorAt = lower.find(kColor, start);
    if (colorAt != kNotFound && lower.find(kColor, colorAt + kColor.size()) == kNotFound)
    {
        uint32_t value = 0;
        for (size_t i = colorAt + kColor.size(); i < text.size() && i < colorAt + kColor.size() + 6; ++i)
        {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
            {
                break;
            }
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        color.red = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
        color.green = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
        color.blue = static_cast<float>(value & 0xFF) / 255.0f;
        color.alpha = 1.0f;
    }
    const size_t faceAt = lower.find(kFace, start);
    if (faceAt != kNotFound)
    {
        const size_t first = SkipBlanks(lower, faceAt + kFace.size());
        if (first < text.size() && text[first] != u'>')
        {
            size_t end = first;
            while (end < text.size() && !IsHtmlBlank(text[end]) && text[end] != u'>')
            {
                ++end;
            }
            face = text.substr(first, end - first);
        }
    }
}

void RewriteLinks(std::u16string& text, std::u16string& lower)
{
    constexpr std::u16string_view kHref = u"<a href=";
    constexpr std::u16string_view kClose = u"</a>";
    for (size_t open = lower.find(kHref); open != kNotFound; open = lower.find(kHref))
    {
        // The character after "<a href=" opens the value and is skipped whatever it is.
        const size_t dataStart = std::min(open + kHref.size() + 1, text.size());
        const size_t dataEnd = std::min(text.find(u'"', dataStart), text.size());
        const size_t textOpen = std::min(text.find(u'>', dataEnd), text.size());
        const size_t textStart = std::min(textOpen + 1, text.size());
        const size_t close = lower.find(kClose, textStart);
        const size_t textEnd = close == kNotFound ? text.size() : close;
        const size_t spanEnd = close == kNotFound ? text.size() : close + kClose.size();
        const std::u16string markup = u"((LINK data=\"" + text.substr(dataStart, dataEnd - dataStart) +
                                      u"\" text=\"" + text.substr(textStart, textEnd - textStart) + u"\"))";
        ReplaceBoth(text, lower, open, spanEnd - open, markup);
    }
}

std::u16string DropTags(const std::u16string& text)
{
    std::u16string result;
    result.reserve(text.size());
    bool inTag = false;
    for (const char16_t c : text)
    {
        if (inTag)
        {
            inTag = c != u'>';
        }
        else if (c == u'<')
        {
            inTag = true;
        }
        else
        {
            result.push_back(c);
        }
    }
    return result;
}
} // namespace

GumpHtmlAlign ConvertGumpHtml(std::u16string& text, GumpHtmlColor& color, std::u16string& face)
{
    std::u16string lower = LowerCopy(text);
    const GumpHtmlAlign align = FindAlignment(lower);
    // Each break is searched from where the last one was, so many breaks stay one pass.
    for (size_t br = lower.find(u"<br>"); br != kNotFound; br = lower.find(u"<br>", br + 1))
    {
        ReplaceBoth(text, lower, br, 4, u"\n");
    }
    ReadBaseFont(text, lower, color, face);
    RewriteLinks(text, lower);
    text = DropTags(text);
    return align;
}
} // namespace qm_gumps
