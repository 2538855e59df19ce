// Fuzzes the bounded reader of server data blocks: the first bytes choose the reads, the rest
// is the block.
#include "core/text/VariableDataReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t opCount = size < 8 ? size : 8;
    const uint8_t* ops = data;
    VariableDataReader reader(data + opCount, static_cast<uint32_t>(size - opCount), "fuzz");
    std::string narrow;
    std::u16string wide;
    char16_t buffer[64];
    char cstring[16];
    const uint8_t* bytes;
    uint32_t length;
    for (size_t i = 0; i < opCount * 4 && reader.GetRemaining() > 0; ++i)
    {
        switch (ops[i % opCount] % 12)
        {
        case 0:
            reader.ReadU8();
            break;
        case 1:
            reader.ReadU16();
            break;
        case 2:
            reader.ReadU32();
            break;
        case 3:
            reader.ReadU64();
            break;
        case 4:
            reader.ReadFloat();
            break;
        case 5:
            reader.ReadString(narrow);
            break;
        case 6:
            reader.ReadUtf8String(wide);
            break;
        case 7:
            reader.ReadUtf8StringToBuffer(ops[i % opCount] >> 4, buffer, 64);
            break;
        case 8:
            reader.ReadCString(cstring, sizeof cstring);
            break;
        case 9:
            reader.ReadBytes(ops[i % opCount] >> 4, bytes, length);
            break;
        case 10:
            reader.Advance(ops[i % opCount] >> 3);
            break;
        default:
            reader.EnsureAvailable(ops[i % opCount]);
            break;
        }
    }
    return 0;
}
