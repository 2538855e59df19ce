// The image converter: reading files through the reader list, DXT decoding, the conversion
// routines, mipmaps, bump maps, byte order, mipmap files and the per-platform format choice.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiImageReader.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPalette.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/NifBuilder.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using namespace imagetest;

class ImageConverterTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_converter = new NiImageConverter;
    }
    void TearDown() override
    {
        m_converter = nullptr;
        EngineTest::TearDown();
    }

    NiImageConverterPtr m_converter;
    TempFolder m_folder;
};

Rgba At(const NiPixelData& pixels, uint32_t x, uint32_t y, uint32_t level = 0)
{
    const uint8_t* p = pixels.GetPixels(level) +
                       (static_cast<size_t>(y) * pixels.GetWidth(level) + x) * pixels.GetPixelStride();
    return Rgba{p[0], p[1], p[2], pixels.GetPixelStride() == 4 ? p[3] : uint8_t{255}};
}

NiPixelDataPtr DxtData(const NiPixelFormat& format, uint32_t width, uint32_t height,
                       const std::vector<uint8_t>& blocks)
{
    NiPixelDataPtr pixels = new NiPixelData(width, height, format);
    EXPECT_EQ(pixels->GetSizeInBytes(), blocks.size());
    std::memcpy(pixels->GetPixels(), blocks.data(), blocks.size());
    return pixels;
}

