// The waypoint manager's life with the object manager: started with the demo world's init data and
// its messages bound, driven by the server's messages and by placed objects, reset on the
// clear-world event, read by the mini-models, and gone when play ends.
#include "WaypointTestSupport.h"

#include "game_ui/minimodels/GameSystemSources.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tools/shardlib/WaypointMessageBuilders.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObject.h"

namespace qm_waypoints
{
namespace
{
constexpr uint32_t kDemoLandmarkType = 0;
constexpr uint32_t kDemoUserType = 1;

class WaypointSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        GetAssetManager()->GetRegistry().Register(kResourceWaypointInitData,
                                                  std::make_shared<QMWaypointInitDataBinaryFactory>());
        m_ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
        m_services.userFolder = m_working.Path();
        InstallWaypointSystem();
    }
    void TearDown() override
    {
        StopWaypointSystem();
        RemoveWaypointSystem();
        DestroyGameServerConnection();
        if (m_ownsDefinitions)
            DestroyMessageDefinitionTable();
        DestroyAssetManager();
    }

    static IObjectManagerWaypoints& ObjectManagerSide() { return GetService<IObjectManagerWaypoints>(); }
    static bool Deliver(const MessageBytes& message)
    {
        return DispatchMessage(GetGameServerConnection()->GetHandlerMap(), message[0],
                               ReceiveBuilt(message, message[0] == 0xE5));
    }
    static qm_minimodels::IMiniModelWaypoints* Models()
    {
        return qm_minimodels::GetGameSystemSources().waypoints;
    }

    ScopedWorkingFolder m_working;
    WorldDataSet m_data;
    bool m_ownsDefinitions = false;
    RecordedWaypointServices m_services;
    ScopedService<IWaypointServices> m_scope{&m_services};
};

TEST_F(WaypointSystemTest, TheObjectManagersStartMakesTheManagerWithTheDemoInitData)
{
    EXPECT_EQ(GetWaypointManager(), nullptr);
    ObjectManagerSide().StartWaypointManager();
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetIconIds(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(manager->GetTypeNameIds(), (std::vector<uint32_t>{1079301, 1079302}));
    EXPECT_EQ(m_services.customizable, (std::vector<bool>{false, true}));
    EXPECT_TRUE(manager->IsTypeCustomizable(kDemoUserType));
    // The town's landmark, listed on the radar.
    ASSERT_EQ(manager->GetListedWaypointCount(), 1u);
    EXPECT_EQ(manager->GetListedWaypoint(0)->GetNameId(), 1075001u);

    // A second start without an end between keeps the one manager with single tables and no
    // second copy of the user's waypoints.
    manager->AddUserWaypoint(std::make_shared<QMWaypoint>(WaypointCell{990, 1010, 0}, 0, kDemoUserType,
                                                          QMWaypoint::kFixedPositionFlag, u"Well"));
    manager->SaveUserWaypoints();
    ObjectManagerSide().StartWaypointManager();
    EXPECT_EQ(GetWaypointManager(), manager);
    EXPECT_EQ(manager->GetIconIds().size(), 2u);
    EXPECT_EQ(manager->GetTypeNameIds().size(), 2u);
    EXPECT_EQ(manager->GetLocalWaypointCount(), 2u);
    EXPECT_EQ(manager->GetListedWaypointCount(), 2u);
}

TEST_F(WaypointSystemTest, TheServersMessagesAddUpdateAndRemoveThroughTheConnection)
{
    ObjectManagerSide().StartWaypointManager();
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    ASSERT_NE(manager, nullptr);
    const ShardWaypoint camp{
        0x40000090, 1003, 997, -4, 0, kDemoLandmarkType, 1, 1075080, {u"Maren", u"the pond"}};
    ASSERT_TRUE(Deliver(BuildWaypointAddMessage(camp)));
    const QMWaypointPtr added = manager->FindServerWaypoint(camp.serial);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetStoredCell(), (WaypointCell{1003, 997, -4}));
    EXPECT_TRUE(added->IsFixedPosition());
    EXPECT_EQ(added->GetNameArguments(), (std::vector<std::u16string>{u"Maren", u"the pond"}));
    EXPECT_EQ(manager->GetListedWaypointCount(), 2u);
    EXPECT_EQ((m_services.refreshes[{kRadarModel, 0}]), 1);

    ShardWaypoint moved = camp;
    moved.x = 1004;
    ASSERT_TRUE(Deliver(BuildWaypointAddMessage(moved)));
    EXPECT_EQ(manager->FindServerWaypoint(camp.serial), added);
    EXPECT_EQ(added->GetStoredCell().x, 1004);
    EXPECT_EQ((m_services.refreshes[{kWaypointModel, camp.serial}]), 1);

    ASSERT_TRUE(Deliver(BuildWaypointRemoveMessage(camp.serial)));
    EXPECT_EQ(manager->FindServerWaypoint(camp.serial), nullptr);
    EXPECT_EQ(manager->GetListedWaypointCount(), 1u);
    // An unknown serial changes nothing.
    ASSERT_TRUE(Deliver(BuildWaypointRemoveMessage(0x12345678)));
    EXPECT_EQ(manager->GetListedWaypointCount(), 1u);
}

