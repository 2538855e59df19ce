// The default interface's radar with the waypoints: the shard's two waypoints are marked where the
// radar shows their cells and named under the pointer, the removed one goes, and a waypoint the
// player makes is written to "waypoints.xml" at log-out and listed again after the next login.
#include "DefaultInterfaceFixture.h"

#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "script/LuaScriptHost.h"
#include "tools/datalib/DemoFacetImage.h"
#include "tools/shardlib/ScriptedWorld.h"

#include <fstream>
#include <iterator>

namespace defaultui
{
namespace
{
std::shared_ptr<qm_waypoints::QMWaypointManager> Waypoints()
{
    return qm_waypoints::GetWaypointManager();
}

// The listed waypoint of that name, or -1.
int ListedPosition(const std::u16string& name)
{
    const auto manager = Waypoints();
    if (manager == nullptr)
        return -1;
    for (uint32_t position = 0; position < manager->GetListedWaypointCount(); ++position)
    {
        const qm_waypoints::QMWaypointPtr waypoint = manager->GetListedWaypoint(position);
        if (waypoint != nullptr && waypoint->GetName() == name)
            return static_cast<int>(position);
    }
    return -1;
}

std::string Marker(int position)
{
    return "RadarWindowWaypoint" + std::to_string(position);
}

bool RunWaypointScript(const std::string& text)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    LuaScriptHost* host = ui != nullptr ? ui->GetLuaHost() : nullptr;
    return host != nullptr && host->RunString(text.c_str(), text.size(), "WaypointsTest");
}

TEST_F(DefaultInterfaceTest, TheRadarMarksTheShardsWaypointsAndThePlayersOwnOutlivesTheSession)
{
    ASSERT_TRUE(WriteDemoFacetImage((m_root / "facet00.dds").string()));
    config.waypointStep = true;
    config.waypointRemovalSeconds = 3600; // the test removes it itself once both were seen
    StartShard();
    const std::u16string camp = u"Maren's camp by the pond";
    const std::u16string trader = u"Wandering trader";
    int campAt = -1;
    int traderAt = -1;
    std::string savedFile;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the menu bar", [] { return Showing("MenuBarRadar"); }, [] { Click("MenuBarRadar"); }});
    steps.push_back({"both server waypoints marked on the radar",
                     [&]
                     {
                         campAt = ListedPosition(camp);
                         traderAt = ListedPosition(trader);
                         return Showing("RadarWindowMap") && campAt >= 0 && traderAt >= 0 &&
                                Showing(Marker(campAt)) && Showing(Marker(traderAt));
                     },
                     [&]
                     {
                         Ui()->GetRootWindow()->ProcessLayout();
                         const CorvUi::UiRect rect = Find(Marker(campAt))->GetScreenRect();
                         MoveMouse(static_cast<int>((rect.left + rect.right) / 2.0f),
                                   static_cast<int>((rect.top + rect.bottom) / 2.0f));
                     }});
    steps.push_back({"the camp named under the pointer",
                     [] { return LabelText("RadarWindowHover") == u"Maren's camp by the pond"; },
                     [&] { shard->SendToClients(BuildScriptedWaypointRemoval()); }});
    steps.push_back(
        {"the trader's waypoint gone from the radar",
         [&]
         {
             const auto manager = Waypoints();
             return manager != nullptr &&
                    manager->FindServerWaypoint(scripted_world::kFollowingWaypoint) == nullptr &&
                    Find(Marker(static_cast<int>(manager->GetListedWaypointCount()))) == nullptr &&
                    ListedPosition(camp) >= 0 && Showing(Marker(ListedPosition(camp)));
         },
         []
         {
             EXPECT_TRUE(RunWaypointScript("WaypointsTestAt = QMCreateUserWaypoint(1, 1005, 1006, 0, "
                                           "towstring(\"Fishing spot\"))"));
         }});
    steps.push_back({"the player's waypoint listed", [] { return ListedPosition(u"Fishing spot") >= 0; },
                     [] { Click("MenuBarLogOut"); }});
    steps.push_back(
        {"the login screen again", [this] { return !InPlayState() && Showing("LoginWindowAccount"); },
         [&]
         {
             for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
             {
                 if (entry.path().filename() != "waypoints.xml")
                     continue;
                 std::ifstream in(entry.path());
                 savedFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
         }});
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the player's waypoint listed after the next login",
                     [] { return ListedPosition(u"Fishing spot") >= 0; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 90)) << "stopped before " << missing;

    EXPECT_NE(savedFile.find(
                  "<waypoint x=\"1005\" y=\"1006\" z=\"0\" facet=\"0\" type=\"1\">Fishing spot</waypoint>"),
              std::string::npos)
        << savedFile;
    EXPECT_EQ(savedFile.find("Haven"), std::string::npos) << "the town's landmark is not the player's";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