TEST_F(ImageConverterTest, FilesAreReadByExtensionIgnoringCaseAndSeparators)
{
    const Image image = MakePattern(4, 3, 2);
    ASSERT_TRUE(WriteFile(m_folder.File("pic.tga"), WriteTgaTrueColor(image, TgaOptions{})));
    std::string path = m_folder.File("pic.TGA");
    path = m_folder.Path() + "//pic.TGA";
    // Loose files are matched case-insensitively by the file layer; the extension test ignores case.
    NiPixelFormat format;
    bool mipmapped = true;
    uint32_t width = 0, height = 0, faces = 0;
    ASSERT_TRUE(m_converter->ReadImageFileInfo(m_folder.EnginePath("pic.tga").c_str(), format, mipmapped,
                                               width, height, faces));
    EXPECT_EQ(format, NiPixelFormat::RGB24);
    EXPECT_EQ(width, 4u);
    EXPECT_FALSE(mipmapped);
    NiPixelDataPtr pixels = m_converter->ReadImageFile((m_folder.Path() + "//pic.tga").c_str(), nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(At(*pixels, 3, 2), (Rgba{image.At(3, 2).r, image.At(3, 2).g, image.At(3, 2).b, 255}));
    EXPECT_TRUE(m_converter->IsImageFile(m_folder.File("pic.tga").c_str()));
    ASSERT_TRUE(WriteFile(m_folder.File("upper.TGA"), WriteTgaTrueColor(image, TgaOptions{})));
    EXPECT_NE(m_converter->ReadImageFile(m_folder.File("upper.TGA").c_str(), nullptr), nullptr);

    ASSERT_TRUE(WriteFile(m_folder.File("pic.xyz"), WriteTgaTrueColor(image, TgaOptions{})));
    EXPECT_EQ(m_converter->ReadImageFile(m_folder.File("pic.xyz").c_str(), nullptr), nullptr);
    EXPECT_FALSE(m_converter->IsImageFile(m_folder.File("pic.xyz").c_str()));
    EXPECT_EQ(m_converter->ReadImageFile(m_folder.File("missing.tga").c_str(), nullptr), nullptr);
}

// Accepts ".tga" and counts its calls; returns its image only when it has one.
class CountingReader : public NiImageReader
{
public:
    explicit CountingReader(int* calls, NiPixelData* image = nullptr) : m_calls(calls), m_image(image) {}
    bool CanReadFile(const char* extension) const override { return ExtensionIs(extension, ".tga"); }
    NiPixelDataPtr ReadFile(NiBinaryStream&, NiPixelData*) override
    {
        ++*m_calls;
        return m_image;
    }
    bool ReadHeader(NiBinaryStream&, uint32_t&, uint32_t&, NiPixelFormat&, bool&, uint32_t&) override
    {
        ++*m_calls;
        return false;
    }

private:
    int* m_calls;
    NiPixelDataPtr m_image;
};

TEST_F(ImageConverterTest, AddedReadersComeFirstAndAFailingReaderPassesTheFileOn)
{
    ASSERT_TRUE(WriteFile(m_folder.File("pic.tga"), WriteTgaTrueColor(MakePattern(2, 2, 1), TgaOptions{})));
    int calls = 0;
    m_converter->AddReader(new CountingReader(&calls));
    NiPixelDataPtr pixels = m_converter->ReadImageFile(m_folder.File("pic.tga").c_str(), nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetWidth(), 2u);
    NiPixelFormat format;
    bool mipmapped = false;
    uint32_t width = 0, height = 0, faces = 0;
    EXPECT_TRUE(m_converter->ReadImageFileInfo(m_folder.File("pic.tga").c_str(), format, mipmapped, width,
                                               height, faces));
    EXPECT_EQ(calls, 2);

    NiPixelDataPtr own = new NiPixelData(9, 9, NiPixelFormat::RGB24);
    m_converter->AddReader(new CountingReader(&calls, own));
    EXPECT_EQ(m_converter->ReadImageFile(m_folder.File("pic.tga").c_str(), nullptr), own);
    EXPECT_EQ(m_converter->GetReaderList().size(), 7u);
}

TEST_F(ImageConverterTest, TheBaseConverterOnlyCopiesEqualFormats)
{
    NiImageConverterBasePtr base = new NiImageConverterBase;
    NiPixelDataPtr source = new NiPixelData(4, 4, NiPixelFormat::RGB24, 0);
    source->GetPixels(1)[0] = 5;
    EXPECT_FALSE(base->CanConvertPixelData(NiPixelFormat::RGB24, NiPixelFormat::RGBA32));
    EXPECT_EQ(base->ConvertPixelData(*source, NiPixelFormat::RGBA32, nullptr, false), nullptr);
    EXPECT_EQ(base->ConvertPixelData(*source, NiPixelFormat::RGB24, source, false), source);
    NiPixelDataPtr copy = base->ConvertPixelData(*source, NiPixelFormat::RGB24, nullptr, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_TRUE(copy->IsEqual(source));
    NiPixelDataPtr existing = new NiPixelData(4, 4, NiPixelFormat::RGB24, 2);
    EXPECT_EQ(base->ConvertPixelData(*source, NiPixelFormat::RGB24, existing, false), existing);
    EXPECT_EQ(existing->GetPixels(1)[0], 5);
}

TEST_F(ImageConverterTest, PixelDataInASceneFileIsAnImage)
{
    NiPixelDataPtr source = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    source->GetPixels()[7] = 77;
    ASSERT_TRUE(niftest::WriteScene(m_folder.File("image.nif"), {source}));
    NiImageConverterBasePtr base = new NiImageConverterBase;
    for (NiImageConverterBase* converter :
         {static_cast<NiImageConverterBase*>(base), static_cast<NiImageConverterBase*>(m_converter)})
    {
        NiPixelDataPtr loaded = converter->ReadImageFile(m_folder.File("image.nif").c_str(), nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->IsEqual(source));
    }
    EXPECT_EQ(base->ReadImageFile(m_folder.File("image.tga").c_str(), nullptr), nullptr);
}

TEST_F(ImageConverterTest, DxtColoursExpandByShiftingAndFollowTheOneBitAlphaRule)
{
    const uint8_t all0[16] = {};
    const uint8_t all3[16] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    const uint8_t ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    NiPixelDataPtr white =
        m_converter->ConvertPixelData(*DxtData(NiPixelFormat::DXT1, 4, 4, Dxt1Block(0xFFFF, 0, all0)),
                                      NiPixelFormat::RGBA32, nullptr, false);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(At(*white, 0, 0), (Rgba{248, 252, 248, 255}));

    // c0 == c1: index 3 is their average with alpha 0.
    NiDXTDecoder decoder;
    NiPixelDataPtr equal =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT1, 4, 4, Dxt1Block(0xF800, 0xF800, all3)));
    ASSERT_NE(equal, nullptr);
    EXPECT_EQ(At(*equal, 2, 2), (Rgba{248, 0, 0, 0}));

    NiPixelDataPtr four =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT1, 4, 4, Dxt1Block(0xF800, 0x001F, ramp)));
    EXPECT_EQ(At(*four, 0, 1), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(At(*four, 1, 1), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(At(*four, 2, 1), (Rgba{165, 0, 82, 255}));
    EXPECT_EQ(At(*four, 3, 1), (Rgba{82, 0, 165, 255}));

    NiPixelDataPtr three =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT1, 4, 4, Dxt1Block(0x001F, 0xF800, ramp)));
    EXPECT_EQ(At(*three, 2, 0), (Rgba{124, 0, 124, 255}));
    EXPECT_EQ(At(*three, 3, 0), (Rgba{124, 0, 124, 0}));
}

