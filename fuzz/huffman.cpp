// Fuzz target for the Huffman decoder: arbitrary bytes in chunks chosen by the input's first
// byte must decode to the same units as the whole input at once, within the unit bound.
#include "net/crypto/QMHuffmanCoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<std::vector<uint8_t>> Decode(const uint8_t* data, size_t size, size_t chunk)
{
    QMHuffmanCoding_S2C_Decompress decoder;
    std::vector<std::vector<uint8_t>> units;
    for (size_t at = 0; at < size; at += chunk)
    {
        const size_t length = size - at < chunk ? size - at : chunk;
        auto container = std::make_shared<BufferContainer>();
        container->Append(std::make_shared<BasicNetBuffer>(data + at, static_cast<uint32_t>(length)));
        if (BufferContainerPtr result = decoder.Transform(container))
        {
            for (const NetBufferPtr& buffer : result->Buffers())
            {
                const uint8_t* bytes = buffer->GetData();
                units.emplace_back(bytes, bytes + buffer->GetSize());
            }
        }
        if (decoder.GetPartialUnitLength() > QMHuffmanCoding_S2C_Decompress::kMaxUnitLength)
        {
            std::abort();
        }
    }
    return units;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const size_t chunk = 1 + data[0] % 17;
    if (Decode(data + 1, size - 1, chunk) != Decode(data + 1, size - 1, size - 1))
    {
        std::abort();
    }
    return 0;
}
