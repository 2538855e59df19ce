// Fuzzes the UI's text markup (line breaks, paragraphs, tabs and links) on texts from mods and
// servers: the input is UTF-16 in little-endian byte pairs. Every element must point back into
// the text and every link index must name a link.
#include "ui/text/TextMarkup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    for (bool ignoreTags : {false, true})
    {
        const CorvUi::ParsedMarkup parsed = CorvUi::ParseTextMarkup(text, ignoreTags);
        for (const CorvUi::MarkupElement& element : parsed.elements)
        {
            if (element.sourceEnd > text.size())
                std::abort();
            if (element.link >= static_cast<int32_t>(parsed.links.size()))
                std::abort();
        }
        if (ignoreTags && !parsed.links.empty())
            std::abort();
    }
    CorvUi::MarkupColor color;
    CorvUi::ParseMarkupColor(text, color);
    const std::u16string_view cut = CorvUi::CutUtf16(text, size % 97);
    if (cut.size() > text.size())
        std::abort();
    return 0;
}
