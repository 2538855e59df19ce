// Placeholder checkerboards: colours and faces per kind, caching, and the settable format.
#include "engine/scene/NiPlaceholderImages.h"

#include "tests/engine/core/EngineTestScope.h"

#include <cstring>

namespace
{
class PlaceholderImagesTest : public EngineTest
{
protected:
    void TearDown() override
    {
        NiPlaceholderImages::SetPlaceholderFormat(NiPixelFormat::RGBA32);
        NiPlaceholderImages::ResetPlaceholderFunction();
        EngineTest::TearDown();
    }
};

uint32_t Pixel32(const NiPixelData& image, uint32_t x, uint32_t y, uint32_t face = 0)
{
    uint32_t value = 0;
    std::memcpy(&value, image.GetPixelAddress(x, y, 0, face), 4);
    return value;
}

TEST_F(PlaceholderImagesTest, RedAndYellowBoardWithRedTopLeft)
{
    NiPixelData* image = NiPlaceholderImages::GetPlaceholderImage(0x80000004);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 32u);
    EXPECT_EQ(image->GetNumFaces(), 1u);
    const uint32_t red = 0xFF0000FF;
    const uint32_t yellow = 0xFF00FFFF;
    EXPECT_EQ(Pixel32(*image, 0, 0), red);
    EXPECT_EQ(Pixel32(*image, 15, 15), red);
    EXPECT_EQ(Pixel32(*image, 16, 0), yellow);
    EXPECT_EQ(Pixel32(*image, 0, 31), yellow);
    EXPECT_EQ(Pixel32(*image, 31, 31), red);
    EXPECT_EQ(NiPlaceholderImages::GetPlaceholderImage(0x80000004), image);
}

TEST_F(PlaceholderImagesTest, CubeKindsHaveSixFacesAndSlotsIgnoreTheHighBit)
{
    NiPixelData* cube = NiPlaceholderImages::GetPlaceholderImage(0x80000002);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetNumFaces(), 6u);
    EXPECT_EQ(Pixel32(*cube, 0, 0, 5), 0xFF00FF00u);
    EXPECT_EQ(NiPlaceholderImages::GetPlaceholderImage(5),
              NiPlaceholderImages::GetPlaceholderImage(0x80000005));
    EXPECT_EQ(NiPlaceholderImages::GetPlaceholderImage(0x8000000A), nullptr);
    EXPECT_EQ(NiPlaceholderImages::GetPlaceholderImage(10), nullptr);
}

TEST_F(PlaceholderImagesTest, ANewFormatRebuildsTheImages)
{
    NiPixelDataPtr first = NiPlaceholderImages::GetPlaceholderImage(0x80000001);
    NiPlaceholderImages::SetPlaceholderFormat(NiPixelFormat::B5G6R5);
    NiPixelData* sixteen = NiPlaceholderImages::GetPlaceholderImage(0x80000001);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_NE(sixteen, first);
    EXPECT_EQ(sixteen->GetPixelFormat(), NiPixelFormat::B5G6R5);
    uint16_t blue = 0;
    std::memcpy(&blue, sixteen->GetPixelAddress(0, 0), 2);
    EXPECT_EQ(blue, 0x001F);
}

NiPixelData* NoImages(uint32_t)
{
    return nullptr;
}

TEST_F(PlaceholderImagesTest, TheFunctionCanBeReplacedAndReset)
{
    NiPlaceholderImages::SetPlaceholderFunction(&NoImages);
    EXPECT_EQ(NiPlaceholderImages::GetPlaceholderImage(0x80000000), nullptr);
    NiPlaceholderImages::ResetPlaceholderFunction();
    EXPECT_NE(NiPlaceholderImages::GetPlaceholderImage(0x80000000), nullptr);
}
} // namespace
