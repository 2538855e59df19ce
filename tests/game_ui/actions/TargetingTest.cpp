// Targeting: the target list and its cycling, the current target, the target cursor's answers
// and transitions, the criminal hold-back, attacks and the highlights, over a recording world.
#include "game_ui/actions/Targeting.h"

#include "tests/support/game_ui/FakeTargetingWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace targetingtest;
using qm_actions::Targeting;

constexpr uint64_t kListPlayer = FakeTargetingWorld::kPlayer;
constexpr int32_t kPx = FakeTargetingWorld::kPlayerX;
constexpr int32_t kPy = FakeTargetingWorld::kPlayerY;

constexpr uint32_t kEventTargetSendIdClient = 0x1002C;
constexpr uint32_t kEventCriminalGump = 0x1001A;
constexpr uint32_t kEventProfanityList = 0x30011;
constexpr uint32_t kEventStaticText = 0x30013;

class TargetingTest : public ::testing::Test
{
protected:
    // Adds the mobile to the world and the target list.
    void Listed(uint64_t id, int32_t dx, int32_t dy, uint8_t notoriety)
    {
        world.AddMobile(id, dx, dy, notoriety);
        targeting.UpdateTargetListEntry(id);
    }
    std::vector<uint64_t> ListIds() const
    {
        std::vector<uint64_t> ids;
        for (const auto& [id, kind] : targeting.GetTargetList())
            ids.push_back(id);
        return ids;
    }

    FakeTargetingWorld world;
    Targeting targeting;
};

// ---- The target list ---------------------------------------------------------------------------

TEST_F(TargetingTest, EntriesAreClassifiedFirstMatchFirstAndInsertedByDistance)
{
    world.party = {0x11};
    world.pets = {0x12, 0x11};
    Listed(0x11, 3, 0, 3); // a pet in the party: the pet list wins
    Listed(0x13, 1, 0, 1); // innocent: friendly
    Listed(0x14, 2, 2, 5); // murderer: enemy
    Listed(0x12, 5, 0, 6); // a pet
    world.objects[0x15] = FakeTargetingWorld::Item(0x15, 0, 4);
    targeting.UpdateTargetListEntry(0x15);
    world.party = {0x16};
    Listed(0x16, 2, 0, 6); // a party member, as far as 0x14 (2.8 truncates to 2): in front of it
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x13, 0x16, 0x14, 0x11, 0x15, 0x12}));
    const std::vector<std::pair<uint64_t, int32_t>> list = targeting.GetTargetList();
    const std::map<uint64_t, int32_t> kinds(list.begin(), list.end());
    EXPECT_EQ(kinds.at(0x11), qm_actions::kListFollower);
    EXPECT_EQ(kinds.at(0x12), qm_actions::kListFollower);
    EXPECT_EQ(kinds.at(0x13), qm_actions::kListFriendly);
    EXPECT_EQ(kinds.at(0x14), qm_actions::kListEnemy);
    EXPECT_EQ(kinds.at(0x15), qm_actions::kListObject);
    EXPECT_EQ(kinds.at(0x16), qm_actions::kListGroupMember);

    world.notoriety[0x13] = 4;
    world.objects[0x13].x = kPx + 9; // moved away: reclassified in place, not moved
    targeting.UpdateTargetListEntry(0x13);
    EXPECT_EQ(targeting.GetTargetList().front(),
              (std::pair<uint64_t, int32_t>{0x13, qm_actions::kListEnemy}));
}

