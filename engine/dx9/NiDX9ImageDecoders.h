// The engine's BMP, TGA and DDS readers behind the D3DX substitute's texture loaders: the platform
// layer cannot see the engine, so the renderer installs this decoder there. Pixels come out in the
// Direct3D format nearest the file's (block-compressed and float formats as they are, true colour
// as A8R8G8B8 or X8R8G8B8, 16-bit colour as A1R5G5B5 or X1R5G5B5, palettes expanded). It also
// makes the mip chains of DXT files that have none, through the block codec.
#pragma once

#include "platform/d3dx/ImageDecoder.h"

class NiDX9ImageDecoders : public plat::d3dx::ImageDecoder
{
public:
    bool ReadInfo(const void* data, size_t size, plat::d3dx::ImageInfo& info) override;
    bool Decode(const void* data, size_t size, plat::d3dx::DecodedImage& image) override;
    // DXT1, DXT3 and DXT5 levels: decoded, box-filtered and encoded again in their own format.
    bool FilterNextLevel(plat::d3d9::Format format, const plat::d3dx::DecodedLevel& source,
                         plat::d3dx::DecodedLevel& next) override;
    // True-colour and grey TGA files, read by the TGA reader straight into the target's rows.
    plat::d3dx::DirectDecode DecodeTopLevelInto(const void* data, size_t size,
                                                const plat::d3dx::TopLevelTarget& target) override;

    // Makes a decoder of this kind the one the D3DX substitute uses.
    static void Install();
};
