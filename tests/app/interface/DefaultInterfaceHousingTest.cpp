// The default interface while the owner customises the test shard's house: the shard opens the
// house for customisation, which puts up the customisation window over the house's design.
// "Remove" and a press on a wall of the design remove that wall at the shard; "Done" has the
// shard end the customisation, after which a press on the same spot reaches the interface again.
#include "DefaultInterfaceFixture.h"

#include "game/systems/HousingSystem.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldViewer.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "world/objects/IQMObject.h"

#include <lua.hpp>

#include <mutex>

namespace defaultui
{
namespace
{
// The southern end of the design's west wall: the grid's first column, its last row, floor 0.
constexpr int32_t kWallColumn = 0;
constexpr int32_t kWallRow = 6;

// The wall's world object; null until the design is loaded into the grid.
const IQMObject* WallObject()
{
    HousingSystem* housing = GetHousingSystem();
    if (housing == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(housing->GetLock());
    if (!housing->IsCustomizing())
        return nullptr;
    const HouseComponentSlot& slot = housing->GetTile(kWallColumn, kWallRow, 0).slots[kHouseSlotFloor];
    return slot.object != nullptr ? static_cast<const IQMObject*>(slot.object->GetIdentity()) : nullptr;
}

// A window pixel on the wall's picture a quarter in from its left edge, halfway up, where no
// other piece of the design is drawn; false until the wall is in the pick scene.
bool WallOnScreen(int32_t& x, int32_t& y)
{
    const IQMObject* wall = WallObject();
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const auto graphics =
        wall != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentGraphics>(wall->GetComponent(kComponentGraphics))
            : nullptr;
    // Bottom left, bottom right, top left, top right.
    NiPoint3 corners[4];
    if (graphics == nullptr || viewer == nullptr || !graphics->GetPickCorners(corners))
        return false;
    const NiPoint3 point = corners[0] + (corners[1] - corners[0]) * 0.25f + (corners[2] - corners[0]) * 0.5f;
    return viewer->WorldToScreen(point, x, y);
}

// Whether the world's pick lists the wall under the pointer.
bool WallPicked()
{
    const IQMObject* wall = WallObject();
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const QMTarget* target = viewer != nullptr ? viewer->GetTarget().get() : nullptr;
    if (wall == nullptr || target == nullptr)
        return false;
    for (int32_t i = 0; i < target->GetObjectCount(); ++i)
    {
        if (target->GetObject(i).get() == wall)
            return true;
    }
    return false;
}

// The pieces the grid holds on each floor of the house.
std::vector<int32_t> PiecesByFloor()
{
    std::vector<int32_t> pieces(kHouseFloorCount, 0);
    HousingSystem* housing = GetHousingSystem();
    if (housing == nullptr)
        return pieces;
    std::lock_guard<std::recursive_mutex> guard(housing->GetLock());
    for (int32_t floor = 0; floor < kHouseFloorCount; ++floor)
    {
        for (int32_t dx = 0; dx < housing->GetWidth(); ++dx)
        {
            for (int32_t dy = 0; dy < housing->GetDepth(); ++dy)
            {
                for (const HouseComponentSlot& slot : housing->GetTile(dx, dy, floor).slots)
                    pieces[static_cast<size_t>(floor)] += slot.IsEmpty() ? 0 : 1;
            }
        }
    }
    return pieces;
}

bool Customizing()
{
    HousingSystem* housing = GetHousingSystem();
    if (housing == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> guard(housing->GetLock());
    return housing->IsCustomizing();
}

int32_t HousingMode()
{
    HousingSystem* housing = GetHousingSystem();
    return housing != nullptr ? housing->GetMode() : -1;
}

// A script's count of the left presses the interface was given.
constexpr const char* kCountPresses =
    "HousePresses = 0\n"
    "function HousePressSeen() HousePresses = HousePresses + 1 end\n"
    "WindowRegisterEventHandler(\"Root\", SystemData.Events.L_BUTTON_DOWN_PROCESSED, \"HousePressSeen\")";

double PressesSeen()
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    LuaScriptHost* host = ui != nullptr ? ui->GetLuaHost() : nullptr;
    lua_State* state = host != nullptr ? host->GetState() : nullptr;
    if (state == nullptr)
        return -1;
    lua_getglobal(state, "HousePresses");
    const double presses = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1;
    lua_pop(state, 1);
    return presses;
}

// The sub-commands of the house-design commands the shard received, in order.
std::vector<int32_t> DesignCommands(const TestShard& shard)
{
    std::vector<int32_t> commands;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && HouseDesignSubCommand(record.bytes) >= 0)
            commands.push_back(HouseDesignSubCommand(record.bytes));
    }
    return commands;
}

// The values of the removal requests (0xD7 sub-command 0x05) the shard received: the graphic and
// the place relative to the house, each behind a zero byte.
std::vector<std::vector<int32_t>> Removals(const TestShard& shard)
{
    std::vector<std::vector<int32_t>> removals;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (!record.game || HouseDesignSubCommand(record.bytes) != 0x05 || record.bytes.size() < 29)
            continue;
        std::vector<int32_t> values;
        for (size_t at = 10; at < 29; at += 5)
        {
            values.push_back(static_cast<int32_t>(static_cast<uint32_t>(record.bytes[at]) << 24 |
                                                  static_cast<uint32_t>(record.bytes[at + 1]) << 16 |
                                                  static_cast<uint32_t>(record.bytes[at + 2]) << 8 |
                                                  record.bytes[at + 3]));
        }
        removals.push_back(values);
    }
    return removals;
}
} // namespace

