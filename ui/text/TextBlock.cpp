// Plain text blocks: lines wrapped at the font's pixel size, caret positions, hit testing and drawing.
#include "ui/text/TextBlock.h"

#include "ui/render/Canvas.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/FreeTypeScreenFont.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
constexpr int32_t kTextBlockTabBlanks = 4;

bool IsBlockBlank(char32_t code)
{
    return code == U' ' || code == U'\t' || code == 0x3000;
}

struct BlockQuad
{
    int32_t page = 0;
    UiRect dest;
    UiRect source;
};
} // namespace

void TextBlock::SetFont(FreeTypeScreenFont* font)
{
    if (font != m_font)
    {
        m_font = font;
        m_dirty = true;
    }
}

void TextBlock::SetText(std::u16string_view text)
{
    if (text != m_text)
    {
        m_text.assign(text);
        m_dirty = true;
    }
}

void TextBlock::SetWrapWidth(float width)
{
    if (width != m_wrapWidth)
    {
        m_wrapWidth = width;
        m_dirty = true;
    }
}

void TextBlock::SetLineSpacing(float spacing)
{
    if (spacing != m_lineSpacing)
    {
        m_lineSpacing = spacing;
        m_dirty = true;
    }
}

void TextBlock::SetMaskCharacter(char32_t mask)
{
    if (mask != m_mask)
    {
        m_mask = mask;
        m_dirty = true;
    }
}

const std::vector<TextBlock::Char>& TextBlock::GetChars()
{
    EnsureLayout();
    return m_chars;
}

const std::vector<TextBlock::Line>& TextBlock::GetLines()
{
    EnsureLayout();
    return m_lines;
}

float TextBlock::GetLineHeight()
{
    EnsureLayout();
    return m_lineHeight;
}

float TextBlock::GetAscender()
{
    EnsureLayout();
    return m_ascender;
}

float TextBlock::GetWidth()
{
    EnsureLayout();
    return m_width;
}

float TextBlock::GetHeight()
{
    EnsureLayout();
    return m_lineHeight * static_cast<float>(m_lines.size());
}

void TextBlock::EnsureLayout()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_chars.clear();
    m_lines.clear();
    m_width = 0.0f;
    m_lineHeight = m_font ? m_font->GetLineHeight() + m_lineSpacing : 0.0f;
    m_ascender = m_font ? m_font->GetAscender() : 0.0f;

    auto advanceOf = [this](char32_t code) -> float
    {
        if (!m_font)
            return 0.0f;
        if (code == U'\t')
            return m_font->GetAdvance(U' ') * static_cast<float>(kTextBlockTabBlanks);
        return m_font->GetAdvance(code);
    };

    Line line;
    float penX = 0.0f;
    auto finishLine = [this, &line](uint32_t end)
    {
        line.end = end;
        line.width = 0.0f;
        for (uint32_t i = line.firstChar; i < line.firstChar + line.charCount; ++i)
        {
            const Char& c = m_chars[i];
            if (!IsBlockBlank(c.code))
                line.width = c.x + c.advance;
        }
        m_width = std::max(m_width, line.width);
        m_lines.push_back(line);
    };

    const size_t size = m_text.size();
    size_t i = 0;
    while (i < size)
    {
        const char16_t unit = m_text[i];
        if (unit == u'\n')
        {
            finishLine(static_cast<uint32_t>(i));
            line = Line{};
            line.firstChar = static_cast<uint32_t>(m_chars.size());
            line.start = static_cast<uint32_t>(i + 1);
            penX = 0.0f;
            ++i;
            continue;
        }
        Char c;
        c.start = static_cast<uint32_t>(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && m_text[i + 1] >= 0xDC00 &&
            m_text[i + 1] <= 0xDFFF)
        {
            c.code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            c.units = 2;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            c.code = 0xFFFD;
        }
        else
        {
            c.code = unit;
        }
        i += c.units;
        if (m_mask != 0)
            c.code = m_mask;
        if (c.code == U'\r')
            c.code = U' ';
        c.advance = advanceOf(c.code);
        if (m_font && line.charCount > 0 && c.code != U'\t')
            penX += m_font->GetKerning(m_chars.back().code, c.code);

        // A character that does not fit wraps the line after its last blank or '-', else before
        // itself; blanks may hang past the edge.
        if (m_wrapWidth > 0.0f && line.charCount > 0 && !IsBlockBlank(c.code) &&
            penX + c.advance > m_wrapWidth)
        {
            uint32_t breakAfter = line.charCount; // break before the new character
            for (uint32_t k = line.charCount; k > 1; --k)
            {
                const char32_t code = m_chars[line.firstChar + k - 1].code;
                if (IsBlockBlank(code) || code == U'-')
                {
                    breakAfter = k;
                    break;
                }
            }
            const uint32_t moved = line.charCount - breakAfter;
            const uint32_t nextFirst = line.firstChar + breakAfter;
            line.charCount = breakAfter;
            const uint32_t nextStart = nextFirst < m_chars.size() ? m_chars[nextFirst].start : c.start;
            finishLine(nextStart);
            line = Line{};
            line.firstChar = nextFirst;
            line.start = nextStart;
            line.charCount = moved;
            penX = 0.0f;
            for (uint32_t k = nextFirst; k < nextFirst + moved; ++k)
            {
                Char& m = m_chars[k];
                m.line = static_cast<uint32_t>(m_lines.size());
                if (m_font && k > nextFirst)
                    penX += m_font->GetKerning(m_chars[k - 1].code, m.code);
                m.x = penX;
                penX += m.advance;
            }
            if (m_font && moved > 0)
                penX += m_font->GetKerning(m_chars.back().code, c.code);
        }
        c.line = static_cast<uint32_t>(m_lines.size());
        c.x = penX;
        penX += c.advance;
        m_chars.push_back(c);
        ++line.charCount;
    }
    finishLine(static_cast<uint32_t>(size));
}

