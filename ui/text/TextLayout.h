// Lays marked-up text out in lines with one font, in pixels at the font's own size: advances and
// kerning from the face, line height from the face plus the line spacing, wrapping at blanks and
// after '-' with a longer word broken between characters.
#pragma once

#include "ui/text/TextMarkup.h"

#include <cstdint>
#include <vector>

namespace CorvUi
{
class FreeTypeScreenFont;

struct LaidGlyph
{
    char32_t code = 0;
    float x = 0.0f; // pen position from the line's left edge
    float advance = 0.0f;
    uint32_t line = 0;
    int32_t link = -1;
    uint32_t sourceEnd = 0; // source UTF-16 units up to and including this character
};

struct LaidLine
{
    uint32_t first = 0; // first glyph
    uint32_t count = 0;
    float width = 0.0f; // up to the end of its last glyph that is not a blank
};

struct TextLayoutOptions
{
    float wrapWidth = 0.0f; // pixels; 0 or less: lines end only at breaks
    float lineSpacing = 0.0f;
};

struct TextLayout
{
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidLine> lines;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float width = 0.0f; // the widest line

    float Height() const { return lineHeight * static_cast<float>(lines.size()); }
};

TextLayout LayOutText(FreeTypeScreenFont& font, const ParsedMarkup& markup, const TextLayoutOptions& options);
} // namespace CorvUi
