// The legacy paperdoll texture: gump art of the body and the worn items drawn with hues into a
// texture the base image's size, its layer mask read at half the coordinates, the draw order's
// rules and the images that count as missing.
#include "tests/game_ui/scenes/PaperdollTestSupport.h"

#include "engine/core/NiPixelData.h"
#include "files/gamedata/GameData.h"
#include "game_ui/scenes/LegacyPaperdollTexture.h"
#include "render/components/HueManager.h"
#include "tests/support/world/ArtArchive.h"

#include <algorithm>
#include <cstdio>

namespace LegacyPaperdollTextureTest
{
namespace
{
using namespace PaperdollTest;
using PaperdollTextures::LegacyDrawOrder;

constexpr uint64_t kMobile = 0x1001;
constexpr uint64_t kShirt = 0x40000001;
constexpr uint32_t kShirtType = 0x1517;
constexpr uint32_t kShirtAnimation = 601;
constexpr uint64_t kCloak = 0x40000002;
constexpr uint32_t kCloakType = 0x1F03;
constexpr uint32_t kCloakAnimation = 602;
constexpr uint32_t kKey = 0xFF000000u; // opaque black: the images' transparent key
constexpr uint32_t kGrey = 0xFF646464u;
constexpr uint32_t kRedHue = 1002; // ramp: red = index
constexpr uint32_t kGreenHue = 33; // ramp: green = index
constexpr uint32_t kFaintHue = 34; // ramp: blue = index, alpha 128

std::string GumpPath(uint32_t id)
{
    char name[80];
    std::snprintf(name, sizeof name, "Data/Interface/Default/Textures/GumpArt/%08u.tga", id);
    return name;
}

// An image of the key colour with a rectangle of one colour (the top-left pixel, which gives
// the key, left out).
ArtImage Rectangle(uint32_t width, uint32_t height, uint32_t left, uint32_t top, uint32_t right,
                   uint32_t bottom, uint32_t colour)
{
    ArtImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t{width} * height, kKey);
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            image.pixels[size_t{y} * width + x] = colour;
    return image;
}

HueBitmap Ramp(uint32_t number, uint32_t shift, uint32_t alpha)
{
    HueBitmap hue;
    hue.number = number;
    hue.representative = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < 256; ++i)
        hue.ramp[i] = alpha << 24 | i << shift;
    return hue;
}

class LegacyPaperdoll : public PaperdollFixture
{
protected:
    void SetUp() override
    {
        PaperdollFixture::SetUp();
        qm_scenes::ClearUITextureCaches();
        PaperdollTextures::SetArtStyleFlag(1);
        for (const uint32_t body : {400u, 401u, 402u, 987u, 1253u})
            world.world.AddDefinition(10000000 + body)->properties[10] = 0;
        AddItemType(kShirtType, 0)->SetProperty2(11, kShirtAnimation);
        AddItemType(kCloakType, 0)->SetProperty2(11, kCloakAnimation);
        std::string hues;
        for (const HueBitmap& hue :
             {Ramp(kRedHue, 0, 255), Ramp(kGreenHue, 8, 255), Ramp(kFaintHue, 16, 128)})
        {
            archive.Add(qm::test::HueImageName(hue.number), WriteHueBitmap(hue));
            hues += std::to_string(hue.number) + "\n";
        }
        archive.AddText("data/definitions/hues/huenames.csv", hues);
    }
    void TearDown() override
    {
        PaperdollTextures::Clear();
        qm_scenes::ClearUITextureCaches();
        HueManager::Clear();
        PaperdollFixture::TearDown();
    }
    void Gump(uint32_t id, const ArtImage& image) { archive.Add(GumpPath(id), WriteTga32(image)); }
    void Mount()
    {
        ASSERT_TRUE(archive.Mount());
        ASSERT_TRUE(HueManager::Load(false));
    }
    std::shared_ptr<PaperdollTextures::PaperdollTexture> Texture(uint64_t id)
    {
        return PaperdollTextures::GetTexture(id);
    }
    // The texture's pixel as 0xAARRGGBB.
    static uint32_t Pixel(const PaperdollTextures::PaperdollTexture& texture, uint32_t x, uint32_t y)
    {
        const NiPixelData* pixels = texture.GetEngineTexture()->GetSourcePixelData();
        const uint8_t* p = pixels->GetPixels(0) + (size_t{y} * texture.GetWidth() + x) * 4;
        return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    // The publisher's calls for paperdoll textures (the gump art comes and goes with them).
    std::vector<std::string> PaperdollCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : publisher.calls)
            if (call.find("paperdoll") != std::string::npos)
                calls.push_back(call);
        return calls;
    }
    static uint8_t MaskAt(const PaperdollTextures::PaperdollTexture& texture, uint32_t x, uint32_t y)
    {
        return texture.GetMask()[size_t{y} * texture.GetMaskWidth() + x];
    }

    qm::test::ArtArchive archive;
};

