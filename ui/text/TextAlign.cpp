// The text alignments' names and their horizontal and vertical placement.
#include "ui/text/TextAlign.h"

#include <iterator>

namespace CorvUi
{
namespace
{
struct TextAlignEntry
{
    const char* name;
    TextAlign align;
    int8_t horizontal;
    int8_t vertical;
};

constexpr TextAlignEntry kTextAlignments[] = {
    {"left", TextAlign::kLeftTop, -1, -1},          {"top", TextAlign::kCenterTop, 0, -1},
    {"center", TextAlign::kCenter, 0, 0},           {"right", TextAlign::kRightTop, 1, -1},
    {"leftcenter", TextAlign::kLeftCenter, -1, 0},  {"rightcenter", TextAlign::kRightCenter, 1, 0},
    {"bottom", TextAlign::kCenterBottom, 0, 1},     {"bottomleft", TextAlign::kLeftBottom, -1, 1},
    {"bottomright", TextAlign::kRightBottom, 1, 1},
};

const TextAlignEntry& AlignEntryOf(TextAlign align)
{
    for (const TextAlignEntry& entry : kTextAlignments)
    {
        if (entry.align == align)
            return entry;
    }
    return kTextAlignments[0];
}
} // namespace

bool TextAlignFromName(std::string_view name, TextAlign& out)
{
    for (const TextAlignEntry& entry : kTextAlignments)
    {
        if (name == entry.name)
        {
            out = entry.align;
            return true;
        }
    }
    return false;
}

const char* TextAlignName(TextAlign align)
{
    return AlignEntryOf(align).name;
}

int HorizontalPlacement(TextAlign align)
{
    return AlignEntryOf(align).horizontal;
}

int VerticalPlacement(TextAlign align)
{
    return AlignEntryOf(align).vertical;
}
} // namespace CorvUi