TEST_F(ImageConverterTest, Dxt3AndDxt5AlphaBlocks)
{
    const uint8_t ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    uint8_t nibbles[16];
    uint8_t alphaIndices[16];
    for (uint8_t i = 0; i < 16; ++i)
    {
        nibbles[i] = i;
        alphaIndices[i] = static_cast<uint8_t>(i % 8);
    }
    NiDXTDecoder decoder;
    // The colour block of DXT3 and DXT5 always uses four colours, even with c0 <= c1.
    NiPixelDataPtr dxt3 =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT3, 4, 4, Dxt3Block(nibbles, 0x001F, 0xF800, ramp)));
    ASSERT_NE(dxt3, nullptr);
    for (uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(At(*dxt3, i % 4, i / 4).a, i * 17);
    }
    EXPECT_EQ(At(*dxt3, 3, 0), (Rgba{165, 0, 82, 51}));

    NiPixelDataPtr six =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT5, 4, 4, Dxt5Block(200, 60, alphaIndices, 0, 0, ramp)));
    const uint8_t expectedSix[8] = {200, 60, 180, 160, 140, 120, 100, 80};
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(At(*six, i % 4, i / 4).a, expectedSix[i]) << i;
    }
    NiPixelDataPtr four =
        decoder.Decompress(*DxtData(NiPixelFormat::DXT5, 4, 4, Dxt5Block(60, 200, alphaIndices, 0, 0, ramp)));
    const uint8_t expectedFour[8] = {60, 200, 88, 116, 144, 172, 0, 255};
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(At(*four, i % 4, i / 4).a, expectedFour[i]) << i;
    }
}

TEST_F(ImageConverterTest, EdgeBlocksOfOddLevelsWriteOnlyInsideTheLevel)
{
    const uint8_t ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
    {
        const auto block = Dxt1Block(static_cast<uint16_t>(0xF800 >> i), 0x001F, ramp);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    NiDXTDecoder decoder;
    NiPixelDataPtr decoded = decoder.Decompress(*DxtData(NiPixelFormat::DXT1, 6, 6, blocks));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetSizeInBytes(), 144u);
    // Pixel (5, 5) is column 1 of the last block's row 1.
    EXPECT_EQ(At(*decoded, 5, 5), At(*decoder.Decompress(*DxtData(NiPixelFormat::DXT1, 4, 4,
                                                                  Dxt1Block(0xF800 >> 3, 0x001F, ramp))),
                                     1, 1));
    EXPECT_EQ(At(*decoded, 4, 0).r, 120); // second block: c0 = 0x7C00
    EXPECT_EQ(decoder.Decompress(*new NiPixelData(4, 4, NiPixelFormat::RGB24)), nullptr);
}

TEST_F(ImageConverterTest, PalettesConvertThroughTablesInTheDestinationByteOrder)
{
    NiPixelDataPtr pal8 = new NiPixelData(2, 1, NiPixelFormat::PAL8);
    pal8->GetPixels()[0] = 1;
    pal8->GetPixels()[1] = 200;
    NiPalettePtr palette = new NiPalette(256, true);
    palette->GetEntries()[1] = {10, 20, 30, 40};
    pal8->SetPalette(palette);
    NiPixelDataPtr bgr = new NiPixelData(2, 1, NiPixelFormat::BGR24);
    ASSERT_TRUE(m_converter->ConvertPixelDataInto(*bgr, *pal8, -1));
    EXPECT_EQ(bgr->GetPixels()[0], 30);
    EXPECT_EQ(bgr->GetPixels()[2], 10);

    NiPixelFormat oddRed = NiPixelFormat::FromMasks(24, 0xFF00, 0xFF, 0xFF0000, 0);
    EXPECT_FALSE(m_converter->CanConvertPixelData(NiPixelFormat::PAL8, oddRed));

    NiPixelDataPtr rgba = m_converter->ConvertPixelData(*pal8, NiPixelFormat::RGBA32, nullptr, false);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(At(*rgba, 0, 0), (Rgba{10, 20, 30, 255}));
    NiPixelDataPtr pala8 = new NiPixelData(*pal8);
    pala8 = m_converter->ConvertPixelData(*pal8, NiPixelFormat::PALA8, nullptr, false);
    ASSERT_NE(pala8, nullptr);
    EXPECT_EQ(pala8->GetPalette()->GetEntries()[1].m_ucAlpha, 255);
    NiPixelDataPtr withAlpha = m_converter->ConvertPixelData(*pala8, NiPixelFormat::RGBA32, nullptr, false);
    EXPECT_EQ(At(*withAlpha, 0, 0).a, 255);
    pala8->GetPalette()->GetEntries()[1].m_ucAlpha = 40;
    withAlpha = m_converter->ConvertPixelData(*pala8, NiPixelFormat::RGBA32, nullptr, false);
    EXPECT_EQ(At(*withAlpha, 0, 0).a, 40);
    NiPixelDataPtr back = m_converter->ConvertPixelData(*pala8, NiPixelFormat::PAL8, nullptr, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPalette()->GetNumEntries(), 256u);
    EXPECT_FALSE(back->GetPalette()->GetHasAlpha());

    NiPixelDataPtr sixteen = m_converter->ConvertPixelData(*pal8, NiPixelFormat::B5G6R5, nullptr, false);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->GetPixels()[0] | sixteen->GetPixels()[1] << 8,
              (10 >> 3) << 11 | (20 >> 2) << 5 | (30 >> 3));
}

