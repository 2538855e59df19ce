// The player location and character creation models.
#include "MiniModelTestSupport.h"

#include "game_ui/minimodels/CharacterCreationModel.h"
#include "world/data/QMWorldManager.h"

namespace MiniModelTest
{
namespace
{
using PlayerLocationModel = MiniModelFixture;

TEST_F(PlayerLocationModel, ThePlayersCellWhenThereIsAPlayerAndZerosWithoutWorldOrPlayer)
{
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    EXPECT_EQ(String("WindowData.PlayerLocation.x .. ',' .. WindowData.PlayerLocation.y .. ',' .. "
                     "WindowData.PlayerLocation.z .. ',' .. WindowData.PlayerLocation.facet"),
              "0,0,0,0");
    auto player = AddPlayer(0x1001);
    player->SetPosition(QMCellPosition{1500, 1700, -12});
    Listen(26);
    qm_minimodels::UpdateMiniModel(&Table(), 26, 0);
    EXPECT_EQ(Heard(), "26:0");
    EXPECT_EQ(String("WindowData.PlayerLocation.x .. ',' .. WindowData.PlayerLocation.y .. ',' .. "
                     "WindowData.PlayerLocation.z .. ',' .. WindowData.PlayerLocation.facet"),
              "1500,1700,-12,0");
}

TEST_F(PlayerLocationModel, BeforeThePlayerExistsTheWorldCentreAndItsTerrainHeightAreShown)
{
    QMWorldManager* world = CreateWorldManager();
    ASSERT_NE(world, nullptr);
    world->SetCenter(321, 654);
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    EXPECT_EQ(String("WindowData.PlayerLocation.x .. ',' .. WindowData.PlayerLocation.y .. ',' .. "
                     "WindowData.PlayerLocation.z"),
              "321,654,-128")
        << "no terrain loaded there";
    DestroyWorldManager();
}

using CharacterCreationModel = MiniModelFixture;

TEST_F(CharacterCreationModel, TheCurrentTableShowsTheCreationStateWithItsTwentyFourSlots)
{
    neighbours.creation.equipment[5] = {0x1517, 0x0481};
    neighbours.creation.equipment[24] = {0x170F, 0};
    neighbours.creation.useCharacterTemplate = false;
    neighbours.creation.characterTemplate = 3;
    Listen(6);
    ASSERT_TRUE(Run("RegisterWindowData(6, 0)"));
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.strength"), 35.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.intelligence"), 10.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.hairStyle"), 8253.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.skill3Id"), 3.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.locationId"), 65.0);
    EXPECT_EQ(String("WindowData.CharacterCreation.Current.name"), "");
    EXPECT_EQ(String("WindowData.CharacterCreation.Current.useCharacterTemplate"), "false");
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.characterTemplate"), 3.0);
    EXPECT_EQ(Number("#WindowData.CharacterCreation.Current.equipSlotNum"), 24.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotNum[24]"), 24.0);
    EXPECT_EQ(Number("#WindowData.CharacterCreation.Current.equipSlotType"), 24.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotType[5]"), 0x1517);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotHue[5]"), 0x0481);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotType[24]"), 0x170F);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotType[6]"), 0.0);
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.equipSlotHue[6]"), 0.0);
}

TEST_F(CharacterCreationModel, RegisteringRefreshesTheCreationPaperdollAndClosingReleasesIt)
{
    ASSERT_TRUE(Run("RegisterWindowData(6, 0)"));
    EXPECT_EQ(neighbours.refreshes, (std::vector<uint32_t>{0x31}));
    ASSERT_NE(paperdolls.creation, nullptr);
    EXPECT_EQ(paperdolls.creation->rebuilds, 1);
    std::weak_ptr<CountedTexture> first = paperdolls.creation;

    // Later changes are not written while a window stays registered.
    neighbours.creation.strength = 50;
    ASSERT_TRUE(Run("RegisterWindowData(6, 0)"));
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.strength"), 35.0);
    EXPECT_EQ(neighbours.refreshes.size(), 1u);

    ASSERT_TRUE(Run("UnregisterWindowData(6, 0) UnregisterWindowData(6, 0)"));
    EXPECT_TRUE(first.expired()) << "no creation window: the texture is gone";
    EXPECT_TRUE(IsNil("WindowData.CharacterCreation.Current"));
    EXPECT_EQ(Number("WindowData.CharacterCreation.Type"), 6.0);

    ASSERT_TRUE(Run("RegisterWindowData(6, 0)"));
    EXPECT_NE(paperdolls.creation, nullptr) << "made anew";
    EXPECT_EQ(Number("WindowData.CharacterCreation.Current.strength"), 50.0);
}
} // namespace
} // namespace MiniModelTest
