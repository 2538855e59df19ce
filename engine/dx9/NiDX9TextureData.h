// The texture side of the renderer's pixel formats: the conversion between the engine's pixel
// descriptors and Direct3D formats, the names of the formats, and the search of a texture-format
// table for a texture's format preferences. The texture data objects build on these.
#pragma once

#include "engine/core/NiTexture.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiPixelFormat;

class NiDX9TextureData
{
public:
    // The renderer's texture-format tables have one entry per engine standard format.
    static constexpr uint32_t kFormatTableSize = 22;
    using FormatTable = const NiPixelFormat* [kFormatTableSize];

    // The Direct3D format of table index i (none for the two palettised slots).
    static plat::d3d9::Format GetTableFormat(uint32_t index);

    // The Direct3D format of an engine descriptor; 0 when it has none.
    static plat::d3d9::Format GetD3DFormat(const NiPixelFormat& format);
    // Fills a descriptor with the layout of a Direct3D format (the engine's no-format descriptor
    // for values without one); the descriptor remembers the format as its renderer hint.
    static void CopyPixelFormat(NiPixelFormat& format, plat::d3d9::Format d3dFormat);
    static NiPixelFormat* CreatePixelFormat(plat::d3d9::Format d3dFormat);
    static const char* GetFormatName(plat::d3d9::Format d3dFormat);

    // The first supported table entry for the preferences, in the preference order of each
    // layout; null when none fits.
    static const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs,
                                                       const FormatTable& table);
};
