// The combo box: a button that shows the current choice ("<name>SelectedButton", from
// `selectedbutton`) and a drop-down menu of entries. The menu ("<name>Menu") opens on a press of
// the selected button as a window of the popup layer of the top of the combo box's tree (the root
// once the box is in the interface), just below the box and as wide as it: `menubackground`
// stretched over it, one `menuitembutton` per shown entry ("<name>MenuItem<n>") from the
// `MenuButtonOffset` corner, and, when there are more entries than `maxvisibleitems`, a vertical
// scrollbar ("<name>MenuScrollBar") along its right edge, inset by the offset. The menu clips its
// entries; it closes on a choice, on a press outside it and on Escape. A choice of another entry
// raises OnSelChanged(index) on the combo box. Entries are numbered from 1; 0 is no choice.
#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvUi
{
class Button;
class ComboBoxDef;
class ComboBoxMenu;
class Scrollbar;

class ComboBox : public Window
{
public:
    // Entries shown without a count of the template's and without an entry size to derive one.
    static constexpr int32_t kDefaultVisibleItems = 10;

    ComboBox(const ComboBoxDef& def, const WindowCreationInfo& info);
    ~ComboBox() override;

    WindowType GetTypeId() const override { return WindowType::kComboBox; }

    void AddItem(std::u16string text);
    // No entries and no choice; an open menu closes.
    void ClearItems();
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    const std::u16string& GetItem(int32_t index) const;
    // 0 .. count; false (nothing changed) outside. Raises no event.
    bool SetSelected(int32_t index);
    int32_t GetSelected() const { return m_selected; }

    // `maxvisibleitems`, or when 0: half the screen height over the entry's scaled height (at
    // least 1), 10 when the entry template has no height.
    int32_t GetMaxVisibleItems() const;

    Button* GetSelectedButton() const;
    // Null until the menu was first opened, and after something destroyed it.
    Window* GetMenu() const;
    bool IsMenuOpen() const;
    void OpenMenu();
    void CloseMenu();
    // The user's choice of an entry (1-based): the menu closes, and another entry than the
    // current one becomes the choice and raises OnSelChanged.
    void Choose(int32_t index);

    // Index of the entry in the menu's first slot (0-based) while the entries scroll.
    int32_t GetMenuFirstItem() const { return m_firstItem; }
    void SetMenuFirstItem(int32_t first);

    bool PopupContains(const Window& hit) const override;
    void ClosePopup() override;

protected:
    void OnShowingChanged(bool showing) override;
    void OnLayoutResolved() override;

private:
    friend class ComboBoxMenu;

    static void SelectedPressed(Button& button, float screenX, float screenY);
    static void EntryPressed(Button& button, float screenX, float screenY);
    static void MenuBarMoved(Scrollbar& bar);
    void BuildMenu();
    // Places the menu and its parts; new entry buttons are made only when `buildEntries`.
    void LayoutMenu(bool buildEntries = true);
    void RefreshSelectedText();
    void SetPopupOpen(bool open);

    std::string m_menuItemTemplate;
    std::string m_menuBackgroundTemplate;
    std::string m_scrollbarTemplate;
    int32_t m_maxVisibleItems = 0;
    float m_entryTemplateHeight = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;

    Button* m_selectedButton = nullptr;
    // The menu lives in another window's child list; it tells this box when it goes.
    ComboBoxMenu* m_menu = nullptr;
    std::shared_ptr<WindowDef> m_menuDef;
    Window* m_menuBackground = nullptr;
    Scrollbar* m_menuBar = nullptr;
    std::vector<Button*> m_entries;

    std::vector<std::u16string> m_items;
    int32_t m_selected = 0;
    int32_t m_firstItem = 0;
    bool m_syncingBar = false;
};

// The drop-down menu of a combo box: clips its entries and, when it answers for its whole
// rectangle (top-level windows without pass-through), turns a press into the entry under it.
class ComboBoxMenu : public Window
{
public:
    ComboBoxMenu(const WindowDef& def, const WindowCreationInfo& info, ComboBox& owner);
    ~ComboBoxMenu() override;

    ComboBox* GetComboBox() const { return m_owner; }
    bool ClipsChildren() const override { return true; }
    void OnLeftPress(float screenX, float screenY) override;
    bool ScrollByWheel(int32_t notches) override;

private:
    friend class ComboBox;
    ComboBox* m_owner;
};

// The combo box a window is, or null.
ComboBox* AsComboBox(Window* window);
} // namespace CorvUi