TEST_F(WaypointSystemTest, TheEndOfPlayDropsTheManagerAndItsMessagesReachNothing)
{
    ObjectManagerSide().StartWaypointManager();
    std::weak_ptr<QMWaypointManager> gone = GetWaypointManager();
    ObjectManagerSide().StopWaypointManager();
    EXPECT_EQ(GetWaypointManager(), nullptr);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(GetScriptWaypointManager(), nullptr);
    // The bindings are gone with it: the message finds no handler.
    EXPECT_FALSE(Deliver(BuildWaypointAddMessage({0x40000091, 10, 10, 0, 0, 0, 1, 1075001, {}})));
    EXPECT_EQ(Models()->GetListedWaypointCount(), 0u);

    // The next start of play begins afresh: the display mode is the radar's again.
    ObjectManagerSide().StartWaypointManager();
    ASSERT_NE(GetWaypointManager(), nullptr);
    EXPECT_TRUE(GetWaypointManager()->SetDisplayMode("ATLAS"));
    ObjectManagerSide().StopWaypointManager();
    ObjectManagerSide().StartWaypointManager();
    EXPECT_EQ(GetWaypointManager()->GetDisplayMode(), kRadarMode);
}

TEST_F(WaypointSystemTest, TheClearWorldResetKeepsTheUsersWaypointsThroughTheFile)
{
    ResetWaypointSystem(); // no manager: nothing happens
    EXPECT_EQ(GetWaypointManager(), nullptr);
    ObjectManagerSide().StartWaypointManager();
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    ASSERT_NE(manager, nullptr);
    manager->AddUserWaypoint(std::make_shared<QMWaypoint>(WaypointCell{990, 1010, 0}, 0, kDemoUserType,
                                                          QMWaypoint::kFixedPositionFlag, u"Well"));
    ASSERT_TRUE(Deliver(BuildWaypointAddMessage({0x40000092, 1001, 1001, 0, 0, 0, 1, 1075001, {}})));
    manager->SaveUserWaypoints();
    ASSERT_EQ(manager->GetLocalWaypointCount(), 2u);

    ResetWaypointSystem();
    EXPECT_EQ(GetWaypointManager(), manager);
    EXPECT_EQ(manager->FindServerWaypoint(0x40000092), nullptr) << "the server sends its own again";
    EXPECT_EQ(manager->GetLocalWaypointCount(), 2u);
    EXPECT_EQ(manager->GetIconIds().size(), 2u);
    EXPECT_EQ(manager->GetListedWaypointCount(), 2u);
}

