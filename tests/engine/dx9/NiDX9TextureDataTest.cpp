// Pixel-format conversions between engine descriptors and Direct3D formats, their names, and the
// texture-format table search by format preferences.
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX9FormatValues.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace d3d = plat::d3d9;
namespace fmt = NiDX9Formats;
using Prefs = NiTexture::FormatPrefs;

TEST(NiDX9TextureDataTest, DescriptorsOfFormatsCarryTheirLayout)
{
    struct Case
    {
        d3d::Format format;
        uint32_t kind;
        uint32_t bits;
        uint32_t redMask;
        uint32_t alphaMask;
    };
    const Case cases[] = {
        {d3d::FMT_A8R8G8B8, NiPixelFormat::FORMAT_RGBA, 32, 0xFF0000, 0xFF000000u},
        {d3d::FMT_X8R8G8B8, NiPixelFormat::FORMAT_RGB, 32, 0xFF0000, 0},
        {d3d::FMT_R5G6B5, NiPixelFormat::FORMAT_RGB, 16, 0xF800, 0},
        {d3d::FMT_A1R5G5B5, NiPixelFormat::FORMAT_RGBA, 16, 0x7C00, 0x8000},
        {d3d::FMT_A4R4G4B4, NiPixelFormat::FORMAT_RGBA, 16, 0x0F00, 0xF000},
        {fmt::A2B10G10R10, NiPixelFormat::FORMAT_RGBA, 32, 0x3FF, 0xC0000000u},
        {d3d::FMT_D24S8, NiPixelFormat::FORMAT_DEPTH_STENCIL, 32, 0, 0},
        {d3d::FMT_D16, NiPixelFormat::FORMAT_DEPTH_STENCIL, 16, 0, 0},
        {d3d::FMT_DXT5, NiPixelFormat::FORMAT_DXT5, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<NiPixelFormat> format(NiDX9TextureData::CreatePixelFormat(c.format));
        EXPECT_EQ(format->GetFormat(), c.kind) << c.format;
        EXPECT_EQ(format->GetBitsPerPixel(), c.bits) << c.format;
        EXPECT_EQ(format->GetMask(NiPixelFormat::COMP_RED), c.redMask) << c.format;
        EXPECT_EQ(format->GetMask(NiPixelFormat::COMP_ALPHA), c.alphaMask) << c.format;
        EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*format), c.format) << c.format;
    }
    const std::unique_ptr<NiPixelFormat> none(NiDX9TextureData::CreatePixelFormat(fmt::YUY2));
    EXPECT_EQ(none->GetFormat(), NiPixelFormat::FORMAT_UNKNOWN);
    EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*none), d3d::FMT_UNKNOWN);
}

TEST(NiDX9TextureDataTest, DescriptorsWithoutAHintConvertByKindAndMasks)
{
    struct Case
    {
        const NiPixelFormat* format;
        d3d::Format expected;
    };
    const Case cases[] = {
        {&NiPixelFormat::BGRA32, d3d::FMT_A8R8G8B8},
        {&NiPixelFormat::RGBA32, d3d::FMT_A8B8G8R8},
        {&NiPixelFormat::BGRX32, d3d::FMT_X8R8G8B8},
        {&NiPixelFormat::B5G6R5, d3d::FMT_R5G6B5},
        {&NiPixelFormat::B5G5R5A1, d3d::FMT_A1R5G5B5},
        {&NiPixelFormat::B4G4R4A4, d3d::FMT_A4R4G4B4},
        {&NiPixelFormat::BGR24, d3d::FMT_R8G8B8},
        {&NiPixelFormat::DXT1, d3d::FMT_DXT1},
        {&NiPixelFormat::PAL8, d3d::FMT_P8},
        {&NiPixelFormat::BUMP16, d3d::FMT_V8U8},
        {&NiPixelFormat::BUMPLUMA32, d3d::FMT_X8L8V8U8},
        {&NiPixelFormat::A8, d3d::FMT_A8},
        {&NiPixelFormat::L8, d3d::FMT_L8},
        {&NiPixelFormat::R32F, d3d::FMT_R32F},
        {&NiPixelFormat::G16R16F, d3d::FMT_G16R16F},
        {&NiPixelFormat::RGBA128F, d3d::FMT_A32B32G32R32F},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NiDX9TextureData::GetD3DFormat(*c.format), c.expected) << c.expected;
    }
}

