// Targeting reached from around it: the server's target requests and attack reports through the
// message handler, the script functions, the messages the game world lays out on the wire, and
// the registered names against the reference list.
#include "game_ui/actions/TargetingServices.h"

#include "game/handlers/TargetPacketHandler.h"
#include "game_ui/actions/GameTargetingWorld.h"
#include "game_ui/actions/Targeting.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "script/LuaScriptHost.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace targetingtest;

class TargetingServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_actions::GetTargeting().Reset();
        qm_actions::InstallTargetingServices();
        ASSERT_TRUE(host.OpenState());
        qm_actions::RegisterTargetingLuaFunctions(host);
    }
    void TearDown() override
    {
        qm_actions::RemoveTargetingServices();
        qm_actions::GetTargeting().Reset();
    }

    // The first result of the expression as text, "none" without one, or "error: " and the message.
    std::string Call(const std::string& expression)
    {
        const std::string code = "local ok, value = pcall(function() return " + expression +
                                 " end) "
                                 "if not ok then Out = 'error: ' .. tostring(value) "
                                 "elseif value == nil then Out = 'none' "
                                 "elseif type(value) == 'table' then Out = table.concat(value, ',') "
                                 "else Out = tostring(value) end";
        EXPECT_TRUE(host.RunString(code.c_str(), code.size(), "call")) << expression;
        lua_State* state = host.GetState();
        lua_getglobal(state, "Out");
        const char* text = lua_tostring(state, -1);
        std::string out = text != nullptr ? text : "(nothing)";
        lua_pop(state, 1);
        return out;
    }

    FakeTargetingWorld world;
    LuaScriptHost host;
};

Bytes TargetRequest(uint8_t type, uint32_t cursor, uint8_t flags)
{
    return Writer().U8(type).U32(cursor).U8(flags).U32(0).U16(0).U16(0).U16(0).U16(0).bytes;
}

TEST_F(TargetingServicesTest, TheServersRequestsOpenAndCancelTheCursor)
{
    TargetPacketHandler handler;
    handler.OnTargetRequest(Received(0x6C, TargetRequest(1, 0x0A0B0C0D, 2), false));
    EXPECT_EQ(world.events, (std::vector<uint32_t>{qm_actions::kEventCursorModeServer}));
    EXPECT_EQ(world.cursorKind, qm_actions::kTargetCursorKind);
    EXPECT_EQ(qm_actions::GetTargeting().GetCursorId(), 0x0A0B0C0Du);
    EXPECT_EQ(qm_actions::GetTargeting().GetCursorFlags(), 2);
    handler.OnTargetRequest(Received(0x6C, TargetRequest(0, 0x0A0B0C0D, 3), false));
    ASSERT_EQ(world.answers.size(), 1u);
    EXPECT_EQ(world.answers[0], (SentAnswer{0, 0x0A0B0C0D, 0, 0, 0xFFFF, 0xFFFF, 0, 0}));
    EXPECT_EQ(world.cursorMode, qm_actions::kCursorModeNone);
}

TEST_F(TargetingServicesTest, AnAttackReportWithinRangeMarksTheMobileAndTargetsIt)
{
    TargetPacketHandler handler;
    world.AddMobile(0x2001, 19, 0, 6);
    handler.OnAttackConfirmed(Received(0xAA, Writer().U32(0x2001).bytes, false));
    EXPECT_EQ(world.overlayMobile[0], 0u) << "beyond 18 cells";
    world.AddMobile(0x2002, 5, 5, 6);
    handler.OnAttackConfirmed(Received(0xAA, Writer().U32(0x2002).bytes, false));
    EXPECT_EQ(world.overlayMobile[0], 0x2002u);
    EXPECT_EQ(qm_actions::GetTargeting().GetCurrentTarget(), 0x2002u);
}

