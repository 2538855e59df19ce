// The player status, mobile status, mobile name and current target models.
#include "MiniModelTestSupport.h"

#include "game_ui/minimodels/MobileStatusModels.h"
#include "world/objects/StatusAccessors.h"

namespace MiniModelTest
{
namespace
{
constexpr uint32_t kPlayer = 0x1001;
constexpr uint32_t kMobile = 0x2002;
constexpr uint32_t kItem = 0x4003;

Bytes StatusRequest(uint32_t serial)
{
    return {0x34,
            0xED,
            0xED,
            0xED,
            0xED,
            0x04,
            static_cast<uint8_t>(serial >> 24),
            static_cast<uint8_t>(serial >> 16),
            static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial)};
}

Bytes CloseStatusRequest(uint32_t serial)
{
    return {0xBF,
            0x00,
            0x09,
            0x00,
            0x0C,
            static_cast<uint8_t>(serial >> 24),
            static_cast<uint8_t>(serial >> 16),
            static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial)};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

using PlayerStatusModel = MiniModelFixture;

TEST_F(PlayerStatusModel, AStatusStillInItsInitialStateIsNotWrittenOnRegistration)
{
    AddPlayer(kPlayer);
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_TRUE(IsNil("WindowData.PlayerStatus.CurrentHealth"));
    EXPECT_EQ(paperdolls.requests[kPlayer], 1) << "the player's texture is taken all the same";
}

TEST_F(PlayerStatusModel, AnUnchangedStatusWritesNothingAndRaisesNoEvent)
{
    auto player = AddPlayer(kPlayer);
    Block(player).CurrentHealth = 20;
    Block(player).MaxHealth = 25;
    Listen(0);
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerStatus.CurrentHealth"), 20.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.PlayerId"), kPlayer);

    Block(player).CurrentHealth = 19;
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Heard(), "0:0");
    EXPECT_EQ(Number("WindowData.PlayerStatus.CurrentHealth"), 19.0);

    // Only the name's letter case differs: unchanged.
    Block(player).SetMobName(u"Ada");
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    Block(player).SetMobName(u"ADA");
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Heard(), "0:0,0:0");
    // A sheet value alone is a change.
    Sheet(player).Gold = 12;
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Heard(), "0:0,0:0,0:0");
    EXPECT_EQ(Number("WindowData.PlayerStatus.Gold"), 12.0);
}

TEST_F(PlayerStatusModel, FieldsTakeTheWidthAndSignOfTheirSource)
{
    auto player = AddPlayer(kPlayer);
    QMMobileStatusBlock& m = Block(player);
    m.Race = 2;
    m.warMode = 2;
    m.Dead = 3;
    m.StatLock[0] = 1;
    m.StatLock[2] = 2;
    QMPlayerCharacterSheet& p = Sheet(player);
    p.Luck = 0xFFFB;
    p.Weight = 0xFFFF;
    p.MaxFollowers = 5;
    p.SpellDamageIncrease = 0x8000;
    p.IncreaseManaMax = 7;
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerStatus.Luck"), -5.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.Weight"), 65535.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.MaxFollowers"), 5.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.SpellDamageIncrease"), -32768.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.IncreaseManaMax"), 7.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.Race"), 2.0);
    EXPECT_EQ(String("WindowData.PlayerStatus.InWarMode"), "false") << "only combat mode 1 is war mode";
    EXPECT_EQ(Number("WindowData.PlayerStatus.Dead"), 3.0) << "a number, not a boolean";
    EXPECT_EQ(String("WindowData.PlayerStatus.StatLock[0] .. WindowData.PlayerStatus.StatLock[1] .. "
                     "WindowData.PlayerStatus.StatLock[2]"),
              "102");
    m.warMode = 1;
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(String("WindowData.PlayerStatus.InWarMode"), "true");
}

TEST_F(PlayerStatusModel, AHealthBarStateAloneIsAChangeAndStateOneWins)
{
    auto player = AddPlayer(kPlayer);
    Block(player).MaxHealth = 30;
    Listen(0);
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerStatus.VisualStateId"), 0.0);
    SetHealthBarFlag(Block(player), 2, 1);
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.VisualStateId"), 2.0);
    SetHealthBarFlag(Block(player), 1, 1);
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.VisualStateId"), 1.0);
    EXPECT_EQ(Heard(), "0:0,0:0");
}

TEST_F(PlayerStatusModel, WithoutAPlayerTheDefaultTableIsWrittenAndAnnounced)
{
    Listen(0);
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerStatus.MaxHealth"), 100.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.Race"), 1.0);
    EXPECT_EQ(Number("WindowData.PlayerStatus.StatLock[1]"), 0.0);
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(Heard(), "0:0,0:0");
}