TEST_F(DefaultInterfaceTest, ARemovalPressOnTheHousesWallReachesTheShardUntilCustomisingEnds)
{
    config.houseStep = true;
    config.customizeStep = true;
    StartShard();
    int32_t x = 0;
    int32_t y = 0;
    double pressesWhileCustomizing = -1;
    std::vector<int32_t> loaded;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the customisation window over the house's wall",
                     [&x, &y] { return Showing("CustomizeHouseWindow") && WallOnScreen(x, y); },
                     [&loaded]
                     {
                         loaded = PiecesByFloor();
                         Click("CustomizeHouseWindowRemove");
                     }});
    steps.push_back({"removal chosen", [] { return HousingMode() == 2; },
                     [&x, &y]
                     {
                         ASSERT_TRUE(RunInterfaceScript(kCountPresses));
                         MoveMouse(x, y);
                     }});
    steps.push_back({"the pointer on the wall", [] { return WallPicked(); },
                     [&x, &y]
                     {
                         for (const bool down : {true, false})
                             PushMouseButton(down, SDL_BUTTON_LEFT, x, y);
                     }});
    steps.push_back({"the removal at the shard", [this] { return !Removals(*shard).empty(); },
                     [&pressesWhileCustomizing]
                     {
                         pressesWhileCustomizing = PressesSeen();
                         Click("CustomizeHouseWindowDone");
                     }});
    steps.push_back({"the customisation ended",
                     [] { return !Customizing() && Find("CustomizeHouseWindow") == nullptr; },
                     [&x, &y]
                     {
                         ASSERT_TRUE(RunInterfaceScript("HousePresses = 0"));
                         MoveMouse(x, y);
                         for (const bool down : {true, false})
                             PushMouseButton(down, SDL_BUTTON_LEFT, x, y);
                     }});
    steps.push_back({"the press given to the interface", [] { return PressesSeen() == 1; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(loaded, (std::vector<int32_t>{13, 5, 0, 0}))
        << "the shard's walls and the upper floor's boards";
    EXPECT_EQ(pressesWhileCustomizing, 0.0) << "the press on the wall was the housing's alone";
    // The wall's graphic and its place in the shard's design: 3 west and 3 south of the house's
    // centre, on the first floor's base 7 up.
    EXPECT_EQ(Removals(*shard),
              (std::vector<std::vector<int32_t>>{{scripted_world::kHouseWallGraphic, -3, 3, 7}}));
    EXPECT_EQ(DesignCommands(*shard), (std::vector<int32_t>{0x05, 0x0C, 0x0C}))
        << "the removal, the stop asked for by \"Done\" and the one that ends the customisation";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace defaultui
