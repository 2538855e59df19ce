// Labels: a window that shows marked-up text in one font (ui/README.md rules 9.2-9.6). The text
// is laid out when it is next measured or drawn; when it does not fit the window it is first
// scaled down in steps of 0.05, not below `textAutoFitMinScale`, and then cut, the last three
// characters that fit becoming "...". A fixed-font label is drawn at its font's pixel size,
// never scaled.
#pragma once

#include "ui/core/Window.h"
#include "ui/text/TextAlign.h"
#include "ui/text/TextLayout.h"

#include <string>
#include <string_view>
#include <vector>

namespace CorvUi
{
class FixedFontLabelDef;
class FreeTypeScreenFont;
class LabelDef;

// One glyph to draw: a rectangle of a glyph page of the font onto a screen rectangle.
struct GlyphQuad
{
    FreeTypeScreenFont* font = nullptr;
    int32_t page = 0;
    // Texels of the page.
    uint32_t pageX = 0;
    uint32_t pageY = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Pixels of the screen.
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    UiColor color;
    char32_t code = 0;
};

class Label : public Window
{
public:
    static constexpr float kAutoFitStep = 0.05f;

    Label(const LabelDef& def, const WindowCreationInfo& info);
    ~Label() override;

    WindowType GetTypeId() const override { return WindowType::kLabel; }

    // The text is cut to `maxchars` UTF-16 units (never inside a surrogate pair).
    void SetText(std::u16string_view text);
    const std::u16string& GetText() const { return m_text; }
    // Channels 0 to 1.
    void SetTextColor(float r, float g, float b, float a);
    const UiColor& GetTextColor() const { return m_textColor; }
    // False for a name outside the nine; refresh lays the text out again at once.
    bool SetTextAlign(std::string_view name, bool refresh);
    TextAlign GetTextAlign() const { return m_align; }
    // A font asset name, else the face name of a loaded font; false (font unchanged) otherwise.
    bool SetFont(std::string_view name, bool refresh);
    FreeTypeScreenFont* GetFont() const { return m_font; }

    // How many UTF-16 units of the text, from its start, fit into width x the UI scale (pixels),
    // drawn as this label draws them; never inside a pair or a link.
    int32_t CharactersFittingWidth(float width);
    // Keeps only the text of the lines that fit into height (layout units).
    void ClipToHeight(float height);

    // Measures of the laid-out text, in layout units (before any auto-fit).
    float GetTextWidth();
    float GetTextHeight();
    int32_t GetLineCount();
    float GetLineHeight();
    // The auto-fit scale in use (1 when the text fits) and whether the text was cut.
    float GetAutoFitScale();
    bool IsTextCropped();
    // The characters shown after cutting (links as their text, breaks as "\n").
    std::u16string GetShownText();

    // The glyphs to draw, at the window's place after the last layout, with the effective
    // colour (text colour x tint x alpha x font alpha; links in their colours).
    void BuildDrawList(std::vector<GlyphQuad>& out);
    // The glyphs as images of the font's pages (their colours already carry alpha and tint).
    void Draw(DrawList& list) override;

    // Links: the link under a screen point (-1 none), the highlighted link, and the click, which
    // raises OnHyperLinkClicked(data, flags, x, y) and answers whether a link was hit.
    int32_t LinkAt(float screenX, float screenY);
    void SetMousePosition(float screenX, float screenY);
    int32_t GetHighlightedLink() const { return m_highlightedLink; }
    bool ClickLink(uint32_t flags, float screenX, float screenY);
    const std::vector<MarkupLink>& GetLinks();

    void SetDimensions(float width, float height) override;
    void SetScale(float scale, bool propagate) override;
    // The UI host's mouse routing reaches the links through these.
    void OnMousePosition(float screenX, float screenY) override { SetMousePosition(screenX, screenY); }
    bool OnLinkClick(uint32_t flags, float screenX, float screenY) override
    {
        return ClickLink(flags, screenX, screenY);
    }

protected:
    Label(const LabelDef& def, const WindowCreationInfo& info, bool fixedFont);
    // Screen pixels per font pixel before auto-fit.
    float TextScale() const;

private:
    struct ShownGlyph
    {
        LaidGlyph glyph;
        uint32_t line = 0;
    };

    void MarkTextDirty();
    void EnsureLayout();
    TextLayoutOptions OptionsFor(float fitScale) const;
    UiColor EffectiveColor(const UiColor& color) const;
    float LineLeft(float lineWidth) const;
    float BlockTop() const;

    bool m_fixedFont = false;
    std::u16string m_text;
    UiColor m_textColor;
    UiColor m_linkColor;
    UiColor m_linkHighlightColor;
    TextAlign m_align = TextAlign::kLeftTop;
    FreeTypeScreenFont* m_font = nullptr;
    int32_t m_maxChars = 255;
    float m_minFitScale = 1.0f;
    float m_lineSpacing = 0.0f;
    bool m_wordWrap = false;
    bool m_autoResize = false;
    bool m_autoResizeWidth = false;
    bool m_warnOnCrop = true;
    bool m_ignoreFormattingTags = false;

    // Layout state, rebuilt when dirty.
    bool m_dirty = true;
    bool m_resizing = false;
    float m_keyScale = 0.0f; // what the layout was made for
    float m_keyWidth = -1.0f;
    float m_keyHeight = -1.0f;
    ParsedMarkup m_markup;
    TextLayout m_layout; // at scale 1, wrapped for the auto-fit scale in use
    float m_fitScale = 1.0f;
    bool m_cropped = false;
    std::vector<ShownGlyph> m_shown;
    std::vector<float> m_shownLineWidths;
    std::vector<GlyphQuad> m_drawGlyphs;
    int32_t m_highlightedLink = -1;
};

class FixedFontLabel : public Label
{
public:
    FixedFontLabel(const FixedFontLabelDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kFixedFontLabel; }
};
} // namespace CorvUi
