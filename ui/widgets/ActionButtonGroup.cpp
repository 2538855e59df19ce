// The action button group: its grid of buttons with their icon, text, timer and cooldown parts.
#include "ui/widgets/ActionButtonGroup.h"

#include "engine/core/NiSourceTexture.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/TextDefs.h"
#include "ui/render/CopyCanvasRect.h"
#include "ui/render/Texture.h"
#include "ui/text/Label.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CorvUi
{
namespace
{
// A grid canvas side never grows beyond this many pixels.
constexpr uint32_t kMaxGridPixels = 4096;

const std::string& TemplateNameOf(const DefPtr<WindowDefNameDef>& name)
{
    static const std::string kNone;
    return name ? name->templateName : kNone;
}

void SetPartText(Window* part, std::u16string_view text)
{
    if (part == nullptr)
        return;
    if (auto* label = dynamic_cast<Label*>(part))
        label->SetText(text);
    else if (part->GetTypeId() == WindowType::kButton)
        static_cast<Button*>(part)->SetText(text);
}

std::u16string WholeSecondsText(float seconds)
{
    const std::string narrow = std::to_string(static_cast<long long>(std::ceil(seconds)));
    return std::u16string(narrow.begin(), narrow.end());
}
} // namespace

ActionButtonGroup::ActionButtonGroup(const ActionButtonGroupDef& def, const WindowCreationInfo& info)
    : Window(def, info)
{
    if (IsRefused())
        return;
    if (def.buttonSpacing)
    {
        m_spacingX = static_cast<float>(def.buttonSpacing->x.value);
        m_spacingY = static_cast<float>(def.buttonSpacing->y.value);
    }
    const DefPtr<ActionButtonDefsDef>& parts = def.actionButtonDefs;
    if (!parts)
        return;
    const std::string& buttonTemplate = TemplateNameOf(parts->buttonDef);
    const auto buttonDef = std::dynamic_pointer_cast<WindowDef>(FindDefinition(buttonTemplate));
    if (!buttonDef || buttonDef->GetTag() != ButtonDef::kTag)
        return;
    m_rows = std::clamp(def.numRows.value, 0, kMaxGridSide);
    m_columns = std::clamp(def.numCols.value, 0, kMaxGridSide);
    const int32_t count = m_rows * m_columns;
    for (int32_t k = 1; k <= count; ++k)
    {
        const std::string name = GetName() + "Button" + std::to_string(k);
        Window* const built = BuildTemplatePart(*this, buttonTemplate, name, {ButtonDef::kTag}, true);
        if (built == nullptr || built->GetTypeId() != WindowType::kButton)
            break;
        Slot slot;
        slot.button = static_cast<Button*>(built);
        slot.icon =
            BuildTemplatePart(*built, TemplateNameOf(parts->iconDef), name + "Icon", {DynamicImageDef::kTag});
        slot.text = BuildTemplatePart(*built, TemplateNameOf(parts->textDef), name + "Text",
                                      {LabelDef::kTag, FixedFontLabelDef::kTag});
        slot.timer = BuildTemplatePart(*built, TemplateNameOf(parts->timerDef), name + "Timer",
                                       {LabelDef::kTag, FixedFontLabelDef::kTag});
        slot.cooldown = BuildTemplatePart(*built, TemplateNameOf(parts->cooldownDef), name + "Cooldown",
                                          {CooldownDef::kTag});
        if (slot.timer != nullptr)
            slot.timer->SetShowingState(false);
        m_slots.push_back(slot);
    }
    if (m_slots.empty())
        return;
    m_buttonWidth = m_slots.front().button->GetWidth();
    m_buttonHeight = m_slots.front().button->GetHeight();

    // One cell per button, as many texels as the button has layout units.
    m_cellWidth = std::max<uint32_t>(static_cast<uint32_t>(std::lround(m_buttonWidth)), 1u);
    m_cellHeight = std::max<uint32_t>(static_cast<uint32_t>(std::lround(m_buttonHeight)), 1u);
    const uint32_t gridWidth = m_cellWidth * static_cast<uint32_t>(m_columns);
    const uint32_t gridHeight = m_cellHeight * static_cast<uint32_t>(m_rows);
    if (gridWidth <= kMaxGridPixels && gridHeight <= kMaxGridPixels)
    {
        m_grid = new Canvas(gridWidth, gridHeight, NiPixelFormat::BGRA32);
        m_blankCell = new Canvas(m_cellWidth, m_cellHeight, NiPixelFormat::BGRA32);
    }
    ResourceFactory* const factory = GetCreationInfo().factory;
    if (m_grid != nullptr && m_grid->HasPixelData() && factory != nullptr)
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        NiPixelDataPtr pixels = m_grid->GetPixelData();
        m_gridTexture = NiSourceTexture::Create(pixels, prefs);
        if (m_gridTexture != nullptr)
        {
            // The cells change whenever a script sets an icon.
            m_gridTexture->SetStatic(false);
            m_gridTexture->SetDestroyAppDataFlag(false);
            m_gridTextureName = GetName() + "IconGrid";
            factory->AddTexture(m_gridTextureName, m_gridTexture);
        }
    }
    for (int32_t k = 1; k <= GetSlotCount(); ++k)
    {
        Window* const icon = LivePart(*FindSlot(k), m_slots[static_cast<size_t>(k - 1)].icon);
        if (icon == nullptr || icon->GetTypeId() != WindowType::kDynamicImage || m_gridTextureName.empty())
            continue;
        const UiRect cell = GetCell(k);
        auto* const image = static_cast<DynamicImage*>(icon);
        image->SetTexture(m_gridTextureName, cell.left, cell.top);
        image->SetTextureDimensions(cell.Width(), cell.Height());
    }
    PlaceButtons();
}

