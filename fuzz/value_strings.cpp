// Fuzzes the value-string parsers and the counted string's searches and edits on any text: no
// read or write outside the text, and written forms stay within their buffers.
#include "engine/core/NiInit.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/materials/NiString.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const NiString text(bytes.c_str());

    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
    NiPoint3 point;
    NiColor rgb;
    NiColorA rgba;
    text.ToBool(b);
    text.ToInt(i);
    text.ToFloat(f);
    text.ToPoint3(point);
    text.ToRGB(rgb);
    text.ToRGBA(rgba);
    NiString::ToBoolOrFalse(text);

    if (NiString::FromInt(i).Length() >= 32 || NiString::FromFloat(f).Length() >= 50 ||
        NiString::FromPoint3(point).Length() >= 128 || NiString::FromRGB(rgb).Length() >= 128 ||
        NiString::FromRGBA(rgba).Length() >= 160)
    {
        __builtin_trap();
    }

    // Searches and edits driven by the first bytes.
    const uint32_t position = size > 0 ? data[0] : 0;
    const char c = size > 1 ? static_cast<char>(data[1]) : 'a';
    text.Find(c, position);
    text.FindReverse(c, position);
    text.Find(text.Right(3).c_str(), position);
    text.ContainsNoCase(text.Mid(position, 4).c_str());
    text.GetSubstringUpTo(position, " \t(,)");
    NiString edited = text;
    edited.Insert(text.Left(5).c_str(), position);
    edited.RemoveRange(position / 2, 7);
    edited.TrimLeft(c);
    edited.TrimRight(c);
    edited.SetAt(position, c);
    edited.Format("%s|%s", edited.c_str(), text.c_str());
    if (text.Length() != std::string(bytes.c_str()).size() || edited.Length() < text.Length())
    {
        __builtin_trap();
    }
    return 0;
}