// Entries stay where they were put while the player walks and their objects move; a new one is
// placed by where the player and the listed objects are when it comes.
TEST_F(TargetingTest, ANewEntryIsPlacedByTheDistancesOfNow)
{
    Listed(0x51, 10, 0, 5);
    world.objects[kListPlayer].x = kPx + 9; // the player walks up to it: 1 cell away now
    Listed(0x52, 14, 0, 5);                 // 5 cells away now: behind the one that is nearer now
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x51, 0x52}));

    // The object model reports a listed object's move as it happens.
    world.objects[0x52].x = kPx + 11;
    targeting.OnObjectMoved(0x52, kPx + 11, kPy); // 2 cells away now
    Listed(0x53, 12, 0, 5);                       // 3 cells: behind both
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x51, 0x52, 0x53}));
    Listed(0x54, 8, 0, 1); // as near as 0x51: in front of it
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x54, 0x51, 0x52, 0x53}));

    // The player walks off the other way: the listed ones are 23 to 27 cells away now (those past
    // 25 leave only at their next update), all behind a new one 10 cells away.
    world.objects[kListPlayer].x = kPx - 15;
    Listed(0x55, -5, 0, 5);
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x55, 0x54, 0x51, 0x52, 0x53}));
    targeting.OnObjectMoved(0x99, kPx, kPy); // an object that is not listed changes nothing
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x55, 0x54, 0x51, 0x52, 0x53}));
}

TEST_F(TargetingTest, ThePlayerUntargetableHiddenAndFarObjectsStayOut)
{
    Listed(0x21, 25, -25, 3);
    Listed(0x22, 26, 0, 3);
    world.AddMobile(0x23, 1, 1, 3);
    world.objects[0x23].untargetable = true;
    targeting.UpdateTargetListEntry(0x23);
    world.AddMobile(0x24, 1, 1, 3);
    world.objects[0x24].graphicsVisible = false;
    targeting.UpdateTargetListEntry(0x24);
    targeting.UpdateTargetListEntry(kListPlayer);
    targeting.UpdateTargetListEntry(0x99);
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x21}));

    world.objects[0x21].y = kPy + 30;
    targeting.UpdateTargetListEntry(0x21);
    EXPECT_FALSE(targeting.IsInTargetList(0x21)) << "beyond 25 cells it leaves at its next update";
    EXPECT_EQ(world.closedPaperdolls, (std::vector<uint64_t>{0x22, 0x21}))
        << "leaving from beyond 18 cells closes the paperdoll";
}

// ---- Cycling -----------------------------------------------------------------------------------

TEST_F(TargetingTest, NextTakesTheNearerEnemyThenTheFartherThenWraps)
{
    Listed(0x20, 20, 0, 5);
    Listed(0x10, 10, 0, 5);
    std::vector<uint64_t> selected;
    for (int i = 0; i < 3; ++i)
    {
        targeting.CycleTargetNext(qm_actions::kListEnemy);
        selected.push_back(targeting.GetCurrentTarget());
    }
    EXPECT_EQ(selected, (std::vector<uint64_t>{0x10, 0x20, 0x10}));
    EXPECT_EQ(world.numbers["WindowData.Cursor.lastTarget"], 0x10);
}

TEST_F(TargetingTest, PreviousNeverTakesTheEnemyBeyondEighteenCells)
{
    Listed(0x10, 10, 0, 5);
    Listed(0x20, 20, 0, 5);
    Listed(0x30, 0, -12, 6);
    for (int i = 0; i < 5; ++i)
    {
        targeting.CycleTargetPrevious(qm_actions::kListEnemy);
        EXPECT_NE(targeting.GetCurrentTarget(), 0x20u) << i;
        EXPECT_NE(targeting.GetCurrentTarget(), 0u) << i;
    }
}

TEST_F(TargetingTest, FilterOneTakesPartyAndPetsAndSixTakesEveryMobile)
{
    world.party = {0x31};
    world.pets = {0x32};
    Listed(0x31, 1, 0, 3);
    Listed(0x32, 2, 0, 3);
    Listed(0x33, 3, 0, 1);
    Listed(0x34, 4, 0, 6);
    world.objects[0x35] = FakeTargetingWorld::Item(0x35, 0, 5);
    targeting.UpdateTargetListEntry(0x35);
    struct Case
    {
        int32_t filter;
        std::vector<uint64_t> expected;
    };
    const Case cases[] = {
        {qm_actions::kListFriendly, {0x31, 0x32, 0x33, 0x31}},
        {qm_actions::kListAny, {0x31, 0x32, 0x33, 0x34, 0x31}},
        {qm_actions::kListObject, {0x35, 0x35}},
        {qm_actions::kListEnemy, {0x34, 0x34}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint64_t> selected;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            targeting.CycleTargetNext(c.filter);
            selected.push_back(targeting.GetCurrentTarget());
        }
        EXPECT_EQ(selected, c.expected) << c.filter;
    }
}