ActionButtonGroup::~ActionButtonGroup() = default;

ActionButtonGroup* AsActionButtonGroup(Window* window)
{
    return window != nullptr && window->GetTypeId() == WindowType::kActionButtonGroup
               ? static_cast<ActionButtonGroup*>(window)
               : nullptr;
}

const ActionButtonGroup::Slot* ActionButtonGroup::FindSlot(int32_t slot) const
{
    if (slot < 1 || slot > GetSlotCount())
        return nullptr;
    return &m_slots[static_cast<size_t>(slot - 1)];
}

Window* ActionButtonGroup::LivePart(const Slot& slot, Window* part) const
{
    if (!IsChildOf(*this, slot.button))
        return nullptr;
    if (part == slot.button)
        return part;
    return IsChildOf(*slot.button, part) ? part : nullptr;
}

Button* ActionButtonGroup::GetButton(int32_t slot) const
{
    const Slot* const found = FindSlot(slot);
    return found != nullptr && IsChildOf(*this, found->button) ? found->button : nullptr;
}

Window* ActionButtonGroup::GetPart(int32_t slot, const char* part) const
{
    const Slot* const found = FindSlot(slot);
    if (found == nullptr || part == nullptr)
        return nullptr;
    Window* chosen = nullptr;
    if (std::strcmp(part, "Icon") == 0)
        chosen = found->icon;
    else if (std::strcmp(part, "Text") == 0)
        chosen = found->text;
    else if (std::strcmp(part, "Timer") == 0)
        chosen = found->timer;
    else if (std::strcmp(part, "Cooldown") == 0)
        chosen = found->cooldown;
    return LivePart(*found, chosen);
}

UiRect ActionButtonGroup::GetCell(int32_t slot) const
{
    if (slot < 1 || slot > GetSlotCount() || m_columns <= 0)
        return {};
    const auto index = static_cast<uint32_t>(slot - 1);
    const auto column = index % static_cast<uint32_t>(m_columns);
    const auto row = index / static_cast<uint32_t>(m_columns);
    const auto left = static_cast<float>(column * m_cellWidth);
    const auto top = static_cast<float>(row * m_cellHeight);
    return {left, top, left + static_cast<float>(m_cellWidth), top + static_cast<float>(m_cellHeight)};
}

