// Sea charts against the test shard over loopback: the shard's map details open charts in the
// running interface, the scripts plot a course whose edits reach the shard as map commands, and
// the shard's own commands change the chart.
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/maps/CourseMap.h"
#include "net/core/NetworkService.h"
#include "tests/game_ui/interface/InterfaceTestShell.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tools/shardlib/MapMessageBuilders.h"
#include "tools/shardlib/TestShard.h"

#include <functional>
#include <memory>
#include <optional>

namespace CourseMapLoopbackTest
{
namespace
{
using namespace qm_maps;
constexpr uint32_t kChart = 0x40000077;
constexpr uint32_t kOtherChart = 0x40000078;

class CourseMapLoopback : public InterfaceLifeTest::InterfaceLife
{
protected:
    // The world scope below runs the engine for the whole test (its charts' textures too).
    void SetUp() override
    {
        InterfaceLife::SetUp();
        factory.templates["CourseMapWindow"] = [](const std::string& made)
        { return WindowTest::MakeDef(made); };
        shell.factory = &factory;
        w.RemoveFixturePlayer();
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup([this] { w.RegisterWorldHandlers(); }));
        qm_gumps::CreateGumpManager()->RegisterHandlers(nullptr);
        qm_interface::InitializeInterface();
    }
    void TearDown() override
    {
        qm_gumps::DestroyGumpManager();
        ClearCourseMaps();
        m_client.reset();
        InterfaceLife::TearDown();
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([] { GetNetworkService()->Poll(); }, done, timeoutMs);
    }
    void EnterWorld()
    {
        std::string error;
        ASSERT_TRUE(
            m_client->Connect(std::make_unique<TestShard>(ScopedLoopbackClient::LoopbackConfig()), error))
            << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
    }
    // The map commands the client sent, in order.
    std::vector<std::vector<uint8_t>> SentMapCommands() const { return SentGameMessages(*m_shard, 0x56); }
    // The shard opens a marker chart; once it is open everything sent before it was handled.
    bool Settle(uint32_t marker)
    {
        m_shard->SendToClients(BuildMapDetailsMessage(ShardChart{marker, 0, 0, 0, 8, 8, 16, 16}));
        return RunUntil([&] { return FindCourseMap(marker) != nullptr; });
    }

    InterfaceTest::TestFactory factory;
    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
};

TEST_F(CourseMapLoopback, TheShardsMapDetailsOpenChartsOnce)
{
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_shard->SendToClients(BuildMapDetailsMessage(ShardChart{kChart, 0x139D, 100, 100, 400, 300, 600, 400}));
    ASSERT_TRUE(RunUntil([&] { return FindCourseMap(kChart) != nullptr; }));
    const QMCourseMapPtr chart = FindCourseMap(kChart);
    EXPECT_EQ(chart->GetPixels()->GetWidth(0), 512u);
    EXPECT_EQ(chart->GetPixels()->GetHeight(0), 256u);
    EXPECT_EQ(chart->GetFacet(), 0u);
    EXPECT_NE(CorvUi::CorvelInterface::Get()->FindWindow(CourseMapWindowName(kChart)), nullptr);

    // Its window is open: a second opening changes nothing. A facet above 5 opens nothing.
    m_shard->SendToClients(BuildMapDetailsMessage(ShardChart{kChart, 0x139D, 0, 0, 2, 2, 10, 10}));
    m_shard->SendToClients(BuildMapDetailsWithFacetMessage(ShardChart{kOtherChart, 0, 0, 0, 8, 8, 8, 8}, 7));
    ASSERT_TRUE(Settle(0x40000100));
    EXPECT_EQ(FindCourseMap(kChart), chart);
    EXPECT_EQ(FindCourseMap(kOtherChart), nullptr);
    m_shard->SendToClients(BuildMapDetailsWithFacetMessage(ShardChart{kOtherChart, 0, 0, 0, 2, 2, 8, 8}, 3));
    ASSERT_TRUE(RunUntil([&] { return FindCourseMap(kOtherChart) != nullptr; }));
    EXPECT_EQ(FindCourseMap(kOtherChart)->GetPixels()->GetWidth(0), 4u);
    EXPECT_EQ(FindCourseMap(kOtherChart)->GetFacet(), 3u);
}

TEST_F(CourseMapLoopback, APlottedCourseReachesTheShardAsMapCommands)
{
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_shard->SendToClients(BuildMapDetailsMessage(ShardChart{kChart, 0x139D, 100, 100, 400, 300, 600, 400}));
    ASSERT_TRUE(RunUntil([&] { return FindCourseMap(kChart) != nullptr; }));
    QMCourseMapPtr chart = FindCourseMap(kChart);

    // Points are plotted only once the shard has answered the toggle with plotting on.
    ASSERT_TRUE(Run("CourseMapAddPoint(1073741943, 1, 1)\nCourseMapPlotToggle(1073741943)"));
    ASSERT_TRUE(RunUntil([&] { return chart->IsPlotting(); }));
    ASSERT_TRUE(Run("CourseMapAddPoint(1073741943, 150, 160)\nCourseMapAddPoint(1073741943, 170, 180)\n"
                    "CourseMapMovePoint(1073741943, 1, 155, 165)\nCourseMapDeletePoint(1073741943, 0)\n"
                    "CourseMapDeletePoint(1073741943, 2)\nCourseMapClearCourse(1073741943)"));
    ASSERT_TRUE(RunUntil([&] { return SentMapCommands().size() == 6; }));
    const std::vector<std::vector<uint8_t>> expected = {
        {0x56, 0x40, 0, 0, 0x77, 6, 0, 0, 0, 0, 0},     {0x56, 0x40, 0, 0, 0x77, 1, 0, 0, 150, 0, 160},
        {0x56, 0x40, 0, 0, 0x77, 1, 0, 0, 170, 0, 180}, {0x56, 0x40, 0, 0, 0x77, 3, 0, 0, 155, 0, 165},
        {0x56, 0x40, 0, 0, 0x77, 4, 1, 0, 0, 0, 0},     {0x56, 0x40, 0, 0, 0x77, 5, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(SentMapCommands(), expected);

    // The shard's own edits: an ignored plotting index 2, then two points of its own.
    m_shard->SendToClients(BuildMapCommandMessage(kChart, 7, 2, 0, 0));
    m_shard->SendToClients(BuildMapCommandMessage(kChart, 1, 0, 300, 200));
    m_shard->SendToClients(BuildMapCommandMessage(kChart, 1, 0, 310, 210));
    ASSERT_TRUE(RunUntil([&] { return chart->GetPoints().size() == 2; }));
    EXPECT_TRUE(chart->IsPlotting());
    ASSERT_TRUE(Run("xs, ys = GetCourseMapData(1073741943)\nlast = xs[2] .. ',' .. ys[2]"));
    EXPECT_EQ(Read("last", LuaData::kString).GetString(), "310,210");

    // Releasing a chart still plotting ends its plotting on the shard.
    chart.reset();
    ASSERT_TRUE(Run("ReleaseCourseMap(1073741943)"));
    EXPECT_EQ(FindCourseMap(kChart), nullptr);
    ASSERT_TRUE(RunUntil([&] { return SentMapCommands().size() == 7; }));
    EXPECT_EQ(SentMapCommands().back(), (std::vector<uint8_t>{0x56, 0x40, 0, 0, 0x77, 6, 0, 0, 0, 0, 0}));
}
} // namespace
} // namespace CourseMapLoopbackTest