TEST_F(PlayerStatusModel, ANewRegistrationWritesAfreshAndTheTextureReferencesBalance)
{
    auto player = AddPlayer(kPlayer);
    Block(player).MaxHealth = 30;
    Listen(0);
    ASSERT_TRUE(Run("RegisterWindowData(0, 0)"));
    EXPECT_EQ(paperdolls.requests[kPlayer], 1);
    EXPECT_EQ(paperdolls.Outside(kPlayer), 1);
    EXPECT_EQ(paperdolls.cache[kPlayer]->rebuilds, 1);
    ASSERT_TRUE(Run("UnregisterWindowData(0, 0)"));
    EXPECT_EQ(paperdolls.releases[kPlayer], 1);
    EXPECT_EQ(paperdolls.cache.count(kPlayer), 0u) << "the cache let the texture go";

    ASSERT_TRUE(Run("WindowData.PlayerStatus.MaxHealth = nil RegisterWindowData(0, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerStatus.MaxHealth"), 30.0) << "written although nothing changed";
    // A character change gives the old character's texture back on the next write.
    auto other = AddPlayer(0x1002);
    Block(other).MaxHealth = 70;
    qm_minimodels::UpdateMiniModel(&Table(), 0, 0);
    EXPECT_EQ(paperdolls.releases[kPlayer], 2);
    EXPECT_EQ(paperdolls.Outside(0x1002), 1);
    EXPECT_EQ(Number("WindowData.PlayerStatus.PlayerId"), 0x1002);
    EXPECT_EQ(Heard(), "0:0");
    objects.world.objects.erase(kPlayer);
    player.reset();
}

using MobileStatusModel = MiniModelFixture;

