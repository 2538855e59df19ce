// Fuzz target: arbitrary bytes as the floor block of a terrain patch image and as a whole patch
// image, queried at points taken from the input's first 16 bytes.
#include "tools/assetdb/zones/PatchTerrain.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t query[4] = {40, 50, 1000, 0};
    if (size >= sizeof query)
    {
        std::memcpy(query, data, sizeof query);
        data += sizeof query;
        size -= sizeof query;
    }
    uint8_t flag = 0;
    tessmor::FindFloorHeight(data, size, query[0], query[1], query[2], query[3], flag);

    // The same bytes as a floor block right after the offset word.
    const size_t block = tessmor::kFloorBlockOffsetField + 4;
    std::vector<uint8_t> image(block + size, 0);
    const uint32_t offset = static_cast<uint32_t>(block);
    std::memcpy(image.data() + tessmor::kFloorBlockOffsetField, &offset, sizeof offset);
    if (size != 0)
        std::memcpy(image.data() + block, data, size);
    tessmor::FindFloorHeight(image.data(), image.size(), query[0], query[1], query[2], query[3], flag);
    tessmor::FindFloorHeight(image.data(), image.size(), query[0] & 0x1FFF, query[1] & 0x1FFF, query[2],
                             query[3], flag);
    return 0;
}
