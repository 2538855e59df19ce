// DXT block decoding: 5:6:5 colours widened by shifting, the one-bit-alpha rule of DXT1, the
// explicit alpha of DXT3 and the interpolated alpha of DXT5. Each block goes through a 64-byte
// buffer; edge blocks write only the pixels inside the level.
#include "engine/core/NiDXTDecoder.h"

#include <algorithm>
#include <cstring>

NiDXTDecoder::NiDXTDecoder()
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        m_aucNibbleTable[i][0] = static_cast<uint8_t>((i & 0x0F) * 17);
        m_aucNibbleTable[i][1] = static_cast<uint8_t>((i >> 4) * 17);
    }
}

void NiDXTDecoder::DecodeColor(const uint8_t* block, uint8_t* out, bool fourColor)
{
    const uint32_t c0 = block[0] | block[1] << 8;
    const uint32_t c1 = block[2] | block[3] << 8;
    uint8_t colors[4][4];
    const auto expand = [](uint32_t c, uint8_t* rgba)
    {
        rgba[0] = static_cast<uint8_t>((c >> 11) << 3);
        rgba[1] = static_cast<uint8_t>(((c >> 5) & 0x3F) << 2);
        rgba[2] = static_cast<uint8_t>((c & 0x1F) << 3);
        rgba[3] = 255;
    };
    expand(c0, colors[0]);
    expand(c1, colors[1]);
    if (fourColor || c0 > c1)
    {
        for (int k = 0; k < 3; ++k)
        {
            colors[2][k] = static_cast<uint8_t>((2 * colors[0][k] + colors[1][k]) / 3);
            colors[3][k] = static_cast<uint8_t>((colors[0][k] + 2 * colors[1][k]) / 3);
        }
        colors[2][3] = colors[3][3] = 255;
    }
    else
    {
        for (int k = 0; k < 3; ++k)
        {
            colors[2][k] = colors[3][k] = static_cast<uint8_t>((colors[0][k] + colors[1][k]) / 2);
        }
        colors[2][3] = 255;
        colors[3][3] = 0;
    }
    for (uint32_t i = 0; i < 16; ++i)
    {
        const uint32_t index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        std::memcpy(out + i * 4, colors[index], 4);
    }
}

void NiDXTDecoder::DecodeExplicitAlpha(const NiDXTDecoder& decoder, const uint8_t* block, uint8_t* out)
{
    for (uint32_t i = 0; i < 8; ++i)
    {
        out[(2 * i) * 4 + 3] = decoder.m_aucNibbleTable[block[i]][0];
        out[(2 * i + 1) * 4 + 3] = decoder.m_aucNibbleTable[block[i]][1];
    }
}

void NiDXTDecoder::DecodeInterpolatedAlpha(const NiDXTDecoder&, const uint8_t* block, uint8_t* out)
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint8_t alphas[8];
    alphas[0] = static_cast<uint8_t>(a0);
    alphas[1] = static_cast<uint8_t>(a1);
    if (a0 > a1)
    {
        for (uint32_t k = 1; k <= 6; ++k)
        {
            alphas[1 + k] = static_cast<uint8_t>(((7 - k) * a0 + k * a1) / 7);
        }
    }
    else
    {
        for (uint32_t k = 1; k <= 4; ++k)
        {
            alphas[1 + k] = static_cast<uint8_t>(((5 - k) * a0 + k * a1) / 5);
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i)
    {
        bits = (bits << 8) | block[2 + i];
    }
    for (uint32_t i = 0; i < 16; ++i)
    {
        out[i * 4 + 3] = alphas[(bits >> (3 * i)) & 7];
    }
}

NiPixelDataPtr NiDXTDecoder::Decompress(const NiPixelData& source)
{
    AlphaRoutine alpha = nullptr;
    const uint32_t format = source.GetPixelFormat().GetFormat();
    switch (format)
    {
    case NiPixelFormat::FORMAT_DXT1:
        break;
    case NiPixelFormat::FORMAT_DXT3:
        alpha = &DecodeExplicitAlpha;
        break;
    case NiPixelFormat::FORMAT_DXT5:
        alpha = &DecodeInterpolatedAlpha;
        break;
    default:
        return nullptr;
    }
    if (!source.IsValid())
    {
        return nullptr;
    }
    NiPixelDataPtr result = new NiPixelData(source.GetWidth(), source.GetHeight(), NiPixelFormat::RGBA32,
                                            source.GetNumMipmapLevels(), source.GetNumFaces());
    if (!result->IsValid())
    {
        return nullptr;
    }
    const uint32_t blockBytes = alpha == nullptr ? 8 : 16;
    uint8_t decoded[64];
    for (uint32_t face = 0; face < source.GetNumFaces(); ++face)
    {
        for (uint32_t level = 0; level < source.GetNumMipmapLevels(); ++level)
        {
            const uint32_t width = source.GetWidth(level);
            const uint32_t height = source.GetHeight(level);
            const uint32_t pitch = width * 4;
            const uint8_t* in = source.GetPixels(level, face);
            uint8_t* out = result->GetPixels(level, face);
            for (uint32_t by = 0; by < height; by += 4)
            {
                const uint32_t rows = std::min(4u, height - by);
                for (uint32_t bx = 0; bx < width; bx += 4, in += blockBytes)
                {
                    if (alpha != nullptr)
                    {
                        DecodeColor(in + 8, decoded, true);
                        alpha(*this, in, decoded);
                    }
                    else
                    {
                        DecodeColor(in, decoded, false);
                    }
                    const uint32_t columns = std::min(4u, width - bx);
                    uint8_t* target = out + static_cast<size_t>(by) * pitch + static_cast<size_t>(bx) * 4;
                    for (uint32_t r = 0; r < rows; ++r)
                    {
                        std::memcpy(target + static_cast<size_t>(r) * pitch, decoded + r * 16, columns * 4);
                    }
                }
            }
        }
    }
    return result;
}
