// The player's paperdoll pictures from the demonstration data: the enhanced one from the paperdoll
// frame sets and the legacy one from the gump art, each in the shirt the scripted world dresses
// the player in, against their reference images, with the mask naming the shirt's layer under it;
// and the character-creation pictures of both bodies.
#include "engine/core/NiPixelData.h"
#include "files/assets/AssetManager.h"
#include "game_ui/scenes/LWPaperdollTexture.h"
#include "game_ui/scenes/PaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "render/components/HueManager.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/DemoArtWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace PaperdollDemoPictureTest
{
namespace
{
constexpr uint64_t kPlayer = 0x1001;

// The demo world's objects by id and its definitions from the asset manager.
class DemoDirectory final : public IObjectDirectory
{
public:
    std::shared_ptr<IQMObject> FindObject(uint64_t id) override
    {
        const auto found = objects.find(id);
        return found != objects.end() ? found->second : nullptr;
    }
    bool DeleteObject(uint64_t) override { return false; }
    std::shared_ptr<IQMObject> GetPlayer() override { return nullptr; }
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override
    {
        return LoadObjectDefinitionNow(type);
    }

    std::map<uint64_t, std::shared_ptr<IQMObject>> objects;
};

class PaperdollDemoPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Mount());
        GetAssetManager()->GetRegistry().Register(kResourcePaperdollFrameSet,
                                                  std::make_shared<QMAnimationFrameSetFactory>());
        for (const DemoGumpArt& art : MakeDemoPaperdollGumpArt())
        {
            char name[80];
            std::snprintf(name, sizeof name, "Data/Interface/Default/Textures/GumpArt/%08u.tga", art.id);
            gumpArt.Add(name, WriteTga32(art.image));
        }
        ASSERT_TRUE(gumpArt.Mount());
        ASSERT_TRUE(HueManager::Load(false));
        PaperdollTextures::Clear();
        qm_scenes::ClearUITextureCaches();

        // The player and the shirt as the scripted world sends them.
        auto player = std::make_shared<QMObject>();
        player->SetId(kPlayer);
        player->SetType(demo_mobiles::kBodyType);
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(player, nullptr);
        player->AddComponent(kComponentEquipment, equipment);
        auto shirt = std::make_shared<QMObject>();
        shirt->SetId(scripted_world::kPlayerShirt);
        shirt->SetType(scripted_world::kShirtGraphic);
        shirt->SetHue(scripted_world::kPlayerShirtHue);
        equipment->SetLayerItem(shirt->GetId(), scripted_world::kShirtLayer);
        directory.objects = {{kPlayer, player}, {shirt->GetId(), shirt}};
    }
    void TearDown() override
    {
        PaperdollTextures::Clear();
        PaperdollTextures::SetArtStyleFlag(0);
        qm_scenes::ClearUITextureCaches();
        HueManager::Clear();
    }

    // The texture's pixels as RGBA.
    static qm::test::Image Picture(const PaperdollTextures::PaperdollTexture& texture, bool bgra)
    {
        qm::test::Image image;
        const NiPixelData* pixels = texture.GetEngineTexture()->GetSourcePixelData();
        image.width = texture.GetWidth();
        image.height = texture.GetHeight();
        image.rgba.assign(pixels->GetPixels(0),
                          pixels->GetPixels(0) + size_t{image.width} * image.height * 4);
        if (bgra)
        {
            for (size_t i = 0; i < image.rgba.size(); i += 4)
                std::swap(image.rgba[i], image.rgba[i + 2]);
        }
        return image;
    }

    qm::test::DemoArtWorld world;
    qm::test::ArtArchive gumpArt;
    DemoDirectory directory;
    ScopedService<IObjectDirectory> installed{&directory};
};

TEST_F(PaperdollDemoPicture, TheEnhancedPictureShowsThePlayerInHisShirt)
{
    const auto texture = PaperdollTextures::GetTexture(kPlayer);
    ASSERT_NE(texture->GetEngineTexture(), nullptr);
    EXPECT_FALSE(texture->IsLegacy());
    // Points relative to the figure's anchor: the shirt's middle and the face.
    const int32_t x = -texture->GetXOffset();
    const int32_t y = -texture->GetYOffset();
    EXPECT_EQ(texture->GetLayerAt(x, y - 150), scripted_world::kShirtLayer);
    EXPECT_EQ(texture->GetLayerAt(x, y - 220), 0) << "the head";
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/game_ui/scenes/golden"),
                                        "paperdoll_enhanced", Picture(*texture, true)));
}

TEST_F(PaperdollDemoPicture, TheLegacyPictureShowsThePlayerInHisShirt)
{
    PaperdollTextures::SetArtStyleFlag(1);
    const auto texture = PaperdollTextures::GetTexture(kPlayer);
    ASSERT_NE(texture->GetEngineTexture(), nullptr);
    EXPECT_TRUE(texture->IsLegacy());
    EXPECT_EQ(texture->GetWidth(), 90u);
    EXPECT_EQ(texture->GetHeight(), 150u);
    // Texture pixels twice the image's: the shirt's middle and the face.
    EXPECT_EQ(texture->GetLayerAt(2 * 45, 2 * 64), scripted_world::kShirtLayer);
    EXPECT_EQ(texture->GetLayerAt(2 * 45, 2 * 29), 0) << "the head";
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/game_ui/scenes/golden"),
                                        "paperdoll_legacy", Picture(*texture, false)));
}

TEST_F(PaperdollDemoPicture, CharacterCreationShowsBothBodiesTheFemaleOneWithLongHair)
{
    const auto texture = PaperdollTextures::GetCharacterCreationTexture();
    const CharacterCreationData::EquipSlots nothingWorn;
    texture->SetEquipment(&nothingWorn);
    // The hair's colour in the paperdoll frame sets' palette.
    const auto hairPixels = [&]
    {
        const std::vector<uint8_t> rgba = Picture(*texture, true).rgba;
        size_t count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            count += rgba[i] == 96 && rgba[i + 1] == 62 && rgba[i + 2] == 30 && rgba[i + 3] == 255;
        return count;
    };
    texture->SetBodyId(400);
    ASSERT_TRUE(texture->Rebuild());
    const size_t male = hairPixels();
    texture->SetBodyId(401);
    ASSERT_TRUE(texture->Rebuild()) << "the female body has a definition and a picture";
    ASSERT_NE(texture->GetEngineTexture(), nullptr);
    EXPECT_GT(hairPixels(), male + 100) << "long hair beside the head";
}
} // namespace
} // namespace PaperdollDemoPictureTest