TEST_F(TargetingTest, ObjectsBecomeTheCurrentTargetAsItemsWithoutIndicator)
{
    world.objects[0x35] = FakeTargetingWorld::Item(0x35, 0, 5);
    targeting.UpdateTargetListEntry(0x35);
    Listed(0x36, 1, 0, 6);
    targeting.CycleTargetNext(qm_actions::kListEnemy);
    EXPECT_EQ(world.indicator, 0x36u);
    targeting.CycleTargetNext(qm_actions::kListObject);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0x35u);
    EXPECT_EQ(targeting.GetCurrentTargetKind(), qm_actions::kCurrentTargetItem);
    EXPECT_EQ(world.indicator, 0u);
}

TEST_F(TargetingTest, AChangedFilterRestartsFromTheNearestAfterSorting)
{
    Listed(0x41, 2, 0, 5);
    Listed(0x42, 4, 0, 5);
    Listed(0x43, 6, 0, 1);
    targeting.CycleTargetNext(qm_actions::kListEnemy);
    targeting.CycleTargetNext(qm_actions::kListEnemy);
    ASSERT_EQ(targeting.GetCurrentTarget(), 0x42u);
    world.objects[0x41].x = kPx + 15; // the list is not reordered by moves...
    world.objects[0x43].x = kPx + 3;
    targeting.CycleTargetNext(qm_actions::kListAny); // ...until a changed filter sorts it
    EXPECT_EQ(targeting.GetCurrentTarget(), 0x43u);
    EXPECT_EQ(ListIds(), (std::vector<uint64_t>{0x43, 0x42, 0x41}));
}

TEST_F(TargetingTest, SettingTheCurrentTargetAgainChangesNothing)
{
    world.AddMobile(0x51, 1, 0, 1);
    targeting.SetCurrentTarget(0x51, qm_actions::kCurrentTargetMobile);
    const int32_t refreshes = world.modelRefreshes;
    targeting.SetCurrentTarget(0x51, qm_actions::kCurrentTargetCorpse);
    EXPECT_EQ(targeting.GetCurrentTargetKind(), qm_actions::kCurrentTargetMobile);
    EXPECT_EQ(world.modelRefreshes, refreshes);
    EXPECT_EQ(world.indicator, 0x51u);

    world.options.legacyTargeting = true;
    targeting.SetCurrentTarget(0x52, qm_actions::kCurrentTargetMobile);
    EXPECT_EQ(world.indicator, 0u) << "no indicator under legacy targeting";
    EXPECT_EQ(world.modelRefreshes, refreshes) << "nor model updates";
}

TEST_F(TargetingTest, TheNextTargetAfterAnIdSkipsObjectsAndFarEntries)
{
    Listed(0x61, 1, 0, 1);
    world.objects[0x62] = FakeTargetingWorld::Item(0x62, 2, 0);
    targeting.UpdateTargetListEntry(0x62);
    Listed(0x63, 19, 0, 6);
    Listed(0x64, 4, 4, 6);
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {0, 0x61},
        {0x61, 0x64},
        {0x64, 0x61},
        {0x77, 0x61},
    };
    for (const auto& [after, expected] : cases)
        EXPECT_EQ(targeting.FindNextTargetAfter(after), expected) << after;
}

