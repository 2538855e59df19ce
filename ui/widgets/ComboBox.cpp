// The combo box: its entries, the selected button and the drop-down menu.
#include "ui/widgets/ComboBox.h"

#include "script/LuaData.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/SmallDefs.h"
#include "ui/definitions/WindowDef.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace CorvUi
{
namespace
{
constexpr int32_t kPopupLayer = 3;

CorvelInterface* ComboHost(const Window& window)
{
    return dynamic_cast<CorvelInterface*>(window.GetCreationInfo().interfaceHost);
}

// The height (layout units) of the entry template's own size; 0 when it has none.
float EntryTemplateHeight(const std::string& name)
{
    if (name.empty())
        return 0.0f;
    const auto def = std::dynamic_pointer_cast<WindowDef>(FindDefinition(name));
    if (!def || !def->size || !def->size->absPoint)
        return 0.0f;
    return static_cast<float>(std::max(def->size->absPoint->y.value, 0));
}
} // namespace

ComboBox::ComboBox(const ComboBoxDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_menuItemTemplate = def.menuitembutton;
    m_menuBackgroundTemplate = def.menubackground;
    m_scrollbarTemplate = def.scrollbar;
    m_maxVisibleItems = std::max(def.maxvisibleitems.value, 0);
    m_entryTemplateHeight = EntryTemplateHeight(def.menuitembutton);
    if (def.menuButtonOffset)
    {
        m_offsetX = static_cast<float>(def.menuButtonOffset->x.value);
        m_offsetY = static_cast<float>(def.menuButtonOffset->y.value);
    }
    Window* const selected =
        BuildTemplatePart(*this, def.selectedbutton, GetName() + "SelectedButton", {ButtonDef::kTag}, true);
    if (selected != nullptr && selected->GetTypeId() == WindowType::kButton)
    {
        m_selectedButton = static_cast<Button*>(selected);
        m_selectedButton->SetPressHandler(&ComboBox::SelectedPressed);
    }
}

ComboBox::~ComboBox()
{
    SetPopupOpen(false);
    if (m_menu != nullptr)
    {
        ComboBoxMenu* const menu = m_menu;
        menu->m_owner = nullptr;
        m_menu = nullptr;
        if (Window* parent = menu->GetParent())
            parent->DestroyChild(*menu);
    }
}

ComboBox* AsComboBox(Window* window)
{
    return window != nullptr && window->GetTypeId() == WindowType::kComboBox ? static_cast<ComboBox*>(window)
                                                                             : nullptr;
}

void ComboBox::AddItem(std::u16string text)
{
    m_items.push_back(std::move(text));
    if (IsMenuOpen())
        LayoutMenu();
}

void ComboBox::ClearItems()
{
    CloseMenu();
    m_items.clear();
    m_selected = 0;
    m_firstItem = 0;
    RefreshSelectedText();
}

const std::u16string& ComboBox::GetItem(int32_t index) const
{
    static const std::u16string kNone;
    if (index < 1 || index > GetItemCount())
        return kNone;
    return m_items[static_cast<size_t>(index - 1)];
}

bool ComboBox::SetSelected(int32_t index)
{
    if (index < 0 || index > GetItemCount())
        return false;
    m_selected = index;
    RefreshSelectedText();
    return true;
}

int32_t ComboBox::GetMaxVisibleItems() const
{
    if (m_maxVisibleItems > 0)
        return m_maxVisibleItems;
    const float scaled = m_entryTemplateHeight * GetScale();
    if (!(scaled > 0.0f))
        return kDefaultVisibleItems;
    const CorvelInterface* const ui = ComboHost(*this);
    const float screen = ui != nullptr ? ui->GetScreenHeight() : 0.0f;
    const double count = std::floor(static_cast<double>(screen) * 0.5 / static_cast<double>(scaled));
    return static_cast<int32_t>(std::clamp(count, 1.0, 100000.0));
}

Button* ComboBox::GetSelectedButton() const
{
    return IsChildOf(*this, m_selectedButton) ? m_selectedButton : nullptr;
}

Window* ComboBox::GetMenu() const
{
    return m_menu;
}

bool ComboBox::IsMenuOpen() const
{
    return m_menu != nullptr && m_menu->IsShowing();
}

void ComboBox::BuildMenu()
{
    if (m_menu != nullptr)
        return;
    // The menu lies above everything of its layer at the top of the tree (the root's popup layer).
    Window* top = this;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    m_menuDef = std::make_shared<WindowDef>();
    m_menuDef->name = GetName() + "Menu";
    WindowCreationInfo info = GetCreationInfo();
    info.parent = top;
    auto menu = std::make_unique<ComboBoxMenu>(*m_menuDef, info, *this);
    if (menu->IsRefused())
        return;
    menu->SetShowingState(false);
    m_menu = static_cast<ComboBoxMenu*>(top->AttachChild(std::move(menu)));
    m_menu->SetLayer(kPopupLayer);
    if (GetOwnScale() != 1.0f)
        m_menu->SetScale(GetOwnScale(), false);
    m_menuBackground = BuildTemplatePart(*m_menu, m_menuBackgroundTemplate, GetName() + "MenuBackground",
                                         {WindowDef::kTag, DynamicImageDef::kTag, AnimatedImageDef::kTag,
                                          FullResizeImageDef::kTag, VerticalResizeImageDef::kTag,
                                          HorizontalResizeImageDef::kTag, ButtonDef::kTag});
    m_menuBar = AsScrollbar(BuildTemplatePart(*m_menu, m_scrollbarTemplate, GetName() + "MenuScrollBar",
                                              {VerticalScrollbarDef::kTag}, true));
    if (m_menuBar != nullptr)
    {
        m_menuBar->SetPositionHandler(&ComboBox::MenuBarMoved);
        m_menuBar->SetLineStep(1.0f);
    }
    m_entries.clear();
}

void ComboBox::OpenMenu()
{
    if (m_items.empty() || !IsShowing())
        return;
    BuildMenu();
    if (m_menu == nullptr)
        return;
    // The choice shows in the menu when it opens.
    const int32_t shown = std::min(GetItemCount(), GetMaxVisibleItems());
    if (m_selected > 0 && (m_selected - 1 < m_firstItem || m_selected - 1 >= m_firstItem + shown))
        m_firstItem = m_selected - 1;
    LayoutMenu();
    m_menu->SetShowingState(true);
    m_menu->BringToFrontOfLayer();
    m_menu->ForceProcessAnchors();
    SetPopupOpen(true);
}

void ComboBox::CloseMenu()
{
    SetPopupOpen(false);
    if (m_menu != nullptr && m_menu->IsShowing())
        m_menu->SetShowingState(false);
}

void ComboBox::ClosePopup()
{
    CloseMenu();
}

void ComboBox::SetPopupOpen(bool open)
{
    CorvelInterface* const ui = ComboHost(*this);
    if (ui == nullptr)
        return;
    if (open)
    {
        Window* const other = ui->GetOpenPopup();
        if (other != nullptr && other != this)
            other->ClosePopup();
        ui->SetOpenPopup(this);
    }
    else if (ui->GetOpenPopup() == this)
    {
        ui->SetOpenPopup(nullptr);
    }
}

bool ComboBox::PopupContains(const Window& hit) const
{
    if (&hit == this || IsAncestorOf(hit))
        return true;
    return m_menu != nullptr && (&hit == m_menu || m_menu->IsAncestorOf(hit));
}

void ComboBox::Choose(int32_t index)
{
    CloseMenu();
    if (index < 1 || index > GetItemCount() || index == m_selected)
        return;
    m_selected = index;
    RefreshSelectedText();
    LuaData argument;
    argument.SetNumber(index);
    RaiseEvent("OnSelChanged", std::span<const LuaData>(&argument, 1));
}

void ComboBox::SetMenuFirstItem(int32_t first)
{
    const int32_t shown = std::min(GetItemCount(), GetMaxVisibleItems());
    const int32_t clamped = std::clamp(first, 0, std::max(GetItemCount() - shown, 0));
    if (clamped == m_firstItem)
        return;
    m_firstItem = clamped;
    if (m_menu != nullptr)
        LayoutMenu();
}

void ComboBox::OnShowingChanged(bool showing)
{
    if (!showing)
        CloseMenu();
}

void ComboBox::OnLayoutResolved()
{
    if (Button* const button = GetSelectedButton())
        PlacePart(*this, *button, 0.0f, 0.0f, GetWidth(), GetHeight());
    // Inside a layout pass the menu's children stay as they are; it follows the box only.
    if (IsMenuOpen())
        LayoutMenu(false);
}

void ComboBox::RefreshSelectedText()
{
    if (Button* const button = GetSelectedButton())
        button->SetText(GetItem(m_selected));
}

void ComboBox::LayoutMenu(bool buildEntries)
{
    ComboBoxMenu* const menu = m_menu;
    if (menu == nullptr)
        return;
    const int32_t count = GetItemCount();
    const int32_t shown = std::min(count, GetMaxVisibleItems());
    const bool scrolling = count > shown;
    m_firstItem = std::clamp(m_firstItem, 0, std::max(count - shown, 0));

    // Entries for every slot shown, built once and kept.
    while (buildEntries && static_cast<int32_t>(m_entries.size()) < shown)
    {
        const std::string name = GetName() + "MenuItem" + std::to_string(m_entries.size() + 1);
        Window* const part = BuildTemplatePart(*menu, m_menuItemTemplate, name, {ButtonDef::kTag}, true);
        if (part == nullptr || part->GetTypeId() != WindowType::kButton)
            break;
        auto* const entry = static_cast<Button*>(part);
        entry->SetPressHandler(&ComboBox::EntryPressed);
        m_entries.push_back(entry);
    }
    float entryHeight = m_entryTemplateHeight;
    const float width = GetWidth();
    const float height = static_cast<float>(shown) * entryHeight + 2.0f * m_offsetY;

    // Just below the box, in the menu's parent's pixels.
    if (Window* const parent = menu->GetParent())
    {
        const float x = GetScreenX() - parent->GetScreenX();
        const float y = GetScreenY() + GetScaledHeight() - parent->GetScreenY();
        if (!menu->GetAnchors().empty())
            menu->ClearAnchors();
        if (menu->GetOffsetX() != x || menu->GetOffsetY() != y)
            menu->SetOffsetFromParent(x, y);
    }
    menu->SetDimensions(width, height);

    if (m_menuBackground != nullptr && IsChildOf(*menu, m_menuBackground))
        PlacePart(*menu, *m_menuBackground, 0.0f, 0.0f, width, height);
    float barWidth = 0.0f;
    if (m_menuBar != nullptr && IsChildOf(*menu, m_menuBar))
    {
        m_menuBar->SetShowingState(scrolling);
        if (scrolling)
        {
            barWidth = m_menuBar->GetWidth();
            PlacePart(*menu, *m_menuBar, width - m_offsetX - barWidth, m_offsetY, barWidth,
                      height - 2.0f * m_offsetY);
            m_syncingBar = true;
            m_menuBar->SetRange(static_cast<float>(shown), static_cast<float>(count));
            m_menuBar->SyncPosition(static_cast<float>(m_firstItem));
            m_syncingBar = false;
        }
    }
    for (size_t slot = 0; slot < m_entries.size(); ++slot)
    {
        Button* const entry = m_entries[slot];
        if (!IsChildOf(*menu, entry))
            continue;
        const bool used = static_cast<int32_t>(slot) < shown;
        entry->SetShowingState(used);
        if (!used)
            continue;
        PlacePart(*menu, *entry, m_offsetX, m_offsetY + static_cast<float>(slot) * entryHeight,
                  width - 2.0f * m_offsetX - barWidth, entryHeight);
        entry->SetText(m_items[static_cast<size_t>(m_firstItem) + slot]);
    }
    menu->ForceProcessAnchors();
}

void ComboBox::SelectedPressed(Button& button, float, float)
{
    ComboBox* const combo = AsComboBox(button.GetParent());
    if (combo == nullptr)
        return;
    if (combo->IsMenuOpen())
        combo->CloseMenu();
    else
        combo->OpenMenu();
}

void ComboBox::EntryPressed(Button& button, float, float)
{
    auto* const menu = dynamic_cast<ComboBoxMenu*>(button.GetParent());
    ComboBox* const combo = menu != nullptr ? menu->m_owner : nullptr;
    if (combo == nullptr)
        return;
    const auto found = std::find(combo->m_entries.begin(), combo->m_entries.end(), &button);
    if (found == combo->m_entries.end())
        return;
    combo->Choose(combo->m_firstItem + static_cast<int32_t>(found - combo->m_entries.begin()) + 1);
}

void ComboBox::MenuBarMoved(Scrollbar& bar)
{
    auto* const menu = dynamic_cast<ComboBoxMenu*>(bar.GetParent());
    ComboBox* const combo = menu != nullptr ? menu->m_owner : nullptr;
    if (combo == nullptr || combo->m_syncingBar)
        return;
    combo->SetMenuFirstItem(static_cast<int32_t>(std::lround(bar.GetPosition())));
}

ComboBoxMenu::ComboBoxMenu(const WindowDef& def, const WindowCreationInfo& info, ComboBox& owner)
    : Window(def, info), m_owner(&owner)
{
}

ComboBoxMenu::~ComboBoxMenu()
{
    if (m_owner != nullptr)
    {
        m_owner->SetPopupOpen(false);
        m_owner->m_menu = nullptr;
        m_owner->m_menuBackground = nullptr;
        m_owner->m_menuBar = nullptr;
        m_owner->m_entries.clear();
    }
}

void ComboBoxMenu::OnLeftPress(float screenX, float screenY)
{
    ComboBox* const combo = m_owner;
    if (combo == nullptr)
        return;
    for (size_t slot = 0; slot < combo->m_entries.size(); ++slot)
    {
        Button* const entry = combo->m_entries[slot];
        if (IsChildOf(*this, entry) && entry->IsShowing() && !entry->IsDisabled() &&
            entry->GetScreenRect().Contains(screenX, screenY))
        {
            combo->Choose(combo->m_firstItem + static_cast<int32_t>(slot) + 1);
            return;
        }
    }
}

bool ComboBoxMenu::ScrollByWheel(int32_t notches)
{
    if (m_owner != nullptr)
        m_owner->SetMenuFirstItem(m_owner->GetMenuFirstItem() - notches);
    return true;
}
} // namespace CorvUi
