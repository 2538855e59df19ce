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

// Writes the surface (or the part `rect` names) as PNG (with alpha when the format has it) or
// JPEG; other file formats are refused. `palette` must be null.
Result D3DXSaveSurfaceToFileA(const char* path, ImageFileFormat format, d3d9::Surface* surface,
                              const void* palette, const d3d9::Rect* rect);

} // namespace plat::d3dx
