// Pieces shared by the edit box and the log display: their font, colours, background and the
// text area inside the window.
#pragma once

#include "ui/core/UiRect.h"
#include "ui/core/Window.h"

#include <string_view>

namespace CorvUi
{
class AbsPointDef;
class ColorDef;
class DrawList;
class FreeTypeScreenFont;

// The font asset of that name, or null (no name, no font source, no such font).
FreeTypeScreenFont* FindTextWidgetFont(std::string_view name);
// A definition colour (0-255) as 0-1 channels with full alpha; white for none.
UiColor TextWidgetColor(const ColorDef* color);
// The colour with the tints, alphas and font alphas of the window and its ancestors applied.
UiColor EffectiveTextColor(const Window& window, const UiColor& color);
// Draws the named texture over the window, its texels from `texX`, `texY` one per layout unit.
void DrawTextWidgetBackground(const Window& window, DrawList& list, const std::string& texture, float texX,
                              float texY);
// The point's coordinates, 0 for none.
float PointX(const AbsPointDef* point);
float PointY(const AbsPointDef* point);
} // namespace CorvUi