TEST_F(TargetingTest, RemovalForgetsTheCurrentTargetAndItsWindows)
{
    Listed(0x71, 1, 0, 6);
    world.windows["OverheadTextWindow_113"] = true;
    targeting.CycleTargetNext(qm_actions::kListEnemy);
    targeting.SetAttackHighlight(0x71);
    ASSERT_EQ(world.overlayMobile[0], 0x71u);
    targeting.RemoveFromTargetList(0x71);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0u);
    EXPECT_EQ(world.indicator, 0u);
    EXPECT_EQ(world.overlayMobile[0], 0u);
    EXPECT_EQ(world.windows.count("OverheadTextWindow_113"), 0u);
    EXPECT_TRUE(world.closedPaperdolls.empty()) << "within 18 cells the paperdoll stays";
    targeting.CycleTargetNext(qm_actions::kListEnemy);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0u);
}

// ---- The target cursor -------------------------------------------------------------------------

struct CursorStep
{
    const char* what;
    int32_t modeBefore;
    const char* trigger;
    std::vector<uint32_t> events;
    size_t answers;
    int32_t modeAfter;
};

TEST_F(TargetingTest, CursorModesMoveOnTheRaisedEvents)
{
    world.AddMobile(0x81, 1, 1, 1);
    const CursorStep steps[] = {
        {"server request", 2, "server", {0x2002A}, 0, 0},
        {"client request during a server cursor cancels it", 0, "client", {0x2002C, 0x2002B}, 1, 1},
        {"server request during a client request",
         1,
         "server",
         {kEventTargetSendIdClient, 0x2002C, 0x2002A},
         0,
         0},
        {"a click answers", 0, "click", {0x2002C}, 1, 2},
        {"client request", 2, "client", {0x2002B}, 0, 1},
        {"a click names the object to the scripts", 1, "click", {kEventTargetSendIdClient, 0x2002C}, 0, 2},
        {"server request", 2, "server", {0x2002A}, 0, 0},
        {"the server cancels", 0, "cancel", {0x2002C}, 1, 2},
        {"server request", 2, "server", {0x2002A}, 0, 0},
        {"an answer by a user action", 0, "object", {0x2002C}, 1, 2},
    };
    world.pick.objects = {world.objects[0x81]};
    for (const CursorStep& step : steps)
    {
        ASSERT_EQ(world.cursorMode, step.modeBefore) << step.what;
        world.ClearRecords();
        const std::string trigger = step.trigger;
        if (trigger == "server")
            targeting.BeginServerTarget(0, 1, 0x77);
        else if (trigger == "client")
            targeting.BeginClientTargetRequest();
        else if (trigger == "click")
            EXPECT_TRUE(targeting.ProcessWorldClick(300, 200));
        else if (trigger == "cancel")
            targeting.CancelTargetCursor();
        else
            targeting.RespondToTargetWithObject(0x81);
        EXPECT_EQ(world.events, step.events) << step.what;
        EXPECT_EQ(world.answers.size(), step.answers) << step.what;
        EXPECT_EQ(world.cursorMode, step.modeAfter) << step.what;
        EXPECT_EQ(world.cursorKind == qm_actions::kTargetCursorKind, step.modeAfter != 2) << step.what;
        EXPECT_EQ(world.bools["WindowData.Cursor.target"], step.modeAfter != 2) << step.what;
        EXPECT_EQ(targeting.IsTargetCursorShowing(), step.modeAfter != 2) << step.what;
    }
    EXPECT_EQ(world.numbers["SystemData.RequestInfo.ObjectId"], 0x81) << "the client click's pick";
}

TEST_F(TargetingTest, TheCancelAnswerCarriesTheCursorIdAndNoTarget)
{
    targeting.BeginServerTarget(1, 2, 0xDEADBEEF);
    targeting.BeginClientTargetRequest();
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{0, 0xDEADBEEF, 0, 0, 0xFFFF, 0xFFFF, 0, 0}));
    EXPECT_EQ(targeting.GetCursorFlags(), 0);
    EXPECT_EQ(targeting.GetRequestedTargetType(), 1) << "kept apart from the current target's kind";
    EXPECT_EQ(targeting.GetCurrentTargetKind(), qm_actions::kCurrentTargetNone);
}

