// Text items: labels coloured by hue, sized or cropped; HTML converted for the labels, in a fixed
// or scrolling label; text entries whose text goes into the reply.
#include "game_ui/gumps/GGumpItemTexts.h"

#include "game/handlers/GumpReplies.h"
#include "game_ui/gumps/GenericGump.h"
#include "render/components/HueManager.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/WindowTypes.h"
#include "ui/definitions/TextDefs.h"
#include "ui/text/Label.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/TextEditBox.h"

#include <algorithm>

namespace qm_gumps
{
namespace
{
void SetLabelColor(CorvUi::Label& label, const GumpHtmlColor& color)
{
    label.SetTextColor(color.red, color.green, color.blue, color.alpha);
}

// Every label, fixed-font ones too, is made from a label definition.
bool LabelResizes(const CorvUi::Label& label)
{
    const auto* def = static_cast<const CorvUi::LabelDef*>(label.GetDefinition());
    return def != nullptr && (def->autoresize.value || def->autoresizewidth.value);
}

CorvUi::Label* AsLabel(CorvUi::Window* window)
{
    if (window == nullptr)
    {
        return nullptr;
    }
    const CorvUi::WindowType type = window->GetTypeId();
    return type == CorvUi::WindowType::kLabel || type == CorvUi::WindowType::kFixedFontLabel
               ? static_cast<CorvUi::Label*>(window)
               : nullptr;
}
} // namespace

GumpHtmlColor LabelColorForHue(uint32_t hue)
{
    GumpHtmlColor color;
    if (hue == 0)
    {
        return color;
    }
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    HueManager::GetHueColor(hue, red, green, blue, alpha);
    color.red = static_cast<float>(red) / 255.0f;
    color.green = static_cast<float>(green) / 255.0f;
    color.blue = static_cast<float>(blue) / 255.0f;
    color.alpha = static_cast<float>(alpha) / 255.0f;
    return color;
}

std::u16string CropGumpText(const std::u16string& text, int32_t fitting)
{
    constexpr std::u16string_view kEllipsis = u"...";
    if (fitting < 0)
    {
        fitting = 0;
    }
    const auto fit = static_cast<size_t>(fitting);
    if (fit >= text.size())
    {
        return text;
    }
    if (fit < kEllipsis.size())
    {
        return std::u16string(kEllipsis.substr(0, fit));
    }
    return text.substr(0, fit - kEllipsis.size()) + std::u16string(kEllipsis);
}

void CropLabelToWidth(CorvUi::Label& label, float width)
{
    const std::u16string text = label.GetText();
    const std::u16string cropped = CropGumpText(text, label.CharactersFittingWidth(width));
    if (cropped != text)
    {
        label.SetText(cropped);
    }
}

CorvUi::Label* GGumpItem::CreateItemLabel(const char* templateName)
{
    return AsLabel(CreateItemWindow(m_windowName, templateName, CorvUi::WindowType::kLabel,
                                    static_cast<float>(m_x), static_cast<float>(m_y), true));
}

GGumpItemText::GGumpItemText(GenericGump& gump, int32_t x, int32_t y, uint32_t hue,
                             const std::u16string& text)
    : GGumpItem(gump, x, y)
{
    CorvUi::Label* label = CreateItemLabel(kTemplate);
    if (label == nullptr)
    {
        return;
    }
    label->SetText(text);
    if (LabelResizes(*label))
    {
        label->SetDimensions(label->GetTextWidth() + 2.0f,
                             static_cast<float>(label->GetLineCount()) * label->GetLineHeight());
    }
    SetLabelColor(*label, LabelColorForHue(hue));
    label->SetLayer(kPopupLayer);
    label->SetHandleInput(false);
    GrowGumpToWindow(*label, static_cast<float>(x), static_cast<float>(y));
}

GGumpItemCroppedText::GGumpItemCroppedText(GenericGump& gump, int32_t x, int32_t y, int32_t width,
                                           int32_t height, uint32_t hue, const std::u16string& text)
    : GGumpItem(gump, x, y)
{
    CorvUi::Label* label = CreateItemLabel(kTemplate);
    if (label == nullptr)
    {
        return;
    }
    label->SetDimensions(static_cast<float>(width), static_cast<float>(height));
    SetLabelColor(*label, LabelColorForHue(hue));
    label->SetText(text);
    CropLabelToWidth(*label, static_cast<float>(width));
    GrowGumpToWindow(*label, static_cast<float>(x), static_cast<float>(y));
}

GumpHtmlColor GGumpItemHTML::ColorFrom15Bit(uint32_t color)
{
    GumpHtmlColor result;
    result.red = static_cast<float>((color >> 10) & 31) / 31.0f;
    result.green = static_cast<float>((color >> 5) & 31) / 31.0f;
    result.blue = static_cast<float>(color & 31) / 31.0f;
    result.alpha = 1.0f;
    return result;
}

GGumpItemHTML::GGumpItemHTML(GenericGump& gump, const GumpHtmlPlacement& look, int32_t textX, int32_t textY)
    : GGumpItem(gump, textX, textY)
{
    const int32_t inset = look.background ? kBackgroundInset : 0;
    const auto width = static_cast<float>(look.width - 2 * inset);
    const auto height = static_cast<float>(look.height - 2 * inset);
    const auto left = static_cast<float>(textX);
    const auto top = static_cast<float>(textY);
    GumpHtmlColor color = ColorFrom15Bit(look.color);
    std::u16string text = look.text;
    std::u16string face;
    const GumpHtmlAlign align = ConvertGumpHtml(text, color, face);
    const std::string narrowFace(face.begin(), face.end());

    CorvUi::Label* label = nullptr;
    if (look.scrollbar)
    {
        CorvUi::Window* window = CreateItemWindow(GetWindowName(), kScrolledTemplate,
                                                  CorvUi::WindowType::kScrollWindow, left, top, true);
        if (window == nullptr)
        {
            return;
        }
        window->SetDimensions(width, height);
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        if (CorvUi::Window* child = ui->FindWindow(GetWindowName() + "Child"))
        {
            child->SetDimensions(width - kScrollbarRoom, 0.0f);
        }
        m_labelName = GetWindowName() + "ChildLabel";
        label = AsLabel(ui->FindWindow(m_labelName));
        if (label != nullptr)
        {
            label->SetDimensions(width - kScrollbarRoom, 0.0f);
            SetLabelColor(*label, color);
            label->SetText(text);
            if (!narrowFace.empty())
            {
                label->SetFont(narrowFace, true);
            }
        }
        // The label takes its text's height before the content is measured, so a long text scrolls.
        if (label != nullptr)
        {
            label->GetTextHeight();
        }
        static_cast<CorvUi::ScrollWindow*>(window)->UpdateScrollRect();
        GrowGumpToWindow(*window, left, top);
    }
    else
    {
        label = CreateItemLabel(kFixedTemplate);
        if (label == nullptr)
        {
            return;
        }
        m_labelName = GetWindowName();
        label->SetDimensions(width, height);
        SetLabelColor(*label, color);
        label->SetText(text);
        label->ClipToHeight(height);
        if (!narrowFace.empty())
        {
            label->SetFont(narrowFace, true);
        }
        if (gump.GetParseState().hvHandleInput)
        {
            label->SetHandleInput(false);
        }
        GrowGumpToWindow(*label, left, top);
    }
    if (label != nullptr)
    {
        if (align == GumpHtmlAlign::kCenter)
        {
            label->SetTextAlign("top", true);
        }
        else if (align == GumpHtmlAlign::kRight)
        {
            label->SetTextAlign("right", true);
        }
    }
    // The scrolling form is never cropped.
    if (gump.GetParseState().croppedText && !look.scrollbar && label != nullptr)
    {
        CropLabelToWidth(*label, static_cast<float>(look.width));
    }
}

GGumpItemTextEntry::GGumpItemTextEntry(GenericGump& gump, int32_t x, int32_t y, int32_t width, int32_t height,
                                       uint32_t hue, int32_t entryId, const std::u16string& text,
                                       int32_t maxLength)
    : GGumpItem(gump, x, y), m_entryId(entryId)
{
    const auto left = static_cast<float>(x);
    const auto top = static_cast<float>(y);
    CorvUi::Window* window =
        CreateItemWindow(GetWindowName(), kTemplate, CorvUi::WindowType::kTextEditBox, left, top, true);
    if (window == nullptr)
    {
        return;
    }
    auto& box = static_cast<CorvUi::TextEditBox&>(*window);
    box.SetDimensions(static_cast<float>(width), static_cast<float>(height));
    box.SetMaxChars(maxLength);
    const GumpHtmlColor color = LabelColorForHue(hue);
    box.SetTextColor(CorvUi::UiColor{color.red, color.green, color.blue, color.alpha});
    box.SetText(text);
    GrowGumpToWindow(box, left, top);
}

void GGumpItemTextEntry::GatherReply(GumpReply& reply) const
{
    CorvUi::Window* window = GetWindow();
    if (window != nullptr && window->GetTypeId() == CorvUi::WindowType::kTextEditBox)
    {
        const std::u16string& text = static_cast<const CorvUi::TextEditBox*>(window)->GetText();
        GumpReplyTextEntry entry;
        entry.entryId = static_cast<uint16_t>(m_entryId);
        entry.text = text.substr(0, text.find(u'\0'));
        entry.length = static_cast<uint16_t>(std::min<size_t>(entry.text.size(), kMaxGumpReplyEntryUnits));
        reply.textEntries.push_back(std::move(entry));
    }
    GGumpItem::GatherReply(reply);
}
} // namespace qm_gumps