TEST_F(TargetingServicesTest, TheScriptFunctionsReadAndDrive)
{
    world.AddMobile(0x3001, 3, 4, 1);
    world.objects[0x3002] = FakeTargetingWorld::Item(0x3002, 1, 1);
    struct Case
    {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"GetDistanceFromPlayer(12289)", "5"},   {"GetDistanceFromPlayer(99)", "-1"},
        {"IsHealthBarEnabled(12290)", "true"},   {"IsHealthBarEnabled(99)", "false"},
        {"GetAllMobileTargets()", "4096,12289"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.call), c.result) << c.call;

    EXPECT_EQ(Call("RequestTargetInfo()"), "none");
    EXPECT_EQ(world.cursorMode, qm_actions::kCursorModeClient);
    qm_actions::GetTargeting().SetCurrentTarget(0x3001, qm_actions::kCurrentTargetMobile);
    EXPECT_EQ(Call("ClearCurrentTarget()"), "none");
    EXPECT_EQ(qm_actions::GetTargeting().GetCurrentTarget(), 0u);
    EXPECT_EQ(Call("StartIgnoreListAdd(0)"), "none");
    world.pick.objects = {world.objects[0x3001]};
    world.cursorMode = qm_actions::kCursorModeNone;
    qm_actions::GetTargeting().ProcessWorldClick(0, 0);
    EXPECT_EQ(world.ignore.count(0x3001), 1u);

    const std::string error = Call("GetDistanceFromPlayer('far')");
    EXPECT_NE(error.find("Invalid Parameters to:"), std::string::npos) << error;
}

TEST_F(TargetingServicesTest, TheGameWorldLaysTheRequestsOutOnTheWire)
{
    ASSERT_TRUE(CreateMessageDefinitionTable());
    ASSERT_TRUE(CreateGameServerConnection());
    qm_actions::GameTargetingMessages game;
    const auto sent = [] { return ContainerBytes(GetGameServerConnection()->GetSendQueue()); };
    game.SendTargetAnswer(0, 0x01020304, 0, 0, 0xFFFF, 0xFFFF, 0, 0);
    game.SendAttackRequest(0x00002000);
    game.SendWarMode(1);
    game.SendTextCommand(0xC7, "bow");
    game.SendTextCommand(0x58, "");
    const Bytes expected = {
        0x6C, 0, 1, 2,    3,   4,   0,   0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, // cancel answer
        0x05, 0, 0, 0x20, 0,                                                             // attack
        0x72, 1, 0, 0,    0,                                                             // war mode on
        0x12, 0, 8, 0xC7, 'b', 'o', 'w', 0,                                              // bow
        0x12, 0, 5, 0x58, 0,                                                             // open the door
    };
    EXPECT_EQ(sent(), expected);
    DestroyGameServerConnection();
    DestroyMessageDefinitionTable();
}