TEST_F(TargetingTest, AQueuedTargetAnswersTheNextRequestAtOnce)
{
    world.options.targetQueueing = true;
    world.AddMobile(0x91, 2, -1, 1);
    targeting.QueueTarget(0x91);
    EXPECT_EQ(world.chatTexts, (std::vector<std::pair<uint32_t, int32_t>>{{1115341, 1}}));
    targeting.BeginServerTarget(0, 2, 0x55);
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{0, 0x55, 2, 0x91, kPx + 2, kPy - 1, 7, 0x190}));
    EXPECT_FALSE(targeting.HasQueuedTarget());
    EXPECT_FALSE(targeting.IsTargetCursorShowing());
    EXPECT_EQ(world.cursorKind, 0);

    world.options.targetQueueing = false;
    targeting.QueueTarget(0x91);
    targeting.BeginServerTarget(0, 2, 0x56);
    EXPECT_EQ(world.answers.size(), 1u) << "without the option the queue waits";
    EXPECT_TRUE(targeting.IsTargetCursorShowing());
}

TEST_F(TargetingTest, AnsweringWithThePlayerKeepsTheLastCursorTarget)
{
    world.AddMobile(0xA1, 1, 1, 1);
    targeting.BeginServerTarget(0, 0, 1);
    targeting.RespondToTargetWithObject(0xA1);
    targeting.BeginServerTarget(0, 0, 2);
    targeting.RespondToTargetWithObject(kListPlayer);
    ASSERT_EQ(world.answers.size(), 2u);
    EXPECT_EQ(world.answers[1].id, kListPlayer);
    EXPECT_EQ(targeting.GetLastCursorTarget().id, 0xA1u);
    EXPECT_EQ(world.overlayMobile[1], 0xA1u) << "the last cursor target keeps its overlay";
    EXPECT_EQ(world.tints.count(0xA1), 0u) << "the target overlay tints nothing";
}

TEST_F(TargetingTest, AVanishedObjectIsAnsweredAsALocationAtTheOrigin)
{
    targeting.BeginServerTarget(0, 1, 3);
    targeting.RespondToTargetWithObject(0x4242);
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{1, 3, 1, 0x4242, 0, 0, 0, 0}));
}

struct PickCase
{
    const char* what;
    std::vector<TargetingObject> objects;
    std::vector<TargetingPick::Cell> terrain;
    SentAnswer expected;
};

TEST_F(TargetingTest, ClicksAnswerWhatThePickHolds)
{
    TargetingObject table;
    table.x = 1200;
    table.y = 1300;
    table.z = 10;
    table.graphic = 0x0B35;
    table.surface = true;
    table.height = 6;
    TargetingObject wall = table;
    wall.surface = false;
    TargetingObject chest = FakeTargetingWorld::Item(0xB1, 1, 1);
    chest.z = -3;
    const PickCase cases[] = {
        {"a surface static adds its height", {table}, {}, {1, 9, 1, 0, 1200, 1300, 16, 0x0B35}},
        {"a static without surface", {wall}, {}, {1, 9, 1, 0, 1200, 1300, 10, 0x0B35}},
        {"a dynamic item before a static", {chest, wall}, {}, {0, 9, 1, 0xB1, kPx + 1, kPy + 1, -3, 0x0EED}},
        {"bare terrain: its height, graphic 0", {}, {{1500, 1602}, {1, 1}}, {1, 9, 1, 0, 1500, 1602, -18, 0}},
        {"nothing at all", {}, {}, {1, 9, 1, 0, 0, 0, 0, 0}},
    };
    for (const PickCase& c : cases)
    {
        world.ClearRecords();
        world.pick.objects = c.objects;
        world.pick.terrain = c.terrain;
        targeting.BeginServerTarget(0, 1, 9);
        EXPECT_TRUE(targeting.ProcessWorldClick(10, 10)) << c.what;
        ASSERT_EQ(world.answers.size(), 1u) << c.what;
        EXPECT_EQ(world.answers[0], c.expected) << c.what;
        EXPECT_EQ(targeting.GetLastCursorTarget().graphic, c.expected.graphic) << c.what;
    }
}

