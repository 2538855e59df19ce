// The war mode, attack, wait, names, gesture, cursor-target, cycling and quit actions over the
// process targeting and a recording world.
#include "game_ui/actions/CombatActions.h"

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/UserActionTypes.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace targetingtest;
using qm_actions::kExecuteFinished;
using qm_actions::kExecuteNoEffect;
using qm_actions::kExecuteRunning;

constexpr uint64_t kActingPlayer = FakeTargetingWorld::kPlayer;

class CombatActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { qm_actions::GetTargeting().Reset(); }
    void TearDown() override { qm_actions::GetTargeting().Reset(); }

    FakeTargetingWorld world;
};

TEST_F(CombatActionsTest, ToggleSendsTheNewStateAndSwitchesTheMusic)
{
    qm_actions::QMUserActionToggleWarMode toggle;
    EXPECT_EQ(toggle.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(world.warModeRequests, (std::vector<uint8_t>{1}));
    EXPECT_EQ(world.warMode, 1);
    EXPECT_EQ(world.music, (std::vector<std::string>{"war"}));
    toggle.Execute(0.0f, false);
    EXPECT_EQ(world.warModeRequests, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(world.music, (std::vector<std::string>{"war", "restore"}));

    world.hasWarMode = false;
    EXPECT_EQ(toggle.Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(world.warModeRequests.size(), 2u) << "no war-mode state, nothing sent";
}

TEST_F(CombatActionsTest, ToggleIntoWarAttacksTheCurrentTargetWithAlwaysAttack)
{
    world.options.alwaysAttack = true;
    world.AddMobile(0x21, 1, 0, 5);
    qm_actions::GetTargeting().SetCurrentTarget(0x21, qm_actions::kCurrentTargetMobile);
    qm_actions::QMUserActionToggleWarMode().Execute(0.0f, false);
    EXPECT_EQ(world.attacks, (std::vector<uint32_t>{0x21}));
}

TEST_F(CombatActionsTest, WarAndPeaceSendOnlyOnChange)
{
    struct Case
    {
        int32_t state;
        bool war;
        std::vector<uint8_t> sent;
    };
    const Case cases[] = {{0, true, {1}}, {1, true, {}}, {1, false, {0}}, {0, false, {}}};
    for (const Case& c : cases)
    {
        world.ClearRecords();
        world.warMode = c.state;
        const int32_t result = c.war ? qm_actions::QMUserActionWarMode().Execute(0.0f, false)
                                     : qm_actions::QMUserActionPeaceMode().Execute(0.0f, false);
        EXPECT_EQ(result, kExecuteFinished);
        EXPECT_EQ(world.warModeRequests, c.sent) << c.state << c.war;
        EXPECT_EQ(world.warMode, c.state) << "the local state is left to the server";
    }
}

TEST_F(CombatActionsTest, AttackingTheCurrentTargetRespectsNoWarOnFriendly)
{
    world.options.noWarOnFriendly = true;
    struct Case
    {
        uint8_t notoriety;
        bool attacked;
    };
    const Case cases[] = {{1, false}, {7, false}, {3, true}, {4, true}, {5, true}, {6, true}};
    uint64_t id = 0x30;
    for (const Case& c : cases)
    {
        world.ClearRecords();
        world.AddMobile(++id, 1, 0, c.notoriety);
        qm_actions::GetTargeting().SetCurrentTarget(id, qm_actions::kCurrentTargetMobile);
        EXPECT_EQ(qm_actions::QMUserActionAttackCurrentTarget().Execute(0.0f, false), kExecuteFinished);
        EXPECT_EQ(world.attacks.size(), c.attacked ? 1u : 0u) << int(c.notoriety);
        EXPECT_EQ(world.warModeRequests.size(), c.attacked ? 1u : 0u) << "not even war mode when protected";
    }
    world.options.legacyTargeting = true;
    EXPECT_EQ(qm_actions::QMUserActionAttackCurrentTarget().Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_FALSE(qm_actions::QMUserActionAttackCurrentTarget().GetAvailableModes() &
                 qm_actions::kModeLegacyTargeting);
    qm_actions::GetTargeting().ClearCurrentTarget();
    world.options.legacyTargeting = false;
    EXPECT_EQ(qm_actions::QMUserActionAttackCurrentTarget().Execute(0.0f, false), kExecuteNoEffect);
}

TEST_F(CombatActionsTest, TheWaitEndsAfterSevenSecondsOrWhenACursorShows)
{
    qm_actions::QMUserActionWaitForTarget wait;
    std::vector<int32_t> results;
    for (int i = 0; i < 3; ++i)
        results.push_back(wait.Execute(2.5f, false));
    EXPECT_EQ(results, (std::vector<int32_t>{kExecuteRunning, kExecuteRunning, kExecuteFinished}));
    EXPECT_EQ(wait.Execute(0.1f, false), kExecuteRunning) << "the counter starts again";
    EXPECT_EQ(wait.Execute(0.1f, true), kExecuteFinished) << "an interrupt ends it";
    qm_actions::GetTargeting().BeginServerTarget(0, 0, 1);
    EXPECT_EQ(wait.Execute(0.1f, false), kExecuteFinished);
}

TEST_F(CombatActionsTest, ShowAllNamesFlashesUnlessAllNamesShow)
{
    for (const uint32_t showNames : {0u, 1u, 2u})
    {
        world.ClearRecords();
        world.options.showNames = showNames;
        qm_actions::QMUserActionShowAllNames().Execute(0.0f, false);
        EXPECT_EQ(world.queued, showNames == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{0x10036});
    }
}

TEST_F(CombatActionsTest, GesturesAndTheDoorSendTheirTextCommands)
{
    qm_actions::QMUserActionBow().Execute(0.0f, false);
    qm_actions::QMUserActionSalute().Execute(0.0f, false);
    qm_actions::QMUserActionOpenDoor().Execute(0.0f, false);
    EXPECT_EQ(world.textCommands, (std::vector<std::string>{"199:bow", "199:salute", "88:"}));
}

TEST_F(CombatActionsTest, CursorTargetSelfAnswersQueuesOrGivesUp)
{
    qm_actions::QMUserActionCursorTargetSelf self;
    EXPECT_EQ(self.Execute(0.0f, false), kExecuteNoEffect);
    EXPECT_TRUE(world.answers.empty());
    world.options.targetQueueing = true;
    EXPECT_EQ(self.Execute(0.0f, false), kExecuteFinished);
    EXPECT_TRUE(qm_actions::GetTargeting().HasQueuedTarget());
    qm_actions::GetTargeting().ClearTargetQueue();
    world.options.targetQueueing = false;
    qm_actions::GetTargeting().BeginServerTarget(0, 0, 0x41);
    EXPECT_EQ(self.Execute(0.0f, false), kExecuteFinished);
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0].id, kActingPlayer);
    world.playerId = 0x9999;
    EXPECT_EQ(self.Execute(0.0f, false), kExecuteNoEffect) << "no player object";
}

TEST_F(CombatActionsTest, CursorTargetLastAnswersWithTheObjectsPositionNow)
{
    world.AddMobile(0x51, 2, 2, 1);
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    targeting.BeginServerTarget(0, 1, 0x61);
    targeting.RespondToTargetWithObject(0x51);
    world.objects[0x51].x += 3;
    targeting.BeginServerTarget(0, 2, 0x62);
    world.ClearRecords();
    EXPECT_EQ(qm_actions::QMUserActionCursorTargetLast().Execute(0.0f, false), kExecuteFinished);
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{0, 0x62, 2, 0x51, FakeTargetingWorld::kPlayerX + 5,
                                            FakeTargetingWorld::kPlayerY + 2, 7, 0x190}));
    EXPECT_FALSE(targeting.IsTargetCursorShowing());
    EXPECT_EQ(targeting.GetCursorFlags(), 0);
    EXPECT_EQ(qm_actions::QMUserActionCursorTargetLast().Execute(0.0f, false), kExecuteNoEffect);
}

