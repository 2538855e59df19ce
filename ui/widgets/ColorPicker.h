// The colour picker: a grid of colour cells that scripts fill (`ColorPickerAddColor`), laid out
// row by row, `columnsPerRow` cells a row, each `ColorSize` layout units with `ColorSpacing`
// between neighbours. A cell shows the `ColorTexDims` area at `ColorTexCoords` of the palette
// texture tinted by its colour (the plain colour when there is no texture). A click (a left press
// and its release over the same cell) selects the cell and raises OnSelChanged with its index
// (1 for the first cell).
#pragma once

#include "ui/core/Window.h"

#include <string>
#include <vector>

namespace CorvUi
{
class ColorPickerDef;

class ColorPicker : public Window
{
public:
    struct Entry
    {
        int32_t r = 0; // 0-255
        int32_t g = 0;
        int32_t b = 0;
        int32_t id = 0;
    };

    ColorPicker(const ColorPickerDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kColorPicker; }

    // Channels are clamped to 0-255.
    void AddColor(int32_t r, int32_t g, int32_t b, int32_t id);
    // Removes every cell; nothing is selected afterwards.
    void Clear();
    const std::vector<Entry>& GetColors() const { return m_colors; }
    // 0-based index of the selected cell, -1 when none.
    int32_t GetSelectedIndex() const { return m_selected; }
    // The selected cell's colour; null when none.
    const Entry* GetSelectedColor() const;

    int32_t GetColumnsPerRow() const { return m_columns; }
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    // The cell's rectangle in pixels after the last layout.
    UiRect GetCellRect(size_t index) const;
    // The 0-based index of the cell under the pixel, -1 when none.
    int32_t CellAt(float screenX, float screenY) const;

    void Draw(DrawList& list) override;
    void OnLeftPress(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;

private:
    std::string m_texture;
    int32_t m_columns = 1;
    float m_texX = 0.0f;
    float m_texY = 0.0f;
    float m_texWidth = 0.0f;
    float m_texHeight = 0.0f;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    float m_spacingX = 0.0f;
    float m_spacingY = 0.0f;
    std::vector<Entry> m_colors;
    int32_t m_selected = -1;
    int32_t m_pressed = -1;
};
} // namespace CorvUi
