// Fuzzes the speech keyword file: the input is the file's bytes (UTF-16 little-endian records);
// its table then matches texts made of the same units, and every match stays within the ids the
// 12-bit fields carry, ascending and each once.
#include "game_ui/actions/SpeechKeywordTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm_actions::SpeechKeywordTable table;
    table.Parse({data, size});
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    for (const auto& [phrase, id] : table.GetPhrases())
    {
        if (phrase.empty() || id < 0 || id > 4095)
            __builtin_trap();
    }
    for (const std::u16string& probe : {text, text.substr(text.size() / 2), std::u16string()})
    {
        const std::vector<uint16_t> ids = table.Match(probe);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (ids[i] > 4095 || (i > 0 && ids[i] <= ids[i - 1]))
                __builtin_trap();
        }
    }
    return 0;
}
