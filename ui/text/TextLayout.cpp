// Laying marked-up text out in wrapped lines with one font.
#include "ui/text/TextLayout.h"

#include "ui/text/FreeTypeScreenFont.h"

#include <algorithm>

namespace CorvUi
{
namespace
{
bool IsLayoutBlank(char32_t code)
{
    return code == U' ' || code == 0x3000 || code == 0xA0;
}
} // namespace

TextLayout LayOutText(FreeTypeScreenFont& font, const ParsedMarkup& markup, const TextLayoutOptions& options)
{
    TextLayout layout;
    // A negative line spacing tightens the lines, down to one pixel apart.
    layout.lineHeight = std::max(1.0f, font.GetLineHeight() + options.lineSpacing);
    layout.ascender = font.GetAscender();
    if (markup.elements.empty())
        return layout;
    std::vector<LaidGlyph>& glyphs = layout.glyphs;
    std::vector<LaidLine>& lines = layout.lines;
    const bool wrap = options.wrapWidth > 0.0f;

    lines.push_back({});
    float pen = 0.0f;
    char32_t previous = 0;
    uint32_t breakAt = 0; // glyph index that a wrap would move to the next line; 0 for none
    const auto newLine = [&]
    {
        lines.push_back({static_cast<uint32_t>(glyphs.size()), 0, 0.0f});
        pen = 0.0f;
        previous = 0;
        breakAt = 0;
    };

    for (const MarkupElement& element : markup.elements)
    {
        if (element.kind != MarkupElement::kCharacter)
        {
            newLine();
            if (element.kind == MarkupElement::kParagraph)
                newLine();
            continue;
        }
        const char32_t code = element.code;
        const float advance = font.GetAdvance(code);
        float x = pen + (previous ? font.GetKerning(previous, code) : 0.0f);
        LaidLine* line = &lines.back();
        const uint32_t onLine = static_cast<uint32_t>(glyphs.size()) - line->first;
        if (wrap && !IsLayoutBlank(code) && onLine > 0 && x + advance > options.wrapWidth)
        {
            if (breakAt > line->first && breakAt < glyphs.size())
            {
                // Move the word after the last break to a new line.
                const uint32_t from = breakAt;
                const float shift = glyphs[from].x;
                lines.push_back({from, 0, 0.0f});
                line = &lines.back();
                for (uint32_t i = from; i < glyphs.size(); ++i)
                {
                    glyphs[i].x -= shift;
                    glyphs[i].line = static_cast<uint32_t>(lines.size() - 1);
                }
                pen -= shift;
                x -= shift;
                breakAt = 0;
            }
            if (x + advance > options.wrapWidth && glyphs.size() > line->first)
            {
                // A word longer than the line: broken between characters.
                newLine();
                x = 0.0f;
            }
        }
        glyphs.push_back(
            {code, x, advance, static_cast<uint32_t>(lines.size() - 1), element.link, element.sourceEnd});
        pen = x + advance;
        previous = code;
        if (IsLayoutBlank(code) || code == U'-')
            breakAt = static_cast<uint32_t>(glyphs.size());
    }

    for (LaidLine& line : lines)
    {
        line.count = 0;
        line.width = 0.0f;
    }
    for (const LaidGlyph& glyph : glyphs)
    {
        LaidLine& line = lines[glyph.line];
        ++line.count;
        if (!IsLayoutBlank(glyph.code))
            line.width = std::max(line.width, glyph.x + glyph.advance);
    }
    for (const LaidLine& line : lines)
        layout.width = std::max(layout.width, line.width);
    return layout;
}
} // namespace CorvUi