TEST_F(LegacyPaperdoll, TheTextureIsTheBaseImagesSizeAtTheFixedOffsets)
{
    Gump(12, Rectangle(64, 40, 10, 5, 30, 35, kGrey));
    Mount();
    AddMobile(kMobile, 10000400);
    auto texture = Texture(kMobile);
    EXPECT_TRUE(texture->IsLegacy());
    EXPECT_EQ(PaperdollCalls(), std::vector<std::string>{"add paperdoll_texture4097"});
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_EQ(texture->GetHeight(), 40u);
    EXPECT_EQ(Published(0x1001, "Width"), 64.0);
    EXPECT_EQ(Published(0x1001, "Height"), 40.0);
    EXPECT_EQ(Published(0x1001, "xOffset"), -180.0);
    EXPECT_EQ(Published(0x1001, "yOffset"), -300.0);
    EXPECT_EQ(Published(0x1001, "IsLegacy"), 1.0);
}

TEST_F(LegacyPaperdoll, TheMaskIsReadAtHalfTheCoordinates)
{
    Gump(12, Rectangle(64, 40, 1, 0, 64, 40, kGrey));
    Gump(50000 + kShirtAnimation, Rectangle(64, 40, 50, 25, 51, 26, kGrey));
    Mount();
    Wear(*AddMobile(kMobile, 10000400), kShirt, kShirtType, 0, 5);
    auto texture = Texture(kMobile);
    struct Case
    {
        int32_t x;
        int32_t y;
        uint8_t layer;
    } cases[] = {{100, 50, 5}, {101, 51, 5}, {99, 51, 0},  {102, 51, 0},
                 {101, 49, 0}, {-1, 50, 0},  {128, 50, 0}, {100, 80, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(texture->GetLayerAt(c.x, c.y), c.layer) << c.x << ", " << c.y;
}

TEST_F(LegacyPaperdoll, AFemaleBodyTakesTheFemaleItemImageElseTheMaleOne)
{
    Gump(13, Rectangle(32, 32, 1, 0, 32, 32, kGrey));
    Gump(50000 + kShirtAnimation, Rectangle(32, 32, 1, 1, 4, 4, kGrey));
    Gump(60000 + kCloakAnimation, Rectangle(32, 32, 10, 10, 14, 14, kGrey));
    Gump(50000 + kCloakAnimation, Rectangle(32, 32, 20, 20, 24, 24, kGrey));
    Mount();
    auto equipment = AddMobile(kMobile, 10000401);
    Wear(*equipment, kShirt, kShirtType, 0, 5);
    Wear(*equipment, kCloak, kCloakType, 0, 20);
    auto texture = Texture(kMobile);
    EXPECT_EQ(MaskAt(*texture, 1, 1), 5) << "no female shirt: the male one";
    EXPECT_EQ(MaskAt(*texture, 11, 11), 20) << "the female cloak";
    EXPECT_EQ(MaskAt(*texture, 21, 21), 0) << "and not the male one";
}

TEST_F(LegacyPaperdoll, BodiesAreHuedByTheirHueOrTheFixedOneAndTakeTheirBaseImage)
{
    Gump(12, Rectangle(16, 16, 1, 0, 16, 16, kGrey));
    Gump(13, Rectangle(16, 16, 1, 0, 16, 16, kGrey));
    Gump(51253, Rectangle(24, 16, 1, 0, 24, 16, kGrey));
    Mount();
    struct Case
    {
        uint32_t body;
        uint32_t hue;
        uint32_t width;
        uint32_t colour;
    } cases[] = {
        {400, kGreenHue, 16, 0xFF006400u}, // the body's own hue: green = 100
        {400, 0, 16, kGrey},               // no hue: the art as it is
        {400, kFaintHue, 16, 0xFF323264u}, // red, green (0 - 100) x 128 / 255 + 100 = 50
        {987, kGreenHue, 16, 0xFF640000u}, // hue 1002 whatever the object's
        {1253, kGreenHue, 24, 0xFF640000u},
    };
    uint64_t id = kMobile;
    for (const Case& c : cases)
    {
        AddMobile(++id, 10000000 + c.body, c.hue);
        auto texture = Texture(id);
        EXPECT_EQ(texture->GetWidth(), c.width) << c.body;
        EXPECT_EQ(Pixel(*texture, 3, 3), c.colour) << c.body << " hue " << c.hue;
    }
}

TEST_F(LegacyPaperdoll, Body402LeavesLayer22OutAndBody400DrawsIt)
{
    Gump(12, Rectangle(16, 16, 1, 0, 16, 16, kGrey));
    Gump(50000 + kCloakAnimation, Rectangle(16, 16, 1, 1, 4, 4, kGrey));
    Mount();
    Wear(*AddMobile(0x1001, 10000400), kCloak, kCloakType, 0, 22);
    Wear(*AddMobile(0x1002, 10000402), 0x40000009, kCloakType, 0, 22);
    EXPECT_EQ(MaskAt(*Texture(0x1001), 1, 1), 22);
    EXPECT_EQ(MaskAt(*Texture(0x1002), 1, 1), 0);
}

TEST_F(LegacyPaperdoll, BlackEndsTransparentAndEveryOtherColourOpaque)
{
    ArtImage base = Rectangle(16, 16, 0, 0, 16, 8, 0xFF102030u);
    base.pixels[0] = 0xFFFFFFFFu; // the key: white; the black below it is drawn
    Gump(12, base);
    Mount();
    AddMobile(kMobile, 10000400);
    auto texture = Texture(kMobile);
    EXPECT_EQ(Pixel(*texture, 0, 0), 0u) << "keyed out";
    EXPECT_EQ(Pixel(*texture, 5, 3), 0xFF102030u);
    EXPECT_EQ(Pixel(*texture, 5, 12), 0x00000000u) << "drawn black, then transparent";
}

TEST_F(LegacyPaperdoll, An256By256ImageAndAMissingOneDrawNothing)
{
    Gump(12, Rectangle(16, 16, 1, 0, 16, 16, kGrey));
    Gump(50000 + kShirtAnimation, Rectangle(256, 256, 1, 1, 4, 4, kGrey));
    Mount();
    auto equipment = AddMobile(kMobile, 10000400);
    Wear(*equipment, kShirt, kShirtType, 0, 5);
    Wear(*equipment, kCloak, kCloakType, 0, 20); // no image at all
    auto texture = Texture(kMobile);
    EXPECT_EQ(std::count(texture->GetMask().begin(), texture->GetMask().end(), 0), 16 * 16);
}

TEST_F(LegacyPaperdoll, TheEquipmentConversionGivesTheGumpTheAnimationAndTheHue)
{
    // For body 400: the shirt's animation shows gump 1234 in the green hue; the cloak's becomes
    // animation 605, whose own image is drawn.
    archive.AddText("data/gamedata/equipconv.csv", "Body,ArtId,ConvertedArtId,GumpId,Hue\n"
                                                   "400,601,0,1234,33\n"
                                                   "400,602,605,0,0\n");
    Gump(12, Rectangle(32, 32, 1, 0, 32, 32, kGrey));
    Gump(1234, Rectangle(32, 32, 1, 1, 4, 4, kGrey));
    Gump(50000 + kShirtAnimation, Rectangle(32, 32, 10, 10, 14, 14, kGrey));
    Gump(50605, Rectangle(32, 32, 20, 20, 24, 24, kGrey));
    Gump(50000 + kCloakAnimation, Rectangle(32, 32, 25, 25, 28, 28, kGrey));
    Mount();
    ASSERT_TRUE(ReloadEquipConvTable());
    auto equipment = AddMobile(kMobile, 10000400);
    Wear(*equipment, kShirt, kShirtType, 0, 5);
    Wear(*equipment, kCloak, kCloakType, 0, 20);
    auto texture = Texture(kMobile);
    ClearGameDataTable(GameDataTable::EquipConv);
    EXPECT_EQ(MaskAt(*texture, 2, 2), 5) << "the converted gump";
    EXPECT_EQ(Pixel(*texture, 2, 2), 0xFF006400u) << "in the converted hue";
    EXPECT_EQ(MaskAt(*texture, 11, 11), 0) << "not the shirt's own image";
    EXPECT_EQ(MaskAt(*texture, 21, 21), 20) << "the converted animation's image";
    EXPECT_EQ(MaskAt(*texture, 26, 26), 0);
}

TEST_F(LegacyPaperdoll, WithoutABaseImageNothingIsComposedOrRegistered)
{
    Mount();
    AddMobile(kMobile, 10000400);
    auto texture = Texture(kMobile);
    EXPECT_TRUE(PaperdollCalls().empty());
    EXPECT_EQ(texture->GetEngineTexture(), nullptr);
    EXPECT_EQ(Published(0x1001, "Width"), 0.0);
    EXPECT_EQ(Published(0x1001, "Height"), 0.0);
    EXPECT_EQ(Published(0x1001, "IsLegacy"), 1.0);
}

TEST(LegacyDrawOrder, EachRuleMovesItsLayers)
{
    const LegacyDrawOrder d = {20, 5,  4,  3,  24, 19, 13, 17, 8, 14, 15, 7, 23,
                               22, 12, 10, 11, 16, 18, 6,  1,  2, 21, 9,  25};
    const LegacyDrawOrder a = {20, 5,  4,  3,  24, 13, 17, 8, 14, 15, 19, 7, 23,
                               22, 12, 10, 11, 16, 18, 6,  1, 2,  21, 9,  25};
    const LegacyDrawOrder c = {20, 13, 5,  4,  3,  24, 17, 8, 14, 15, 19, 7, 23,
                               22, 12, 10, 11, 16, 18, 6,  1, 2,  21, 9,  25};
    struct Case
    {
        const char* rule;
        std::vector<std::pair<uint8_t, uint32_t>> worn; // layer, animation (0: an item without one)
        LegacyDrawOrder order;
    } cases[] = {
        {"nothing special", {{5, 0}, {3, 0}}, d},
        {"arms 528: order A", {{19, 528}}, a},
        {"chest 538: order A", {{13, 538}}, a},
        {"chest 923: order C", {{13, 923}}, c},
        {"legs 920 over a torso: 4 jumps over 5",
         {{4, 920}, {5, 0}},
         {20, 4, 5, 3, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25}},
        {"legs 920 without a torso", {{4, 920}}, d},
        {"legs 506: 4 already after 3 swaps with it only when before",
         {{4, 506}},
         {20, 5, 3, 4, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25}},
        {"legs 1299 with feet: 4 jumps over 3",
         {{4, 1299}, {3, 0}},
         {20, 5, 3, 4, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25}},
        {"legs 996 with feet: 4 jumps over 3",
         {{4, 996}, {3, 0}},
         {20, 5, 3, 4, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25}},
        {"facial hair 568: 17 after 12", {{17, 568}}, {20, 5,  4,  3,  24, 19, 13, 8, 14, 15, 7, 23, 22,
                                                       12, 17, 10, 11, 16, 18, 6,  1, 2,  21, 9, 25}},
        {"568 and a dress 1257: 22 jumps over 10 too",
         {{17, 568}, {22, 1257}},
         {20, 5, 4, 3, 24, 19, 13, 8, 14, 15, 7, 23, 12, 17, 10, 22, 11, 16, 18, 6, 1, 2, 21, 9, 25}},
        {"cloak 896: 20 after 22", {{20, 896}}, {5,  4,  3,  24, 19, 13, 17, 8, 14, 15, 7, 23, 22,
                                                 20, 12, 10, 11, 16, 18, 6,  1, 2,  21, 9, 25}},
        {"helm 425 with a neck 471: 10 after 6",
         {{6, 425}, {10, 471}},
         {20, 5, 4, 3, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 11, 16, 18, 6, 10, 1, 2, 21, 9, 25}},
        {"helm 1513 with a dress 1507: 22 jumps over 6",
         {{6, 1513}, {22, 1507}},
         {20, 5, 4, 3, 24, 19, 13, 17, 8, 14, 15, 7, 23, 12, 10, 11, 16, 18, 6, 22, 1, 2, 21, 9, 25}},
    };
    for (const Case& k : cases)
    {
        std::array<bool, PaperdollTextures::kLegacyLayerCount> held{};
        std::array<uint32_t, PaperdollTextures::kLegacyLayerCount> animations{};
        for (const auto& [layer, animation] : k.worn)
        {
            held[layer] = true;
            animations[layer] = animation;
        }
        EXPECT_EQ(PaperdollTextures::OrderLegacyLayers(held, animations), k.order) << k.rule;
    }
}

TEST_F(LegacyPaperdoll, TheDrawOrderReadsTheItemsAnimationsAndDrawsOnlyWornLayers)
{
    Mount();
    world.world.AddDefinition(0x2000)->properties[8] = 568;
    std::array<uint32_t, PaperdollTextures::kLegacyLayerCount> types{};
    types[17] = 0x2000;
    types[12] = kShirtType;
    const LegacyDrawOrder moved = {20, 5,  4,  3,  24, 19, 13, 8, 14, 15, 7, 23, 22,
                                   12, 17, 10, 11, 16, 18, 6,  1, 2,  21, 9, 25};
    EXPECT_EQ(PaperdollTextures::ComputeLegacyDrawOrder(types), moved);

    auto equipment = AddMobile(kMobile, 10000400);
    for (const int32_t layer : {5, 3, 21, 2})
        Wear(*equipment, 0x40000100 + static_cast<uint64_t>(layer), kShirtType, 0, layer);
    auto texture = std::dynamic_pointer_cast<PaperdollTextures::LegacyPaperdollTexture>(Texture(kMobile));
    EXPECT_EQ(texture->CollectLayers(), (std::vector<uint8_t>{5, 3, 2, 21}));
}

// Unhued art over a canvas already drawn on: keyed pixels leave what lies beneath, wherever they
// fall in a row (alone, a whole group of sixteen, the row's tail), in both byte orders, with the
// image cut at the canvas's edge or narrower than it.
TEST(LegacyGumpArtBlit, KeyedPixelsLeaveTheCanvasAndTheOthersAreDrawnOpaque)
{
    struct Case
    {
        const char* name;
        uint32_t canvasWidth;
        uint32_t imageWidth;
        bool bgra;
    };
    const Case cases[] = {
        {"RGBA, same width", 37, 37, false},
        {"BGRA, same width", 37, 37, true},
        {"image cut by the canvas", 21, 40, false},
        {"image narrower than the canvas", 50, 35, true},
    };
    constexpr uint32_t kHeight = 3;
    constexpr uint32_t kKeyed = 0x01020304u;
    constexpr uint32_t kBeneath = 0x55555555u;
    constexpr uint8_t kMaskBeneath = 7;
    constexpr uint8_t kMaskValue = 9;
    for (const Case& c : cases)
    {
        // Row 0: every fifth pixel keyed; row 1: the second group of sixteen keyed; row 2: none but
        // the first, which gives the key.
        std::vector<uint32_t> art(size_t{c.imageWidth} * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
        {
            for (uint32_t x = 0; x < c.imageWidth; ++x)
            {
                const bool keyed = (y == 0 && x % 5 == 0) || (y == 1 && x >= 16 && x < 32) || x + y == 0;
                art[size_t{y} * c.imageWidth + x] = keyed ? kKeyed : 0x00102030u + (y << 24) + x * 0x010101u;
            }
        }
        PaperdollTextures::GumpArtImages held;
        PaperdollTextures::GumpArtImage& image = held[77];
        image.bytes = reinterpret_cast<const uint8_t*>(art.data());
        image.width = c.imageWidth;
        image.height = kHeight;
        if (c.bgra)
        {
            image.red = 2;
            image.blue = 0;
        }
        std::vector<uint32_t> pixels(size_t{c.canvasWidth} * kHeight, kBeneath);
        std::vector<uint8_t> mask(pixels.size(), kMaskBeneath);
        PaperdollTextures::LegacyCanvas canvas{
            reinterpret_cast<uint8_t*>(pixels.data()), mask.data(), c.canvasWidth, kHeight, &held, nullptr};
        ASSERT_TRUE(PaperdollTextures::BlitGumpArt(77, canvas, kMaskValue, 0, false)) << c.name;
        for (uint32_t y = 0; y < kHeight; ++y)
        {
            for (uint32_t x = 0; x < c.canvasWidth; ++x)
            {
                const size_t at = size_t{y} * c.canvasWidth + x;
                const uint32_t source = x < c.imageWidth ? art[size_t{y} * c.imageWidth + x] : kKeyed;
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&source);
                const uint32_t drawn = 0xFF000000u | uint32_t{bytes[image.blue]} << 16 |
                                       uint32_t{bytes[image.green]} << 8 | bytes[image.red];
                const bool kept = source == kKeyed;
                EXPECT_EQ(pixels[at], kept ? kBeneath : drawn) << c.name << " at " << x << ", " << y;
                EXPECT_EQ(mask[at], kept ? kMaskBeneath : kMaskValue) << c.name << " at " << x << ", " << y;
            }
        }
    }
}
} // namespace
} // namespace LegacyPaperdollTextureTest
