// An 8-bit palettized PCX image (the region terrain, offset and hole maps): the 128-byte header,
// the 256-colour palette from the end of the file and the run-length decoded pixels, one byte a
// pixel; the pixels can be run-length encoded again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmor
{

class PcxImage
{
public:
    static constexpr int kHeaderSize = 128;
    static constexpr int kPaletteSize = 768;
    // Larger images are refused rather than allocated.
    static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

    PcxImage() { Init(); }

    void Init();
    // 0 on success; -1 no data (or fewer bytes than a header and a palette); -2 version not 5;
    // -3 a width or height not positive, too many pixels, or no memory for them.
    int Load(const uint8_t* data, size_t length);
    int Width() const;
    int Height() const;
    // Run-length encodes the pixels into the encoded data; its length, 0 without pixels.
    size_t Encode();
    void Release();

    bool IsLoaded() const { return m_loaded; }
    const uint8_t* Header() const { return m_header; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    const std::vector<uint8_t>& Palette() const { return m_palette; }
    const std::vector<uint8_t>& EncodedData() const { return m_encoded; }

private:
    int16_t HeaderField(int offset) const;

    std::vector<uint8_t> m_encoded;
    std::vector<uint8_t> m_pixels;
    bool m_loaded = false;
    uint8_t m_header[kHeaderSize] = {};
    std::vector<uint8_t> m_palette;
};

} // namespace tessmor
