#include "ui/text/TextAlign.h"
#include "ui/text/FontSource.h"

#include <iterator>

namespace CorvUi
{
namespace
{
struct AlignEntry
{
    const char* name;
    TextAlign align;
    int8_t horizontal;
    int8_t vertical;
};

constexpr AlignEntry kAlignments[] = {
    {"left", TextAlign::kLeftTop, -1, -1},          {"top", TextAlign::kCenterTop, 0, -1},
    {"center", TextAlign::kCenter, 0, 0},           {"right", TextAlign::kRightTop, 1, -1},
    {"leftcenter", TextAlign::kLeftCenter, -1, 0},  {"rightcenter", TextAlign::kRightCenter, 1, 0},
    {"bottom", TextAlign::kCenterBottom, 0, 1},     {"bottomleft", TextAlign::kLeftBottom, -1, 1},
    {"bottomright", TextAlign::kRightBottom, 1, 1},
};

const AlignEntry& EntryOf(TextAlign align)
{
    for (const AlignEntry& entry : kAlignments)
    {
        if (entry.align == align)
            return entry;
    }
    return kAlignments[0];
}

IFontSource*& FontSourceSlot()
{
    static IFontSource* source = nullptr;
    return source;
}
} // namespace

bool TextAlignFromName(std::string_view name, TextAlign& out)
{
    for (const AlignEntry& entry : kAlignments)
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
    return EntryOf(align).name;
}

int HorizontalPlacement(TextAlign align)
{
    return EntryOf(align).horizontal;
}

int VerticalPlacement(TextAlign align)
{
    return EntryOf(align).vertical;
}

void SetFontSource(IFontSource* source)
{
    FontSourceSlot() = source;
}

IFontSource* GetFontSource()
{
    return FontSourceSlot();
}
} // namespace CorvUi