TEST_F(TargetingTest, ClicksWithoutACursorSelectOrDescribe)
{
    world.AddMobile(0xC1, 1, 0, 6);
    TargetingObject corpse = FakeTargetingWorld::Item(0xC2, 2, 0);
    corpse.corpse = true;
    world.objects[0xC2] = corpse;
    TargetingObject rock;
    rock.graphic = 0x1363;
    world.pick.objects = {rock, world.objects[0xC1]};
    EXPECT_TRUE(targeting.ProcessWorldClick(40, 50));
    EXPECT_EQ(targeting.GetCurrentTarget(), 0xC1u) << "the dynamic entry is taken before the front one";
    world.pick.objects = {corpse};
    EXPECT_TRUE(targeting.ProcessWorldClick(40, 50));
    EXPECT_EQ(targeting.GetCurrentTargetKind(), qm_actions::kCurrentTargetCorpse);
    world.pick.objects = {rock};
    EXPECT_TRUE(targeting.ProcessWorldClick(40, 50));
    EXPECT_EQ(targeting.GetCurrentTarget(), 0xC2u) << "a static leaves the current target";
    EXPECT_EQ(world.events.back(), kEventStaticText);
    EXPECT_EQ(world.numbers["WindowData.StaticTextWindow.ObjectType"], 0x1363);
    EXPECT_EQ(world.numbers["WindowData.StaticTextWindow.XPos"], 40);
    world.pick.objects.clear();
    EXPECT_FALSE(targeting.ProcessWorldClick(40, 50));
}

TEST_F(TargetingTest, TheIgnorePickTakesTheClickedMobileByItsCachedName)
{
    world.AddMobile(0xD1, 1, 0, 1);
    world.names[0xD1] = u"Orla";
    targeting.StartIgnoreListAdd(0);
    EXPECT_TRUE(targeting.IsTargetCursorShowing());
    world.pick.objects = {world.objects[kListPlayer]};
    targeting.ProcessWorldClick(0, 0);
    EXPECT_TRUE(world.ignore.empty()) << "the player is never ignored";
    EXPECT_EQ(world.events.back(), kEventProfanityList);
    world.pick.objects = {world.objects[0xD1]};
    targeting.ProcessWorldClick(0, 0);
    EXPECT_EQ(world.ignore, (std::map<uint64_t, std::u16string>{{0xD1, u"Orla"}})) << "the flag stayed set";
    EXPECT_EQ(targeting.GetCurrentTarget(), 0u);
    targeting.ProcessWorldClick(0, 0);
    EXPECT_EQ(targeting.GetCurrentTarget(), 0xD1u) << "the pick was used up";
    targeting.StartIgnoreListAdd(1);
    targeting.ClearCurrentTarget();
    targeting.ProcessWorldClick(0, 0);
    EXPECT_EQ(world.conferenceIgnore.count(0xD1), 1u);
}

// ---- Criminal actions and attacks --------------------------------------------------------------

