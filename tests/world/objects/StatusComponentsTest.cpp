// Status components: race by body, war mode and flying with their animation stances, the free
// accessors, notoriety and its rules, and the health-bar state.
#include "engine/core/NiMemory.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentItemStatus.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class StatusTest : public ::testing::Test
{
protected:
    std::shared_ptr<QMObject> MakeObject(uint64_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        fake.world.objects[id] = object;
        return object;
    }

    template <typename Status> std::shared_ptr<Status> AttachStatus(const std::shared_ptr<QMObject>& object)
    {
        auto status = std::make_shared<Status>();
        EXPECT_TRUE(status->Attach(object, nullptr));
        object->AddComponent(kComponentStatus, status);
        return status;
    }

    std::shared_ptr<QMObject> MakeMobile(uint64_t id, uint32_t body, uint8_t notoriety = 0)
    {
        auto mobile = MakeObject(id, kMobileTypeBase + body);
        AttachStatus<QMObjectComponentMobileStatus>(mobile)->GetStatusBlock().Notoriety = notoriety;
        return mobile;
    }

    ScopedFakeObjectWorld fake;
};

TEST_F(StatusTest, RaceFollowsTheBodyWhenTheStatusIsAttached)
{
    struct Case
    {
        uint32_t type;
        int32_t race;
    };
    const Case cases[] = {
        {kMobileTypeBase + 400, 1}, {kMobileTypeBase + 403, 1}, {kMobileTypeBase + 605, 2},
        {kMobileTypeBase + 608, 2}, {kMobileTypeBase + 666, 3}, {kMobileTypeBase + 695, 3},
        {kMobileTypeBase + 9, 1},   {kMobileTypeBase + 404, 1}, {606, 2}, // a non-mobile type is its own body
    };
    uint64_t id = 1;
    for (const Case& test : cases)
    {
        auto mobile = MakeObject(id, test.type);
        auto status = AttachStatus<QMObjectComponentMobileStatus>(mobile);
        EXPECT_EQ(test.race, status->GetStatusBlock().Race) << test.type;
        ++id;
    }
}

TEST_F(StatusTest, RaceIsPublishedAtOnceAndOnlyChangedByKnownBodies)
{
    auto mobile = MakeObject(5, kMobileTypeBase + 605);
    auto status = AttachStatus<QMObjectComponentMobileStatus>(mobile);
    EXPECT_EQ((std::vector<std::string>{"mini-model 1 5"}), fake.world.log);
    EXPECT_EQ(kStatusMobile, status->GetStatusKind());
    EXPECT_EQ(kComponentStatus, status->GetType());

    mobile->SetType(kMobileTypeBase + 9);
    status->UpdateRaceFromBody();
    EXPECT_EQ(2, status->GetStatusBlock().Race);
}

TEST_F(StatusTest, WarModeGivesTheAnimationItsStance)
{
    struct Case
    {
        int32_t flying;
        int32_t warMode;
        int32_t stance;
    };
    const Case cases[] = {{0, 1, 0}, {1, 1, 4}, {0, 0, 1}, {1, 0, 5}};
    uint64_t id = 1;
    for (const Case& test : cases)
    {
        auto mobile = MakeObject(id++, kMobileTypeBase + 400);
        auto animation = std::make_shared<FakeMobileAnimation>();
        mobile->AddComponent(kComponentGraphics, animation);
        auto status = AttachStatus<QMObjectComponentMobileStatus>(mobile);
        status->GetStatusBlock().flying = test.flying;
        status->GetStatusBlock().warMode = 1 - test.warMode;
        EXPECT_TRUE(SetMobileWarMode(test.warMode, mobile));
        EXPECT_EQ((std::vector<int32_t>{test.stance}), animation->stances);
        int32_t warMode = -1;
        EXPECT_TRUE(GetMobileWarMode(warMode, mobile));
        EXPECT_EQ(test.warMode, warMode);
        // The same value again changes nothing.
        EXPECT_TRUE(SetMobileWarMode(test.warMode, mobile));
        EXPECT_EQ(1u, animation->stances.size());
    }
}