TEST_F(ImageConverterTest, FourBitPalettesUnpackHighNibbleFirstWithinTheLevel)
{
    NiPixelDataPtr pal4 = new NiPixelData(3, 3, NiPixelFormat::PAL4);
    ASSERT_EQ(pal4->GetSizeInBytes(), 4u);
    const uint8_t packed[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(pal4->GetPixels(), packed, 4);
    NiPalettePtr palette = new NiPalette(16, false);
    for (uint8_t i = 0; i < 16; ++i)
        palette->GetEntries()[i] = {static_cast<uint8_t>(i * 10), 0, 0, 0};
    pal4->SetPalette(palette);
    NiPixelDataPtr rgb = m_converter->ConvertPixelData(*pal4, NiPixelFormat::RGB24, nullptr, false);
    ASSERT_NE(rgb, nullptr);
    const uint8_t expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    for (uint32_t p = 0; p < 9; ++p)
        EXPECT_EQ(At(*rgb, p % 3, p / 3).r, expected[p] * 10) << p;
    NiPixelDataPtr pala4 = m_converter->ConvertPixelData(*pal4, NiPixelFormat::PALA4, nullptr, false);
    ASSERT_NE(pala4, nullptr);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(pala4->GetPalette()->GetEntries()[i].m_ucAlpha, 255);
    EXPECT_FALSE(m_converter->CanConvertPixelData(NiPixelFormat::PAL4, NiPixelFormat::B5G6R5));
}

TEST_F(ImageConverterTest, SixteenAndTwentyFourBitSourcesToRgba32)
{
    const NiPixelFormat x1r5g5b5 = NiPixelFormat::FromMasks(16, 0x7C00, 0x3E0, 0x1F, 0);
    NiPixelDataPtr noAlpha = new NiPixelData(1, 1, x1r5g5b5);
    noAlpha->GetPixels()[0] = 0x1F;
    NiPixelDataPtr rgba = m_converter->ConvertPixelData(*noAlpha, NiPixelFormat::RGBA32, nullptr, false);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(At(*rgba, 0, 0), (Rgba{0, 0, 248, 255}));

    NiPixelDataPtr oneBit = new NiPixelData(2, 1, NiPixelFormat::BGRA16);
    oneBit->GetPixels()[1] = 0x80;
    rgba = m_converter->ConvertPixelData(*oneBit, NiPixelFormat::RGBA32, nullptr, false);
    EXPECT_EQ(At(*rgba, 0, 0).a, 128);
    EXPECT_EQ(At(*rgba, 1, 0).a, 0);
    NiPixelDataPtr swapped16 = m_converter->ConvertPixelData(*oneBit, NiPixelFormat::RGBA16, nullptr, false);
    ASSERT_NE(swapped16, nullptr);
    EXPECT_EQ(swapped16->GetPixels()[1], 0x80);

    NiPixelDataPtr bgr = new NiPixelData(1, 1, NiPixelFormat::BGR24);
    bgr->GetPixels()[0] = 1;
    bgr->GetPixels()[2] = 3;
    rgba = m_converter->ConvertPixelData(*bgr, NiPixelFormat::RGBA32, nullptr, false);
    EXPECT_EQ(At(*rgba, 0, 0), (Rgba{3, 0, 1, 255}));
    NiPixelDataPtr rgb = m_converter->ConvertPixelData(*rgba, NiPixelFormat::RGB24, nullptr, false);
    EXPECT_EQ(At(*rgb, 0, 0), (Rgba{3, 0, 1, 255}));
    NiPixelDataPtr argb = m_converter->ConvertPixelData(*rgba, NiPixelFormat::ARGB32, nullptr, false);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->GetPixels()[0], 255);
    EXPECT_EQ(argb->GetPixels()[1], 3);
    EXPECT_EQ(m_converter->ConvertPixelData(*rgba, NiPixelFormat::DXT1, nullptr, false), nullptr);
}

// A pixel given as red, green, blue, alpha, stored through the format's masks; the reverse reads
// it back, widening short channels by shifting.
void StorePixel(uint8_t* pixel, const NiPixelFormat& format, const Rgba& colour)
{
    const uint32_t kinds[4] = {NiPixelFormat::COMP_RED, NiPixelFormat::COMP_GREEN, NiPixelFormat::COMP_BLUE,
                               NiPixelFormat::COMP_ALPHA};
    const uint8_t values[4] = {colour.r, colour.g, colour.b, colour.a};
    uint32_t packed = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t bits = format.GetBits(kinds[c]);
        if (bits != 0)
        {
            packed |=
                ((uint32_t{values[c]} >> (8 - bits)) << format.GetShift(kinds[c])) & format.GetMask(kinds[c]);
        }
    }
    for (uint32_t b = 0; b < format.GetBitsPerPixel() / 8u; ++b)
    {
        pixel[b] = static_cast<uint8_t>(packed >> (8 * b));
    }
}

