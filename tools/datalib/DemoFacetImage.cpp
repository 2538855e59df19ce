// The demonstration facet image.
#include "tools/datalib/DemoFacetImage.h"

#include "core/geometry/Dxt1Block.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The demonstration facet's size in cells (tools/datalib's demo world).
constexpr uint32_t kWidth = 7168;
constexpr uint32_t kHeight = 4096;

void PutLittle32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> SolidBlock(uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t pixels[64];
    for (int i = 0; i < 16; ++i)
    {
        pixels[i * 4 + 0] = red;
        pixels[i * 4 + 1] = green;
        pixels[i * 4 + 2] = blue;
        pixels[i * 4 + 3] = 255;
    }
    std::vector<uint8_t> block(8);
    EncodeDxt1Block(pixels, block.data());
    return block;
}
} // namespace

bool WriteDemoFacetImage(const std::string& path)
{
    std::vector<uint8_t> header(128, 0);
    std::memcpy(header.data(), "DDS ", 4);
    PutLittle32(header, 4, 124);
    // Caps, height, width, pixel format, linear size and level count.
    PutLittle32(header, 8, 0x1007 | 0x80000 | 0x20000);
    PutLittle32(header, 12, kHeight);
    PutLittle32(header, 16, kWidth);
    PutLittle32(header, 20, kWidth / 4 * kHeight / 4 * 8);
    PutLittle32(header, 28, kDemoFacetImageLevels);
    PutLittle32(header, 76, 32);
    PutLittle32(header, 80, 4); // a four-character code follows
    std::memcpy(header.data() + 84, "DXT1", 4);
    PutLittle32(header, 108, 0x1000 | 0x8 | 0x400000); // texture, complex, mipmaps

    const std::vector<uint8_t> sea = SolidBlock(24, 60, 140);
    const std::vector<uint8_t> land = SolidBlock(70, 130, 50);
    const std::vector<uint8_t> town = SolidBlock(150, 120, 90);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // Each level halves the one before: a pixel of level n stands for 2^n cells each way.
    for (uint32_t level = 0; ok && level < kDemoFacetImageLevels; ++level)
    {
        const uint32_t blocksAcross = (kWidth >> level) / 4;
        const uint32_t blocksDown = (kHeight >> level) / 4;
        std::vector<uint8_t> row(blocksAcross * 8);
        for (uint32_t blockY = 0; ok && blockY < blocksDown; ++blockY)
        {
            for (uint32_t blockX = 0; blockX < blocksAcross; ++blockX)
            {
                const int32_t dx = static_cast<int32_t>((blockX * 4) << level) - 1000;
                const int32_t dy = static_cast<int32_t>((blockY * 4) << level) - 1000;
                const bool inTown = dx >= -kDemoTownHalfSide && dx <= kDemoTownHalfSide &&
                                    dy >= -kDemoTownHalfSide && dy <= kDemoTownHalfSide;
                const bool onLand = dx * dx + dy * dy < kDemoLandRadius * kDemoLandRadius;
                const std::vector<uint8_t>& block = inTown ? town : (onLand ? land : sea);
                std::memcpy(row.data() + blockX * 8, block.data(), 8);
            }
            ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
        }
    }
    return std::fclose(file) == 0 && ok;
}
