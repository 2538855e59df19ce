// A block of plain text in one font and one colour, laid out at the font's pixel size: the text
// of an edit box or one line of a log display. No markup: every unit is shown as it is, a newline
// ends a line, a tab is four blanks and a surrogate pair is one character. Lines wrap at blanks
// and after '-' when a wrap width is set, a longer word breaking between characters. The block
// answers where each caret index sits and which index is nearest a point, and draws its glyphs
// (or a range of them) at a place and scale.
#pragma once

#include "ui/core/Window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CorvUi
{
class DrawList;
class FreeTypeScreenFont;

class TextBlock
{
public:
    struct Char
    {
        char32_t code = 0;  // the shown character (U+FFFD for a lone surrogate)
        uint32_t start = 0; // first UTF-16 unit
        uint32_t units = 1; // 1, or 2 for a pair
        uint32_t line = 0;
        float x = 0.0f; // pen position from the line's left edge
        float advance = 0.0f;
    };
    struct Line
    {
        uint32_t firstChar = 0;
        uint32_t charCount = 0;
        uint32_t start = 0; // first unit of the line
        uint32_t end = 0;   // the unit after its last character (a newline that ends it excluded)
        float width = 0.0f;
    };

    void SetFont(FreeTypeScreenFont* font);
    FreeTypeScreenFont* GetFont() const { return m_font; }
    void SetText(std::u16string_view text);
    const std::u16string& GetText() const { return m_text; }
    // Channels 0 to 1.
    void SetColor(const UiColor& color) { m_color = color; }
    const UiColor& GetColor() const { return m_color; }
    // Pixels at the font's size; 0 or less: lines end only at newlines.
    void SetWrapWidth(float width);
    float GetWrapWidth() const { return m_wrapWidth; }
    void SetLineSpacing(float spacing);
    // Every character shown as this one instead (a password box's '*'); 0 shows the text.
    void SetMaskCharacter(char32_t mask);

    const std::vector<Char>& GetChars();
    const std::vector<Line>& GetLines();
    // The distance between two lines' tops (the face's line height plus the spacing).
    float GetLineHeight();
    float GetAscender();
    float GetWidth();
    float GetHeight();

    // The line and pen position of a caret before the unit at index (clamped to the text; an
    // index inside a pair counts as the pair's start).
    void CaretPosition(size_t index, uint32_t& line, float& x);
    // The caret index nearest to a point of the block (pixels at the font's size).
    size_t IndexAt(float x, float y);
    // The caret index of a line nearest to a pen position.
    size_t IndexOnLine(uint32_t line, float x);

    // Adds the glyphs of the characters whose units lie in [from, to), the block's top-left at
    // (left, top) screen pixels, each font pixel `scale` screen pixels, in the block's colour
    // times `multiply`.
    void Draw(DrawList& list, float left, float top, float scale, const UiColor& multiply, size_t from = 0,
              size_t to = static_cast<size_t>(-1));

private:
    void EnsureLayout();

    FreeTypeScreenFont* m_font = nullptr;
    std::u16string m_text;
    UiColor m_color;
    float m_wrapWidth = 0.0f;
    float m_lineSpacing = 0.0f;
    char32_t m_mask = 0;

    bool m_dirty = true;
    std::vector<Char> m_chars;
    std::vector<Line> m_lines;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;
    float m_width = 0.0f;
};
} // namespace CorvUi
