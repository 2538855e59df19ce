// The colour picker: its grid of colour cells, their selection and drawing.
#include "ui/widgets/ColorPicker.h"

#include "script/LuaData.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
float PickerExtent(int32_t value)
{
    return static_cast<float>(std::max(value, 0));
}
} // namespace

ColorPicker::ColorPicker(const ColorPickerDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_texture = def.texture;
    // A row needs a cell at least.
    m_columns = std::max(def.columnsPerRow.value, 1);
    if (def.colorTexCoords)
    {
        m_texX = static_cast<float>(def.colorTexCoords->x.value);
        m_texY = static_cast<float>(def.colorTexCoords->y.value);
    }
    if (def.colorTexDims)
    {
        m_texWidth = PickerExtent(def.colorTexDims->x.value);
        m_texHeight = PickerExtent(def.colorTexDims->y.value);
    }
    if (def.colorSize)
    {
        m_cellWidth = PickerExtent(def.colorSize->x.value);
        m_cellHeight = PickerExtent(def.colorSize->y.value);
    }
    if (def.colorSpacing)
    {
        m_spacingX = static_cast<float>(def.colorSpacing->x.value);
        m_spacingY = static_cast<float>(def.colorSpacing->y.value);
    }
}

void ColorPicker::AddColor(int32_t r, int32_t g, int32_t b, int32_t id)
{
    m_colors.push_back(Entry{std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), id});
}

void ColorPicker::Clear()
{
    m_colors.clear();
    m_selected = -1;
    m_pressed = -1;
}

const ColorPicker::Entry* ColorPicker::GetSelectedColor() const
{
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_colors.size())
        return nullptr;
    return &m_colors[static_cast<size_t>(m_selected)];
}

UiRect ColorPicker::GetCellRect(size_t index) const
{
    const float scale = GetScale();
    const auto column = static_cast<float>(index % static_cast<size_t>(m_columns));
    const auto row = static_cast<float>(index / static_cast<size_t>(m_columns));
    const float left = GetScreenX() + column * (m_cellWidth + m_spacingX) * scale;
    const float top = GetScreenY() + row * (m_cellHeight + m_spacingY) * scale;
    return UiRect{left, top, left + m_cellWidth * scale, top + m_cellHeight * scale};
}

int32_t ColorPicker::CellAt(float screenX, float screenY) const
{
    for (size_t i = 0; i < m_colors.size(); ++i)
    {
        if (GetCellRect(i).Contains(screenX, screenY))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void ColorPicker::Draw(DrawList& list)
{
    Texture* texture = nullptr;
    if (ResourceFactory* factory = GetCreationInfo().factory; factory && !m_texture.empty())
        texture = factory->GetTexture(m_texture);
    const UiRect source{m_texX, m_texY, m_texX + m_texWidth, m_texY + m_texHeight};
    for (size_t i = 0; i < m_colors.size(); ++i)
    {
        const Entry& entry = m_colors[i];
        const UiColor color{static_cast<float>(entry.r) / 255.0f, static_cast<float>(entry.g) / 255.0f,
                            static_cast<float>(entry.b) / 255.0f, 1.0f};
        const UiRect dest = GetCellRect(i);
        if (dest.Width() <= 0.0f || dest.Height() <= 0.0f)
            continue;
        if (texture != nullptr)
            list.AddImage(*texture, dest, source, color);
        else
            list.AddColoredRect(dest, color);
    }
}

void ColorPicker::OnLeftPress(float screenX, float screenY)
{
    m_pressed = CellAt(screenX, screenY);
}

void ColorPicker::OnLeftRelease(bool over)
{
    const int32_t pressed = m_pressed;
    m_pressed = -1;
    if (!over || pressed < 0 || static_cast<size_t>(pressed) >= m_colors.size())
        return;
    m_selected = pressed;
    LuaData index;
    index.SetNumber(static_cast<double>(pressed + 1));
    RaiseEvent("OnSelChanged", std::span<const LuaData>(&index, 1));
}
} // namespace CorvUi
