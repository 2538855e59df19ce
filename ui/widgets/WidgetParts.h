// Pieces shared by the widgets that are assembled from other templates (scrollbars, scroll
// windows, slider bars, status bars): a part built from a named template as a child, the
// "$parent" replacement of window names, and the checks that a part is still the widget's own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace CorvUi
{
class Window;

// Builds the template as a child of the owner named `partName`, when the template is a window
// definition of one of the tags; null otherwise (no factory, no such template, another class).
// The part is placed by its owner (its anchors are cleared) and takes no input of its own unless
// `takesInput`, so that presses on it reach the owner.
Window* BuildTemplatePart(Window& owner, const std::string& templateName, const std::string& partName,
                          std::initializer_list<int32_t> tags, bool takesInput = false);

// Whether the window is a child of the owner (a part that scripts moved away or destroyed is not).
bool IsChildOf(const Window& owner, const Window* window);

// The window of that name: the owner's descendants first, then the UI host's registry; null when
// there is none.
Window* FindWindowNear(const Window& owner, std::string_view name);

// The value, or 0 for a value that is not finite.
float FiniteOrZero(float value);

// Places a part at (x, y) layout units from the owner's top-left, sized width x height layout
// units; nothing changes when it is already there.
void PlacePart(const Window& owner, Window& part, float x, float y, float width, float height);
} // namespace CorvUi
