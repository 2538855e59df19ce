// Labels: marked-up text laid out, fitted to the window by scaling or cutting, and drawn.
#include "ui/text/Label.h"

#include "script/LuaData.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/render/Canvas.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/FontSource.h"
#include "ui/text/FreeTypeScreenFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CorvUi
{
namespace
{
// Sizes compared with a little room, so that a text measured exactly as wide as its window fits.
constexpr float kLabelFitTolerance = 0.01f;

UiColor LabelColorFromDef(const ColorDef& color)
{
    return {static_cast<float>(color.r.value) / 255.0f, static_cast<float>(color.g.value) / 255.0f,
            static_cast<float>(color.b.value) / 255.0f, 1.0f};
}

UiColor LabelColorFromMarkup(const MarkupColor& color, float alpha)
{
    return {color.r, color.g, color.b, alpha};
}

FreeTypeScreenFont* LookUpLabelFont(std::string_view name, bool byFace)
{
    IFontSource* source = ServiceSlot<CorvUi::IFontSource>::GetInstalled();
    if (!source || name.empty())
        return nullptr;
    if (FreeTypeScreenFont* font = source->FindFont(name))
        return font;
    return byFace ? source->FindFontByFace(name) : nullptr;
}
} // namespace

Label::Label(const LabelDef& def, const WindowCreationInfo& info) : Label(def, info, false) {}

Label::Label(const LabelDef& def, const WindowCreationInfo& info, bool fixedFont)
    : Window(def, info), m_fixedFont(fixedFont)
{
    m_font = LookUpLabelFont(def.font, false);
    m_minFitScale = def.textAutoFitMinScale.value;
    m_maxChars = def.maxchars.value;
    TextAlignFromName(def.textalign, m_align);
    m_wordWrap = def.wordwrap.value;
    m_autoResize = def.autoresize.value;
    m_autoResizeWidth = def.autoresizewidth.value;
    m_lineSpacing = static_cast<float>(def.linespacing.value);
    m_warnOnCrop = def.warnOnTextCropped.value;
    m_ignoreFormattingTags = def.ignoreFormattingTags.value;
    if (def.color)
        m_textColor = LabelColorFromDef(*def.color);
    // Links without colours of their own are drawn in the text colour.
    m_linkColor = def.linkColor ? LabelColorFromDef(*def.linkColor) : m_textColor;
    m_linkHighlightColor = def.linkHighlightColor ? LabelColorFromDef(*def.linkHighlightColor) : m_linkColor;
}

Label::~Label() = default;

FixedFontLabel::FixedFontLabel(const FixedFontLabelDef& def, const WindowCreationInfo& info)
    : Label(def, info, true)
{
}

void Label::MarkTextDirty()
{
    m_dirty = true;
}

float Label::TextScale() const
{
    return m_fixedFont ? 1.0f : GetScale();
}

void Label::SetText(std::u16string_view text)
{
    m_text.assign(CutUtf16(text, static_cast<size_t>(std::max(0, m_maxChars))));
    m_highlightedLink = -1;
    MarkTextDirty();
}

void Label::SetTextColor(float r, float g, float b, float a)
{
    m_textColor = {r, g, b, a};
}

bool Label::SetTextAlign(std::string_view name, bool refresh)
{
    if (!TextAlignFromName(name, m_align))
        return false;
    MarkTextDirty();
    if (refresh)
        EnsureLayout();
    return true;
}

bool Label::SetFont(std::string_view name, bool refresh)
{
    FreeTypeScreenFont* font = LookUpLabelFont(name, true);
    if (!font)
        return false;
    m_font = font;
    MarkTextDirty();
    if (refresh)
        EnsureLayout();
    return true;
}

void Label::SetDimensions(float width, float height)
{
    Window::SetDimensions(width, height);
    if (!m_resizing)
        MarkTextDirty();
}

void Label::SetScale(float scale, bool propagate)
{
    // Gumps and windows set their scale after building their labels; the same scale keeps the text
    // already laid out.
    const float before = GetScale();
    Window::SetScale(scale, propagate);
    if (GetScale() != before)
        MarkTextDirty();
}

TextLayoutOptions Label::OptionsFor(float fitScale) const
{
    TextLayoutOptions options;
    options.lineSpacing = m_lineSpacing;
    const float box = GetScaledWidth();
    if (m_wordWrap && !m_autoResizeWidth && box > 0.0f)
        options.wrapWidth = box / (TextScale() * fitScale);
    return options;
}

void Label::EnsureLayout()
{
    if (!m_dirty && m_keyScale == TextScale() && m_keyWidth == GetScaledWidth() &&
        m_keyHeight == GetScaledHeight())
        return;
    m_dirty = false;
    m_markup = ParseTextMarkup(m_text, m_ignoreFormattingTags);
    m_layout = {};
    m_shown.clear();
    m_shownLineWidths.clear();
    m_cropped = false;
    m_fitScale = 1.0f;
    m_keyScale = TextScale();
    m_keyWidth = GetScaledWidth();
    m_keyHeight = GetScaledHeight();
    if (!m_font || !m_font->IsValid())
        return;

    const float k = TextScale();
    const float boxWidth = GetScaledWidth();
    const float boxHeight = GetScaledHeight();
    // A side of 0 sets no bound; an auto-resized side follows the text.
    const bool limitWidth = !m_autoResizeWidth && boxWidth > 0.0f;
    const bool limitHeight = !m_autoResize && boxHeight > 0.0f;
    const float minScale = m_fixedFont ? 1.0f : std::clamp(m_minFitScale, kAutoFitStep, 1.0f);

    float scale = 1.0f;
    bool fits = false;
    for (int step = 0;; ++step)
    {
        scale = 1.0f - kAutoFitStep * static_cast<float>(step);
        m_layout = LayOutText(*m_font, m_markup, OptionsFor(scale));
        const bool fitsWidth = !limitWidth || m_layout.width * k * scale <= boxWidth + kLabelFitTolerance;
        const bool fitsHeight =
            !limitHeight || m_layout.Height() * k * scale <= boxHeight + kLabelFitTolerance;
        fits = fitsWidth && fitsHeight;
        if (fits || 1.0f - kAutoFitStep * static_cast<float>(step + 1) < minScale - 1e-4f)
            break;
    }
    m_fitScale = scale;

    const float pixelsPerUnit = k * scale;
    const uint32_t lineCount = static_cast<uint32_t>(m_layout.lines.size());
    uint32_t shownLines = lineCount;
    if (limitHeight && m_layout.lineHeight > 0.0f)
        shownLines = static_cast<uint32_t>(
            std::min(static_cast<float>(lineCount),
                     (boxHeight + kLabelFitTolerance) / (m_layout.lineHeight * pixelsPerUnit)));
    const float widthLimit =
        limitWidth ? (boxWidth + kLabelFitTolerance) / pixelsPerUnit : std::numeric_limits<float>::infinity();
    m_shownLineWidths.assign(shownLines, 0.0f);
    const float dotAdvance = m_font->GetAdvance(U'.');
    for (uint32_t line = 0; line < shownLines; ++line)
    {
        const LaidLine& laid = m_layout.lines[line];
        const size_t firstShown = m_shown.size();
        for (uint32_t i = laid.first; i < laid.first + laid.count; ++i)
        {
            const LaidGlyph& glyph = m_layout.glyphs[i];
            if (glyph.x + glyph.advance > widthLimit)
                break;
            m_shown.push_back({glyph, line});
        }
        const size_t kept = m_shown.size() - firstShown;
        // Blanks where a line wraps take no room: a line that loses only those is whole.
        size_t needed = laid.count;
        while (needed > kept && m_layout.glyphs[laid.first + needed - 1].code == U' ')
            --needed;
        const bool cutHere = kept < needed;
        const bool lastBeforeCut = line + 1 == shownLines && shownLines < lineCount;
        if (cutHere || lastBeforeCut)
        {
            m_cropped = true;
            // The last three characters that fit become "...".
            const size_t replaced = std::min<size_t>(3, kept);
            size_t at = m_shown.size() - replaced;
            float x = replaced > 0 ? m_shown[at].glyph.x : 0.0f;
            for (; at < m_shown.size(); ++at)
            {
                LaidGlyph& glyph = m_shown[at].glyph;
                glyph.code = U'.';
                glyph.x = x;
                glyph.advance = dotAdvance;
                glyph.link = -1;
                x += dotAdvance;
            }
        }
        float width = 0.0f;
        for (size_t i = firstShown; i < m_shown.size(); ++i)
        {
            if (m_shown[i].glyph.code != U' ')
                width = std::max(width, m_shown[i].glyph.x + m_shown[i].glyph.advance);
        }
        m_shownLineWidths[line] = width;
    }
    if (lineCount > 0 && shownLines == 0)
        m_cropped = true;
    if (m_cropped && m_warnOnCrop)
        WriteUiLog(LogSink(), kUiLogFilterError, "Text is cut off in Label %s.", GetName().c_str());

    if ((m_autoResize || m_autoResizeWidth) && GetScale() > 0.0f)
    {
        const float width = m_autoResizeWidth ? m_layout.width * pixelsPerUnit / GetScale() : GetWidth();
        const float height = m_autoResize ? m_layout.Height() * pixelsPerUnit / GetScale() : GetHeight();
        m_resizing = true;
        Window::SetDimensions(width, height);
        m_resizing = false;
    }
    m_keyScale = TextScale();
    m_keyWidth = GetScaledWidth();
    m_keyHeight = GetScaledHeight();
}

int32_t Label::CharactersFittingWidth(float width)
{
    if (!m_font || !m_font->IsValid())
        return 0;
    const ParsedMarkup markup = ParseTextMarkup(m_text, m_ignoreFormattingTags);
    const float limit = width * GetCreationScale() + kLabelFitTolerance;
    const float k = TextScale();
    float pen = 0.0f;
    char32_t previous = 0;
    uint32_t fitting = 0;
    for (const MarkupElement& element : markup.elements)
    {
        if (element.kind != MarkupElement::kCharacter)
            break;
        const float x = pen + (previous ? m_font->GetKerning(previous, element.code) : 0.0f);
        const float advance = m_font->GetAdvance(element.code);
        if ((x + advance) * k > limit)
            break;
        pen = x + advance;
        previous = element.code;
        fitting = element.sourceEnd;
    }
    return static_cast<int32_t>(fitting);
}

void Label::ClipToHeight(float height)
{
    if (!m_font || !m_font->IsValid())
        return;
    const ParsedMarkup markup = ParseTextMarkup(m_text, m_ignoreFormattingTags);
    const TextLayout layout = LayOutText(*m_font, markup, OptionsFor(1.0f));
    const float linePixels = layout.lineHeight * TextScale();
    if (linePixels <= 0.0f)
        return;
    const float lines = (height * GetScale() + kLabelFitTolerance) / linePixels;
    if (!(lines >= 0.0f))
    {
        SetText(u"");
        return;
    }
    const uint32_t fitting = static_cast<uint32_t>(std::min(lines, static_cast<float>(layout.lines.size())));
    if (fitting >= layout.lines.size())
        return;
    uint32_t keep = 0;
    for (const LaidGlyph& glyph : layout.glyphs)
    {
        if (glyph.line < fitting)
            keep = std::max(keep, glyph.sourceEnd);
    }
    SetText(std::u16string_view(m_text).substr(0, keep));
}

float Label::GetTextWidth()
{
    EnsureLayout();
    return GetScale() > 0.0f ? m_layout.width * TextScale() / GetScale() : 0.0f;
}

float Label::GetTextHeight()
{
    EnsureLayout();
    return GetScale() > 0.0f ? m_layout.Height() * TextScale() / GetScale() : 0.0f;
}

int32_t Label::GetLineCount()
{
    EnsureLayout();
    return static_cast<int32_t>(m_layout.lines.size());
}

float Label::GetLineHeight()
{
    EnsureLayout();
    return GetScale() > 0.0f ? m_layout.lineHeight * TextScale() / GetScale() : 0.0f;
}

float Label::GetAutoFitScale()
{
    EnsureLayout();
    return m_fitScale;
}

bool Label::IsTextCropped()
{
    EnsureLayout();
    return m_cropped;
}

const std::vector<MarkupLink>& Label::GetLinks()
{
    EnsureLayout();
    return m_markup.links;
}

std::u16string Label::GetShownText()
{
    EnsureLayout();
    std::u16string text;
    uint32_t line = 0;
    for (const ShownGlyph& shown : m_shown)
    {
        for (; line < shown.line; ++line)
            text += u'\n';
        const char32_t code = shown.glyph.code;
        if (code >= 0x10000)
        {
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            text += static_cast<char16_t>(code);
    }
    return text;
}

float Label::LineLeft(float lineWidth) const
{
    const float box = GetScaledWidth();
    switch (HorizontalPlacement(m_align))
    {
    case 0:
        return std::floor((box - lineWidth) * 0.5f);
    case 1:
        return box - lineWidth;
    default:
        return 0.0f;
    }
}

float Label::BlockTop() const
{
    const float box = GetScaledHeight();
    const float text =
        static_cast<float>(m_shownLineWidths.size()) * m_layout.lineHeight * TextScale() * m_fitScale;
    switch (VerticalPlacement(m_align))
    {
    case 0:
        return std::floor((box - text) * 0.5f);
    case 1:
        return box - text;
    default:
        return 0.0f;
    }
}

UiColor Label::EffectiveColor(const UiColor& color) const
{
    UiColor result = color;
    for (const Window* window = this; window; window = window->GetParent())
    {
        const UiColor& tint = window->GetTintColor();
        result.r *= tint.r;
        result.g *= tint.g;
        result.b *= tint.b;
        result.a *= window->GetAlpha() * window->GetFontAlpha();
    }
    return result;
}

void Label::BuildDrawList(std::vector<GlyphQuad>& out)
{
    EnsureLayout();
    if (!m_font || m_shown.empty())
        return;
    const float ks = TextScale() * m_fitScale;
    const size_t start = out.size();
    // Rendering a glyph may empty full glyph pages; the quads made before that would then show
    // emptied pages, so the list is made once more.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        out.resize(start);
        const uint32_t generation = m_font->GetPageGeneration();
        const float top = GetScreenY() + BlockTop();
        for (const ShownGlyph& shown : m_shown)
        {
            const FreeTypeScreenFont::Glyph* glyph = m_font->GetGlyph(shown.glyph.code);
            if (!glyph || glyph->page < 0)
                continue;
            const float penX =
                GetScreenX() + LineLeft(m_shownLineWidths[shown.line] * ks) + shown.glyph.x * ks;
            const float baseline =
                top + (static_cast<float>(shown.line) * m_layout.lineHeight + m_layout.ascender) * ks;
            GlyphQuad quad;
            quad.font = m_font;
            quad.page = glyph->page;
            quad.pageX = glyph->pageX;
            quad.pageY = glyph->pageY;
            quad.width = glyph->width;
            quad.height = glyph->height;
            quad.left = std::round(penX + static_cast<float>(glyph->offsetX) * ks);
            quad.top = std::round(baseline + static_cast<float>(glyph->offsetY) * ks);
            quad.right = quad.left + static_cast<float>(glyph->width) * ks;
            quad.bottom = quad.top + static_cast<float>(glyph->height) * ks;
            quad.code = shown.glyph.code;
            UiColor color = m_textColor;
            if (shown.glyph.link >= 0)
            {
                const MarkupLink& link = m_markup.links[static_cast<size_t>(shown.glyph.link)];
                const bool lit = shown.glyph.link == m_highlightedLink;
                if (lit)
                    color = link.hasHighlight ? LabelColorFromMarkup(link.highlight, m_textColor.a)
                                              : m_linkHighlightColor;
                else
                    color = link.hasColor ? LabelColorFromMarkup(link.color, m_textColor.a) : m_linkColor;
            }
            quad.color = EffectiveColor(color);
            out.push_back(quad);
        }
        if (m_font->GetPageGeneration() == generation)
            break;
    }
}

void Label::Draw(DrawList& list)
{
    m_drawGlyphs.clear();
    BuildDrawList(m_drawGlyphs);
    const DrawState state = list.GetState();
    DrawState plain = state;
    plain.alpha = 1.0f;
    plain.tint = UiColor();
    list.SetState(plain);
    for (const GlyphQuad& quad : m_drawGlyphs)
    {
        Canvas* page = quad.font ? quad.font->GetPage(quad.page) : nullptr;
        if (!page)
            continue;
        const auto x = static_cast<float>(quad.pageX);
        const auto y = static_cast<float>(quad.pageY);
        list.AddImage(DrawList::SourceOf(*page), UiRect{quad.left, quad.top, quad.right, quad.bottom},
                      UiRect{x, y, x + static_cast<float>(quad.width), y + static_cast<float>(quad.height)},
                      quad.color);
    }
    list.SetState(state);
}

int32_t Label::LinkAt(float screenX, float screenY)
{
    EnsureLayout();
    const float ks = TextScale() * m_fitScale;
    const float top = GetScreenY() + BlockTop();
    for (const ShownGlyph& shown : m_shown)
    {
        if (shown.glyph.link < 0)
            continue;
        const float left = GetScreenX() + LineLeft(m_shownLineWidths[shown.line] * ks) + shown.glyph.x * ks;
        const float lineTop = top + static_cast<float>(shown.line) * m_layout.lineHeight * ks;
        if (screenX >= left && screenX < left + shown.glyph.advance * ks && screenY >= lineTop &&
            screenY < lineTop + m_layout.lineHeight * ks)
            return shown.glyph.link;
    }
    return -1;
}

void Label::SetMousePosition(float screenX, float screenY)
{
    m_highlightedLink = LinkAt(screenX, screenY);
}

bool Label::ClickLink(uint32_t flags, float screenX, float screenY)
{
    const int32_t link = LinkAt(screenX, screenY);
    if (link < 0)
        return false;
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    LuaData args[4];
    args[0].SetWString(m_markup.links[static_cast<size_t>(link)].data);
    args[1].SetNumber(flags);
    args[2].SetNumber((screenX - GetScreenX()) / scale);
    args[3].SetNumber((screenY - GetScreenY()) / scale);
    RaiseEvent("OnHyperLinkClicked", args);
    return true;
}
} // namespace CorvUi
