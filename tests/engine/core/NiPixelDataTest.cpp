// Pixel formats and pixel data: level layouts, masks and comparisons, byte swapping, the old
// stream layout of formats and the checks on stored level tables.
#include "engine/core/NiPixelData.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiStream.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"
#include "tools/datalib/RecordWriter.h"

#include <cstring>

namespace
{
using PixelDataTest = EngineTest;

struct LayoutCase
{
    const char* name;
    uint32_t width;
    uint32_t height;
    const NiPixelFormat* format;
    uint32_t levels;
    uint32_t faces;
    uint32_t expectedLevels;
    uint32_t level0Bytes;
    uint32_t faceBytes;
};

TEST_F(PixelDataTest, LevelLayoutsFollowFormatAndSize)
{
    const LayoutCase cases[] = {
        {"full chain 256x64", 256, 64, &NiPixelFormat::RGBA32, 0, 1, 9, 65536, 87388},
        {"dxt1 10x10", 10, 10, &NiPixelFormat::DXT1, 1, 1, 1, 72, 72},
        {"dxt5 10x10", 10, 10, &NiPixelFormat::DXT5, 1, 1, 1, 144, 144},
        {"4-bit 16x16", 16, 16, &NiPixelFormat::PAL4, 1, 1, 1, 128, 128},
        {"cube 32x32", 32, 32, &NiPixelFormat::RGBA32, 1, 6, 1, 4096, 4096},
        {"rgb24 3x3", 3, 3, &NiPixelFormat::RGB24, 1, 1, 1, 27, 27},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiPixelDataPtr pixels = new NiPixelData(c.width, c.height, *c.format, c.levels, c.faces);
        ASSERT_TRUE(pixels->IsValid());
        EXPECT_EQ(pixels->GetNumMipmapLevels(), c.expectedLevels);
        EXPECT_EQ(pixels->GetSizeInBytes(0), c.level0Bytes);
        EXPECT_EQ(pixels->GetFaceSizeInBytes(), c.faceBytes);
        EXPECT_EQ(pixels->GetTotalSizeInBytes(), c.faceBytes * c.faces);
    }
}

TEST_F(PixelDataTest, FullChainHalvesEachSideDownToOne)
{
    NiPixelDataPtr pixels = new NiPixelData(256, 64, NiPixelFormat::RGBA32, 0);
    ASSERT_EQ(pixels->GetNumMipmapLevels(), 9u);
    EXPECT_EQ(pixels->GetWidth(6), 4u);
    EXPECT_EQ(pixels->GetHeight(6), 1u);
    EXPECT_EQ(pixels->GetWidth(8), 1u);
    EXPECT_EQ(pixels->GetHeight(8), 1u);
    EXPECT_EQ(pixels->GetOffsetInBytes(1), 65536u);
}

TEST_F(PixelDataTest, AddressesOfFacesLevelsAndPixels)
{
    NiPixelDataPtr cube = new NiPixelData(32, 32, NiPixelFormat::RGBA32, 1, 6);
    EXPECT_EQ(cube->GetPixels(0, 5) - cube->GetPixels(0, 0), 20480);
    EXPECT_EQ(cube->GetPixelAddress(3, 2, 0, 1) - cube->GetPixels(0, 0), 4096 + (3 + 2 * 32) * 4);
    EXPECT_EQ(cube->GetPixelAddress(32, 0), nullptr);
    NiPixelDataPtr dxt = new NiPixelData(10, 10, NiPixelFormat::DXT1);
    EXPECT_EQ(dxt->GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(dxt->GetPixelStride(), 0u);
}

TEST_F(PixelDataTest, LayoutsBeyondFifteenLevelsOrWithoutSizeAreRefused)
{
    EXPECT_EQ(NiPixelData::ComputeMipmapLevels(0, 5), 0u);
    EXPECT_EQ(NiPixelData::ComputeMipmapLevels(16384, 1), 15u);
    EXPECT_EQ(NiPixelData::ComputeMipmapLevels(32768, 1), 16u);
    EXPECT_FALSE(NiPixelDataPtr(new NiPixelData(32768, 1, NiPixelFormat::RGB24, 0))->IsValid());
    EXPECT_FALSE(NiPixelDataPtr(new NiPixelData(4, 4, NiPixelFormat::RGB24, 16))->IsValid());
    EXPECT_FALSE(NiPixelDataPtr(new NiPixelData(0, 4, NiPixelFormat::RGB24))->IsValid());
    EXPECT_FALSE(NiPixelDataPtr(new NiPixelData(4, 4, NiPixelFormat::RGB24, 1, 7))->IsValid());
    EXPECT_TRUE(NiPixelDataPtr(new NiPixelData(16384, 1, NiPixelFormat::RGB24, 0))->IsValid());
}

TEST_F(PixelDataTest, MasksAndShiftsOfLittleAndBigEndianFormats)
{
    EXPECT_EQ(NiPixelFormat::B5G6R5.GetMask(NiPixelFormat::COMP_RED), 0xF800u);
    EXPECT_EQ(NiPixelFormat::B5G6R5.GetMask(NiPixelFormat::COMP_GREEN), 0x07E0u);
    EXPECT_EQ(NiPixelFormat::B5G6R5.GetShift(NiPixelFormat::COMP_RED), 11u);
    EXPECT_EQ(NiPixelFormat::ARGB32.GetMask(NiPixelFormat::COMP_ALPHA), 0xFFu);
    EXPECT_EQ(NiPixelFormat::RGB24.GetMask(NiPixelFormat::COMP_ALPHA), 0u);
    NiPixelFormat big = NiPixelFormat::BGRA32;
    big.SetLittleEndian(false);
    EXPECT_EQ(big.GetMask(NiPixelFormat::COMP_BLUE), 0xFF000000u);
    EXPECT_EQ(big.GetShift(NiPixelFormat::COMP_BLUE), 24u);
    EXPECT_EQ(NiPixelFormat::RGBA32.GetNumComponents(), 4u);
    EXPECT_EQ(NiPixelFormat::BUMP16.GetNumComponents(), 2u);
    EXPECT_EQ(NiPixelFormat::RGBA128F.GetBitsPerPixel(), 128u);
}

TEST_F(PixelDataTest, FormatFromMasksOrdersColoursByMask)
{
    const NiPixelFormat bgr = NiPixelFormat::FromMasks(24, 0xFF0000, 0xFF00, 0xFF, 0);
    EXPECT_EQ(bgr, NiPixelFormat::BGR24);
    const NiPixelFormat rgba = NiPixelFormat::FromMasks(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    EXPECT_EQ(rgba, NiPixelFormat::RGBA32);
    const NiPixelFormat x1r5g5b5 = NiPixelFormat::FromMasks(16, 0x7C00, 0x3E0, 0x1F, 0);
    EXPECT_EQ(x1r5g5b5.GetFormat(), NiPixelFormat::FORMAT_RGB);
    EXPECT_EQ(x1r5g5b5.GetMask(NiPixelFormat::COMP_RED), 0x7C00u);
}

TEST_F(PixelDataTest, EqualityIgnoresAnyHintAndSrgbButNotByteOrder)
{
    NiPixelFormat a = NiPixelFormat::RGBA32;
    NiPixelFormat b = NiPixelFormat::RGBA32;
    b.SetRendererHint(7);
    EXPECT_TRUE(a == b);
    a.SetRendererHint(3);
    EXPECT_TRUE(a != b);
    b = NiPixelFormat::RGBA32;
    b.SetSRGBSpace(true);
    EXPECT_TRUE(NiPixelFormat::RGBA32 == b);
    EXPECT_FALSE(NiPixelFormat::RGBA32.IsEqualIgnoringByteOrder(b));
    EXPECT_TRUE(NiPixelFormat::RGBA64F.IsEqualIgnoringByteOrder(NiPixelFormat::RGBA64F_BE));
    EXPECT_TRUE(NiPixelFormat::RGBA64F != NiPixelFormat::RGBA64F_BE);
    EXPECT_TRUE(NiPixelFormat::B5G5R5A1 == NiPixelFormat::BGRA16);
}

TEST_F(PixelDataTest, SwapEndianReversesUnitsOfTheComponentSize)
{
    NiPixelDataPtr half = new NiPixelData(1, 1, NiPixelFormat::RGBA64F);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(half->GetPixels(), bytes, 8);
    ASSERT_TRUE(half->SwapEndian());
    const uint8_t swapped[8] = {2, 1, 4, 3, 6, 5, 8, 7};
    EXPECT_EQ(std::memcmp(half->GetPixels(), swapped, 8), 0);
    EXPECT_FALSE(half->GetPixelFormat().GetLittleEndian());

    NiPixelDataPtr sixteen = new NiPixelData(2, 1, NiPixelFormat::B5G6R5);
    std::memcpy(sixteen->GetPixels(), bytes, 4);
    ASSERT_TRUE(sixteen->SwapEndian());
    EXPECT_EQ(sixteen->GetPixels()[0], 2);

    NiPixelDataPtr bytesOnly = new NiPixelData(2, 2, NiPixelFormat::BGRA32);
    EXPECT_FALSE(bytesOnly->SwapEndian());
    EXPECT_TRUE(bytesOnly->GetPixelFormat().GetLittleEndian());
}

TEST_F(PixelDataTest, CopyHasItsOwnPixelsAndPalette)
{
    NiPixelDataPtr source = new NiPixelData(4, 4, NiPixelFormat::PAL8);
    source->GetPixels()[5] = 9;
    source->SetPalette(new NiPalette(256, false));
    NiPixelDataPtr copy = new NiPixelData(*source);
    EXPECT_TRUE(copy->IsEqual(source));
    EXPECT_NE(copy->GetPalette(), source->GetPalette());
    EXPECT_NE(copy->GetPixels(), source->GetPixels());
    copy->GetPixels()[5] = 10;
    EXPECT_FALSE(copy->IsEqual(source));
}

TEST_F(PixelDataTest, StreamRoundTripKeepsLayoutPixelsAndPalette)
{
    NiPixelDataPtr source = new NiPixelData(8, 4, NiPixelFormat::RGBA32, 0, 6);
    for (uint32_t i = 0; i < source->GetTotalSizeInBytes(); ++i)
    {
        source->GetPixels()[i] = static_cast<uint8_t>(i * 7);
    }
    NiPalette::PaletteEntry entries[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    source->SetPalette(new NiPalette(2, true, entries));
    const std::vector<uint8_t> bytes = niftest::SaveScene({source});
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    auto* loaded = NiDynamicCast(NiPixelData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(source));
    EXPECT_EQ(loaded->GetNumFaces(), 6u);
    ASSERT_NE(loaded->GetPalette(), nullptr);
    EXPECT_EQ(loaded->GetPalette()->GetEntries()[1].m_ucBlue, 7);
}

// A 10.2.0.0 file with one pixel-data object in the old format layout.
std::vector<uint8_t> OldPixelDataFile(uint32_t format, uint32_t bits, const uint32_t (&masks)[4],
                                      uint32_t width, uint32_t height, uint32_t storedOffsetEnd)
{
    niftest::NifBytes nif;
    nif.Header(0x0A020000, 1).U16(1).Text("NiPixelData").U16(0).U32(0);
    nif.U32(format).U32(masks[0]).U32(masks[1]).U32(masks[2]).U32(masks[3]).U32(bits).U32(0).U32(0).U32(0);
    nif.U32(0xFFFFFFFF).U32(1).U32(bits / 8);
    nif.U32(width).U32(height).U32(0).U32(storedOffsetEnd);
    const uint32_t size = width * height * bits / 8;
    nif.Bytes(std::vector<uint8_t>(size, 0xAB));
    nif.U32(1).U32(0);
    return nif.Get();
}

TEST_F(PixelDataTest, OldFormatLayoutsMapOntoTheConstantFormats)
{
    struct Case
    {
        uint32_t format;
        uint32_t bits;
        uint32_t masks[4];
        const NiPixelFormat* expected;
    };
    const Case cases[] = {
        {1, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, &NiPixelFormat::BGRA32},
        {1, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, &NiPixelFormat::RGBA32},
        {0, 16, {0xF800, 0x07E0, 0x001F, 0}, &NiPixelFormat::B5G6R5},
        {0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, &NiPixelFormat::BGR24},
        {1, 16, {0xF00, 0xF0, 0xF, 0xF000}, &NiPixelFormat::B4G4R4A4},
        {2, 8, {0, 0, 0, 0}, &NiPixelFormat::PAL8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected->GetBitsPerPixel());
        const auto bytes = OldPixelDataFile(c.format, c.bits, c.masks, 2, 2, 2 * 2 * c.bits / 8);
        NiStream stream;
        ASSERT_TRUE(
            stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
        auto* pixels = NiDynamicCast(NiPixelData, stream.GetObjectAt(0));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->GetPixelFormat(), *c.expected);
        EXPECT_EQ(pixels->GetPixels()[3], 0xAB);
    }
    const uint32_t odd[4] = {0x7, 0x38, 0xC0, 0};
    const auto bytes = OldPixelDataFile(0, 8, odd, 2, 2, 4);
    NiStream stream;
    ASSERT_TRUE(
        stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(NiDynamicCast(NiPixelData, stream.GetObjectAt(0))->GetPixelFormat().GetFormat(),
              NiPixelFormat::FORMAT_UNKNOWN);
}

TEST_F(PixelDataTest, StoredTablesThatDisagreeWithTheLayoutFailTheLoad)
{
    const uint32_t masks[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    const auto wrongEnd = OldPixelDataFile(1, 32, masks, 2, 2, 4000);
    NiStream stream;
    EXPECT_FALSE(
        stream.Load(reinterpret_cast<const char*>(wrongEnd.data()), static_cast<uint32_t>(wrongEnd.size())));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);

    // Sixteen levels cannot be held by the level tables.
    niftest::NifBytes nif;
    nif.Header(0x0A020000, 1).U16(1).Text("NiPixelData").U16(0).U32(0);
    nif.U32(1).U32(0xFF).U32(0xFF00).U32(0xFF0000).U32(0xFF000000).U32(32).U32(0).U32(0).U32(0);
    nif.U32(0xFFFFFFFF).U32(16).U32(4);
    for (int i = 0; i < 16 * 3 + 1; ++i)
    {
        nif.U32(1);
    }
    NiStream second;
    EXPECT_FALSE(
        second.Load(reinterpret_cast<const char*>(nif.Get().data()), static_cast<uint32_t>(nif.Size())));
}

TEST_F(PixelDataTest, ViewerLinesGiveSizes)
{
    NiPixelDataPtr pixels = new NiPixelData(4, 2, NiPixelFormat::RGB24, 1, 1);
    NiViewerStringsArray strings;
    pixels->GetViewerStrings(&strings);
    bool found = false;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        found = found || std::strcmp(strings.GetAt(i), "FaceSizeInBytes = 24") == 0;
        NiFree(strings.GetAt(i));
    }
    EXPECT_TRUE(found);
}
} // namespace
