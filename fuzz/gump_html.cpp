// Fuzz target for the gump HTML conversion: the input's bytes, two to a character, are a gump's
// HTML text. The conversion ends, leaves no tag opener behind and names a known alignment.
#include "game_ui/gumps/GumpHtml.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    qm_gumps::GumpHtmlColor color;
    std::u16string face;
    const qm_gumps::GumpHtmlAlign align = qm_gumps::ConvertGumpHtml(text, color, face);
    if (text.find(u'<') != std::u16string::npos)
    {
        __builtin_trap();
    }
    if (align != qm_gumps::GumpHtmlAlign::kNone && align != qm_gumps::GumpHtmlAlign::kCenter &&
        align != qm_gumps::GumpHtmlAlign::kRight)
    {
        __builtin_trap();
    }
    if (color.red < 0.0f || color.red > 1.0f || color.green < 0.0f || color.green > 1.0f ||
        color.blue < 0.0f || color.blue > 1.0f)
    {
        __builtin_trap();
    }
    return 0;
}
