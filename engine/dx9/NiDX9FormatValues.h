// Direct3D 9 format values the renderer names but the substitute's own list does not carry: the
// renderer only compares and converts them, it never asks the device to store them.
#pragma once

#include "platform/d3d9/D3D9Types.h"

namespace NiDX9Formats
{
using plat::d3d9::Format;
using plat::d3d9::MakeFourCC;

constexpr Format R3G3B2 = static_cast<Format>(27);
constexpr Format A8R3G3B2 = static_cast<Format>(29);
constexpr Format A2B10G10R10 = static_cast<Format>(31);
constexpr Format X8B8G8R8 = static_cast<Format>(33);
constexpr Format A2R10G10B10 = static_cast<Format>(35);
constexpr Format A8P8 = static_cast<Format>(40);
constexpr Format A4L4 = static_cast<Format>(52);
constexpr Format Q8W8V8U8 = static_cast<Format>(63);
constexpr Format V16U16 = static_cast<Format>(64);
constexpr Format A2W10V10U10 = static_cast<Format>(67);
constexpr Format L16 = static_cast<Format>(81);
constexpr Format D32F_LOCKABLE = static_cast<Format>(82);
constexpr Format Q16W16V16U16 = static_cast<Format>(110);
constexpr Format CxV8U8 = static_cast<Format>(117);
constexpr Format UYVY = static_cast<Format>(MakeFourCC('U', 'Y', 'V', 'Y'));
constexpr Format YUY2 = static_cast<Format>(MakeFourCC('Y', 'U', 'Y', '2'));
constexpr Format R8G8_B8G8 = static_cast<Format>(MakeFourCC('R', 'G', 'B', 'G'));
constexpr Format G8R8_G8B8 = static_cast<Format>(MakeFourCC('G', 'R', 'G', 'B'));
constexpr Format DXT2 = static_cast<Format>(MakeFourCC('D', 'X', 'T', '2'));
constexpr Format DXT4 = static_cast<Format>(MakeFourCC('D', 'X', 'T', '4'));
constexpr Format MULTI2_ARGB8 = static_cast<Format>(MakeFourCC('M', 'E', 'T', '1'));
} // namespace NiDX9Formats