bool ActionButtonGroup::SetIcon(int32_t slot, int32_t iconId)
{
    if (slot < 1 || slot > GetSlotCount())
        return false;
    Slot& entry = m_slots[static_cast<size_t>(slot - 1)];
    entry.iconId = iconId;
    if (m_grid == nullptr || !m_grid->HasPixelData())
        return true;
    const UiRect cell = GetCell(slot);
    const auto x = static_cast<int32_t>(cell.left);
    const auto y = static_cast<int32_t>(cell.top);
    if (m_blankCell != nullptr)
        CopyCanvasRect(*m_grid, x, y, *m_blankCell);
    ResourceFactory* const factory = GetCreationInfo().factory;
    std::string texture;
    std::string disabled;
    int32_t iconX = 0;
    int32_t iconY = 0;
    if (iconId == 0 || factory == nullptr || !factory->GetIconData(iconId, texture, disabled, iconX, iconY))
        return true;
    Texture* const picture = factory->GetTexture(texture);
    if (picture == nullptr)
        return true;
    // The icon's own texture may be drawn elsewhere already, its pixels handed to the renderer.
    NiPixelData* const pixels = picture->GetPixels();
    if (pixels == nullptr)
        return true;
    const CanvasPtr sourceCanvas = new Canvas(pixels);
    CopyCanvasRect(*m_grid, x, y, *sourceCanvas, iconX, iconY, static_cast<int32_t>(m_cellWidth),
                   static_cast<int32_t>(m_cellHeight));
    return true;
}

int32_t ActionButtonGroup::GetIcon(int32_t slot) const
{
    const Slot* const found = FindSlot(slot);
    return found != nullptr ? found->iconId : 0;
}

bool ActionButtonGroup::SetText(int32_t slot, std::u16string_view text)
{
    const Slot* const found = FindSlot(slot);
    if (found == nullptr)
        return false;
    SetPartText(LivePart(*found, found->text), text);
    return true;
}

bool ActionButtonGroup::SetTimer(int32_t slot, float seconds)
{
    if (slot < 1 || slot > GetSlotCount())
        return false;
    Slot& entry = m_slots[static_cast<size_t>(slot - 1)];
    entry.timerLeft = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    ShowTimer(entry);
    return true;
}

float ActionButtonGroup::GetTimer(int32_t slot) const
{
    const Slot* const found = FindSlot(slot);
    return found != nullptr ? found->timerLeft : 0.0f;
}

void ActionButtonGroup::ShowTimer(Slot& slot)
{
    Window* const timer = LivePart(slot, slot.timer);
    if (timer == nullptr)
        return;
    const bool running = slot.timerLeft > 0.0f;
    SetPartText(timer, running ? WholeSecondsText(slot.timerLeft) : std::u16string());
    if (timer->IsShowing() != running)
        timer->SetShowingState(running);
}

void ActionButtonGroup::Update(float elapsedSeconds)
{
    const float step = std::isfinite(elapsedSeconds) ? std::max(elapsedSeconds, 0.0f) : 0.0f;
    for (Slot& slot : m_slots)
    {
        if (slot.timerLeft <= 0.0f)
            continue;
        slot.timerLeft = std::max(slot.timerLeft - step, 0.0f);
        ShowTimer(slot);
    }
    Window::Update(elapsedSeconds);
}

void ActionButtonGroup::OnLayoutResolved()
{
    PlaceButtons();
}

void ActionButtonGroup::PlaceButtons()
{
    if (m_columns <= 0)
        return;
    for (size_t k = 0; k < m_slots.size(); ++k)
    {
        const Slot& slot = m_slots[k];
        if (!IsChildOf(*this, slot.button))
            continue;
        const auto column = static_cast<float>(k % static_cast<size_t>(m_columns));
        const auto row = static_cast<float>(k / static_cast<size_t>(m_columns));
        PlacePart(*this, *slot.button, column * (m_buttonWidth + m_spacingX),
                  row * (m_buttonHeight + m_spacingY), m_buttonWidth, m_buttonHeight);
        for (Window* part : {slot.icon, slot.text, slot.timer, slot.cooldown})
        {
            if (Window* const live = LivePart(slot, part); live != nullptr && live != slot.button)
                PlacePart(*slot.button, *live, 0.0f, 0.0f, m_buttonWidth, m_buttonHeight);
        }
    }
}
} // namespace CorvUi