TEST_F(TargetingTest, ACriminalAttackIsHeldBackUntilConfirmed)
{
    world.options.queryBeforeCriminalAction = true;
    world.options.alwaysAttack = true;
    world.warMode = 1;
    world.AddMobile(0xE1, 2, 0, 1);
    world.criminal.insert({0xE1, 1});
    world.pick.objects = {world.objects[0xE1]};
    targeting.ProcessWorldClick(0, 0);
    EXPECT_EQ(world.events, (std::vector<uint32_t>{kEventCriminalGump, 0x2002C}));
    EXPECT_TRUE(world.attacks.empty());
    targeting.AcceptCriminalNotification();
    EXPECT_EQ(world.attacks, (std::vector<uint32_t>{0xE1}));
    EXPECT_EQ(world.overlayMobile[0], 0xE1u);
    const std::array<float, 4> innocent = {0.3f, 0.65f, 1.0f, 1.0f};
    EXPECT_EQ(world.tints[0xE1], innocent);
    targeting.AcceptCriminalNotification();
    EXPECT_EQ(world.attacks.size(), 2u) << "confirming twice acts twice";

    world.options.noWarOnFriendly = true;
    targeting.AcceptCriminalNotification();
    EXPECT_EQ(world.attacks.size(), 2u) << "a friendly mobile is never attacked that way";
}

TEST_F(TargetingTest, AHeldBackTargetAnswerIsSentOnConfirmation)
{
    world.options.queryBeforeCriminalAction = true;
    world.AddMobile(0xE2, 3, 0, 2);
    world.criminal.insert({0xE2, 2});
    targeting.BeginServerTarget(0, 2, 0x31);
    targeting.RespondToTargetWithObject(0xE2);
    EXPECT_TRUE(world.answers.empty());
    EXPECT_FALSE(targeting.IsTargetCursorShowing());
    targeting.AcceptCriminalNotification();
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{0, 0x31, 2, 0xE2, kPx + 3, kPy, 7, 0x190}));
    EXPECT_EQ(targeting.GetCurrentTarget(), 0xE2u);
}

struct AttackCase
{
    const char* what;
    uint8_t notoriety;
    bool pet;
    bool party;
    CombatOptions options;
    int32_t warMode;
    bool attacked;
};

TEST_F(TargetingTest, AttacksOnTheCurrentTargetFollowWarModeAndTheNoWarOptions)
{
    CombatOptions none;
    CombatOptions noFriendly;
    noFriendly.noWarOnFriendly = true;
    CombatOptions noPets;
    noPets.noWarOnPets = true;
    CombatOptions noParty;
    noParty.noWarOnParty = true;
    const AttackCase cases[] = {
        {"war mode, enemy", 6, false, false, none, 1, true},
        {"peace", 6, false, false, none, 0, false},
        {"friendly 1 protected", 1, false, false, noFriendly, 1, false},
        {"friendly 7 protected", 7, false, false, noFriendly, 1, false},
        {"3 is an enemy", 3, false, false, noFriendly, 1, true},
        {"5 is an enemy", 5, false, false, noFriendly, 1, true},
        {"a pet", 3, true, false, noPets, 1, false},
        {"a party member", 3, false, true, noParty, 1, false},
        {"a party member without the option", 3, false, true, noPets, 1, true},
    };
    for (const AttackCase& c : cases)
    {
        FakeTargetingWorld local;
        Targeting fresh;
        local.AddMobile(0xF1, 1, 0, c.notoriety);
        local.pets = c.pet ? std::vector<uint64_t>{0xF1} : std::vector<uint64_t>{};
        local.party = c.party ? std::vector<uint64_t>{0xF1} : std::vector<uint64_t>{};
        local.options = c.options;
        local.warMode = c.warMode;
        fresh.SetCurrentTarget(0xF1, qm_actions::kCurrentTargetMobile);
        fresh.AttackCurrentTargetIfWarMode();
        EXPECT_EQ(local.attacks.size(), c.attacked ? 1u : 0u) << c.what;
    }
}

