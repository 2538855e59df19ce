// The enhanced paperdoll textures and their cache: the equipment signature and due-check, the
// composition's size, order and layer mask, the character-creation picture and the cache's life.
#include "tests/game_ui/scenes/PaperdollTestSupport.h"

#include "game_ui/scenes/HVPaperdollTexture.h"
#include "game_ui/scenes/LWPaperdollTexture.h"
#include "game_ui/scenes/PaperdollTexture.h"

namespace PaperdollTexturesTest
{
namespace
{
using namespace PaperdollTest;
using PaperdollTextures::HVPaperdollTexture;

constexpr uint64_t kMobile = 0x1001;
constexpr uint64_t kShirt = 0x40000001;
constexpr uint64_t kCloak = 0x40000002;
constexpr uint32_t kShirtType = 0x1517;
constexpr uint32_t kCloakType = 0x1F03;
constexpr uint32_t kShirtArt = 1000;
constexpr uint32_t kCloakArt = 1001;

class EnhancedPaperdoll : public PaperdollFixture
{
protected:
    // The body (20 x 40 around the anchor), a shirt over its middle and a cloak over its left.
    void UseStandardFrames()
    {
        PaperdollTextures::SetFrameSets(
            MakeFrameSet({SolidFrame(0, 400, -10, -40, 10, 0, kBodyColour),
                          SolidFrame(0, kShirtArt, -8, -30, 8, -15, kShirtColour),
                          SolidFrame(0, kCloakArt, -10, -35, 0, -5, kCloakColour)}),
            MakeFrameSet({}));
        AddItemType(kShirtType, kShirtArt);
        AddItemType(kCloakType, kCloakArt);
    }
    std::shared_ptr<HVPaperdollTexture> Texture(uint64_t id)
    {
        return std::dynamic_pointer_cast<HVPaperdollTexture>(PaperdollTextures::GetTexture(id));
    }
    // The layer under a point given relative to the anchor.
    uint8_t LayerAt(const PaperdollTextures::PaperdollTexture& texture, int32_t x, int32_t y)
    {
        return texture.GetLayerAt(x - texture.GetXOffset(), y - texture.GetYOffset());
    }
    uint32_t PixelAt(const PaperdollTextures::PaperdollTexture& texture, int32_t x, int32_t y)
    {
        const NiPixelData* pixels = texture.GetEngineTexture()->GetSourcePixelData();
        const auto* texels = reinterpret_cast<const uint32_t*>(pixels->GetPixels(0));
        return texels[static_cast<size_t>(y - texture.GetYOffset()) * texture.GetWidth() +
                      static_cast<size_t>(x - texture.GetXOffset())];
    }
};

TEST_F(EnhancedPaperdoll, TheSignatureMixesEachWornItemsIdTypeAndHueByItsPlace)
{
    struct Worn
    {
        uint64_t id;
        uint32_t type;
        uint32_t secondary;
        uint32_t hue;
        int32_t layer;
        bool exists;
    };
    // v = ((hue ^ (id << 8)) << 16) ^ type, shifted left by the count of items before it.
    // Shirt: ((0x21 ^ 0x100) << 16) ^ 0x1517 = 0x01211517; 0x04C11DB7 ^ 0x01211517 = 0x05E008A0.
    // Layer 15 by its secondary type 0x1F04: ((0 ^ 0x200) << 16) ^ 0x1F04 = 0x02001F04, << 1 =
    // 0x04003E08; 0x05E008A0 ^ 0x04003E08 = 0x01E036A8. With hue 5: 0x02051F04 << 1 = 0x040A3E08.
    struct Case
    {
        const char* name;
        std::vector<Worn> worn;
        uint32_t low;
    } cases[] = {
        {"nothing worn", {}, 0x04C11DB7u},
        {"a shirt", {{kShirt, kShirtType, 0, 0x21, 5, true}}, 0x05E008A0u},
        {"a shirt and a layer-15 item",
         {{kShirt, kShirtType, 0, 0x21, 5, true}, {kCloak, kCloakType, 0x1F04, 0, 15, true}},
         0x01E036A8u},
        {"the layer-15 item hued",
         {{kShirt, kShirtType, 0, 0x21, 5, true}, {kCloak, kCloakType, 0x1F04, 5, 15, true}},
         0x05E008A0u ^ 0x040A3E08u},
        {"an item that left the world counts for nothing",
         {{0x40000009, kShirtType, 0, 0, 3, false}, {kShirt, kShirtType, 0, 0x21, 5, true}},
         0x05E008A0u},
    };
    for (const Case& c : cases)
    {
        QMObjectComponentEquipment equipment;
        for (const Worn& w : c.worn)
        {
            if (w.exists)
                AddObject(w.id, w.type, w.hue)->SetDisplayGraphic(w.secondary);
            equipment.SetLayerItem(w.id, w.layer);
        }
        EXPECT_EQ(PaperdollTextures::ComputeEquipmentSignature(&equipment), 0x04C11DB700000000ull | c.low)
            << c.name;
        world.world.objects.clear();
    }
    EXPECT_EQ(PaperdollTextures::ComputeEquipmentSignature(nullptr), 0x04C11DB704C11DB7ull);
}

TEST_F(EnhancedPaperdoll, AHueChangeRecomposesAndAnUnchangedUpdateDoesNot)
{
    UseStandardFrames();
    auto equipment = AddMobile(kMobile);
    Wear(*equipment, kShirt, kShirtType, 0, 5);
    auto texture = Texture(kMobile);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(publisher.calls, std::vector<std::string>{"add paperdoll_texture4097"}) << "created composes";
    const uint32_t before = PixelAt(*texture, 0, -20);

    EXPECT_FALSE(texture->Rebuild()) << "nothing changed";
    EXPECT_EQ(publisher.calls.size(), 1u);

    world.world.objects[kShirt]->SetHue(0x21);
    EXPECT_TRUE(texture->Rebuild());
    EXPECT_EQ(publisher.calls.back(), "set paperdoll_texture4097") << "replaced under its name";
    EXPECT_EQ(publisher.Texture("paperdoll_texture4097"), texture->GetEngineTexture());
    EXPECT_FALSE(texture->Rebuild());

    equipment->SetLayerItem(0, 5);
    EXPECT_TRUE(texture->Rebuild()) << "taking the shirt off recomposes";
    EXPECT_NE(PixelAt(*texture, 0, -20), before);
}

TEST_F(EnhancedPaperdoll, TheImageIsTheBoxRaisedToPowersOfTwoWithinOneToEight)
{
    struct Case
    {
        int16_t width;
        int16_t height;
        uint32_t textureWidth;
        uint32_t textureHeight;
    } cases[] = {
        {298, 18, 512, 64}, // 300 x 20: 512 x 32, then 32 doubles until 512 <= 64 x 8
        {18, 38, 32, 64},   // 20 x 40
        {1, 1, 4, 4},       // 3 x 3: at least 4
        {6, 98, 16, 128},   // 8 x 100: 8 x 128, then 8 doubles until 16 x 8 >= 128
    };
    for (const Case& c : cases)
    {
        PaperdollTextures::Clear();
        publisher.calls.clear();
        PaperdollTextures::SetFrameSets(
            MakeFrameSet(
                {SolidFrame(0, 400, static_cast<int16_t>(-c.width / 2), static_cast<int16_t>(-c.height),
                            static_cast<int16_t>(c.width - c.width / 2), 0, kBodyColour)}),
            MakeFrameSet({}));
        AddMobile(kMobile);
        auto texture = Texture(kMobile);
        EXPECT_EQ(texture->GetWidth(), c.textureWidth) << c.width << " x " << c.height;
        EXPECT_EQ(texture->GetHeight(), c.textureHeight) << c.width << " x " << c.height;
        EXPECT_EQ(texture->GetXOffset(), -c.width / 2 - 1) << "the box's left, grown by one";
        EXPECT_EQ(texture->GetYOffset(), -c.height - 1);
        EXPECT_EQ(Published(0x1001, "Width"), c.textureWidth);
        EXPECT_EQ(Published(0x1001, "Height"), c.textureHeight);
        EXPECT_EQ(Published(0x1001, "xOffset"), texture->GetXOffset());
        EXPECT_EQ(Published(0x1001, "yOffset"), texture->GetYOffset());
        EXPECT_EQ(Published(0x1001, "IsLegacy"), 0.0);
    }
}

TEST_F(EnhancedPaperdoll, TheDefaultDrawOrderPaintsItsLayersAfterTheBodyWithoutBackpackAndMount)
{
    UseStandardFrames();
    AddMobile(kMobile);
    auto texture = Texture(kMobile);
    const std::vector<uint8_t> expected = {16, 8,  18, 11, 3,  4,  5,  6,  7,  9, 10, 12,
                                           13, 14, 15, 17, 19, 22, 23, 24, 20, 1, 2};
    EXPECT_EQ(texture->CollectLayers(), expected);
}

TEST_F(EnhancedPaperdoll, TheMaskNamesTheLayerDrawnLastUnderEachPixel)
{
    UseStandardFrames();
    auto equipment = AddMobile(kMobile);
    Wear(*equipment, kShirt, kShirtType, 0, 5);  // drawn before layer 20 in the default order
    Wear(*equipment, kCloak, kCloakType, 0, 20); // covers the shirt's left half
    auto texture = Texture(kMobile);
    struct Case
    {
        int32_t x;
        int32_t y;
        uint8_t layer;
    } cases[] = {
        {4, -20, 5},   // the shirt alone
        {-4, -20, 20}, // shirt and cloak: the cloak comes later
        {-9, -8, 20},  // the cloak over the bare body
        {5, -35, 0},   // the body alone
        {30, -20, 0},  // outside every frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerAt(*texture, c.x, c.y), c.layer) << c.x << ", " << c.y;
    EXPECT_EQ(PixelAt(*texture, 4, -20), 0xFF0A14F0u) << "the shirt's palette colour";
    EXPECT_EQ(PixelAt(*texture, 5, -35), 0xFFC89664u) << "the body's";
}

TEST_F(EnhancedPaperdoll, GetLayerAtAnswersZeroOutsideTheMask)
{
    UseStandardFrames();
    auto equipment = AddMobile(kMobile);
    Wear(*equipment, kShirt, kShirtType, 0, 5);
    auto texture = Texture(kMobile);
    const int32_t w = static_cast<int32_t>(texture->GetWidth());
    const int32_t h = static_cast<int32_t>(texture->GetHeight());
    ASSERT_EQ(LayerAt(*texture, 0, -20), 5);
    const int32_t inside = -20 - texture->GetYOffset();
    for (const auto& [x, y] :
         std::vector<std::pair<int32_t, int32_t>>{{-1, inside}, {0, -1}, {w, inside}, {0, h}})
        EXPECT_EQ(texture->GetLayerAt(x, y), 0) << x << ", " << y;
}

TEST_F(EnhancedPaperdoll, ABodyWithoutItemsComposesAloneAndWithoutEquipmentNothingIs)
{
    UseStandardFrames();
    AddMobile(kMobile);
    auto texture = Texture(kMobile);
    EXPECT_TRUE(publisher.Has("paperdoll_texture4097"));
    EXPECT_EQ(texture->GetWidth(), 32u);
    EXPECT_EQ(std::count(texture->GetMask().begin(), texture->GetMask().end(), 0), 32 * 64) << "body only";

    AddObject(0x1002, kBodyType, 0);
    auto bare = Texture(0x1002);
    EXPECT_FALSE(publisher.Has("paperdoll_texture4098")) << "no equipment component";
    EXPECT_EQ(bare->GetWidth(), 0u);
    EXPECT_FALSE(bare->Rebuild());
}

TEST_F(EnhancedPaperdoll, ABodyMissingFromBothFrameSetsPublishesNothing)
{
    PaperdollTextures::SetFrameSets(MakeFrameSet({SolidFrame(0, 401, -5, -5, 5, 0, kBodyColour)}),
                                    MakeFrameSet({SolidFrame(1, 400, -5, -5, 5, 0, kBodyColour)}));
    AddMobile(kMobile);
    auto texture = Texture(kMobile);
    EXPECT_TRUE(publisher.calls.empty());
    EXPECT_EQ(Published(0x1001, "Width"), -1.0) << "no entry written";
    world.world.objects[kMobile]->SetHue(7); // due again, still nothing to draw
    EXPECT_FALSE(texture->Rebuild());
}

TEST_F(EnhancedPaperdoll, AnUnknownBodyFallsBackToBody400AndTheSecondFrameSetServesItsGroup)
{
    PaperdollTextures::SetFrameSets(MakeFrameSet({SolidFrame(0, 400, -10, -40, 10, 0, kBodyColour)}),
                                    MakeFrameSet({SolidFrame(1, 605, -20, -60, 20, 0, kBodyColour)}));
    world.world.AddDefinition(10000605)->properties[10] = 1;
    world.world.AddDefinition(10000777)->properties[10] = 0;
    AddMobile(kMobile, 10000605);
    AddMobile(0x1002, 10000777);
    auto second = Texture(kMobile);
    EXPECT_EQ(second->GetGroup(), 1);
    EXPECT_EQ(second->GetWidth(), 64u) << "the 40-wide frame of set 65";
    auto fallback = Texture(0x1002);
    EXPECT_EQ(fallback->GetWidth(), 32u) << "body 400's frame";
}

TEST_F(EnhancedPaperdoll, ARedirectChainEndsAfterFiveDefinitions)
{
    // Definition d of the chain redirects (property 8) to d + 1; only the last one's art has a
    // frame, so the frame is found only when the chain is short enough.
    struct Case
    {
        uint32_t length;
        bool found;
    } cases[] = {{1, true}, {5, true}, {6, false}};
    for (const Case& c : cases)
    {
        world.world.definitions.clear();
        const uint32_t art = 2000 + c.length;
        PaperdollTextures::SetFrameSets(
            MakeFrameSet({SolidFrame(0, static_cast<uint16_t>(art), -5, -5, 5, 0, kShirtColour)}),
            MakeFrameSet({}));
        auto first = world.world.AddDefinition(kShirtType);
        first->SetArtId(1);
        std::shared_ptr<FakeObjectDefinition> current = first;
        for (uint32_t step = 1; step < c.length; ++step)
        {
            current->properties[8] = 3000 + step;
            current = world.world.AddDefinition(10003000 + step);
        }
        current->SetArtId(art);
        const auto frame = PaperdollTextures::ResolveItemFrame(*PaperdollTextures::GetPaperdollFrameSet(64),
                                                               0, 0, *first, nullptr);
        EXPECT_EQ(frame.has_value(), c.found) << c.length << " definitions";
    }
    // A loop ends too.
    world.world.definitions.clear();
    auto a = world.world.AddDefinition(10003001);
    auto b = world.world.AddDefinition(10003002);
    a->properties[8] = 3002;
    b->properties[8] = 3001;
    EXPECT_FALSE(
        PaperdollTextures::ResolveItemFrame(*PaperdollTextures::GetPaperdollFrameSet(64), 0, 0, *a, nullptr));
}

TEST_F(EnhancedPaperdoll, TheCacheSharesATextureAndKeepsItWhileAWindowHoldsIt)
{
    UseStandardFrames();
    AddMobile(kMobile);
    auto first = PaperdollTextures::GetTexture(kMobile);
    EXPECT_EQ(PaperdollTextures::GetTexture(kMobile), first);
    EXPECT_EQ(publisher.calls.size(), 1u) << "made and composed once";

    PaperdollTextures::ReleaseTextureIfUnused(kMobile);
    EXPECT_EQ(PaperdollTextures::FindTexture(kMobile), first) << "still held";
    EXPECT_TRUE(publisher.Has("paperdoll_texture4097"));

    first.reset();
    PaperdollTextures::ReleaseTextureIfUnused(kMobile);
    EXPECT_EQ(PaperdollTextures::FindTexture(kMobile), nullptr);
    EXPECT_EQ(publisher.calls.back(), "remove paperdoll_texture4097");
}

TEST_F(EnhancedPaperdoll, TheCreationPictureIsTheSpecialTextureAtIndexZero)
{
    UseStandardFrames();
    world.world.AddDefinition(10000401)->properties[10] = 0;
    auto creation = PaperdollTextures::GetCharacterCreationTexture();
    EXPECT_TRUE(publisher.calls.empty()) << "no body yet";
    CharacterCreationData::EquipSlots slots;
    creation->SetBodyId(401);
    creation->SetSkinHue(0);
    creation->SetEquipment(&slots);
    EXPECT_TRUE(creation->Rebuild());
    EXPECT_TRUE(creation->Rebuild()) << "recomposes on every call";
    EXPECT_EQ(publisher.calls,
              (std::vector<std::string>{"add paperdoll_special_texture0", "set paperdoll_special_texture0"}));
    EXPECT_EQ(Published(0, "IsLegacy"), 0.0);
    EXPECT_EQ(Published(0, "Width"), 32.0);
    EXPECT_EQ(PaperdollTextures::GetCharacterCreationTexture(), creation);

    PaperdollTextures::ReleaseCharacterCreationTextureIfUnused();
    EXPECT_EQ(publisher.calls.size(), 2u) << "held here";
    creation.reset();
    PaperdollTextures::ReleaseCharacterCreationTextureIfUnused();
    EXPECT_EQ(publisher.calls.back(), "remove paperdoll_special_texture0");
}

TEST_F(EnhancedPaperdoll, TheArtStyleFlagChoosesTheKindOfTexturesMadeAfterIt)
{
    UseStandardFrames();
    AddMobile(kMobile);
    AddMobile(0x1002);
    auto enhanced = PaperdollTextures::GetTexture(kMobile);
    PaperdollTextures::SetArtStyleFlag(1);
    auto legacy = PaperdollTextures::GetTexture(0x1002);
    EXPECT_FALSE(enhanced->IsLegacy());
    EXPECT_TRUE(legacy->IsLegacy());
    EXPECT_FALSE(PaperdollTextures::GetTexture(kMobile)->IsLegacy()) << "a made texture keeps its kind";
}
TEST_F(EnhancedPaperdoll, OnlyAnObjectWhoseTypeHasPaperdollArtCanHaveAPaperdoll)
{
    AddMobile(kMobile);               // its body's definition has the frame-set choice
    AddObject(0x1002, kShirtType, 0); // an item type without it
    world.world.AddDefinition(kShirtType);
    AddObject(0x1003, 10000999, 0); // a type without a definition
    EXPECT_TRUE(PaperdollTextures::CanHavePaperdoll(kMobile));
    EXPECT_FALSE(PaperdollTextures::CanHavePaperdoll(0x1002));
    EXPECT_FALSE(PaperdollTextures::CanHavePaperdoll(0x1003));
    EXPECT_FALSE(PaperdollTextures::CanHavePaperdoll(0x1004)) << "no such object";
}
} // namespace
} // namespace PaperdollTexturesTest
