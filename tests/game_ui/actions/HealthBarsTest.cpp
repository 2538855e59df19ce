// Health-bar events, the health bar's destruction and the overhead name windows, over a recording
// world.
#include "game_ui/actions/HealthBars.h"

#include "game_ui/actions/Targeting.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace targetingtest;

constexpr uint64_t kBarsPlayer = FakeTargetingWorld::kPlayer;

struct HealthBarCase
{
    const char* what;
    uint64_t id;
    bool window;
    bool party;
    bool enable;
    std::vector<uint32_t> events;
};

TEST(HealthBars, EventsGoOutForMobilesWithAWindowOrInTheParty)
{
    const HealthBarCase cases[] = {
        {"neither window nor party", 0x51, false, false, true, {}},
        {"a party member before its window exists",
         0x52,
         false,
         true,
         true,
         {qm_actions::kEventEnableHealthBar}},
        {"an open window", 0x53, true, false, false, {qm_actions::kEventDisableHealthBar}},
        {"never disabled for the player, even in the party", kBarsPlayer, true, true, false, {}},
        {"an id without an object still qualifies",
         0x54,
         true,
         false,
         true,
         {qm_actions::kEventEnableHealthBar}},
    };
    for (const HealthBarCase& c : cases)
    {
        FakeTargetingWorld world;
        world.AddMobile(0x51, 1, 1, 1);
        world.AddMobile(0x52, 1, 1, 1);
        world.AddMobile(0x53, 1, 1, 1);
        if (c.window)
            world.windows[std::string(qm_actions::HealthBarWindowName(c.id).View())] = true;
        if (c.party)
            world.party = {c.id};
        if (c.enable)
            qm_actions::EnableHealthBar(c.id);
        else
            qm_actions::DisableHealthBar(c.id);
        EXPECT_EQ(world.queued, c.events) << c.what;
        EXPECT_TRUE(world.events.empty()) << c.what << ": queued, not dispatched";
        EXPECT_EQ(world.numbers.count("SystemData.ActiveMobile.Id"), c.events.empty() ? 0u : 1u) << c.what;
    }
}

TEST(HealthBars, TheActiveMobileIsTheLastOneRaised)
{
    FakeTargetingWorld world;
    world.party = {0x61, 0x62};
    qm_actions::EnableHealthBar(0x61);
    qm_actions::EnableHealthBar(0x62);
    EXPECT_EQ(world.numbers["SystemData.ActiveMobile.Id"], 0x62);
    EXPECT_EQ(world.queued.size(), 2u);
}