TEST_F(TargetingTest, TheAttackTintFollowsNotorietyAndFallsBackToPlainAboveSeven)
{
    struct Tint
    {
        uint8_t notoriety;
        std::array<float, 4> rgba;
    };
    const Tint cases[] = {
        {0, {1.0f, 1.0f, 1.0f, 1.0f}},   {2, {0.3f, 1.0f, 0.3f, 1.0f}},  {4, {0.5f, 0.5f, 0.5f, 1.0f}},
        {6, {1.0f, 0.3f, 0.5f, 1.0f}},   {7, {0.65f, 1.0f, 0.3f, 1.0f}}, {8, {1.0f, 1.0f, 1.0f, 1.0f}},
        {200, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    const std::array<float, 4> plain = {1.0f, 1.0f, 1.0f, 1.0f};
    uint64_t id = 0x100;
    for (const Tint& c : cases)
    {
        world.AddMobile(++id, 1, 1, c.notoriety);
        targeting.AttackTarget(id);
        EXPECT_EQ(world.tints[id], c.rgba) << int(c.notoriety);
        EXPECT_EQ(world.attacks.back(), id);
        if (id > 0x101)
        {
            EXPECT_EQ(world.tints[id - 1], plain) << "the previous mobile is untinted";
        }
    }
}

TEST_F(TargetingTest, HealthReachesTheOverlaysShowingTheMobile)
{
    world.AddMobile(0x201, 1, 1, 6);
    targeting.SetAttackHighlight(0x201);
    EXPECT_FLOAT_EQ(world.overlayValues[0][0], 0.25f) << "from the mobile's status when highlighted";
    EXPECT_EQ(world.statusRegistrations.count(0x201), 1u);
    targeting.SaveLastCursorTarget(0, 0x201, 0x190, 0, 0, 0);
    targeting.UpdateHighlightHealth(80, 0x201, 20, 2);
    EXPECT_FLOAT_EQ(world.overlayValues[0][0], 0.25f);
    EXPECT_FLOAT_EQ(world.overlayValues[1][0], 0.25f);
    EXPECT_FLOAT_EQ(world.overlayValues[1][1], 2.0f);
    targeting.UpdateHighlightHealth(0, 0x201, 20, 1);
    EXPECT_FLOAT_EQ(world.overlayValues[0][0], 0.0f) << "no maximum, no health";
    targeting.ClearAttackHighlight(0x999);
    EXPECT_EQ(world.overlayMobile[0], 0x201u) << "another id leaves the highlight alone";
    targeting.ClearAttackHighlight(0x201);
    EXPECT_EQ(world.overlayMobile[0], 0u);
    EXPECT_EQ(world.statusRegistrations.count(0x201), 1u) << "the target overlay's registration stays";
}

TEST_F(TargetingTest, ShutdownReleasesWithoutSendingAndRemovesTheCursorVariables)
{
    world.AddMobile(0x301, 1, 1, 6);
    targeting.Initialize();
    EXPECT_EQ(world.overlayCreations, 1);
    targeting.SetCurrentTarget(0x301, qm_actions::kCurrentTargetMobile);
    targeting.AttackTarget(0x301);
    targeting.BeginServerTarget(0, 0, 4);
    world.ClearRecords();
    targeting.Shutdown();
    EXPECT_TRUE(world.answers.empty());
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(world.indicator, 0u);
    EXPECT_EQ(world.overlayReleases, 1);
    EXPECT_EQ(world.removed,
              (std::set<std::string>{"WindowData.Cursor.target", "WindowData.Cursor.lastTarget"}));
    EXPECT_FALSE(targeting.IsTargetCursorShowing());
    EXPECT_EQ(targeting.GetCurrentTarget(), 0x301u) << "the current target outlives the shutdown";
}

TEST_F(TargetingTest, DistancesAreTruncatedAndRangesSquare)
{
    world.AddMobile(0x401, 1, 1, 1);
    world.AddMobile(0x402, 18, -18, 1);
    world.AddMobile(0x403, 3, 4, 1);
    EXPECT_EQ(targeting.GetDistanceToPlayer(0x401), 1);
    EXPECT_EQ(targeting.GetDistanceToPlayer(0x403), 5);
    EXPECT_EQ(targeting.GetDistanceToPlayer(0x999), -1);
    EXPECT_TRUE(targeting.IsWithinRange(0x402, 18));
    EXPECT_FALSE(targeting.IsWithinRange(0x402, 17));
}
} // namespace
