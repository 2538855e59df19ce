// The texture half of our D3DX 9 substitute: image information and textures from BMP, TGA and DDS
// files in memory (decoded by the installed ImageDecoder), and surfaces saved as PNG or JPEG.
// Textures are made in the managed pool, in the file's format, at the file's size, with the file's
// mip chain or else a box-filtered full chain.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ImageDecoder.h"

#include <cstdint>

namespace plat::d3dx
{

Result D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* info);
Result D3DXCreateTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                         d3d9::Texture** texture);
Result D3DXCreateCubeTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                             d3d9::CubeTexture** texture);
Result D3DXCreateVolumeTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                               d3d9::VolumeTexture** texture);

// D3DX_DEFAULT: take the value from the file.
constexpr uint32_t kD3DXDefault = 0xFFFFFFFFu;

// A texture of the given size, level count, usage, format and pool. The substitute makes the
// file's own format (`format` FMT_UNKNOWN or kD3DXDefault) or that format named explicitly, at the
// file's size (0 or kD3DXDefault) or the size of one of its box-filtered halvings; other sizes and
// formats, filters other than the default and a colour key are refused with kErrorInvalidCall.
// Scratch textures live in system memory. `info` (optional) receives the file's description.
Result D3DXCreateTextureFromFileInMemoryEx(d3d9::Device* device, const void* data, uint32_t size,
                                           uint32_t width, uint32_t height, uint32_t mipLevels,
                                           uint32_t usage, d3d9::Format format, d3d9::Pool pool,
                                           uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                           ImageInfo* info, const void* palette, d3d9::Texture** texture);

// Writes the surface (or the part `rect` names) as PNG (with alpha when the format has it) or
// JPEG; other file formats are refused. `palette` must be null.
Result D3DXSaveSurfaceToFileA(const char* path, ImageFileFormat format, d3d9::Surface* surface,
                              const void* palette, const d3d9::Rect* rect);

} // namespace plat::d3dx