Rgba LoadPixel(const uint8_t* pixel, const NiPixelFormat& format)
{
    uint32_t packed = 0;
    for (uint32_t b = 0; b < format.GetBitsPerPixel() / 8u; ++b)
    {
        packed |= uint32_t{pixel[b]} << (8 * b);
    }
    const uint32_t kinds[4] = {NiPixelFormat::COMP_RED, NiPixelFormat::COMP_GREEN, NiPixelFormat::COMP_BLUE,
                               NiPixelFormat::COMP_ALPHA};
    uint8_t values[4] = {0, 0, 0, 255};
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t bits = format.GetBits(kinds[c]);
        if (bits != 0)
        {
            values[c] = static_cast<uint8_t>(
                ((packed & format.GetMask(kinds[c])) >> format.GetShift(kinds[c])) << (8 - bits));
        }
    }
    return Rgba{values[0], values[1], values[2], values[3]};
}

// Every pair of the 32-bit orders, RGBA32 into the 32-bit order without alpha, and the two
// 16-bit orders both ways, keep each channel in its place: red, green, blue and a half-transparent
// yellow come out as they went in.
TEST_F(ImageConverterTest, ChannelOrdersConvertIntoEachOther)
{
    struct Case
    {
        const char* name;
        const NiPixelFormat* from;
        const NiPixelFormat* to;
    };
    const NiPixelFormat* const orders32[] = {&NiPixelFormat::RGBA32, &NiPixelFormat::BGRA32,
                                             &NiPixelFormat::ARGB32};
    const char* const names32[] = {"RGBA32", "BGRA32", "ARGB32"};
    std::vector<Case> cases;
    for (int from = 0; from < 3; ++from)
    {
        for (int to = 0; to < 3; ++to)
        {
            if (from != to)
            {
                cases.push_back({names32[from], orders32[from], orders32[to]});
            }
        }
    }
    // Into a 32-bit order without alpha: the colours stay, and read back opaque.
    cases.push_back({"RGBA32", &NiPixelFormat::RGBA32, &NiPixelFormat::BGRX32});
    cases.push_back({"RGBA16", &NiPixelFormat::RGBA16, &NiPixelFormat::BGRA16});
    cases.push_back({"BGRA16", &NiPixelFormat::BGRA16, &NiPixelFormat::RGBA16});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.to->GetBitsPerPixel()) +
                     "-bit, red mask " + std::to_string(c.to->GetMask(NiPixelFormat::COMP_RED)));
        const bool oneBitAlpha = c.from->GetBits(NiPixelFormat::COMP_ALPHA) == 1;
        const Rgba colours[4] = {{255, 0, 0, 255},
                                 {0, 255, 0, 255},
                                 {0, 0, 255, 255},
                                 {255, 255, 0, oneBitAlpha ? uint8_t{0} : uint8_t{128}}};
        NiPixelDataPtr source = new NiPixelData(2, 2, *c.from);
        const uint32_t inStride = c.from->GetBitsPerPixel() / 8u;
        for (uint32_t i = 0; i < 4; ++i)
        {
            StorePixel(source->GetPixels() + inStride * i, *c.from, colours[i]);
        }
        ASSERT_TRUE(m_converter->CanConvertPixelData(*c.from, *c.to));
        NiPixelDataPtr result = m_converter->ConvertPixelData(*source, *c.to, nullptr, false);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetPixelFormat(), *c.to);
        const uint32_t outStride = c.to->GetBitsPerPixel() / 8u;
        for (uint32_t i = 0; i < 4; ++i)
        {
            // Five-bit channels come back as 248, a one-bit alpha as 128 or 0.
            Rgba expected = colours[i];
            if (c.from->GetBitsPerPixel() == 16)
            {
                expected.r = static_cast<uint8_t>(expected.r & 0xF8);
                expected.g = static_cast<uint8_t>(expected.g & 0xF8);
                expected.b = static_cast<uint8_t>(expected.b & 0xF8);
                expected.a = expected.a != 0 ? uint8_t{128} : uint8_t{0};
            }
            if (c.to->GetBits(NiPixelFormat::COMP_ALPHA) == 0)
            {
                expected.a = 255;
            }
            EXPECT_EQ(LoadPixel(result->GetPixels() + outStride * i, *c.to), expected) << "pixel " << i;
        }
    }
}

