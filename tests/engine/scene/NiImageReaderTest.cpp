// Image readers against files written by the test image writer, decoded pixel by pixel, and
// against malformed files, which every reader refuses.
#include "engine/core/NiMemStream.h"
#include "engine/core/NiPalette.h"
#include "engine/scene/NiBMPReader.h"
#include "engine/scene/NiDDSReader.h"
#include "engine/scene/NiSGIReader.h"
#include "engine/scene/NiTGAReader.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/ImageWriter.h"

#include <climits>

namespace
{
using namespace imagetest;
using ImageReaderTest = EngineTest;

NiPixelDataPtr Read(NiImageReader& reader, const std::vector<uint8_t>& bytes, NiPixelData* existing = nullptr)
{
    NiMemStream memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return reader.ReadFile(memory, existing);
}

Rgba PixelAt(const NiPixelData& pixels, uint32_t x, uint32_t y, uint32_t level = 0, uint32_t face = 0)
{
    const uint8_t* p = pixels.GetPixels(level, face) +
                       (static_cast<size_t>(y) * pixels.GetWidth(level) + x) * pixels.GetPixelStride();
    return Rgba{p[0], p[1], p[2], pixels.GetPixelStride() == 4 ? p[3] : uint8_t{255}};
}

// Every pixel of the decoded level against the image; alpha only when the format has it.
void ExpectPixels(const NiPixelData& pixels, const Image& image, bool alpha)
{
    ASSERT_EQ(pixels.GetWidth(), image.width);
    ASSERT_EQ(pixels.GetHeight(), image.height);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            Rgba expected = image.At(x, y);
            if (!alpha)
            {
                expected.a = 255;
            }
            ASSERT_EQ(PixelAt(pixels, x, y), expected) << x << "," << y;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// BMP

TEST_F(ImageReaderTest, BmpTrueColourRowOrdersAndDepths)
{
    NiBMPReader reader;
    EXPECT_TRUE(reader.CanReadFile(".BMP"));
    EXPECT_FALSE(reader.CanReadFile(".tga"));
    const Image image = MakePattern(7, 5, 1);
    for (bool topDown : {false, true})
    {
        for (uint32_t bits : {24u, 32u})
        {
            SCOPED_TRACE(bits + (topDown ? 1000 : 0));
            NiPixelDataPtr pixels = Read(reader, WriteBmp(image, {bits, topDown}));
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(pixels->GetPixelFormat(), bits == 24 ? NiPixelFormat::RGB24 : NiPixelFormat::RGBA32);
            ExpectPixels(*pixels, image, bits == 32);
        }
    }
}

TEST_F(ImageReaderTest, BmpPalettizedBecomesPal8WithAnOpaquePalette)
{
    NiBMPReader reader;
    for (uint32_t bits : {4u, 8u})
    {
        SCOPED_TRACE(bits);
        const IndexedImage image = MakeIndexedPattern(5, 3, bits == 4 ? 16 : 200, 2);
        BmpOptions options{bits, false};
        options.colorsUsed = bits == 4 ? 0 : 200;
        NiPixelDataPtr pixels = Read(reader, WriteBmp(image, options));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->GetPixelFormat(), NiPixelFormat::PAL8);
        ASSERT_NE(pixels->GetPalette(), nullptr);
        EXPECT_EQ(pixels->GetPalette()->GetNumEntries(), 256u);
        EXPECT_FALSE(pixels->GetPalette()->GetHasAlpha());
        for (uint32_t y = 0; y < 3; ++y)
        {
            for (uint32_t x = 0; x < 5; ++x)
            {
                const uint8_t index = pixels->GetPixels()[y * 5 + x];
                ASSERT_EQ(index, image.At(x, y));
                const NiPalette::PaletteEntry& e = pixels->GetPalette()->GetEntries()[index];
                EXPECT_EQ(e.m_ucRed, image.palette[index].r);
                EXPECT_EQ(e.m_ucBlue, image.palette[index].b);
                EXPECT_EQ(e.m_ucAlpha, 255);
            }
        }
    }
}

TEST_F(ImageReaderTest, BmpDeclaringMoreThan256ColoursKeepsTheFirst256)
{
    NiBMPReader reader;
    const IndexedImage image = MakeIndexedPattern(4, 4, 256, 3);
    BmpOptions options{8, true};
    options.colorsUsed = 300;
    NiPixelDataPtr pixels = Read(reader, WriteBmp(image, options));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetPalette()->GetNumEntries(), 256u);
    EXPECT_EQ(pixels->GetPalette()->GetEntries()[255].m_ucRed, image.palette[255].r);
    EXPECT_EQ(pixels->GetPixels()[5], image.At(1, 1));
}

