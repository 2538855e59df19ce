// Writers of small BMP, TGA, SGI and DDS files for the image-reader tests, benchmarks and fuzz
// seeds: every variant the readers know (palette sizes, run-length packets, row orders, channel
// counts, mipmap counts, DXT blocks), built from images given pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest
{
struct Rgba
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Rgba&) const = default;
};

// Pixels row by row, top row first.
struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgba> pixels;
    Rgba At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Indices into a palette, top row first.
struct IndexedImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> indices;
    std::vector<Rgba> palette;
    uint8_t At(uint32_t x, uint32_t y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

// A deterministic image whose pixels differ from their neighbours; with runs, rows repeat
// pixels in short stretches so that run-length packets form.
Image MakePattern(uint32_t width, uint32_t height, uint32_t seed, bool runs = false);
IndexedImage MakeIndexedPattern(uint32_t width, uint32_t height, uint32_t paletteSize, uint32_t seed);

struct BmpOptions
{
    uint32_t bits = 24; // 4, 8, 24 or 32
    bool topDown = false;
    // The colours-used field; 0 writes the field as 0 and a table of 1 << bits entries.
    uint32_t colorsUsed = 0;
    // Table entries actually written (defaults to colorsUsed, or 1 << bits when that is 0).
    int32_t tableEntries = -1;
    uint32_t compression = 0;
};
std::vector<uint8_t> WriteBmp(const Image& image, const BmpOptions& options);
std::vector<uint8_t> WriteBmp(const IndexedImage& image, const BmpOptions& options);

struct TgaOptions
{
    bool runLength = false;
    bool topDown = false;
    uint8_t depth = 24;             // true colour 15, 16, 24, 32; grey 8; mapped 4, 8, 16
    uint8_t colorMapEntrySize = 24; // mapped images: 15, 16, 24 or 32
    uint16_t colorMapFirst = 0;
    uint8_t idLength = 0;
};
std::vector<uint8_t> WriteTgaTrueColor(const Image& image, const TgaOptions& options);
// Grey from the red channel.
std::vector<uint8_t> WriteTgaGrey(const Image& image, const TgaOptions& options);
// Indices are written plus the first entry.
std::vector<uint8_t> WriteTgaMapped(const IndexedImage& image, const TgaOptions& options);

struct SgiOptions
{
    uint32_t channels = 3; // 1 to 4, taken from r, g, b, a (two channels: grey r and alpha)
    bool runLength = false;
    uint32_t bytesPerChannel = 1;
    // Drop the terminating zero of every run-length row.
    bool omitRowTerminator = false;
};
std::vector<uint8_t> WriteSgi(const Image& image, const SgiOptions& options);

struct DdsOptions
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fourCC = 0; // "DXT1" and the like, or a numeric float code; 0 for masks
    uint32_t bitCount = 0;
    uint32_t masks[4] = {}; // red, green, blue, alpha
    bool alphaPixels = false;
    uint32_t mipCount = 1;
    bool mipmapCaps = false;
    bool cubeMap = false;
    uint32_t cubeFaceFlags = 0xFC00;
    uint32_t flags = 0x1007;
    uint32_t depth = 0;
    uint32_t caps1 = 0x1000;
    uint32_t caps2 = 0;
};
constexpr uint32_t FourCC(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
// The header followed by the payload as given (faces in order, levels in order within a face).
std::vector<uint8_t> WriteDds(const DdsOptions& options, const std::vector<uint8_t>& payload);

// DXT blocks from end-point colours (5:6:5) and 2-bit indices in pixel order.
std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, const uint8_t (&indices)[16]);
// Explicit 4-bit alphas in pixel order, then the colour block.
std::vector<uint8_t> Dxt3Block(const uint8_t (&alphas)[16], uint16_t c0, uint16_t c1,
                               const uint8_t (&indices)[16]);
// Interpolated alpha end points with 3-bit indices, then the colour block.
std::vector<uint8_t> Dxt5Block(uint8_t a0, uint8_t a1, const uint8_t (&alphaIndices)[16], uint16_t c0,
                               uint16_t c1, const uint8_t (&indices)[16]);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace imagetest