TEST_F(StatusTest, PlayerWarModeSwitchesTheApplicationCursorAndPublishes)
{
    auto player = MakeObject(9, kMobileTypeBase + 400);
    fake.world.player = player;
    AttachStatus<QMObjectComponentPlayerStatus>(player);
    fake.world.log.clear();

    EXPECT_TRUE(SetMobileWarMode(1, player));
    EXPECT_EQ(1, fake.world.warModeState);
    EXPECT_EQ((std::vector<std::string>{"cursor", "mini-model 0 9"}), fake.world.log);

    // The application already in war mode: no cursor change, but the player status is published.
    fake.world.log.clear();
    SetMobileWarMode(0, player);
    fake.world.warModeState = 1;
    SetMobileWarMode(1, player);
    EXPECT_EQ((std::vector<std::string>{"cursor", "mini-model 0 9", "mini-model 0 9"}), fake.world.log);
}

TEST_F(StatusTest, FlyingWithoutTheSettingStaysOnTheGroundOnlyForAnimatedMobiles)
{
    fake.world.flyingAnimation = false;
    auto animated = MakeObject(1, kMobileTypeBase + 666);
    auto animation = std::make_shared<FakeMobileAnimation>();
    animated->AddComponent(kComponentGraphics, animation);
    AttachStatus<QMObjectComponentMobileStatus>(animated);
    EXPECT_TRUE(SetMobileFlying(1, animated));
    int32_t flying = -1;
    EXPECT_TRUE(GetMobileFlying(flying, animated));
    EXPECT_EQ(0, flying);
    EXPECT_EQ((std::vector<int32_t>{1}), animation->stances);

    auto plain = MakeMobile(2, 666);
    EXPECT_TRUE(SetMobileFlying(1, plain));
    EXPECT_TRUE(GetMobileFlying(flying, plain));
    EXPECT_EQ(1, flying);
}

TEST_F(StatusTest, FlyingStances)
{
    struct Case
    {
        int32_t warMode;
        int32_t value;
        int32_t stance;
    };
    const Case cases[] = {{1, 1, 4}, {0, 1, 5}, {1, 0, 0}, {0, 0, 1}};
    uint64_t id = 1;
    for (const Case& test : cases)
    {
        auto mobile = MakeObject(id++, kMobileTypeBase + 666);
        auto animation = std::make_shared<FakeMobileAnimation>();
        mobile->AddComponent(kComponentGraphics, animation);
        auto status = AttachStatus<QMObjectComponentMobileStatus>(mobile);
        status->GetStatusBlock().warMode = test.warMode;
        status->GetStatusBlock().flying = 1 - test.value;
        status->SetFlying(test.value);
        EXPECT_EQ((std::vector<int32_t>{test.stance}), animation->stances);
        EXPECT_EQ(test.value, status->GetStatusBlock().flying);
    }
}

TEST_F(StatusTest, ARefusedStanceStoresFlyingAndRefreshesTheAnimation)
{
    auto mobile = MakeObject(1, kMobileTypeBase + 666);
    auto animation = std::make_shared<FakeMobileAnimation>();
    animation->acceptsStance = false;
    mobile->AddComponent(kComponentGraphics, animation);
    auto status = AttachStatus<QMObjectComponentMobileStatus>(mobile);
    status->SetFlying(1);
    EXPECT_EQ(1, status->GetStatusBlock().flying);
    EXPECT_EQ(1, animation->refreshes);
}

TEST_F(StatusTest, GargoyleFlyingNeedsTheGargoyleRaceAndTheSetting)
{
    auto human = MakeMobile(1, 605);
    EXPECT_FALSE(SetGargoyleFlying(true, human));
    int32_t flying = -1;
    GetMobileFlying(flying, human);
    EXPECT_EQ(0, flying);

    auto gargoyle = MakeMobile(2, 666);
    EXPECT_TRUE(SetGargoyleFlying(true, gargoyle));
    GetMobileFlying(flying, gargoyle);
    EXPECT_EQ(1, flying);
    EXPECT_TRUE(IsGargoyle(*GetMobileStatus(gargoyle)));

    fake.world.flyingAnimation = false;
    EXPECT_FALSE(SetGargoyleFlying(false, gargoyle));
    GetMobileFlying(flying, gargoyle);
    EXPECT_EQ(1, flying);
}