TEST(NiDX9TextureDataTest, FormatNames)
{
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(d3d::FMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(d3d::FMT_DXT3), "D3DFMT_DXT3");
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(fmt::UYVY), "D3DFMT_UYVY");
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(fmt::CxV8U8), "D3DFMT_CxV8U8");
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(d3d::FMT_UNKNOWN), "UNKNOWN");
    EXPECT_STREQ(NiDX9TextureData::GetFormatName(static_cast<d3d::Format>(12345)), "UNKNOWN");
}

TEST(NiDX9TextureDataTest, TheTableSearchFollowsEachLayoutsPreferenceOrder)
{
    NiPixelFormat descriptors[NiDX9TextureData::kFormatTableSize];
    NiDX9TextureData::FormatTable full = {};
    for (uint32_t i = 0; i < NiDX9TextureData::kFormatTableSize; ++i)
    {
        NiDX9TextureData::CopyPixelFormat(descriptors[i], NiDX9TextureData::GetTableFormat(i));
        full[i] = NiDX9TextureData::GetTableFormat(i) != d3d::FMT_UNKNOWN ? &descriptors[i] : nullptr;
    }
    const auto only = [&](std::initializer_list<uint32_t> present)
    {
        NiDX9TextureData::FormatTable table = {};
        for (const uint32_t index : present)
        {
            table[index] = full[index];
        }
        return std::to_array(table);
    };
    struct Case
    {
        const char* name;
        uint32_t layout;
        uint32_t alpha;
        std::array<const NiPixelFormat*, NiDX9TextureData::kFormatTableSize> table;
        int expected;
    };
    const Case cases[] = {
        {"true colour, no alpha", Prefs::TRUE_COLOR_32, Prefs::NONE, only({0, 1, 2, 3, 4, 5}), 2},
        {"true colour without X8R8G8B8", Prefs::TRUE_COLOR_32, Prefs::NONE, only({0, 1, 3, 4, 5}), 5},
        {"default layout and alpha", Prefs::PIX_DEFAULT, Prefs::ALPHA_DEFAULT, only({1, 2, 5}), 2},
        {"high colour, one-bit alpha", Prefs::HIGH_COLOR_16, Prefs::BINARY, only({3, 4, 5}), 3},
        {"high colour, smooth alpha", Prefs::HIGH_COLOR_16, Prefs::SMOOTH, only({3, 4, 5}), 4},
        {"compressed, smooth alpha", Prefs::COMPRESSED, Prefs::SMOOTH, only({8, 9, 10, 1}), 9},
        {"palettised falls to compressed", Prefs::PALETTIZED_8, Prefs::NONE, only({8, 1}), 8},
        {"palettised falls to high colour", Prefs::PALETTIZED_4, Prefs::SMOOTH, only({4, 5}), 4},
        {"bump map", Prefs::BUMPMAP, Prefs::NONE, only({11, 12}), 11},
        {"bump map with alpha", Prefs::BUMPMAP, Prefs::SMOOTH, only({11, 12}), 12},
        {"bump map falls to true colour", Prefs::BUMPMAP, Prefs::NONE, only({5}), 5},
        {"one channel with alpha", Prefs::SINGLE_COLOR_8, Prefs::SMOOTH, only({14, 15}), 15},
        {"one channel without alpha", Prefs::SINGLE_COLOR_8, Prefs::NONE, only({14, 15}), 14},
        {"16-bit float falls to wider", Prefs::SINGLE_COLOR_16, Prefs::NONE, only({17, 21}), 17},
        {"32-bit float", Prefs::SINGLE_COLOR_32, Prefs::NONE, only({16, 21}), 21},
        {"128-bit colour", Prefs::FLOAT_COLOR_128, Prefs::NONE, only({18}), 18},
        {"nothing fits", Prefs::TRUE_COLOR_32, Prefs::NONE, only({8}), -1},
    };
    for (const Case& c : cases)
    {
        Prefs prefs;
        prefs.m_ePixelLayout = c.layout;
        prefs.m_eAlphaFmt = c.alpha;
        NiDX9TextureData::FormatTable table = {};
        std::copy(c.table.begin(), c.table.end(), table);
        const NiPixelFormat* found = NiDX9TextureData::FindClosestPixelFormat(prefs, table);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : full[c.expected]) << c.name;
    }
}
} // namespace
