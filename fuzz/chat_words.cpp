// Fuzzes the chat parsers' word splitters on a wide text: every word and every comma field, into
// small and large caller buffers.
#include "game_ui/interface/ChatText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    text.push_back(0);

    for (const size_t bufferSize : {size_t{1}, size_t{4}, size_t{256}})
    {
        std::vector<char16_t> out(bufferSize);
        for (const char16_t* position = text.data(); *position != 0;)
        {
            const char16_t* next = qm_interface::GetNextLowercaseWord(position, out.data(), out.size());
            if (next == position)
                break;
            position = next;
        }
        for (const char16_t* position = text.data(); *position != 0;)
        {
            const char16_t* next = qm_interface::GetNextCommaField(position, out.data(), out.size());
            if (next == position)
                break;
            position = next;
        }
    }
    return 0;
}