// Each of targeting's neighbours answers with the game's own code until a test puts its fake in
// that one slot; the music stays silent while the audio has installed nothing.
TEST(GameTargetingWorld, EachSlotAnswersTheGamesOwnUntilAFakeTakesIt)
{
    const auto games = []
    {
        return std::vector<bool>{
            dynamic_cast<qm_actions::GameTargetingWorld*>(&GetService<qm_actions::ITargetingWorld>()) !=
                nullptr,
            dynamic_cast<qm_actions::GameTargetingMessages*>(&GetService<qm_actions::ITargetingMessages>()) !=
                nullptr,
            dynamic_cast<qm_actions::GameTargetingScripts*>(&GetService<qm_actions::ITargetingScripts>()) !=
                nullptr,
            dynamic_cast<qm_actions::GameTargetingWindows*>(&GetService<qm_actions::ITargetingWindows>()) !=
                nullptr,
            dynamic_cast<qm_actions::GameTargetingOverlays*>(&GetService<qm_actions::ITargetingOverlays>()) !=
                nullptr,
        };
    };
    EXPECT_EQ(games(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(ServiceSlot<qm_actions::ICombatMusic>::GetInstalled(), nullptr);
    {
        FakeTargetingMessages messages;
        EXPECT_EQ(&GetService<qm_actions::ITargetingMessages>(), &messages);
        EXPECT_EQ(games(), (std::vector<bool>{true, false, true, true, true}));
        FakeTargetingOverlays overlays;
        EXPECT_EQ(games(), (std::vector<bool>{true, false, true, true, false}));
    }
    EXPECT_EQ(games(), (std::vector<bool>{true, true, true, true, true}));
}

// The game's snapshot carries what targeting used to look up one by one: each object's notoriety
// as the object model answers it, and the player's id and cell in one look-up.
TEST(GameTargetingWorld, SnapshotsCarryTheNotorietyAndThePlayerCell)
{
    constexpr uint32_t kBody = kMobileTypeBase + 400;
    constexpr uint32_t kItem = 0x0EED;
    ScopedObjectManagerWorld objects;
    objects.services.AddDefinition(kBody);
    objects.services.AddDefinition(kItem);
    QMObjectCreateInfo self(0x100, 0, kBody, true, 0, 1000, 2000, 0, 2, false, false);
    ASSERT_NE(objects.manager->CreatePlayer(self), nullptr);
    qm_actions::GameTargetingWorld game;
    uint64_t playerId = 0;
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(game.FindPlayerCell(playerId, x, y));
    EXPECT_EQ(playerId, 0x100u);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);

    struct SnapshotCase
    {
        uint32_t serial;
        uint32_t type;
        uint8_t notoriety; // set when not 0
    };
    const SnapshotCase cases[] = {
        {0x201, kBody, 0}, {0x202, kBody, 1}, {0x203, kBody, 5}, {0x204, kBody, 7}, {0x205, kItem, 0},
    };
    for (const SnapshotCase& c : cases)
    {
        QMObjectCreateInfo info(c.serial, 0, c.type, true, 0, 1001, 2002, 0, 0, false, false);
        ASSERT_NE(objects.manager->CreateOrReplace(info), nullptr) << c.serial;
        if (c.notoriety != 0)
            SetObjectNotoriety(c.serial, c.notoriety);
        qm_actions::TargetingObject snapshot;
        ASSERT_TRUE(game.FindObject(c.serial, snapshot)) << c.serial;
        EXPECT_EQ(snapshot.notoriety, GetObjectNotoriety(c.serial)) << c.serial;
        EXPECT_EQ(snapshot.notoriety, c.notoriety) << c.serial;
        EXPECT_EQ(snapshot.hasMobileStatus, c.type == kBody) << c.serial;
    }
    // A player deleted from the world keeps its id (targeting never lists it) but has no cell.
    objects.manager->DeleteObject(0x100);
    EXPECT_FALSE(game.FindPlayerCell(playerId, x, y));
    EXPECT_EQ(playerId, 0x100u);
}

constexpr uint32_t kHeldBody = kMobileTypeBase + 400;
constexpr uint64_t kHeldPlayer = 0x100;
constexpr uint64_t kHeldMobile = 0x201;
constexpr uint64_t kHeldOther = 0x202;

// Creates the mobile, or the player for its id, in that cell.
void CreateHeldMobile(QMObjectManager& manager, uint64_t id, int32_t x, int32_t y)
{
    QMObjectCreateInfo info(id, 0, kHeldBody, true, 0, x, y, 0, id == kHeldPlayer ? 2 : 0, false, false);
    ASSERT_NE(id == kHeldPlayer ? manager.CreatePlayer(info) : manager.CreateOrReplace(info), nullptr) << id;
}

void StartHeldWorld(ScopedObjectManagerWorld& world)
{
    world.services.AddDefinition(kHeldBody);
    CreateHeldMobile(*world.manager, kHeldPlayer, 1000, 2000);
    CreateHeldMobile(*world.manager, kHeldMobile, 1003, 2004);
}

void PlaceHeldMobile(QMObjectManager& manager, uint64_t id, int32_t x, int32_t y)
{
    const QMObjectPtr object = manager.FindObject(id);
    ASSERT_NE(object, nullptr) << id;
    QMCellPosition cell = object->GetPosition();
    cell.x = x;
    cell.y = y;
    object->SetPosition(cell);
}

// A held look-up answers what a search would, whatever changed between two of them: the object
// or the player moved, changed or went, the object was replaced under its id, lost a component
// (alone, or while another object came or went), or the whole object manager was replaced.
TEST(GameTargetingWorld, HeldLookUpsAnswerWhatASearchWould)
{
    auto world = std::make_unique<ScopedObjectManagerWorld>();
    StartHeldWorld(*world);
    const auto manager = [&world]() -> QMObjectManager& { return *world->manager; };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool objectFound;
        bool playerFound;
    };
    const Step steps[] = {
        {"nothing", [] {}, true, true},
        {"the mobile moves", [&] { PlaceHeldMobile(manager(), kHeldMobile, 1010, 2011); }, true, true},
        {"the player moves", [&] { PlaceHeldMobile(manager(), kHeldPlayer, 990, 1995); }, true, true},
        {"the notoriety changes", [] { SetObjectNotoriety(kHeldMobile, 5); }, true, true},
        {"the mobile dies", [&] { GetMobileStatus(manager().FindObject(kHeldMobile))->Dead = 1; }, true,
         true},
        {"another object comes", [&] { CreateHeldMobile(manager(), kHeldOther, 1005, 2005); }, true, true},
        {"the status goes", [&] { manager().FindObject(kHeldMobile)->RemoveComponent(kComponentStatus); },
         true, true},
        {"the mobile is replaced", [&] { CreateHeldMobile(manager(), kHeldMobile, 1020, 2021); }, true, true},
        {"another object goes and the status goes",
         [&]
         {
             manager().DeleteObject(kHeldOther);
             manager().FindObject(kHeldMobile)->RemoveComponent(kComponentStatus);
         },
         true, true},
        {"the mobile is deleted", [&] { manager().DeleteObject(kHeldMobile); }, false, true},
        {"it comes back", [&] { CreateHeldMobile(manager(), kHeldMobile, 1001, 2001); }, true, true},
        {"the player is deleted", [&] { manager().DeleteObject(kHeldPlayer); }, true, false},
        {"the player comes back", [&] { CreateHeldMobile(manager(), kHeldPlayer, 1500, 2500); }, true, true},
        {"another object manager",
         [&]
         {
             world.reset();
             world = std::make_unique<ScopedObjectManagerWorld>();
             StartHeldWorld(*world);
             PlaceHeldMobile(manager(), kHeldMobile, 1007, 2008);
         },
         true, true},
    };
    qm_actions::GameTargetingWorld game;
    qm_actions::TargetingObjectHold hold;
    for (const Step& step : steps)
    {
        for (int round = 0; round < 2; ++round)
        {
            if (round == 0)
                step.change();
            qm_actions::TargetingObject held;
            qm_actions::TargetingPlayerCell player;
            const bool found = game.FindHeldObject(kHeldMobile, hold, held, player);
            qm_actions::GameTargetingWorld fresh;
            qm_actions::TargetingObject searched;
            uint64_t playerId = 0;
            int32_t x = 0;
            int32_t y = 0;
            EXPECT_EQ(found, step.objectFound) << step.what;
            EXPECT_EQ(fresh.FindObject(kHeldMobile, searched), found) << step.what;
            EXPECT_EQ(fresh.FindPlayerCell(playerId, x, y), step.playerFound) << step.what;
            EXPECT_EQ(player.found, step.playerFound) << step.what;
            EXPECT_EQ(player.id, playerId) << step.what;
            if (player.found)
            {
                EXPECT_EQ(std::make_pair(player.x, player.y), std::make_pair(x, y)) << step.what;
            }
            if (!found)
                continue;
            EXPECT_EQ(std::make_pair(held.x, held.y), std::make_pair(searched.x, searched.y)) << step.what;
            EXPECT_EQ(held.notoriety, searched.notoriety) << step.what;
            EXPECT_EQ(held.dead, searched.dead) << step.what;
            EXPECT_EQ(held.hasStatus, searched.hasStatus) << step.what;
            EXPECT_EQ(held.hasMobileStatus, searched.hasMobileStatus) << step.what;
            EXPECT_EQ(held.statusKind, searched.statusKind) << step.what;
            EXPECT_EQ(held.hasGraphics, searched.hasGraphics) << step.what;
        }
    }
}