TEST_F(ImageReaderTest, MalformedBmpFilesAreRefused)
{
    NiBMPReader reader;
    const Image image = MakePattern(6, 4, 4);
    const auto good = WriteBmp(image, {24, false});
    auto badMagic = good;
    badMagic[0] = 'X';
    auto rle = WriteBmp(image, BmpOptions{8, false, 0, -1, 1});
    auto minHeight = good;
    const uint32_t intMin = static_cast<uint32_t>(INT_MIN);
    for (int i = 0; i < 4; ++i)
        minHeight[22 + i] = static_cast<uint8_t>(intMin >> (8 * i));
    auto zeroWidth = good;
    for (int i = 0; i < 4; ++i)
        zeroWidth[18 + i] = 0;
    auto depth16 = good;
    depth16[28] = 16;
    auto hugeColours = WriteBmp(MakeIndexedPattern(2, 2, 4, 1), BmpOptions{8, false, 0x40000000, 4});
    const std::vector<std::vector<uint8_t>> bad = {badMagic,
                                                   rle,
                                                   minHeight,
                                                   zeroWidth,
                                                   depth16,
                                                   hugeColours,
                                                   std::vector<uint8_t>(good.begin(), good.end() - 1),
                                                   std::vector<uint8_t>(good.begin(), good.begin() + 30)};
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(reader, bad[i]), nullptr);
    }
}

TEST_F(ImageReaderTest, ExistingPixelDataOfTheSameSizeAndFormatIsRefilled)
{
    NiBMPReader reader;
    const Image image = MakePattern(4, 4, 9);
    NiPixelDataPtr existing = new NiPixelData(4, 4, NiPixelFormat::RGB24);
    NiPixelDataPtr pixels = Read(reader, WriteBmp(image, {24, false}), existing);
    EXPECT_EQ(pixels, existing);
    ExpectPixels(*existing, image, false);
    NiPixelDataPtr other = new NiPixelData(4, 4, NiPixelFormat::RGBA32);
    EXPECT_NE(Read(reader, WriteBmp(image, {24, false}), other), other);
}

// ---------------------------------------------------------------------------------------------
// TGA

TEST_F(ImageReaderTest, TgaTrueColourInEveryDepthOrderAndPacking)
{
    NiTGAReader reader;
    EXPECT_TRUE(reader.CanReadFile(".TARGA"));
    for (bool runs : {false, true})
    {
        const Image image = MakePattern(9, 6, 5, runs);
        for (uint8_t depth : {uint8_t{16}, uint8_t{24}, uint8_t{32}})
        {
            for (bool topDown : {false, true})
            {
                for (bool runLength : {false, true})
                {
                    SCOPED_TRACE(std::to_string(depth) + (topDown ? " top" : " bottom") +
                                 (runLength ? " rle" : " raw") + (runs ? " runs" : ""));
                    TgaOptions options;
                    options.depth = depth;
                    options.topDown = topDown;
                    options.runLength = runLength;
                    options.idLength = 3;
                    NiPixelDataPtr pixels = Read(reader, WriteTgaTrueColor(image, options));
                    ASSERT_NE(pixels, nullptr);
                    if (depth == 16)
                    {
                        Image expected = image;
                        for (Rgba& c : expected.pixels)
                        {
                            c = Rgba{static_cast<uint8_t>(c.r & 0xF8), static_cast<uint8_t>(c.g & 0xF8),
                                     static_cast<uint8_t>(c.b & 0xF8), 255};
                        }
                        ExpectPixels(*pixels, expected, false);
                    }
                    else
                    {
                        ExpectPixels(*pixels, image, depth == 32);
                    }
                }
            }
        }
    }
}

TEST_F(ImageReaderTest, TgaRunPacketMayContinueIntoTheNextRow)
{
    // One run of eight pixels covers both rows of a 4 x 2 image.
    std::vector<uint8_t> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0x20};
    bytes.insert(bytes.end(), {0x87, 10, 20, 30});
    NiTGAReader reader;
    NiPixelDataPtr pixels = Read(reader, bytes);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelAt(*pixels, 3, 1), (Rgba{30, 20, 10, 255}));
    // A packet running past the last pixel writes nothing beyond the image.
    bytes[bytes.size() - 4] = 0xFF;
    pixels = Read(reader, bytes);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetSizeInBytes(), 24u);
}

