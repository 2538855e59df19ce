// Fuzzes the PCX reader (region terrain, offset and hole maps) and re-encodes what it reads.
#include "tools/assetdb/image/PcxImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the given bytes, so that any read past them is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    tessmor::PcxImage image;
    if (image.Load(bytes.data(), bytes.size()) == 0)
    {
        const size_t pixels = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
        if (image.Pixels().size() != pixels || image.Palette().size() != 768)
        {
            __builtin_trap();
        }
        // Encoding is bounded by two bytes a pixel.
        if (pixels <= 1u << 20 && image.Encode() > 2 * pixels)
        {
            __builtin_trap();
        }
    }
    image.Release();
    return 0;
}