TEST_F(ImageConverterTest, ByteOrderIsSwappedOnlyForOtherwiseEqualFormats)
{
    NiPixelDataPtr half = new NiPixelData(1, 1, NiPixelFormat::RGBA64F);
    half->GetPixels()[0] = 1;
    NiPixelDataPtr big = m_converter->ConvertPixelData(*half, NiPixelFormat::RGBA64F_BE, nullptr, false);
    ASSERT_NE(big, nullptr);
    EXPECT_NE(big, half);
    EXPECT_EQ(big->GetPixels()[1], 1);
    EXPECT_EQ(half->GetPixels()[0], 1);
    EXPECT_EQ(m_converter->ConvertPixelData(*half, NiPixelFormat::RGBA128F_BE, nullptr, false), nullptr);
    NiPixelDataPtr inPlace = m_converter->ConvertPixelData(*half, NiPixelFormat::RGBA64F_BE, half, false);
    EXPECT_EQ(inPlace, half);
    EXPECT_FALSE(half->GetPixelFormat().GetLittleEndian());
}

TEST_F(ImageConverterTest, MipmapsAreGeneratedOnlyForPowerOfTwoSizes)
{
    NiPixelDataPtr square = new NiPixelData(256, 128, NiPixelFormat::RGB24);
    NiPixelDataPtr chain = m_converter->ConvertPixelData(*square, NiPixelFormat::RGBA32, nullptr, true);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetNumMipmapLevels(), 9u);
    NiPixelDataPtr odd = new NiPixelData(100, 100, NiPixelFormat::RGB24);
    EXPECT_EQ(m_converter->ConvertPixelData(*odd, NiPixelFormat::RGBA32, nullptr, true)->GetNumMipmapLevels(),
              1u);

    NiPixelDataPtr row = new NiPixelData(4, 1, NiPixelFormat::RGB24);
    const uint8_t values[12] = {10, 0, 0, 20, 0, 0, 31, 0, 0, 40, 0, 0};
    std::memcpy(row->GetPixels(), values, 12);
    NiPixelDataPtr levels = m_converter->GenerateMipmaps(*row, nullptr);
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->GetNumMipmapLevels(), 3u);
    EXPECT_EQ(levels->GetWidth(1), 2u);
    EXPECT_EQ(At(*levels, 0, 0, 1).r, 15);
    EXPECT_EQ(At(*levels, 1, 0, 1).r, 35);
    EXPECT_EQ(At(*levels, 0, 0, 2).r, 25);

    NiPixelDataPtr block = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    const uint8_t quad[16] = {1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 4, 5, 0, 0, 5};
    std::memcpy(block->GetPixels(), quad, 16);
    NiPixelDataPtr box = m_converter->GenerateMipmaps(*block, nullptr);
    EXPECT_EQ(At(*box, 0, 0, 1), (Rgba{2, 0, 0, 4}));
    EXPECT_EQ(m_converter->GenerateMipmaps(*new NiPixelData(2, 2, NiPixelFormat::B5G6R5), nullptr), nullptr);
}

TEST_F(ImageConverterTest, HeightMapsBecomeBumpMaps)
{
    NiPixelDataPtr heights = new NiPixelData(3, 2, NiPixelFormat::RGBA32);
    const uint8_t h[6] = {10, 13, 20, 5, 9, 8};
    for (int i = 0; i < 6; ++i)
    {
        heights->GetPixels()[i * 4] = h[i];
        heights->GetPixels()[i * 4 + 3] = static_cast<uint8_t>(100 + i);
    }
    NiPixelDataPtr bump = m_converter->ConvertHeightMapToBumpMap(*heights, NiPixelFormat::BUMP16);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->GetPixelFormat(), NiPixelFormat::BUMPLUMA32);
    const uint8_t* p = bump->GetPixels();
    EXPECT_EQ(p[0], 3);                            // U = 13 - 10
    EXPECT_EQ(p[1], static_cast<uint8_t>(5 - 10)); // V wraps
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[3], 10);
    EXPECT_EQ(p[2 * 4], 7);                                // last column: 20 - 13
    EXPECT_EQ(p[5 * 4 + 1], static_cast<uint8_t>(8 - 20)); // last row: h(x,y) - h(x,y-1)

    NiPixelDataPtr column = new NiPixelData(1, 4, NiPixelFormat::RGB24);
    column->GetPixels()[3] = 50;
    NiPixelDataPtr columnBump = m_converter->ConvertHeightMapToBumpMap(*column, NiPixelFormat::BUMP16);
    ASSERT_EQ(columnBump->GetPixelFormat(), NiPixelFormat::BUMP16);
    for (uint32_t y = 0; y < 4; ++y)
        EXPECT_EQ(columnBump->GetPixels()[y * 2], 0);
    EXPECT_EQ(columnBump->GetPixels()[1], 50);
    NiPixelDataPtr rowBump = m_converter->ConvertHeightMapToBumpMap(
        *new NiPixelData(4, 1, NiPixelFormat::RGB24), NiPixelFormat::BUMPLUMA32);
    EXPECT_EQ(rowBump->GetPixelFormat(), NiPixelFormat::BUMPLUMA32);
    EXPECT_EQ(rowBump->GetPixels()[2], 255);
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(rowBump->GetPixels()[x * 4 + 1], 0);
    EXPECT_EQ(m_converter->ConvertHeightMapToBumpMap(*new NiPixelData(2, 2, NiPixelFormat::PAL8),
                                                     NiPixelFormat::BUMP16),
              nullptr);
}

