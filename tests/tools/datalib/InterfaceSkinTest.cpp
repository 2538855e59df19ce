// The default interface's skin: the Targa files the builder writes, and the textures and slices
// the interface's templates ask of them.
#include "tools/datalib/InterfaceSkin.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct TgaFile
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
};

bool ReadSkinTga(const std::filesystem::path& path, TgaFile& tga)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32)
        return false;
    tga.width = bytes[12] | (bytes[13] << 8);
    tga.height = bytes[14] | (bytes[15] << 8);
    const bool topDown = (bytes[17] & 0x20) != 0;
    const size_t start = 18 + bytes[0];
    if (bytes.size() < start + static_cast<size_t>(tga.width) * tga.height * 4)
        return false;
    tga.pixels.assign(static_cast<size_t>(tga.width) * tga.height, 0);
    for (uint32_t row = 0; row < tga.height; ++row)
    {
        const uint32_t y = topDown ? row : tga.height - 1 - row;
        for (uint32_t x = 0; x < tga.width; ++x)
        {
            const uint8_t* p = &bytes[start + (static_cast<size_t>(row) * tga.width + x) * 4];
            tga.pixels[static_cast<size_t>(y) * tga.width + x] =
                (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InterfaceSkinTest, TheBuilderWritesEveryTextureAsATopDownTargaOfItsSize)
{
    ScopedTempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteInterfaceSkin(folder / "Textures", error)) << error;
    for (const SkinTexture& texture : MakeInterfaceSkin())
    {
        TgaFile tga;
        ASSERT_TRUE(ReadSkinTga(std::filesystem::path(folder / "Textures") / texture.file, tga))
            << texture.file;
        EXPECT_EQ(tga.width, texture.image.width) << texture.file;
        EXPECT_EQ(tga.height, texture.image.height) << texture.file;
        EXPECT_EQ(tga.pixels, texture.image.pixels) << texture.file;
    }
}

TEST(InterfaceSkinTest, TheDataFolderGetsTheSkinTheMissingImageAndTheManagedTextures)
{
    ScopedTempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteInterfaceData(folder / "Data", error)) << error;
    const std::filesystem::path data = std::filesystem::path(folder / "Data");
    for (const SkinTexture& texture : MakeInterfaceSkin())
        EXPECT_TRUE(std::filesystem::is_regular_file(data / "Interface/Default/Textures" / texture.file))
            << texture.file;
    TgaFile missing;
    ASSERT_TRUE(ReadSkinTga(data / "SystemTextures/missing.tga", missing));
    EXPECT_EQ(missing.width, 64u);
    const std::string list = ReadText(data / "Interface/InterfaceCore/Textures/ManagedTextures.xml");
    // Every image the list names is written beside it.
    const std::regex entry(R"re(<Texture id="(\d+)" file="([\w/.]+)"/>)re");
    int images = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
    {
        ++images;
        TgaFile image;
        EXPECT_TRUE(ReadSkinTga(data / "Interface/InterfaceCore/Textures" / std::string((*it)[2]), image))
            << (*it)[2];
        EXPECT_GT(image.width, 0u) << (*it)[2];
    }
    // The two portraits, the emblem and the demo world's two waypoint icons.
    EXPECT_EQ(images, 5);
    for (const uint32_t id : {kManagedWaypointLandmark, kManagedWaypointMark})
        EXPECT_NE(list.find("<Texture id=\"" + std::to_string(id) + "\" file=\"Waypoints/"),
                  std::string::npos)
            << id;
}

TEST(InterfaceSkinTest, TheFrameHasAGoldRimAroundAnOpaqueDarkMiddle)
{
    const std::vector<SkinTexture> skin = MakeInterfaceSkin();
    const ArtImage& frame = skin.front().image;
    ASSERT_STREQ(skin.front().file, "Frame.tga");
    ASSERT_EQ(frame.width, 24u);
    ASSERT_EQ(frame.height, 24u);
    for (const uint32_t corner : {0u, 23u, 23u * 24u, 24u * 24u - 1u})
        EXPECT_EQ(frame.pixels[corner], 0xFFC8A050u);
    const uint32_t middle = frame.pixels[12 * 24 + 12];
    EXPECT_GE(middle >> 24, 0xF0u) << "the middle is nearly opaque";
    EXPECT_LT((middle >> 16) & 0xFF, 0x40u) << "and dark";
}

TEST(InterfaceSkinTest, TheButtonStatesDifferFromOneAnother)
{
    const std::vector<SkinTexture> skin = MakeInterfaceSkin();
    const ArtImage* buttons = nullptr;
    for (const SkinTexture& texture : skin)
    {
        if (std::string(texture.file) == "Buttons.tga")
            buttons = &texture.image;
    }
    ASSERT_NE(buttons, nullptr);
    std::set<uint32_t> middles;
    for (uint32_t state = 0; state < 4; ++state)
        middles.insert(buttons->pixels[(state * 32 + 16) * buttons->width + 64]);
    EXPECT_EQ(middles.size(), 4u);
}

// Every texture file the skin template names is one the builder writes, and every slice lies
// inside its texture.
TEST(InterfaceSkinTest, TheSkinTemplateNamesOnlyTexturesTheBuilderWritesAndSlicesInsideThem)
{
    const std::string skinXml = ReadText(qm::test::GoldenFolder("data/interface/Default/Skin.xml"));
    ASSERT_FALSE(skinXml.empty());
    const std::vector<SkinTexture> skin = MakeInterfaceSkin();
    const std::regex texture(R"re(<Texture name="(\w+)" file="Textures/([\w.]+)"(/?)>)re");
    const std::regex slice(R"re(<Slice id="\w+" left="(\d+)" top="(\d+)" width="(\d+)" height="(\d+)"/>)re");
    int textures = 0;
    for (auto it = std::sregex_iterator(skinXml.begin(), skinXml.end(), texture);
         it != std::sregex_iterator(); ++it)
    {
        ++textures;
        const std::string file = (*it)[2];
        const ArtImage* image = nullptr;
        for (const SkinTexture& written : skin)
        {
            if (file == written.file)
                image = &written.image;
        }
        ASSERT_NE(image, nullptr) << file << " is not written by the builder";
        if ((*it)[3] == "/")
            continue;
        // The slices up to the element's end.
        const size_t end = skinXml.find("</Texture>", static_cast<size_t>(it->position()));
        const std::string body = skinXml.substr(static_cast<size_t>(it->position()), end - it->position());
        for (auto s = std::sregex_iterator(body.begin(), body.end(), slice); s != std::sregex_iterator(); ++s)
        {
            EXPECT_LE(std::stoul((*s)[1]) + std::stoul((*s)[3]), image->width) << file;
            EXPECT_LE(std::stoul((*s)[2]) + std::stoul((*s)[4]), image->height) << file;
        }
    }
    EXPECT_EQ(textures, static_cast<int>(skin.size())) << "each written texture is used once";
}
} // namespace
