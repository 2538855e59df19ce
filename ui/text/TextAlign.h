// The nine text alignments of labels, by name. "top" centres the text at the top, as gumps use it.
#pragma once

#include <cstdint>
#include <string_view>

namespace CorvUi
{
enum class TextAlign : uint8_t
{
    kLeftTop,      // "left"
    kCenterTop,    // "top"
    kCenter,       // "center"
    kRightTop,     // "right"
    kLeftCenter,   // "leftcenter"
    kRightCenter,  // "rightcenter"
    kCenterBottom, // "bottom"
    kLeftBottom,   // "bottomleft"
    kRightBottom,  // "bottomright"
};

// Exact names; false (and out unchanged) for any other text.
bool TextAlignFromName(std::string_view name, TextAlign& out);
const char* TextAlignName(TextAlign align);
// -1 left/top, 0 centre, 1 right/bottom.
int HorizontalPlacement(TextAlign align);
int VerticalPlacement(TextAlign align);
} // namespace CorvUi