TEST_F(StatusTest, AccessorsAnswerFalseWithoutAMobileStatus)
{
    auto item = MakeObject(1, 100);
    AttachStatus<QMObjectComponentItemStatus>(item);
    int32_t value = 77;
    int32_t second = 78;
    EXPECT_EQ(nullptr, GetMobileStatus(item));
    EXPECT_EQ(nullptr, GetMobileStatus(nullptr));
    EXPECT_FALSE(GetMobileWarMode(value, item));
    EXPECT_FALSE(GetMobileWarAndFlying(value, second, item));
    EXPECT_FALSE(GetMobileRace(value, item));
    EXPECT_FALSE(GetMobileFlying(value, nullptr));
    EXPECT_FALSE(SetMobileWarMode(1, item));
    EXPECT_FALSE(SetMobileFlying(1, item));
    EXPECT_EQ(77, value);
    EXPECT_EQ(78, second);

    auto player = MakeObject(2, kMobileTypeBase + 400);
    auto status = AttachStatus<QMObjectComponentPlayerStatus>(player);
    status->GetStatusBlock().warMode = 1;
    status->GetStatusBlock().flying = 1;
    EXPECT_TRUE(GetMobileWarAndFlying(value, second, player));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, second);
    EXPECT_EQ(kStatusPlayer, status->GetStatusKind());
}

TEST_F(StatusTest, NotorietyOfMobilesCorpsesAndItems)
{
    MakeMobile(1, 400, 6);
    auto corpse = MakeObject(2, kMobileTypeBase + 400);
    corpse->SetCorpse(true);
    AttachStatus<QMObjectComponentItemStatus>(corpse);
    MakeObject(3, 100);

    EXPECT_EQ(6, GetObjectNotoriety(1));
    EXPECT_EQ(4, GetObjectNotoriety(2));
    EXPECT_EQ(0, GetObjectNotoriety(3));
    EXPECT_EQ(0, GetObjectNotoriety(999));
}

TEST_F(StatusTest, SetObjectNotorietyRefreshesTheHealthBarOnARealChange)
{
    MakeMobile(1, 400, 1);
    MakeObject(2, 100);
    fake.world.log.clear();

    SetObjectNotoriety(2, 5);
    SetObjectNotoriety(999, 5);
    SetObjectNotoriety(1, 1);
    EXPECT_TRUE(fake.world.log.empty());

    SetObjectNotoriety(1, 5);
    EXPECT_EQ(5, GetObjectNotoriety(1));
    EXPECT_EQ((std::vector<std::string>{"health bar 1", "mini-model 2 1"}), fake.world.log);
}

TEST_F(StatusTest, NotorietyRuleTables)
{
    for (uint8_t n = 0; n < 8; ++n)
    {
        MakeMobile(10 + n, 400, n);
    }
    for (uint8_t source = 0; source < 8; ++source)
    {
        for (uint8_t target = 0; target < 8; ++target)
        {
            const bool rule1 = (source == 1 || source == 2) && target <= 2;
            const bool rule2 = source <= 2 && target >= 4 && target <= 6;
            EXPECT_EQ(rule1, MatchesNotorietyRule1(10 + source, 10 + target))
                << int(source) << "->" << int(target);
            EXPECT_EQ(rule2, MatchesNotorietyRule2(10 + source, 10 + target))
                << int(source) << "->" << int(target);
        }
        EXPECT_EQ(source >= 3 && source <= 6, IsAttackableNotoriety(10 + source)) << int(source);
    }
    // A byte read back as a negative number matches nothing.
    MakeMobile(30, 400, 0xFF);
    EXPECT_FALSE(MatchesNotorietyRule2(30, 14));
}

TEST_F(StatusTest, NotorietyRulesApplyWithTheAccountFlagOrOnFacetZero)
{
    MakeMobile(1, 400, 1);
    MakeMobile(2, 400, 6);
    auto player = MakeMobile(3, 400, 1);
    fake.world.player = player;

    player->SetFacet(0);
    EXPECT_TRUE(IsNotorietyRuleHit(1, 2, 2));
    EXPECT_FALSE(IsNotorietyRuleHit(1, 2, 1));
    EXPECT_FALSE(IsNotorietyRuleHit(1, 2, 3));

    player->SetFacet(1);
    EXPECT_FALSE(NotorietyRulesActive());
    EXPECT_FALSE(IsNotorietyRuleHit(1, 2, 2));

    fake.world.accountFlags = 0x4;
    EXPECT_TRUE(IsNotorietyRuleHit(1, 2, 2));

    ServiceSlot<ILoginAccess>::Install(nullptr);
    EXPECT_FALSE(NotorietyRulesActive());
    fake.world.player.reset();
    EXPECT_FALSE(NotorietyRulesActive());
}

