// Fuzz target: arbitrary bytes as a JPEG XR lightmap page, decoded at the reduction the first byte
// picks (a sixth of the choices asks for one too deep) into an output of bounded capacity, whose
// guard bytes must stay untouched. jxrlib runs in a child process: a fault, loop or runaway
// allocation there must come back as a failed decode, never reach this process.
#include "tools/assetdb/zones/JpegXr.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t shift = data[0] % (tessmor::kJpegXrMaxShift + 2);
    constexpr size_t kCapacity = size_t{1} << 18;
    constexpr size_t kGuard = 64;
    std::vector<uint8_t> out(kCapacity + kGuard, 0xA5);
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelBytes = 0;
    const bool decoded =
        tessmor::DecodeJpegXr(out.data(), kCapacity, data + 1, size - 1, shift, &width, &height, &pixelBytes);
    if (decoded &&
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(pixelBytes) >
            kCapacity)
        std::abort();
    for (size_t i = kCapacity; i < out.size(); ++i)
        if (out[i] != 0xA5)
            std::abort();
    return 0;
}