TEST_F(ImageConverterTest, ExistingPixelDataIsReusedWhenItHasTheDestinationFormat)
{
    NiPixelDataPtr source = new NiPixelData(2, 2, NiPixelFormat::RGB24);
    source->GetPixels()[0] = 9;
    NiPixelDataPtr existing = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    EXPECT_EQ(m_converter->ConvertPixelData(*source, NiPixelFormat::RGBA32, existing, false), existing);
    EXPECT_EQ(existing->GetPixels()[0], 9);
    NiPixelDataPtr mismatch = new NiPixelData(4, 4, NiPixelFormat::RGBA32);
    EXPECT_FALSE(m_converter->ConvertPixelDataInto(*mismatch, *source, -1));
    EXPECT_FALSE(m_converter->ConvertPixelDataInto(*existing, *source, 1));
}

TEST_F(ImageConverterTest, MipmapFilesMustMatchTheirLevelSizes)
{
    ASSERT_TRUE(WriteFile(m_folder.File("m0.tga"), WriteTgaTrueColor(MakePattern(4, 4, 1), TgaOptions{})));
    ASSERT_TRUE(WriteFile(m_folder.File("m1.tga"), WriteTgaTrueColor(MakePattern(2, 2, 2), TgaOptions{})));
    ASSERT_TRUE(WriteFile(m_folder.File("m2.tga"), WriteTgaTrueColor(MakePattern(3, 3, 3), TgaOptions{})));
    const std::string p0 = m_folder.File("m0.tga");
    const std::string p1 = m_folder.File("m1.tga");
    const std::string p2 = m_folder.File("m2.tga");
    const char* good[2] = {p0.c_str(), p1.c_str()};
    NiPixelDataPtr levels = m_converter->ReadMipmapFiles(good, 2, nullptr);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->GetNumMipmapLevels(), 2u);
    const Image second = MakePattern(2, 2, 2);
    EXPECT_EQ(At(*levels, 1, 1, 1), (Rgba{second.At(1, 1).r, second.At(1, 1).g, second.At(1, 1).b, 255}));
    const char* bad[2] = {p0.c_str(), p2.c_str()};
    EXPECT_EQ(m_converter->ReadMipmapFiles(bad, 2, nullptr), nullptr);
}

TEST_F(ImageConverterTest, PlatformFormatChoices)
{
    struct Case
    {
        uint32_t platform;
        uint32_t layout;
        uint32_t alpha;
        const NiPixelFormat* source;
        const NiPixelFormat* expected;
    };
    using P = NiTexture::FormatPrefs;
    const Case cases[] = {
        {6, P::PALETTIZED_8, P::SMOOTH, &NiPixelFormat::RGB24, &NiPixelFormat::DXT5},
        {6, P::HIGH_COLOR_16, P::BINARY, &NiPixelFormat::RGB24, &NiPixelFormat::B5G5R5A1},
        {6, P::TRUE_COLOR_32, P::NONE, &NiPixelFormat::RGBA32, &NiPixelFormat::BGRX32},
        {6, P::COMPRESSED, P::ALPHA_DEFAULT, &NiPixelFormat::DXT3, &NiPixelFormat::DXT3},
        {6, P::PIX_DEFAULT, P::ALPHA_DEFAULT, &NiPixelFormat::RGBA16, &NiPixelFormat::B4G4R4A4},
        {6, P::PIX_DEFAULT, P::ALPHA_DEFAULT, &NiPixelFormat::B5G6R5, &NiPixelFormat::B5G6R5},
        {6, P::PIX_DEFAULT, P::ALPHA_DEFAULT, &NiPixelFormat::RGBA32, &NiPixelFormat::BGRA32},
        {6, P::PIX_DEFAULT, P::ALPHA_DEFAULT, &NiPixelFormat::RGB24, &NiPixelFormat::RGB24},
        {6, P::SINGLE_COLOR_8, P::NONE, &NiPixelFormat::RGB24, &NiPixelFormat::L8},
        {6, P::FLOAT_COLOR_128, P::NONE, &NiPixelFormat::RGB24, &NiPixelFormat::RGBA128F},
        {4, P::PALETTIZED_8, P::NONE, &NiPixelFormat::DXT1, &NiPixelFormat::DXT5},
        {4, P::PIX_DEFAULT, P::NONE, &NiPixelFormat::RGB24, &NiPixelFormat::BGRA32},
        {5, P::PIX_DEFAULT, P::NONE, &NiPixelFormat::RGBA64F, &NiPixelFormat::RGBA64F_BE},
        {5, P::HIGH_COLOR_16, P::NONE, &NiPixelFormat::DXT1, &NiPixelFormat::B4G4R4A4},
        {5, P::TRUE_COLOR_32, P::NONE, &NiPixelFormat::RGB24, &NiPixelFormat::ARGB32},
        {0, P::BUMPMAP, P::NONE, &NiPixelFormat::PAL8, &NiPixelFormat::RGBA32},
        {0, P::PIX_DEFAULT, P::NONE, &NiPixelFormat::PAL8, &NiPixelFormat::PAL8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.platform) + "/" + std::to_string(c.layout));
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = c.layout;
        prefs.m_eAlphaFmt = c.alpha;
        NiPixelFormat result;
        ASSERT_TRUE(m_converter->ChoosePlatformFormat(c.platform, prefs, *c.source, 0, result));
        EXPECT_EQ(result, *c.expected);
    }
    NiPixelFormat result;
    EXPECT_FALSE(
        m_converter->ChoosePlatformFormat(3, NiTexture::FormatPrefs(), NiPixelFormat::RGB24, 0, result));
    NiPixelDataPtr rgba = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    NiPixelDataPtr bgra = m_converter->ConvertToPlatformFormat(6, NiTexture::FormatPrefs(), *rgba, 0);
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(bgra->GetPixelFormat(), NiPixelFormat::BGRA32);
}