TEST_F(ImageReaderTest, TgaGreyCopiesIntoAllThreeChannels)
{
    NiTGAReader reader;
    const Image image = MakePattern(5, 5, 6);
    for (bool runLength : {false, true})
    {
        NiPixelDataPtr pixels = Read(reader, WriteTgaGrey(image, TgaOptions{runLength}));
        ASSERT_NE(pixels, nullptr);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 5; ++x)
            {
                const uint8_t grey = image.At(x, y).r;
                ASSERT_EQ(PixelAt(*pixels, x, y), (Rgba{grey, grey, grey, 255}));
            }
    }
}

TEST_F(ImageReaderTest, TgaColourMappedIndicesLessTheFirstEntry)
{
    NiTGAReader reader;
    struct Case
    {
        uint8_t depth;
        uint32_t entries;
        uint8_t entrySize;
        const NiPixelFormat* format;
    };
    const Case cases[] = {
        {8, 200, 24, &NiPixelFormat::PAL8},   {8, 50, 32, &NiPixelFormat::PALA8},
        {8, 16, 24, &NiPixelFormat::PAL8},    {4, 16, 24, &NiPixelFormat::PAL4},
        {4, 12, 32, &NiPixelFormat::PALA4},   {16, 300, 24, &NiPixelFormat::RGB24},
        {16, 40, 32, &NiPixelFormat::RGBA32},
    };
    for (const Case& c : cases)
    {
        for (bool runLength : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.entries) +
                         (runLength ? " rle" : ""));
            IndexedImage image = MakeIndexedPattern(6, 4, std::min(c.entries, 256u), 7);
            while (image.palette.size() < c.entries)
                image.palette.push_back(Rgba{1, 2, 3, 4});
            TgaOptions options;
            options.depth = c.depth;
            options.colorMapEntrySize = c.entrySize;
            options.colorMapFirst = c.depth == 4 ? 0 : 10;
            options.runLength = runLength;
            NiPixelDataPtr pixels = Read(reader, WriteTgaMapped(image, options));
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(pixels->GetPixelFormat(), *c.format);
            for (uint32_t y = 0; y < 4; ++y)
            {
                for (uint32_t x = 0; x < 6; ++x)
                {
                    const uint8_t index = image.At(x, y);
                    Rgba expected = image.palette[index];
                    if (c.entrySize != 32)
                        expected.a = 255;
                    if (c.format->IsPalettized())
                    {
                        const uint32_t p = y * 6 + x;
                        const uint8_t stored = c.depth == 4
                                                   ? ((p & 1) == 0 ? pixels->GetPixels()[p / 2] >> 4
                                                                   : pixels->GetPixels()[p / 2] & 0x0F)
                                                   : pixels->GetPixels()[p];
                        ASSERT_EQ(stored, index);
                        const NiPalette::PaletteEntry& e = pixels->GetPalette()->GetEntries()[stored];
                        ASSERT_EQ((Rgba{e.m_ucRed, e.m_ucGreen, e.m_ucBlue, e.m_ucAlpha}), expected);
                    }
                    else
                    {
                        ASSERT_EQ(PixelAt(*pixels, x, y), expected);
                    }
                }
            }
            if (c.format->IsPalettized())
            {
                EXPECT_EQ(pixels->GetPalette()->GetNumEntries(), c.entries);
                EXPECT_EQ(pixels->GetPalette()->GetHasAlpha(), c.entrySize == 32);
            }
        }
    }
}

TEST_F(ImageReaderTest, MalformedTgaFilesAreRefused)
{
    NiTGAReader reader;
    IndexedImage image = MakeIndexedPattern(4, 4, 20, 1);
    TgaOptions mapped;
    mapped.depth = 8;
    mapped.colorMapFirst = 10;
    const auto good = WriteTgaMapped(image, mapped);
    ASSERT_NE(Read(reader, good), nullptr);
    auto indexBelowFirst = good;
    indexBelowFirst.back() = 3;
    auto indexPastMap = good;
    indexPastMap.back() = 40;
    auto noMap = good;
    noMap[1] = 0;
    auto hugeMap = good;
    hugeMap[5] = 0xFF;
    hugeMap[6] = 0x3F;
    auto badType = good;
    badType[2] = 4;
    auto zeroWidth = good;
    zeroWidth[12] = zeroWidth[13] = 0;
    auto truecolour = WriteTgaTrueColor(MakePattern(8, 8, 2), TgaOptions{true});
    const std::vector<std::vector<uint8_t>> bad = {
        indexBelowFirst,
        indexPastMap,
        noMap,
        hugeMap,
        badType,
        zeroWidth,
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        std::vector<uint8_t>(truecolour.begin(), truecolour.end() - 2),
        std::vector<uint8_t>(good.begin(), good.begin() + 10)};
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(reader, bad[i]), nullptr);
    }
}

