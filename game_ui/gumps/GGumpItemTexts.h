// The text items of a generic gump: labels (sized to their text, or cropped to a width), HTML
// texts (plain or scrolling, with an optional background) and text entries.
#pragma once

#include "game_ui/gumps/GGumpItem.h"
#include "game_ui/gumps/GumpHtml.h"

namespace CorvUi
{
class Label;
}

namespace qm_gumps
{
// The colour a label gets for a hue: the hue's representative colour, opaque black for hue 0.
GumpHtmlColor LabelColorForHue(uint32_t hue);
// The text that fits: the characters that fit with the last three replaced by "..."; where fewer
// than three fit, that many characters of "...". A text that fits is kept.
std::u16string CropGumpText(const std::u16string& text, int32_t fitting);
// Crops a label's text to what fits into the width.
void CropLabelToWidth(CorvUi::Label& label, float width);

class GGumpItemText final : public GGumpItem
{
public:
    static constexpr const char* kTemplate = "GenericGumpLabelResizeTemplate";
    static constexpr int32_t kPopupLayer = 3;

    GGumpItemText(GenericGump& gump, int32_t x, int32_t y, uint32_t hue, const std::u16string& text);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kText; }
};

class GGumpItemCroppedText final : public GGumpItem
{
public:
    static constexpr const char* kTemplate = "GenericGumpLabelTemplate";

    GGumpItemCroppedText(GenericGump& gump, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t hue,
                         const std::u16string& text);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kCroppedText; }
};

struct GumpHtmlPlacement
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::u16string text;
    bool background = false;
    bool scrollbar = false;
    // 15-bit RGB.
    uint32_t color = 0;
};

class GGumpItemHTML final : public GGumpItem
{
public:
    static constexpr const char* kScrolledTemplate = "GenericGumpScrolledLabelTemplate";
    static constexpr const char* kFixedTemplate = "GenericGumpLabelFixedTemplate";
    static constexpr uint32_t kBackgroundGumpId = 3000;
    static constexpr int32_t kBackgroundInset = 4;
    static constexpr int32_t kScrollbarRoom = 20;

    // Places the item at the text area (inside the background when there is one); the
    // background is an item of its own, made just before.
    GGumpItemHTML(GenericGump& gump, const GumpHtmlPlacement& look, int32_t textX, int32_t textY);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kHtml; }
    // The label that shows the text (inside the scroll window in the scrolling form).
    const std::string& GetLabelName() const { return m_labelName; }

    static GumpHtmlColor ColorFrom15Bit(uint32_t color);

private:
    std::string m_labelName;
};

class GGumpItemTextEntry final : public GGumpItem
{
public:
    static constexpr const char* kTemplate = "GenericGumpTextEntryTemplate";
    static constexpr int32_t kDefaultMaxLength = 1024;

    GGumpItemTextEntry(GenericGump& gump, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t hue,
                       int32_t entryId, const std::u16string& text, int32_t maxLength);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kTextEntry; }
    void GatherReply(GumpReply& reply) const override;
    int32_t GetEntryId() const { return m_entryId; }

private:
    int32_t m_entryId = 0;
};
} // namespace qm_gumps