void TextBlock::CaretPosition(size_t index, uint32_t& lineIndex, float& x)
{
    EnsureLayout();
    index = std::min(index, m_text.size());
    lineIndex = 0;
    for (uint32_t l = 0; l < m_lines.size(); ++l)
    {
        if (m_lines[l].start <= index)
            lineIndex = l;
    }
    const Line& line = m_lines[lineIndex];
    x = 0.0f;
    for (uint32_t k = line.firstChar; k < line.firstChar + line.charCount; ++k)
    {
        const Char& c = m_chars[k];
        if (c.start + c.units > index)
        {
            x = c.x;
            return;
        }
        x = c.x + c.advance;
    }
}

size_t TextBlock::IndexOnLine(uint32_t lineIndex, float x)
{
    EnsureLayout();
    lineIndex = std::min<uint32_t>(lineIndex, static_cast<uint32_t>(m_lines.size() - 1));
    const Line& line = m_lines[lineIndex];
    for (uint32_t k = line.firstChar; k < line.firstChar + line.charCount; ++k)
    {
        const Char& c = m_chars[k];
        if (x < c.x + c.advance * 0.5f)
            return c.start;
    }
    // The end of a wrapped line is the next line's start: the caret stays on this line before its
    // last character.
    const bool wrapped = lineIndex + 1 < m_lines.size() && m_lines[lineIndex + 1].start == line.end;
    if (wrapped && line.charCount > 0)
        return m_chars[line.firstChar + line.charCount - 1].start;
    return line.end;
}

size_t TextBlock::IndexAt(float x, float y)
{
    EnsureLayout();
    const float height = m_lineHeight > 0.0f ? m_lineHeight : 1.0f;
    const float row = std::floor(y / height);
    const auto line = static_cast<uint32_t>(std::clamp(row, 0.0f, static_cast<float>(m_lines.size() - 1)));
    return IndexOnLine(line, x);
}

void TextBlock::Draw(DrawList& list, float left, float top, float scale, const UiColor& multiply, size_t from,
                     size_t to)
{
    EnsureLayout();
    if (!m_font)
        return;
    const UiColor color{m_color.r * multiply.r, m_color.g * multiply.g, m_color.b * multiply.b,
                        m_color.a * multiply.a};
    std::vector<BlockQuad> quads;
    // Rendering a glyph may empty full pages; quads made before that would show emptied pages.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        quads.clear();
        const uint32_t generation = m_font->GetPageGeneration();
        for (const Char& c : m_chars)
        {
            if (c.start < from || c.start >= to || IsBlockBlank(c.code))
                continue;
            const FreeTypeScreenFont::Glyph* glyph = m_font->GetGlyph(c.code);
            if (!glyph || glyph->page < 0)
                continue;
            const float penX = left + c.x * scale;
            const float baseline = top + (static_cast<float>(c.line) * m_lineHeight + m_ascender) * scale;
            BlockQuad quad;
            quad.page = glyph->page;
            quad.dest.left = std::round(penX + static_cast<float>(glyph->offsetX) * scale);
            quad.dest.top = std::round(baseline + static_cast<float>(glyph->offsetY) * scale);
            quad.dest.right = quad.dest.left + static_cast<float>(glyph->width) * scale;
            quad.dest.bottom = quad.dest.top + static_cast<float>(glyph->height) * scale;
            const auto px = static_cast<float>(glyph->pageX);
            const auto py = static_cast<float>(glyph->pageY);
            quad.source =
                UiRect{px, py, px + static_cast<float>(glyph->width), py + static_cast<float>(glyph->height)};
            quads.push_back(quad);
        }
        if (m_font->GetPageGeneration() == generation)
            break;
    }
    for (const BlockQuad& quad : quads)
    {
        if (Canvas* page = m_font->GetPage(quad.page))
            list.AddImage(DrawList::SourceOf(*page), quad.dest, quad.source, color);
    }
}
} // namespace CorvUi