TEST(HealthBars, WindowNamesPrintTheLowHalfSigned)
{
    struct NameCase
    {
        qm_actions::ObjectWindowName name;
        std::string_view expected;
    };
    const NameCase cases[] = {
        {qm_actions::HealthBarWindowName(0x1'0000'0005), "MobileHealthBar_5"},
        {qm_actions::HealthBarWindowName(0xFFFFFFFE), "MobileHealthBar_-2"},
        {qm_actions::OverheadNameWindowName(123), "OverheadTextWindow_123"},
        {qm_actions::OverheadNameWindowName(0), "OverheadTextWindow_0"},
        {qm_actions::ObjectWindowName("MobileHealthBar_", 0x80000000, "CloseButton"),
         "MobileHealthBar_-2147483648CloseButton"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.name.View(), c.expected);
}

TEST(HealthBars, AShowingCloseButtonKeepsTheWindow)
{
    FakeTargetingWorld world;
    world.windows["MobileHealthBar_7"] = true;
    world.windows["MobileHealthBar_7CloseButton"] = true;
    qm_actions::CloseHealthBar(7);
    EXPECT_TRUE(world.WindowExists("MobileHealthBar_7"));
    EXPECT_TRUE(world.closeStatusRequests.empty());
    world.windows["MobileHealthBar_7CloseButton"] = false;
    qm_actions::CloseHealthBar(7);
    EXPECT_FALSE(world.WindowExists("MobileHealthBar_7"));
    EXPECT_EQ(world.closeStatusRequests, (std::vector<uint32_t>{7}));
    qm_actions::CloseHealthBar(7);
    EXPECT_EQ(world.closeStatusRequests.size(), 1u) << "no window, nothing sent";
}

struct OverheadCase
{
    const char* what;
    bool corpse;
    bool dead;
    bool excluded;
    bool showCorpseNames;
    bool windowBefore;
    bool windowAfter;
};

TEST(OverheadNames, WindowsFollowLifeCorpsesAndTheExclusionFlag)
{
    const OverheadCase cases[] = {
        {"a living mobile gets one", false, false, false, false, false, true},
        {"a dead mobile loses it", false, true, false, false, true, false},
        {"a corpse without the option", true, false, false, false, true, false},
        {"a corpse with the option", true, false, false, true, false, true},
        {"excluded: never created", false, false, true, false, false, false},
        {"excluded: an existing one is not removed", false, true, true, false, true, true},
    };
    for (const OverheadCase& c : cases)
    {
        FakeTargetingWorld world;
        TargetingObject object = FakeTargetingWorld::Mobile(0x71, 1, 1);
        if (c.corpse)
        {
            object = FakeTargetingWorld::Item(0x71, 1, 1);
            object.corpse = true;
            object.hasStatus = true;
        }
        object.dead = c.dead;
        object.nameExcluded = c.excluded;
        world.objects[0x71] = object;
        world.options.showCorpseNames = c.showCorpseNames;
        if (c.windowBefore)
            world.windows["OverheadTextWindow_113"] = true;
        qm_actions::UpdateOverheadName(0x71);
        EXPECT_EQ(world.WindowExists("OverheadTextWindow_113"), c.windowAfter) << c.what;
        if (c.windowAfter && !c.windowBefore)
        {
            EXPECT_EQ(world.attached, (std::vector<std::string>{"OverheadTextWindow_113"})) << c.what;
        }
    }
}

TEST(OverheadNames, RequestAllNamesCoversMobilesAndCorpsesButNotThePlayer)
{
    FakeTargetingWorld world;
    world.AddMobile(0x81, 1, 1, 1);
    TargetingObject corpse = FakeTargetingWorld::Item(0x82, 2, 2);
    corpse.corpse = true;
    corpse.hasStatus = true;
    world.objects[0x82] = corpse;
    TargetingObject item = FakeTargetingWorld::Item(0x83, 2, 2);
    item.hasStatus = true;
    world.objects[0x83] = item;
    qm_actions::RequestAllNames();
    EXPECT_EQ(world.attached, (std::vector<std::string>{"OverheadTextWindow_129"}));
    world.options.showCorpseNames = true;
    qm_actions::RequestAllNames();
    EXPECT_EQ(world.attached, (std::vector<std::string>{"OverheadTextWindow_129", "OverheadTextWindow_130"}));
    EXPECT_FALSE(world.WindowExists("OverheadTextWindow_" + std::to_string(kBarsPlayer)));
    world.options.showCorpseNames = false;
    qm_actions::RequestAllNames();
    EXPECT_FALSE(world.WindowExists("OverheadTextWindow_130"));
    EXPECT_TRUE(world.WindowExists("OverheadTextWindow_129"));
}

TEST(OverheadNames, AMissingTemplateAttachesNothing)
{
    FakeTargetingWorld world;
    world.templateDefined = false;
    world.AddMobile(0x91, 1, 1, 1);
    qm_actions::UpdateOverheadName(0x91);
    EXPECT_TRUE(world.attached.empty());
}

TEST(OverheadNames, TheTargetListDrivesNamesAndBars)
{
    FakeTargetingWorld world;
    qm_actions::Targeting targeting;
    world.party = {0xA1};
    world.AddMobile(0xA1, 2, 2, 1);
    targeting.UpdateTargetListEntry(0xA1);
    EXPECT_TRUE(world.WindowExists("OverheadTextWindow_161"));
    EXPECT_EQ(world.queued, (std::vector<uint32_t>{qm_actions::kEventEnableHealthBar}));
    world.objects[0xA1].x += 24;
    targeting.UpdateTargetListEntry(0xA1);
    EXPECT_FALSE(world.WindowExists("OverheadTextWindow_161"));
    EXPECT_EQ(world.queued.back(), qm_actions::kEventDisableHealthBar) << "beyond 18 cells on leaving";
}

TEST(OverheadNames, TheTargetListAsksAboutWindowsAgainOnlyOnceSomeWindowCameOrWent)
{
    FakeTargetingWorld world;
    world.holdWindowsVersion = true;
    qm_actions::Targeting targeting;
    world.AddMobile(0xA2, 2, 2, 1);
    targeting.UpdateTargetListEntry(0xA2);
    ASSERT_TRUE(world.WindowExists("OverheadTextWindow_162"));
    EXPECT_TRUE(world.queued.empty());
    world.windowAsks = 0;
    targeting.UpdateTargetListEntry(0xA2);
    EXPECT_EQ(world.windowAsks, 0) << "no window came or went";
    EXPECT_TRUE(world.queued.empty());
    // The scripts open its health bar: the interface counts a window made.
    world.windows["MobileHealthBar_162"] = true;
    ++world.windowsVersion;
    targeting.UpdateTargetListEntry(0xA2);
    EXPECT_EQ(world.windowAsks, 2);
    EXPECT_EQ(world.queued, (std::vector<uint32_t>{qm_actions::kEventEnableHealthBar}));
    // Its name window goes; the next update makes it again, and sees the health bar still there.
    world.DestroyWindow("OverheadTextWindow_162");
    world.windowAsks = 0;
    targeting.UpdateTargetListEntry(0xA2);
    EXPECT_TRUE(world.windows.count("OverheadTextWindow_162"));
    EXPECT_EQ(world.windowAsks, 4) << "both windows, before and after the name window was made";
    EXPECT_EQ(world.queued.size(), 2u);
}
} // namespace
