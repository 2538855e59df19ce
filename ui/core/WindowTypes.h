// The window type ids: which widget class a window is. Code that needs a particular widget asks
// the type id; the definition kind (the template element's tag) is a separate number.
#pragma once

#include <cstdint>

namespace CorvUi
{
enum class WindowType : int32_t
{
    kWindow = 0,
    kLabel = 1,
    kFixedFontLabel = 2,
    kButton = 3,
    kScrollWindow = 4,
    kHorizontalScrollWindow = 5,
    kVerticalScrollbar = 6,
    kHorizontalScrollbar = 7,
    kSliderBar = 8,
    kStatusBar = 9,
    kComboBox = 10,
    kListBox = 11,
    kPageWindow = 12,
    kDockableWindow = 13,
    kMaskWindow = 14,
    kAnimatedImage = 15,
    kDynamicImage = 16,
    kCircleImage = 17,
    kTextEditBox = 18,
    kRenderedImage = 19,
    kFullResizeImage = 20,
    kVerticalResizeImage = 21,
    kHorizontalResizeImage = 22,
    kTextLogDisplay = 23,
    kActionButtonGroup = 24,
    kMapDisplay = 25,
    kColorPicker = 26,
    kCooldownDisplay = 27,
    kNifDisplay = 28,
};
} // namespace CorvUi