TEST_F(StatusTest, HealthBarStateAndFlags)
{
    QMMobileStatusBlock status;
    EXPECT_EQ(0, GetHealthBarVisualState(status));
    SetHealthBarFlag(status, 2, 1);
    EXPECT_EQ(2, GetHealthBarVisualState(status));
    SetHealthBarFlag(status, 1, 1);
    EXPECT_EQ(1, GetHealthBarVisualState(status));

    QMMobileStatusBlock before = status;
    SetHealthBarFlag(status, 3, 1);
    EXPECT_EQ(0, std::memcmp(before.healthBarFlags, status.healthBarFlags, sizeof(status.healthBarFlags)));

    ClearHealthBarFlags(status);
    EXPECT_EQ(0, GetHealthBarVisualState(status));
    EXPECT_EQ(0, status.healthBarFlags[0] | status.healthBarFlags[1] | status.healthBarFlags[2]);
}

TEST_F(StatusTest, PlayerNameAndNameCut)
{
    EXPECT_EQ(nullptr, GetPlayerName());
    auto player = MakeObject(3, kMobileTypeBase + 400);
    fake.world.player = player;
    EXPECT_EQ(nullptr, GetPlayerName());
    auto status = AttachStatus<QMObjectComponentPlayerStatus>(player);
    status->GetStatusBlock().SetMobName(u"Aldric");
    EXPECT_EQ(std::u16string(u"Aldric"), std::u16string(GetPlayerName()));

    const std::u16string longName(40, u'x');
    status->GetStatusBlock().SetMobName(longName);
    EXPECT_EQ(std::u16string(29, u'x'), std::u16string(GetPlayerName()));
}

class EngineBufferTest : public RecordingEngineTest
{
protected:
    // Frees of the block among the calls from `since` on: an address freed earlier can come back
    // from the allocator for a later block.
    size_t Frees(void* block, size_t since) const
    {
        size_t count = 0;
        for (size_t i = since; i < m_allocator.m_calls.size(); ++i)
        {
            const AllocatorCall& call = m_allocator.m_calls[i];
            count += call.m_kind == AllocatorCall::DEALLOCATE && call.m_memory == block ? 1 : 0;
        }
        return count;
    }
    size_t CallCount() const { return m_allocator.m_calls.size(); }

    ScopedFakeObjectWorld fake;
};

TEST_F(EngineBufferTest, TheMobileBufferIsFreedAtDetachAndThePlayersWithTheComponent)
{
    auto mobile = std::make_shared<QMObject>();
    mobile->SetType(kMobileTypeBase + 400);
    auto status = std::make_shared<QMObjectComponentMobileStatus>();
    status->Attach(mobile, nullptr);
    mobile->AddComponent(kComponentStatus, status);
    void* block = NiMalloc(64);
    ASSERT_NE(nullptr, block);
    const size_t mobileCalls = CallCount();
    status->SetEngineBuffer(block);
    mobile->RemoveComponent(kComponentStatus);
    EXPECT_EQ(nullptr, status->GetEngineBuffer());
    EXPECT_EQ(1u, Frees(block, mobileCalls));

    auto player = std::make_shared<QMObject>();
    auto playerStatus = std::make_shared<QMObjectComponentPlayerStatus>();
    playerStatus->Attach(player, nullptr);
    player->AddComponent(kComponentStatus, playerStatus);
    void* playerBlock = NiMalloc(64);
    const size_t playerCalls = CallCount();
    playerStatus->SetEngineBuffer(playerBlock);
    player->RemoveComponent(kComponentStatus);
    EXPECT_EQ(playerBlock, playerStatus->GetEngineBuffer());
    EXPECT_EQ(0u, Frees(playerBlock, playerCalls));
    playerStatus.reset();
    EXPECT_EQ(1u, Frees(playerBlock, playerCalls));
}

} // namespace