// Rows a ReadBGRA target handed out: the image's rows `pitch` bytes apart, the bytes past each
// row's texels left at their fill so that a write beyond the width shows.
struct BgraRows
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    NiPixelFormat format;
    int calls = 0;
};

bool ReadBgra(NiTGAReader& reader, const std::vector<uint8_t>& file, BgraRows& rows, bool giveRows = true)
{
    NiMemStream memory(file.data(), static_cast<uint32_t>(file.size()));
    return reader.ReadBGRA(memory,
                           [&](uint32_t width, uint32_t height, const NiPixelFormat& format, uint32_t& pitch)
                           {
                               ++rows.calls;
                               rows.width = width;
                               rows.height = height;
                               rows.format = format;
                               rows.pitch = width * 4 + 12;
                               rows.bytes.assign(static_cast<size_t>(rows.pitch) * height, 0xA5);
                               pitch = rows.pitch;
                               return giveRows ? rows.bytes.data() : nullptr;
                           });
}

// Every true-colour and grey file gives, through ReadBGRA, ReadFile's texels with red and blue
// traded and alpha 255 where ReadFile's format has none, in rows of the target's pitch.
TEST_F(ImageReaderTest, TgaBgraRowsHoldTheReadersTexelsInDirect3DOrder)
{
    NiTGAReader reader;
    const Image image = MakePattern(9, 6, 8, true);
    struct Case
    {
        uint8_t depth;
        bool grey;
        bool topDown;
        bool runLength;
    };
    std::vector<Case> cases;
    for (uint8_t depth : {uint8_t{15}, uint8_t{16}, uint8_t{24}, uint8_t{32}})
        for (bool topDown : {false, true})
            for (bool runLength : {false, true})
                cases.push_back({depth, false, topDown, runLength});
    cases.push_back({8, true, false, false});
    cases.push_back({8, true, true, true});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.depth) + (c.grey ? " grey" : "") + (c.topDown ? " top" : " bottom") +
                     (c.runLength ? " rle" : " raw"));
        TgaOptions options;
        options.depth = c.depth;
        options.topDown = c.topDown;
        options.runLength = c.runLength;
        options.idLength = 2;
        const std::vector<uint8_t> file =
            c.grey ? WriteTgaGrey(image, options) : WriteTgaTrueColor(image, options);
        const NiPixelDataPtr pixels = Read(reader, file);
        ASSERT_NE(pixels, nullptr);
        BgraRows rows;
        ASSERT_TRUE(ReadBgra(reader, file, rows));
        EXPECT_EQ(rows.calls, 1);
        EXPECT_EQ(rows.format, pixels->GetPixelFormat());
        ASSERT_EQ(rows.width, image.width);
        ASSERT_EQ(rows.height, image.height);
        for (uint32_t y = 0; y < image.height; ++y)
        {
            const uint8_t* row = rows.bytes.data() + static_cast<size_t>(y) * rows.pitch;
            for (uint32_t x = 0; x < image.width; ++x)
            {
                const Rgba want = PixelAt(*pixels, x, y);
                const uint8_t* got = row + x * 4;
                ASSERT_EQ((Rgba{got[2], got[1], got[0], got[3]}), want) << x << "," << y;
            }
            for (uint32_t i = image.width * 4; i < rows.pitch; ++i)
            {
                ASSERT_EQ(row[i], 0xA5) << "past row " << y;
            }
        }
    }
}