// The target list over the game's world follows each change to a listed mobile and to the
// player from one update to the next, although an update reuses what the last one found.
TEST(GameTargetingWorld, TheTargetListFollowsEachChangeBetweenUpdates)
{
    ScopedObjectManagerWorld world;
    StartHeldWorld(world);
    QMObjectManager& manager = *world.manager;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int32_t kind; // 0: not listed
    };
    const Step steps[] = {
        {"nothing", [] {}, qm_actions::kListFriendly},
        {"it turns hostile", [] { SetObjectNotoriety(kHeldMobile, 5); }, qm_actions::kListEnemy},
        {"it walks off", [&] { PlaceHeldMobile(manager, kHeldMobile, 1030, 2004); }, 0},
        {"it walks back", [&] { PlaceHeldMobile(manager, kHeldMobile, 1010, 2004); }, qm_actions::kListEnemy},
        {"the player walks off", [&] { PlaceHeldMobile(manager, kHeldPlayer, 970, 2000); }, 0},
        {"the player walks back", [&] { PlaceHeldMobile(manager, kHeldPlayer, 1000, 2000); },
         qm_actions::kListEnemy},
        {"it turns innocent", [] { SetObjectNotoriety(kHeldMobile, 1); }, qm_actions::kListFriendly},
        {"its status goes", [&] { manager.FindObject(kHeldMobile)->RemoveComponent(kComponentStatus); },
         qm_actions::kListFriendly},
        // A mobile the world no longer holds is left as it was until the object model removes it.
        {"it is deleted", [&] { manager.DeleteObject(kHeldMobile); }, qm_actions::kListFriendly},
    };
    qm_actions::Targeting targeting;
    for (const Step& step : steps)
    {
        step.change();
        for (int round = 0; round < 2; ++round)
        {
            targeting.UpdateTargetListEntry(kHeldMobile);
            const std::vector<std::pair<uint64_t, int32_t>> list = targeting.GetTargetList();
            if (step.kind == 0)
            {
                EXPECT_TRUE(list.empty()) << step.what;
                continue;
            }
            ASSERT_EQ(list.size(), 1u) << step.what;
            EXPECT_EQ(list[0].second, step.kind) << step.what;
        }
    }
}

