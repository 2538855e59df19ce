// The small HTML of gump texts turned into what the UI's labels read: plain text with newlines
// and the labels' own link markup, plus the alignment, base colour and font face it names.
#pragma once

#include <cstdint>
#include <string>

namespace qm_gumps
{
enum class GumpHtmlAlign : int32_t
{
    kNone = 0,
    kCenter = 1,
    kRight = 3,
};

struct GumpHtmlColor
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

// Converts the text in place. The colour changes only when the text sets one base colour; the
// face only when the text names one. Never fails: a tag left open ends the conversion.
GumpHtmlAlign ConvertGumpHtml(std::u16string& text, GumpHtmlColor& color, std::u16string& face);
} // namespace qm_gumps