TEST_F(ImageReaderTest, TgaBgraRowsAreRefusedForMappedMalformedAndUngivenTargets)
{
    NiTGAReader reader;
    TgaOptions mappedOptions;
    mappedOptions.depth = 16;
    mappedOptions.colorMapEntrySize = 32;
    const std::vector<uint8_t> mapped = WriteTgaMapped(MakeIndexedPattern(4, 4, 30, 2), mappedOptions);
    ASSERT_NE(Read(reader, mapped), nullptr);
    BgraRows rows;
    // A colour-mapped file is not read this way; the target is never asked.
    EXPECT_FALSE(ReadBgra(reader, mapped, rows));
    EXPECT_EQ(rows.calls, 0);

    TgaOptions runs;
    runs.depth = 32;
    runs.runLength = true;
    const std::vector<uint8_t> good = WriteTgaTrueColor(MakePattern(8, 8, 3), runs);
    ASSERT_TRUE(ReadBgra(reader, good, rows));
    // Without rows from the target nothing is read.
    rows = BgraRows{};
    EXPECT_FALSE(ReadBgra(reader, good, rows, false));
    EXPECT_EQ(rows.calls, 1);
    // Packets cut short are found only while the rows are written: the target has been asked.
    rows = BgraRows{};
    EXPECT_FALSE(ReadBgra(reader, std::vector<uint8_t>(good.begin(), good.end() - 3), rows));
    EXPECT_EQ(rows.calls, 1);
    // Raw pixels cut short are refused before the target is asked, as is a broken header.
    TgaOptions raw;
    raw.depth = 24;
    const std::vector<uint8_t> plain = WriteTgaTrueColor(MakePattern(8, 8, 3), raw);
    auto badType = plain;
    badType[2] = 4;
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>(plain.begin(), plain.end() - 1), badType})
    {
        rows = BgraRows{};
        EXPECT_FALSE(ReadBgra(reader, bad, rows));
        EXPECT_EQ(rows.calls, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// SGI

TEST_F(ImageReaderTest, SgiChannelsStorageAndSampleSizes)
{
    NiSGIReader reader;
    EXPECT_TRUE(reader.CanReadFile(".inta"));
    const Image image = MakePattern(11, 7, 8, true);
    for (uint32_t channels : {1u, 2u, 3u, 4u})
    {
        for (bool runLength : {false, true})
        {
            for (uint32_t bpc : {1u, 2u})
            {
                SCOPED_TRACE(std::to_string(channels) + (runLength ? " rle " : " raw ") +
                             std::to_string(bpc));
                NiPixelDataPtr pixels = Read(reader, WriteSgi(image, SgiOptions{channels, runLength, bpc}));
                ASSERT_NE(pixels, nullptr);
                const bool alpha = channels == 2 || channels == 4;
                EXPECT_EQ(pixels->GetPixelFormat(), alpha ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24);
                Image expected = image;
                for (Rgba& c : expected.pixels)
                {
                    if (channels <= 2)
                        c.g = c.b = c.r;
                    if (!alpha)
                        c.a = 255;
                }
                ExpectPixels(*pixels, expected, alpha);
            }
        }
    }
}

TEST_F(ImageReaderTest, SgiRowWithoutTerminatorStopsAfterTheWidth)
{
    NiSGIReader reader;
    const Image image = MakePattern(6, 3, 2, true);
    SgiOptions options{3, true};
    options.omitRowTerminator = true;
    NiPixelDataPtr pixels = Read(reader, WriteSgi(image, options));
    ASSERT_NE(pixels, nullptr);
    ExpectPixels(*pixels, image, false);
}

TEST_F(ImageReaderTest, MalformedSgiFilesAreRefused)
{
    NiSGIReader reader;
    const auto good = WriteSgi(MakePattern(5, 4, 1), SgiOptions{3, true});
    auto badMagic = good;
    badMagic[1] = 0;
    auto badStorage = good;
    badStorage[2] = 2;
    auto fiveChannels = good;
    fiveChannels[11] = 5;
    auto offsetIntoTables = good;
    offsetIntoTables[512] = offsetIntoTables[513] = offsetIntoTables[514] = offsetIntoTables[515] = 0;
    auto lengthPastEnd = good;
    lengthPastEnd[512 + 4 * 12] = 0x10;
    const auto verbatim = WriteSgi(MakePattern(5, 4, 1), SgiOptions{4, false});
    const std::vector<std::vector<uint8_t>> bad = {badMagic,
                                                   badStorage,
                                                   fiveChannels,
                                                   offsetIntoTables,
                                                   lengthPastEnd,
                                                   std::vector<uint8_t>(verbatim.begin(), verbatim.end() - 1),
                                                   std::vector<uint8_t>(good.begin(), good.begin() + 300)};
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(reader, bad[i]), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// DDS

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& block, size_t times)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

const uint8_t kIndices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};

TEST_F(ImageReaderTest, DdsBlockFormatsAreReadWithTheirMipChains)
{
    NiDDSReader reader;
    const auto block = Dxt1Block(0xF800, 0x001F, kIndices);
    DdsOptions options;
    options.width = 8;
    options.height = 8;
    options.fourCC = FourCC("DXT1");
    options.mipCount = 4;
    options.mipmapCaps = true;
    // 4 blocks, then 1, 1, 1.
    NiPixelDataPtr pixels = Read(reader, WriteDds(options, Repeat(block, 7)));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetPixelFormat(), NiPixelFormat::DXT1);
    EXPECT_EQ(pixels->GetNumMipmapLevels(), 4u);
    EXPECT_EQ(pixels->GetTotalSizeInBytes(), 56u);
    EXPECT_EQ(pixels->GetPixels(3)[0], 0x00);
    EXPECT_EQ(pixels->GetPixels(3)[1], 0xF8);
}