TEST_F(WaypointSystemTest, APlacedObjectMovesItsFollowingWaypointsEffect)
{
    ObjectManagerSide().StartWaypointManager();
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    ASSERT_NE(manager, nullptr);
    // The demo's user type shows effect 0 in the game view.
    ASSERT_TRUE(
        Deliver(BuildWaypointAddMessage({0x2000, 1001, 1000, 0, 0, kDemoUserType, 0, 1050000, {u"A"}})));
    ASSERT_EQ(m_services.startedEffectIds, (std::vector<uint32_t>{0}));

    const auto replaced = std::make_shared<QMObject>();
    replaced->SetId(0x2000);
    ObjectManagerSide().OnObjectPlaced(replaced);
    EXPECT_EQ(m_services.stops, 1);
    EXPECT_EQ(m_services.startedEffectIds.size(), 2u);

    // Client-made objects and other serials leave it alone.
    const auto local = std::make_shared<QMObject>();
    local->SetId(0x0000000100002000ull);
    ObjectManagerSide().OnObjectPlaced(local);
    const auto other = std::make_shared<QMObject>();
    other->SetId(0x2001);
    ObjectManagerSide().OnObjectPlaced(other);
    ObjectManagerSide().OnObjectPlaced(nullptr);
    EXPECT_EQ(m_services.stops, 1);
    EXPECT_EQ(m_services.startedEffectIds.size(), 2u);
}

TEST_F(WaypointSystemTest, TheMiniModelsReadTheListedWaypointsAndDisplayTables)
{
    ASSERT_NE(Models(), nullptr);
    EXPECT_EQ(Models()->GetListedWaypointCount(), 0u);
    qm_minimodels::MiniModelWaypoint waypoint;
    EXPECT_FALSE(Models()->GetListedWaypoint(0, waypoint));
    EXPECT_EQ(Models()->GetMapFacet(), -1);

    ObjectManagerSide().StartWaypointManager();
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    ASSERT_NE(manager, nullptr);
    m_services.objects[0x2000] = {1200, 1300, 7};
    ASSERT_TRUE(Deliver(
        BuildWaypointAddMessage({0x2000, 1001, 1000, 0, 0, kDemoLandmarkType, 0x10, 1050005, {u"Tobin"}})));
    ASSERT_EQ(Models()->GetListedWaypointCount(), 2u);
    // Listed in the order they were shown: the town's landmark first.
    ASSERT_TRUE(Models()->GetListedWaypoint(0, waypoint));
    EXPECT_EQ(waypoint.x, 1000);
    ASSERT_TRUE(Models()->GetListedWaypoint(1, waypoint));
    EXPECT_EQ(waypoint.x, 1200) << "the followed object's place";
    EXPECT_EQ(waypoint.y, 1300);
    EXPECT_EQ(waypoint.z, 7);
    EXPECT_EQ(waypoint.flags, 0x10);
    EXPECT_EQ(waypoint.type, kDemoLandmarkType);
    EXPECT_EQ(waypoint.name, u"text5:Tobin");
    EXPECT_FALSE(Models()->GetListedWaypoint(2, waypoint));

    manager->SetMapFacet(3);
    EXPECT_EQ(Models()->GetMapFacet(), 3);
    EXPECT_EQ(Models()->GetDisplayMode(), kRadarMode);
    EXPECT_EQ(Models()->GetIconIds(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Models()->GetIconNameIds(), (std::vector<uint32_t>{1079101, 1079102}));
    EXPECT_EQ(Models()->GetEffectNameIds(), (std::vector<uint32_t>{1079201}));
    EXPECT_EQ(Models()->GetTypeNameIds(), (std::vector<uint32_t>{1079302})) << "from type 1 on";
    const auto radar = Models()->GetDisplayTable(kRadarMode);
    ASSERT_EQ(radar.size(), 2u);
    EXPECT_EQ(radar.at(1).displayIndex, 1);
    EXPECT_TRUE(radar.at(1).isDisplayed);
    EXPECT_FALSE(Models()->GetDisplayTable(kGameViewMode).at(0).isDisplayed);
}
} // namespace
} // namespace qm_waypoints