TEST_F(ImageConverterTest, PlatformFileNamesGetTheSubdirectoryBeforeTheName)
{
    char* plain = NiImageConverterBase::MakePlatformFileName("c:\\data\\a.dds");
    EXPECT_STREQ(plain, "c:\\data\\a.dds");
    NiFree(plain);
    NiImageConverterBase::SetPlatformSubDirectory("dx9/");
    char* sub = NiImageConverterBase::MakePlatformFileName("c:\\data\\a.dds");
    EXPECT_STREQ(sub, "c:\\data\\dx9\\a.dds");
    NiFree(sub);
    char* relative = NiImageConverterBase::MakePlatformFileName("tex\\b");
    EXPECT_STREQ(relative, "tex\\dx9\\b");
    NiFree(relative);
    const std::string longName(258, 'x');
    char* tooLong = NiImageConverterBase::MakePlatformFileName(longName.c_str());
    EXPECT_STREQ(tooLong, "");
    NiFree(tooLong);
    NiImageConverterBase::SetPlatformSubDirectory(nullptr);
    EXPECT_EQ(NiImageConverterBase::GetPlatformSubDirectory(), nullptr);
}

TEST_F(ImageConverterTest, ThreadsShareOneConverterAndGetTheSameImages)
{
    const std::vector<std::string> names = {"a.bmp", "b.tga", "c.sgi", "d.tga"};
    ASSERT_TRUE(WriteFile(m_folder.File(names[0]), WriteBmp(MakePattern(31, 17, 1), BmpOptions{24, false})));
    TgaOptions rle;
    rle.runLength = true;
    ASSERT_TRUE(WriteFile(m_folder.File(names[1]), WriteTgaTrueColor(MakePattern(40, 30, 2, true), rle)));
    ASSERT_TRUE(
        WriteFile(m_folder.File(names[2]), WriteSgi(MakePattern(33, 9, 3, true), SgiOptions{4, true})));
    ASSERT_TRUE(WriteFile(m_folder.File(names[3]), WriteTgaTrueColor(MakePattern(12, 12, 4), TgaOptions{})));
    std::vector<NiPixelDataPtr> reference;
    for (const std::string& name : names)
    {
        reference.push_back(m_converter->ReadImageFile(m_folder.File(name).c_str(), nullptr));
        ASSERT_NE(reference.back(), nullptr);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 40; ++i)
                {
                    const size_t which = static_cast<size_t>(t + i) % names.size();
                    NiPixelDataPtr image =
                        m_converter->ReadImageFile(m_folder.File(names[which]).c_str(), nullptr);
                    if (image == nullptr || !image->IsEqual(reference[which]))
                    {
                        ++mismatches;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(ImageConverterTest, TheInstalledConverterIsCounted)
{
    NiImageConverterPtr converter = new NiImageConverter;
    NiImageConverterBase::SetImageConverter(converter);
    EXPECT_EQ(converter->GetRefCount(), 2u);
    EXPECT_EQ(NiImageConverterBase::GetImageConverter(), converter);
    NiImageConverterBase::SetImageConverter(nullptr);
    EXPECT_EQ(converter->GetRefCount(), 1u);
    EXPECT_EQ(converter->GetReaderList().size(), 5u);
}
} // namespace