TEST_F(CombatActionsTest, TheCycleAndQueueActionsMoveTheLastCursorTarget)
{
    world.AddMobile(0x71, 1, 0, 1);
    world.AddMobile(0x72, 2, 0, 1);
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    targeting.UpdateTargetListEntry(0x71);
    targeting.UpdateTargetListEntry(0x72);
    qm_actions::QMUserActionCycleCursorTarget cycle;
    std::vector<uint64_t> picked;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cycle.Execute(0.0f, false), kExecuteFinished);
        picked.push_back(targeting.GetLastCursorTarget().id);
    }
    EXPECT_EQ(picked, (std::vector<uint64_t>{0x71, 0x72, 0x71}));
    EXPECT_TRUE(world.answers.empty()) << "nothing is sent";

    targeting.QueueTarget(0x71);
    EXPECT_EQ(qm_actions::QMUserActionClearTargetQueue().Execute(0.0f, false), kExecuteFinished);
    EXPECT_FALSE(targeting.HasQueuedTarget());
    EXPECT_EQ(world.chatTexts.back(), (std::pair<uint32_t, int32_t>{1115343, 1}));
    const size_t lines = world.chatTexts.size();
    qm_actions::QMUserActionClearTargetQueue().Execute(0.0f, false);
    EXPECT_EQ(world.chatTexts.size(), lines) << "an empty queue says nothing";
}

