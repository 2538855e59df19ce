// How each Direct3D 9 format is stored in OpenGL: internal format, upload format and type, the
// swizzle that gives missing channels their Direct3D values, and what the format may be used for.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

namespace plat::d3d9
{

struct GlFormat
{
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    // GL_RED.. GL_ALPHA, GL_ZERO or GL_ONE per sampled channel r, g, b, a.
    int32_t swizzle[4] = {};
    bool compressed = false;
    bool renderTarget = false;
    bool depth = false;
    bool stencil = false;
    // Whether blending into a target of this format is allowed.
    bool blendable = false;
};

// The storage of a format; null for formats the OpenGL device does not offer.
const GlFormat* FindGlFormat(Format format);

// Bytes of one row (or one row of 4x4 blocks for compressed formats) and of a whole image.
uint32_t GetRowPitch(Format format, uint32_t width);
uint32_t GetRowCount(Format format, uint32_t height);
uint32_t GetImageSize(Format format, uint32_t width, uint32_t height);

} // namespace plat::d3d9
