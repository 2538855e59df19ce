// Fuzzes CSV field splitting and popping on one line of game-data text, with every typed parser.
#include "core/text/CsvField.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    std::vector<char> split = line;

    char buffer[256];
    for (uint32_t offset = 0; offset < split.size();)
    {
        const uint32_t used = CsvSplitField(split.data() + offset, buffer, sizeof buffer);
        if (used == 0)
            break;
        offset += used;
    }

    int32_t i32;
    uint32_t u32;
    int16_t i16;
    uint16_t u16;
    float f;
    for (int field = 0; line[0] != '\0' && field < 1000; ++field)
    {
        bool ok = false;
        switch (field % 6)
        {
        case 0:
            ok = CsvParseIntField(&i32, line.data());
            break;
        case 1:
            ok = CsvParseUIntField(&u32, line.data());
            break;
        case 2:
            ok = CsvParseShortField(&i16, line.data());
            break;
        case 3:
            ok = CsvParseUShortField(&u16, line.data());
            break;
        case 4:
            ok = CsvParseUnsignedField(&u32, line.data(), 16);
            break;
        default:
            ok = CsvParseFloatField(&f, line.data());
            break;
        }
        if (!ok)
            break;
    }
    return 0;
}