// Over the game's object model with the server moving the mobiles: a listed mobile's entry is not
// updated while it walks or jumps, yet a mobile that appears afterwards is placed by where the
// listed one stands then.
TEST(GameTargetingWorld, ANewMobileIsPlacedByWhereTheServerMovedTheListedOnes)
{
    constexpr uint32_t kWalker = 0x2001;
    constexpr uint32_t kSecond = 0x2002;
    constexpr uint32_t kThird = 0x2003;
    ScopedPlayerMovementWorld w; // the player stands at 100, 100
    ASSERT_NE(w.player, nullptr);
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    targeting.Reset();
    qm_actions::TargetingObjectServices objectServices;
    ScopedService<IObjectManagerUserActions> objectSlot(&objectServices);
    // What the server's mobile messages do: create the mobile, or move it there.
    const auto send = [](uint32_t serial, int32_t x)
    {
        ObjectUpdateArgs args;
        args.id = serial;
        args.graphic = ScopedPlayerMovementWorld::kHuman;
        args.amount = 1;
        args.position = QMCellPosition{x, 100, 0};
        args.direction = 6;
        args.createMarker = 1;
        CreateOrUpdateObject(args);
    };
    const auto listIds = [&targeting]
    {
        std::vector<uint64_t> ids;
        for (const auto& [id, kind] : targeting.GetTargetList())
            ids.push_back(id);
        return ids;
    };

    send(kWalker, 110);
    ASSERT_TRUE(targeting.IsInTargetList(kWalker));
    for (int32_t x = 109; x >= 101; --x) // step by step up to the player
    {
        send(kWalker, x);
        w.Frame(1000);
    }
    ASSERT_EQ(w.scope.world.manager->FindObject(kWalker)->GetPosition().x, 101);
    send(kSecond, 105);
    EXPECT_EQ(listIds(), (std::vector<uint64_t>{kWalker, kSecond}));

    send(kWalker, 120); // too far for a step: it jumps there
    ASSERT_EQ(w.scope.world.manager->FindObject(kWalker)->GetPosition().x, 120);
    send(kThird, 112);
    EXPECT_EQ(listIds(), (std::vector<uint64_t>{kThird, kWalker, kSecond}));
    targeting.Reset();
}

TEST(TargetingFunctionNames, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    qm_actions::RegisterTargetingLuaFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"targeting"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
}
} // namespace
