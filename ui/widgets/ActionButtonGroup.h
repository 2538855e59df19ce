// The action button group: `numRows` x `numCols` buttons ("<name>Button<k>", k from 1 in rows
// left to right) built from the `ButtonDef` button template (another kind builds none), placed
// in a grid `ButtonSpacing` apart. Each button gets the parts of the other four templates as
// children: "<button>Icon" (`IconDef`), "<button>Text" (`TextDef`), "<button>Timer" (`TimerDef`)
// and "<button>Cooldown" (`CooldownDef`), each stretched over the button. The icons of all the
// buttons live in one grid canvas, one button-sized cell per button in the same order: setting a
// slot's icon copies the icon's picture into its cell (CopyCanvasRect), and an icon part that is
// a dynamic image shows its cell of the canvas (registered with the factory as the texture
// "<name>IconGrid"). Scripts fill the slots (the hotbar window from the hotbar's actions and key
// texts) and start a slot's cooldown through its "<button>Cooldown" display.
#pragma once

#include "engine/core/NiPointer.h"
#include "ui/core/Window.h"
#include "ui/render/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

class NiSourceTexture;

namespace CorvUi
{
class ActionButtonGroupDef;
class Button;

class ActionButtonGroup : public Window
{
public:
    // Rows and columns built at most, whatever the template says.
    static constexpr int32_t kMaxGridSide = 32;

    ActionButtonGroup(const ActionButtonGroupDef& def, const WindowCreationInfo& info);
    ~ActionButtonGroup() override;

    WindowType GetTypeId() const override { return WindowType::kActionButtonGroup; }

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    // Slots are numbered from 1, row after row.
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    Button* GetButton(int32_t slot) const;
    // A part of a slot's button: "Icon", "Text", "Timer" or "Cooldown"; null when not built.
    Window* GetPart(int32_t slot, const char* part) const;

    // The grid canvas (null without buttons) and the cell of a slot in it (pixels).
    Canvas* GetGridCanvas() const { return m_grid; }
    const std::string& GetGridTextureName() const { return m_gridTextureName; }
    UiRect GetCell(int32_t slot) const;

    // Copies the icon's picture into the slot's cell (icon 0 or an unknown icon empties it);
    // false for a slot outside the grid.
    bool SetIcon(int32_t slot, int32_t iconId);
    int32_t GetIcon(int32_t slot) const;
    bool SetText(int32_t slot, std::u16string_view text);
    // Whole seconds left shown in the timer part, counting down with the UI update; 0 hides it.
    bool SetTimer(int32_t slot, float seconds);
    float GetTimer(int32_t slot) const;

    void Update(float elapsedSeconds) override;

protected:
    void OnLayoutResolved() override;

private:
    struct Slot
    {
        Button* button = nullptr;
        Window* icon = nullptr;
        Window* text = nullptr;
        Window* timer = nullptr;
        Window* cooldown = nullptr;
        int32_t iconId = 0;
        float timerLeft = 0.0f;
    };

    const Slot* FindSlot(int32_t slot) const;
    Window* LivePart(const Slot& slot, Window* part) const;
    void PlaceButtons();
    void ShowTimer(Slot& slot);

    int32_t m_rows = 0;
    int32_t m_columns = 0;
    float m_buttonWidth = 0.0f;
    float m_buttonHeight = 0.0f;
    float m_spacingX = 0.0f;
    float m_spacingY = 0.0f;
    std::vector<Slot> m_slots;

    uint32_t m_cellWidth = 0;
    uint32_t m_cellHeight = 0;
    CanvasPtr m_grid;
    CanvasPtr m_blankCell;
    NiPointer<NiSourceTexture> m_gridTexture;
    std::string m_gridTextureName;
};

// The action button group a window is, or null.
ActionButtonGroup* AsActionButtonGroup(Window* window);
} // namespace CorvUi