TEST_F(ImageReaderTest, DdsFloatCodesAreReadAsTheirFormats)
{
    NiDDSReader reader;
    const std::pair<uint32_t, const NiPixelFormat*> codes[] = {
        {111, &NiPixelFormat::R16F}, {112, &NiPixelFormat::G16R16F}, {113, &NiPixelFormat::RGBA64F},
        {114, &NiPixelFormat::R32F}, {115, &NiPixelFormat::G32R32F}, {116, &NiPixelFormat::RGBA128F},
    };
    for (const auto& [code, format] : codes)
    {
        SCOPED_TRACE(code);
        DdsOptions options;
        options.width = 2;
        options.height = 2;
        options.fourCC = code;
        std::vector<uint8_t> payload(4u * format->GetBitsPerPixel() / 8u);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i);
        NiPixelDataPtr pixels = Read(reader, WriteDds(options, payload));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->GetPixelFormat(), *format);
        EXPECT_EQ(pixels->GetPixels()[payload.size() - 1], payload.back());
    }
}

TEST_F(ImageReaderTest, DdsMipmapCountsAreBroughtIntoTheChain)
{
    NiDDSReader reader;
    struct Case
    {
        uint32_t mipCount;
        bool caps;
        uint32_t levels;
    };
    const Case cases[] = {{1, true, 1}, {0, true, 1}, {20, true, 4}, {3, false, 1}, {3, true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mipCount);
        DdsOptions options;
        options.width = 8;
        options.height = 8;
        options.fourCC = FourCC("DXT5");
        options.mipCount = c.mipCount;
        options.mipmapCaps = c.caps;
        NiMemStream memory(nullptr, 0);
        const auto bytes = WriteDds(options, std::vector<uint8_t>(16 * 7, 0));
        NiMemStream header(bytes.data(), static_cast<uint32_t>(bytes.size()));
        uint32_t w = 0, h = 0, faces = 0;
        NiPixelFormat format;
        bool mipmapped = true;
        ASSERT_TRUE(reader.ReadHeader(header, w, h, format, mipmapped, faces));
        EXPECT_EQ(mipmapped, c.levels > 1);
        NiPixelDataPtr pixels = Read(reader, bytes);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->GetNumMipmapLevels(), c.levels);
    }
}

