// The UI's text markup: line breaks ("<BR>", "<br>", a newline), paragraphs ("<P>", "<p>": a break
// and one empty line), tabs (four blanks) and links
//   ((LINK data="..." text="..." color="..." highlight="..."))
// read into a list of characters (UTF-16 surrogate pairs joined into one character) and breaks.
// Markup that is not complete (an "((LINK" without its closing "))", a value without its closing
// quote, an unknown attribute) is shown as the text it is. Reads never leave the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CorvUi
{
struct MarkupColor
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    bool operator==(const MarkupColor&) const = default;
};

struct MarkupLink
{
    std::u16string data;
    std::u16string text;
    bool hasColor = false;
    MarkupColor color;
    bool hasHighlight = false;
    MarkupColor highlight;
};

struct MarkupElement
{
    enum Kind : uint8_t
    {
        kCharacter,
        kLineBreak,
        kParagraph,
    };
    Kind kind = kCharacter;
    char32_t code = 0;
    int32_t link = -1; // index into the links; -1 outside a link
    // The UTF-16 units of the source text up to and including this element.
    uint32_t sourceEnd = 0;
};

struct ParsedMarkup
{
    std::vector<MarkupElement> elements;
    std::vector<MarkupLink> links;
};

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr int32_t kTabBlanks = 4;

// With ignoreFormattingTags, breaks and links are shown as written (newlines and tabs still act).
ParsedMarkup ParseTextMarkup(std::u16string_view text, bool ignoreFormattingTags);

// Reads "#RRGGBB", "RRGGBB" or "r,g,b" (0-255 each); false for anything else.
bool ParseMarkupColor(std::u16string_view text, MarkupColor& color);

// The text cut to at most maxUnits UTF-16 units without splitting a surrogate pair.
std::u16string_view CutUtf16(std::u16string_view text, size_t maxUnits);
} // namespace CorvUi
