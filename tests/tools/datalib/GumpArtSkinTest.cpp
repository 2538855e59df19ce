// The default interface's gump art: every id the shard's gumps name, at its size, with the rims
// of a nine-piece set on the outer sides only and the on states of boxes marked.
#include "tools/datalib/GumpArtSkin.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct GumpArtImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t>* bytes = nullptr;
    // 0xAARRGGBB of a pixel, counting rows from the top.
    uint32_t Pixel(uint32_t x, uint32_t y) const
    {
        const std::vector<uint8_t>& data = *bytes;
        const bool topDown = (data[17] & 0x20) != 0;
        const uint32_t row = topDown ? y : height - 1 - y;
        const size_t at = 18 + data[0] + (static_cast<size_t>(row) * width + x) * 4;
        return static_cast<uint32_t>(data[at]) | (data[at + 1] << 8) | (data[at + 2] << 16) |
               (static_cast<uint32_t>(data[at + 3]) << 24);
    }
};

class GumpArtSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const InterfaceDataFile& file : files)
        {
            ASSERT_GE(file.bytes.size(), 18u) << file.file;
            GumpArtImage image;
            image.width = file.bytes[12] | (file.bytes[13] << 8);
            image.height = file.bytes[14] | (file.bytes[15] << 8);
            image.bytes = &file.bytes;
            images[file.file] = image;
        }
    }
    const std::vector<InterfaceDataFile> files = MakeGumpArt();
    std::map<std::string, GumpArtImage> images;
};

TEST_F(GumpArtSkinTest, EveryNamedIdIsWrittenAtItsSize)
{
    EXPECT_EQ(GumpArtFile(3000), "Interface/Default/Textures/GumpArt/00003000.tga");
    size_t expected = std::size(kGumpArtButtons);
    for (const GumpArtPiece& piece : kGumpArtButtons)
    {
        ASSERT_EQ(images.count(GumpArtFile(piece.id)), 1u) << piece.id;
        EXPECT_EQ(images[GumpArtFile(piece.id)].width, piece.width) << piece.id;
        EXPECT_EQ(images[GumpArtFile(piece.id)].height, piece.height) << piece.id;
    }
    for (const uint32_t set : kGumpArtNinePieceSets)
    {
        for (uint32_t piece = 0; piece < 9; ++piece)
        {
            ASSERT_EQ(images.count(GumpArtFile(set + piece)), 1u) << set + piece;
            EXPECT_EQ(images[GumpArtFile(set + piece)].width, kGumpArtNinePieceEdge);
            ++expected;
        }
    }
    EXPECT_EQ(files.size(), expected) << "each id once";
}

TEST_F(GumpArtSkinTest, NinePiecesHaveRimsOnlyOnTheirOuterSides)
{
    const uint32_t last = kGumpArtNinePieceEdge - 1;
    const uint32_t middle = kGumpArtNinePieceEdge / 2;
    for (uint32_t piece = 0; piece < 9; ++piece)
    {
        const GumpArtImage& image = images[GumpArtFile(3000 + piece)];
        const uint32_t centre = image.Pixel(middle, middle);
        const uint32_t column = piece % 3;
        const uint32_t row = piece / 3;
        EXPECT_EQ(image.Pixel(0, middle) != centre, column == 0) << piece << " left";
        EXPECT_EQ(image.Pixel(last, middle) != centre, column == 2) << piece << " right";
        EXPECT_EQ(image.Pixel(middle, 0) != centre, row == 0) << piece << " top";
        EXPECT_EQ(image.Pixel(middle, last) != centre, row == 2) << piece << " bottom";
    }
}

// Boxes and rings mark their middle; buttons keep their picture and change their face beside it.
TEST_F(GumpArtSkinTest, OnStatesDifferFromOffStates)
{
    struct Case
    {
        uint32_t off, on, x, y;
    };
    for (const Case& c : {Case{208, 209, 8, 8}, Case{210, 211, 8, 8}, Case{247, 248, 4, 4},
                          Case{4005, 4006, 4, 4}, Case{4005, 4007, 4, 4}})
    {
        const GumpArtImage& a = images[GumpArtFile(c.off)];
        const GumpArtImage& b = images[GumpArtFile(c.on)];
        EXPECT_NE(a.Pixel(c.x, c.y), b.Pixel(c.x, c.y)) << c.off << " " << c.on;
    }
}

// Each button carries its picture: "OK" on 247 and 248, an arrow on 4005 to 4007, in a colour of
// its own on the face.
TEST_F(GumpArtSkinTest, ButtonsCarryTheirPictures)
{
    for (const uint32_t id : {247u, 248u, 4005u, 4006u, 4007u})
    {
        const GumpArtImage& image = images[GumpArtFile(id)];
        const uint32_t face = image.Pixel(4, 4);
        size_t marked = 0;
        for (uint32_t y = 2; y + 2 < image.height; ++y)
        {
            for (uint32_t x = 2; x + 2 < image.width; ++x)
                marked += image.Pixel(x, y) != face ? 1 : 0;
        }
        EXPECT_GT(marked, id < 4000 ? 100u : 20u) << id;
    }
}
} // namespace