TEST_F(ImageReaderTest, DdsMaskLayoutsAreWidenedToTheCallersFormat)
{
    NiDDSReader reader;
    DdsOptions options;
    options.width = 2;
    options.height = 1;
    // X1R5G5B5 without alpha, then A1R5G5B5 with it.
    options.bitCount = 16;
    options.masks[0] = 0x7C00;
    options.masks[1] = 0x03E0;
    options.masks[2] = 0x001F;
    options.masks[3] = 0x8000;
    NiPixelDataPtr pixels = Read(reader, WriteDds(options, {0xFF, 0x7F, 0x00, 0x7C}));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetPixelFormat(), NiPixelFormat::RGBA16);
    const uint16_t white = static_cast<uint16_t>(pixels->GetPixels()[0] | pixels->GetPixels()[1] << 8);
    const uint16_t red = static_cast<uint16_t>(pixels->GetPixels()[2] | pixels->GetPixels()[3] << 8);
    EXPECT_EQ(white, 0xFFFF); // no alpha mask: opaque
    EXPECT_EQ(red, 0x801F);

    options.alphaPixels = true;
    pixels = Read(reader, WriteDds(options, {0xFF, 0x7F, 0x00, 0x7C}));
    EXPECT_EQ(static_cast<uint16_t>(pixels->GetPixels()[0] | pixels->GetPixels()[1] << 8), 0x7FFF);

    // 24 bits stored blue first; 32 bits with 4-bit channels repeated to 8 bits.
    DdsOptions bgr = options;
    bgr.bitCount = 24;
    bgr.alphaPixels = false;
    bgr.masks[0] = 0xFF0000;
    bgr.masks[1] = 0xFF00;
    bgr.masks[2] = 0xFF;
    pixels = Read(reader, WriteDds(bgr, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelAt(*pixels, 0, 0), (Rgba{3, 2, 1, 255}));
    DdsOptions nibbles = options;
    nibbles.bitCount = 32;
    nibbles.masks[0] = 0xF;
    nibbles.masks[1] = 0xF0;
    nibbles.masks[2] = 0xF00;
    nibbles.masks[3] = 0;
    nibbles.alphaPixels = false;
    pixels = Read(reader, WriteDds(nibbles, {0xA5, 0x0F, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetPixelFormat(), NiPixelFormat::RGBA32);
    EXPECT_EQ(PixelAt(*pixels, 0, 0), (Rgba{0x55, 0xAA, 0xFF, 255}));
}

TEST_F(ImageReaderTest, DdsCubeMapsNeedAllSixFaces)
{
    NiDDSReader reader;
    DdsOptions options;
    options.width = 4;
    options.height = 4;
    options.fourCC = FourCC("DXT1");
    options.cubeMap = true;
    NiPixelDataPtr cube = Read(reader, WriteDds(options, std::vector<uint8_t>(8 * 6, 1)));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetNumFaces(), 6u);
    options.cubeFaceFlags = 0xFC00 & ~0x2000;
    EXPECT_EQ(Read(reader, WriteDds(options, std::vector<uint8_t>(8 * 6, 1))), nullptr);
}

TEST_F(ImageReaderTest, MalformedDdsFilesAreRefused)
{
    NiDDSReader reader;
    DdsOptions options;
    options.width = 8;
    options.height = 8;
    options.fourCC = FourCC("DXT3");
    const auto payload = std::vector<uint8_t>(64, 0);
    const auto good = WriteDds(options, payload);
    ASSERT_NE(Read(reader, good), nullptr);
    DdsOptions volume = options;
    volume.flags |= 0x800000;
    volume.depth = 4;
    DdsOptions unknownCode = options;
    unknownCode.fourCC = FourCC("ATI2");
    DdsOptions noCaps = options;
    noCaps.caps1 = 0;
    DdsOptions volumeCaps = options;
    volumeCaps.caps2 = 0x200000;
    DdsOptions odd = options;
    odd.fourCC = 0;
    odd.bitCount = 8;
    DdsOptions huge = options;
    huge.width = 0x10000;
    auto badSize = good;
    badSize[4] = 100;
    const std::vector<std::vector<uint8_t>> bad = {WriteDds(volume, payload),
                                                   WriteDds(unknownCode, payload),
                                                   WriteDds(noCaps, payload),
                                                   WriteDds(volumeCaps, payload),
                                                   WriteDds(odd, payload),
                                                   WriteDds(huge, payload),
                                                   badSize,
                                                   std::vector<uint8_t>(good.begin(), good.end() - 1),
                                                   std::vector<uint8_t>(good.begin(), good.begin() + 64)};
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(reader, bad[i]), nullptr);
    }
}

struct UsableSizeCase
{
    uint32_t width;
    uint32_t height;
    bool usable;
};

TEST(ImageSizeLimitTest, NoSideZeroOrLongerThanTheLimit)
{
    constexpr uint32_t kMax = NiImageReader::kMaxDimension;
    const UsableSizeCase cases[] = {{1, 1, true},         {kMax, kMax, true},   {kMax, 1, true},
                                    {0, 1, false},        {1, 0, false},        {0, 0, false},
                                    {kMax + 1, 1, false}, {1, kMax + 1, false}, {UINT32_MAX, 1, false}};
    for (const UsableSizeCase& c : cases)
    {
        EXPECT_EQ(NiImageReader::IsUsableSize(c.width, c.height), c.usable) << c.width << " x " << c.height;
    }
}
} // namespace