TEST_F(CombatActionsTest, TheListActionsTakeTheirFilters)
{
    EXPECT_EQ(qm_actions::TargetListAction<34>::kFilter, 1);
    EXPECT_EQ(qm_actions::TargetListAction<39>::kFilter, 6);
    EXPECT_EQ(qm_actions::TargetListAction<41>::kFilter, 2);
    EXPECT_EQ(qm_actions::TargetListAction<50>::kFilter, 5);
    world.AddMobile(0x81, 1, 0, 1);
    world.AddMobile(0x82, 2, 0, 6);
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    EXPECT_EQ(qm_actions::TargetListAction<47>().Execute(0.0f, false), kExecuteFinished);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0u) << "an empty list changes nothing";
    targeting.UpdateTargetListEntry(0x81);
    targeting.UpdateTargetListEntry(0x82);
    qm_actions::TargetListAction<47>().Execute(0.0f, false);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0x82u);
    qm_actions::TargetListAction<34>().Execute(0.0f, false);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0x81u);
}

TEST_F(CombatActionsTest, QuitAndLogOutOnlyRaiseTheirEvents)
{
    qm_actions::QMUserActionQuitGame().Execute(0.0f, false);
    qm_actions::QMUserActionLogOut().Execute(0.0f, false);
    EXPECT_EQ(world.events, (std::vector<uint32_t>{0x20019, 0x10004}));
}

TEST(CombatActionFamily, EveryRowIsMadeUnderItsTableName)
{
    const std::vector<qm_actions::UserActionFactoryRow> rows =
        qm_actions::GetCombatActionFamily().MakeFactories();
    std::vector<int32_t> ids;
    for (const auto& [id, factory] : rows)
    {
        ids.push_back(id);
        ASSERT_NE(factory, nullptr);
        const qm_actions::UserActionPtr action = factory->Create();
        EXPECT_EQ(action->GetType(), id);
        EXPECT_STREQ(factory->GetName(), qm_actions::GetUserActionFactoryName(id)) << id;
        EXPECT_FALSE(action->HasTargetType()) << id;
    }
    std::sort(ids.begin(), ids.end());
    std::vector<int32_t> expected = {10, 11, 12, 18, 19, 20, 21, 22, 23, 24};
    for (int32_t id = 28; id <= 51; ++id)
        expected.push_back(id);
    expected.insert(expected.end(), {98, 99, 100, 104, 105});
    EXPECT_EQ(ids, expected);
}
} // namespace