TEST_F(MobileStatusModel, TheFirstRegistrationAsksForTheStatusAndTheLastClosesIt)
{
    ASSERT_TRUE(CreateGameServerConnection());
    AddMobile(kMobile, 5, 10);
    ASSERT_TRUE(Run("RegisterWindowData(1, " + std::to_string(kMobile) + ")"));
    ASSERT_TRUE(Run("RegisterWindowData(1, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(Sent(), StatusRequest(kMobile));
    ASSERT_TRUE(Run("UnregisterWindowData(1, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(Sent(), StatusRequest(kMobile));
    ASSERT_TRUE(Run("UnregisterWindowData(1, " + std::to_string(kMobile) + ")"));
    EXPECT_EQ(Sent(), Join({StatusRequest(kMobile), CloseStatusRequest(kMobile)}));
    EXPECT_FALSE(static_cast<qm_minimodels::CMM_MobileStatus&>(Model(1)).HasLastStatus(kMobile));
}

TEST_F(MobileStatusModel, AMobileNotYetKnownIsAskedForAndFilledByTheFirstPushAfterItArrives)
{
    ASSERT_TRUE(CreateGameServerConnection());
    Listen(1);
    ASSERT_TRUE(Run("RegisterWindowData(1, 8194)"));
    EXPECT_EQ(Sent(), StatusRequest(kMobile));
    EXPECT_TRUE(IsNil("WindowData.MobileStatus[8194]"));
    qm_minimodels::UpdateMiniModel(&Table(), 1, kMobile);
    EXPECT_EQ(Heard(), "") << "no object, no write, no event";

    auto mobile = AddMobile(kMobile, 0, 0);
    Block(mobile).SetMobName(u"Brin");
    Block(mobile).Notoriety = 6;
    Block(mobile).MyPet = 1;
    SetHealthBarFlag(Block(mobile), 1, 1);
    objects.world.AddDefinition(10000400)->properties[10] = 1;
    qm_minimodels::UpdateMiniModel(&Table(), 1, kMobile);
    EXPECT_EQ(Heard(), "1:8194");
    EXPECT_EQ(String("WindowData.MobileStatus[8194].IsDead"), "true") << "0 hit points, even of 0";
    EXPECT_EQ(String("WindowData.MobileStatus[8194].MobName == towstring('Brin')"), "true");
    EXPECT_EQ(Number("WindowData.MobileStatus[8194].Notoriety"), 6.0);
    EXPECT_EQ(String("WindowData.MobileStatus[8194].MyPet"), "true");
    EXPECT_EQ(Number("WindowData.MobileStatus[8194].Gender"), 1.0);
    EXPECT_EQ(neighbours.overlays, (std::vector<std::string>{"8194 0/0 1"}));

    qm_minimodels::UpdateMiniModel(&Table(), 1, kMobile);
    EXPECT_EQ(Heard(), "1:8194") << "an unchanged status raises nothing";
}

TEST_F(MobileStatusModel, AnItemGetsTheZeroedTableAndLosesItsRegistrationAtOnce)
{
    ASSERT_TRUE(CreateGameServerConnection());
    AddObject(kItem, 0x0EED, nullptr);
    Listen(1);
    ASSERT_TRUE(Run("RegisterWindowData(1, " + std::to_string(kItem) + ")"));
    EXPECT_EQ(Sent(), Join({StatusRequest(kItem), CloseStatusRequest(kItem)}));
    EXPECT_FALSE(Model(1).IsRegistered(kItem));
    EXPECT_EQ(Number("WindowData.MobileStatus[16387].Race"), 1.0);
    EXPECT_EQ(Number("WindowData.MobileStatus[16387].MaxHealth"), 0.0);
    EXPECT_EQ(Heard(), "") << "registrations raise no event";
    EXPECT_EQ(paperdolls.requests[kItem], 1);
    EXPECT_EQ(paperdolls.releases[kItem], 1);
}

TEST_F(MobileStatusModel, ThePaperdollTextureIsHeldOnlyWhileRegistered)
{
    AddMobile(kMobile, 1, 1);
    ASSERT_TRUE(Run("RegisterWindowData(1, 8194)"));
    EXPECT_EQ(paperdolls.Outside(kMobile), 1);
    EXPECT_EQ(paperdolls.cache[kMobile]->rebuilds, 1);
    ASSERT_TRUE(Run("UnregisterWindowData(1, 8194)"));
    EXPECT_EQ(paperdolls.cache.count(kMobile), 0u);
    EXPECT_EQ(static_cast<qm_minimodels::CMM_MobileStatus&>(Model(1)).GetHeldTextureCount(), 0u);
}

using MobileNameModel = MiniModelFixture;

TEST_F(MobileNameModel, TheCachedPropertiesNameWinsOverTheStatusName)
{
    auto mobile = AddMobile(kMobile, 1, 1);
    Block(mobile).SetMobName(u"Brin");
    Block(mobile).Notoriety = 3;
    ASSERT_TRUE(Run("RegisterWindowData(1, 8194) RegisterWindowData(2, 8194)"));
    EXPECT_EQ(String("WindowData.MobileName[8194].MobName == towstring('Brin')"), "true");
    neighbours.names[kMobile] = u"Brin the Bold";
    Listen(2);
    qm_minimodels::UpdateMiniModel(&Table(), 2, kMobile);
    EXPECT_EQ(Heard(), "2:8194");
    EXPECT_EQ(String("WindowData.MobileName[8194].MobName == towstring('Brin the Bold')"), "true");
    EXPECT_EQ(Number("WindowData.MobileName[8194].Notoriety"), 3.0);
    EXPECT_EQ(String("WindowData.MobileStatus[8194].MobName == towstring('Brin')"), "true");

    // An object without a status component: nothing.
    AddObject(kItem, 0x0EED, nullptr);
    ASSERT_TRUE(Run("RegisterWindowData(2, 16387)"));
    EXPECT_TRUE(IsNil("WindowData.MobileName[16387]"));
}

using CurrentTargetModel = MiniModelFixture;

TEST_F(CurrentTargetModel, OnlyKindsTwoToFourAreATargetButIdAndKindAreAlwaysWritten)
{
    ASSERT_TRUE(Run("RegisterWindowData(3, 0)"));
    for (const auto& [kind, has] : std::vector<std::pair<uint8_t, bool>>{
             {0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {255, false}})
    {
        neighbours.targetId = 0x1'00000033ull;
        neighbours.targetKind = kind;
        qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
        EXPECT_EQ(String("WindowData.CurrentTarget.HasTarget"), has ? "true" : "false") << int(kind);
        EXPECT_EQ(Number("WindowData.CurrentTarget.TargetType"), kind);
        EXPECT_EQ(Number("WindowData.CurrentTarget.TargetId"), 0x33);
    }
}

TEST_F(CurrentTargetModel, RetargetingReleasesTheOldTextureBeforeTakingTheNew)
{
    AddMobile(kMobile, 1, 1);
    AddMobile(0x2003, 1, 1);
    AddMobile(0x2004, 1, 1);
    objects.world.AddDefinition(10000400)->properties[10] = 0;
    ASSERT_TRUE(Run("RegisterWindowData(3, 0)"));
    EXPECT_EQ(String("WindowData.CurrentTarget.HasPaperdoll"), "false");

    neighbours.targetId = kMobile;
    neighbours.targetKind = 2;
    qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
    EXPECT_EQ(String("WindowData.CurrentTarget.HasPaperdoll"), "true");
    EXPECT_EQ(paperdolls.Outside(kMobile), 1);
    qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
    EXPECT_EQ(paperdolls.cache[kMobile]->rebuilds, 1) << "the same target keeps its texture unrebuilt";
    EXPECT_EQ(paperdolls.requests[kMobile], 1);

    neighbours.targetId = 0x2003;
    qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
    EXPECT_EQ(paperdolls.releases[kMobile], 1);
    EXPECT_EQ(paperdolls.cache.count(kMobile), 0u);
    EXPECT_EQ(paperdolls.Outside(0x2003), 1);

    // A kind other than 2 has no paperdoll.
    neighbours.targetId = 0x2004;
    neighbours.targetKind = 3;
    qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
    EXPECT_EQ(String("WindowData.CurrentTarget.HasPaperdoll"), "false");
    EXPECT_EQ(paperdolls.requests[0x2004], 0);

    neighbours.targetKind = 2;
    qm_minimodels::UpdateMiniModel(&Table(), 3, 0);
    ASSERT_TRUE(Run("UnregisterWindowData(3, 0)"));
    EXPECT_EQ(paperdolls.releases[0x2004], 1);
    EXPECT_TRUE(paperdolls.cache.empty());
}
} // namespace
} // namespace MiniModelTest
