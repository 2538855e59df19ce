// The asset loader's small files, written byte by byte in little-endian order.
#include "tools/datalib/AssetFileWriter.h"

namespace
{
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

std::vector<uint8_t> MakeStringDictionary(const std::vector<std::string>& strings, uint16_t maximumLength,
                                          int64_t countOverride)
{
    std::vector<uint8_t> out;
    PutLe(out, 0x0102030405060708ull, 8);
    PutLe(out, countOverride >= 0 ? static_cast<uint64_t>(countOverride) : strings.size(), 4);
    PutLe(out, maximumLength, 2);
    for (const std::string& s : strings)
    {
        PutLe(out, s.size(), 2);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<uint8_t> MakeKeyList(const std::vector<AssetKey>& keys)
{
    std::vector<uint8_t> out;
    for (const AssetKey& key : keys)
    {
        PutLe(out, key.number, 4);
        PutLe(out, key.typeWord, 4);
    }
    return out;
}

std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
