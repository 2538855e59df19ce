// The waypoints' script functions as scripts call them: results, the exact error texts and what
// each call leaves behind.
#include "WaypointTestSupport.h"

#include "game_ui/waypoints/WaypointScriptFunctions.h"
#include "script/LuaScriptHost.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/game_ui/ScriptCallResults.h"

namespace qm_waypoints
{
namespace
{
class WaypointScripts : public WaypointManagerTest
{
protected:
    void SetUp() override
    {
        m_host.SetMessageSink([this](int, std::string_view text) { m_messages.emplace_back(text); });
        ASSERT_TRUE(m_host.OpenState());
        RegisterWaypointScriptFunctions(m_host);
    }

    std::string Call(const std::string& call) { return ScriptCallResults(m_host, call); }
    std::string LastMessage() const { return m_messages.empty() ? std::string() : m_messages.back(); }

    LuaScriptHost m_host;
    std::vector<std::string> m_messages;
};

TEST_F(WaypointScripts, CallsAnswerAndRaiseTheirErrors)
{
    struct Case
    {
        const char* call;
        const char* results;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"QMGetWaypointInfo(1)", "0,1,text1,0,100,100,0", ""},
        {"QMGetWaypointInfo(0)", "",
         "Error in function call 'QMGetWaypointInfo': waypoint 4294967295 does not exist"},
        {"QMGetWaypointInfo(2.9)", "",
         "Error in function call 'QMGetWaypointInfo': waypoint 1 does not exist"},
        {"QMSetWaypointDisplayMode('gameview')", "", "error"},
        {"QMSetWaypointTypeDisplayInfo(0, 'map', 1, true)", "", "error"},
        {"QMCreateUserWaypoint(0, 5, 6, 0, towstring('Camp'))", "",
         "Error in function call 'QMCreateUserWaypoint': 0 is not a valid user waypoint type"},
        {"QMCreateUserWaypoint(1, 5, 6, 0, towstring('Camp'))", "2", ""},
        {"QMCreateUserWaypoint(2, 7, 8, 0, towstring('Cache'))", "0", ""},
        {"QMGetWaypointInfo(2)", "1,1,Camp,0,5,6,0", ""},
        {"QMEditUserWaypoint(3, 1, 1, 1, 0, towstring('X'))", "",
         "Error in function call 'EditUserWaypoint': waypoint 2 does not exist"},
        {"QMEditUserWaypoint(1, 1, 1, 1, 0, towstring('X'))", "",
         "Error in function call 'EditUserWaypoint': waypoint 0 is not a user waypoint"},
        {"QMEditUserWaypoint(2, 0, 1, 1, 0, towstring('X'))", "",
         "Error in function call 'EditUserWaypoint': trying to set type to 0 (not a user waypoint type)"},
        {"QMEditUserWaypoint(2, 1, 9, 10, 0, towstring('Camp two'))", "true", ""},
        {"QMGetWaypointInfo(2)", "1,1,Camp two,0,9,10,0", ""},
        {"QMDeleteUserWaypoint(5)", "",
         "Error in function call 'QMGetWaypointInfo': waypoint 4 does not exist"},
        {"QMDeleteUserWaypoint(2)", "true", ""},
        {"QMGetWaypointInfo(2)", "", "Error in function call 'QMGetWaypointInfo': waypoint 1 does not exist"},
        {"QMGetWaypointInfo()", "<error>", "Invalid Parameters to:"},
    };
    for (const Case& test : cases)
    {
        m_messages.clear();
        EXPECT_EQ(Call(test.call), test.results) << test.call;
        EXPECT_NE(LastMessage().find(test.error), std::string::npos) << test.call << ": " << LastMessage();
        if (test.error[0] == '\0')
        {
            EXPECT_TRUE(m_messages.empty()) << test.call << ": " << LastMessage();
        }
    }
}

TEST_F(WaypointScripts, DisplayInfoIndexCountsFromOneAndZeroStaysZero)
{
    const std::vector<std::tuple<const char*, int32_t, bool>> cases = {
        {"QMSetWaypointTypeDisplayInfo(1, 'RADAR', 0, true)", 0, true},
        {"QMSetWaypointTypeDisplayInfo(1, 'radar', 2, false)", 1, false},
        {"QMSetWaypointTypeDisplayInfo(1, 'Radar', 1, true)", 0, true},
    };
    for (const auto& [call, index, shown] : cases)
    {
        EXPECT_EQ(Call(call), "") << call;
        std::map<uint32_t, WaypointDisplayEntry> radar;
        m_manager.GetModeDisplayInfo(kRadarMode, radar);
        EXPECT_EQ(radar[kUserType], (WaypointDisplayEntry{index, shown})) << call;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WaypointScripts, DisplayModeAndMapFacet)
{
    EXPECT_EQ(Call("QMSetWaypointDisplayMode('atlas')"), "");
    EXPECT_EQ(m_manager.GetDisplayMode(), kAtlasMode);
    EXPECT_EQ(Call("QMSetWaypointMapFacet(0)"), "");
    EXPECT_EQ(m_manager.GetFacetOverride(), QMWaypointManager::kNoFacetOverride);
    EXPECT_EQ(Call("QMSetWaypointMapFacet(1)"), "");
    EXPECT_EQ(Call("QMGetWaypointInfo(1)"), "0,1,text2,1,200,200,5");
    EXPECT_EQ(Call("QMResetWaypointMapFacet()"), "");
    EXPECT_EQ(m_manager.GetFacetOverride(), QMWaypointManager::kNoFacetOverride);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WaypointScripts, DeletingAServerWaypointAnswersFalse)
{
    m_manager.OnAddWaypoint(ServerRecord(900, 10, 10, 0, kShownType, 0, 0));
    EXPECT_EQ(Call("QMDeleteUserWaypoint(2)"), "false");
    EXPECT_EQ(m_manager.GetListedWaypointCount(), 2u);
}

TEST_F(WaypointScripts, WithoutAManagerTheFunctionsAnswerNothing)
{
    SetScriptWaypointManager(nullptr);
    EXPECT_EQ(Call("QMGetWaypointInfo(1)"), "");
    EXPECT_EQ(Call("QMCreateUserWaypoint(1, 5, 6, 0, towstring('Camp'))"), "");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_manager.GetLocalWaypointCount(), 2u);
}

TEST(WaypointFunctionNames, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    RegisterWaypointScriptFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"waypoints"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    EXPECT_TRUE(differences.duplicated.empty());
}
} // namespace
} // namespace qm_waypoints
