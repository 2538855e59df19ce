// Course maps inside a running interface: the texture sizes, the window from its template, the
// refused charts, the server's commands and the scripts' functions (without a server: nothing is
// sent; the loopback test covers what goes out).
#include "game_ui/maps/CourseMap.h"

#include "engine/core/NiInit.h"
#include "game_ui/maps/FacetMapImages.h"
#include "tests/game_ui/interface/InterfaceTestShell.h"
#include "tests/support/FacetImageWriter.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/Window.h"
#include "world/data/QMFacetDefinition.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace CourseMapTest
{
namespace
{
using namespace qm_maps;
constexpr uint32_t kChart = 0x40001234;

class CourseMaps : public InterfaceLifeTest::InterfaceLife
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        InterfaceLife::SetUp();
        factory.templates["CourseMapWindow"] = [](const std::string& made)
        { return WindowTest::MakeDef(made); };
        shell.factory = &factory;
        qm_interface::InitializeInterface();
        ui = CorvUi::CorvelInterface::Get();
        SetFacetImageFolder(images.Path() + "/");
        SetFacetDefinitionSource(
            [](uint32_t facet) -> std::shared_ptr<QMFacetDefinition>
            { return std::make_shared<QMFacetDefinition>(0, 1, facet == 1 ? 512u : 0u, 512u, 0, 0, 0); });
        ASSERT_TRUE(
            images.WriteFile(BuildFacetImageName(1, 0), facetimage::TracedFacetImage(512, 512, 1, 1)));
    }
    void TearDown() override
    {
        ClearCourseMaps();
        ClearFacetImages();
        SetFacetDefinitionSource(nullptr);
        SetFacetImageFolder("");
        InterfaceLife::TearDown();
        NiShutdown();
    }
    size_t Delivered(uint32_t id)
    {
        ui->Update(0.0f);
        const size_t count =
            static_cast<size_t>(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), id));
        shell.bus.dispatched.clear();
        return count;
    }
    QMCourseMapPtr OpenPlotting()
    {
        OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
        OnCourseMapCommand(kChart, kCoursePlotting, 1, 0, 0);
        Delivered(kEventCourseMapStateUpdated);
        return FindCourseMap(kChart);
    }
    double Number(const char* name) { return Read(name, LuaData::kNumber).GetNumber(); }

    InterfaceTest::TestFactory factory;
    CorvUi::CorvelInterface* ui = nullptr;
    ScopedTempFolder images;
};

TEST_F(CourseMaps, TheTextureIsTheNextPowerOfTwoOfTheChartWithinLimits)
{
    const struct
    {
        uint16_t x1, y1, x2, y2;
        uint32_t width, height;
    } cases[] = {
        {100, 100, 400, 300, 512, 256},
        {10, 10, 12, 12, 4, 4},
        {0, 0, 64, 65, 64, 128},
        {0, 0, 65535, 9000, 4096, 4096},
    };
    uint32_t serial = 1;
    for (const auto& c : cases)
    {
        OpenCourseMap(serial, c.x1, c.y1, c.x2, c.y2, 300, 200, 0);
        const QMCourseMapPtr chart = FindCourseMap(serial++);
        ASSERT_NE(chart, nullptr) << c.x2;
        EXPECT_EQ(chart->GetPixels()->GetWidth(0), c.width) << c.x2;
        EXPECT_EQ(chart->GetPixels()->GetHeight(0), c.height) << c.y2;
        EXPECT_EQ(chart->GetPixels()->GetPixelFormat().GetFormat(), NiPixelFormat::FORMAT_DXT1);
    }
}

TEST_F(CourseMaps, AChartOpensItsWindowFilledFromTheFacetImage)
{
    OpenCourseMap(kChart, 101, 42, 400, 300, 600, 400, 1);
    const QMCourseMapPtr chart = FindCourseMap(kChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetFacet(), 1u);
    CorvUi::Window* window = ui->FindWindow(CourseMapWindowName(kChart));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "CourseMapWindow1073746484");
    EXPECT_EQ(window->GetParent(), ui->GetRootWindow());
    EXPECT_EQ(Number("SystemData.ActiveObject.Id"), kChart);
    // Pixel (0, 0) is cell (100, 40): block column 25, row 10 of the image.
    const auto expected = facetimage::TracedBlock(0, 10, 25);
    EXPECT_EQ(std::memcmp(chart->GetPixels()->GetPixels(0), expected.data(), 8), 0);
}

TEST_F(CourseMaps, ASecondOpeningWhileTheWindowIsOpenOpensNothingNew)
{
    OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
    const QMCourseMapPtr first = FindCourseMap(kChart);
    OpenCourseMap(kChart, 0, 0, 8, 8, 10, 10, 0);
    EXPECT_EQ(FindCourseMap(kChart), first);
    // With the window gone a new one replaces the chart.
    ui->DestroyWindow(ui->FindWindow(CourseMapWindowName(kChart)), false);
    OpenCourseMap(kChart, 0, 0, 8, 8, 10, 10, 0);
    ASSERT_NE(FindCourseMap(kChart), first);
    EXPECT_EQ(FindCourseMap(kChart)->GetRight(), 8);
}

TEST_F(CourseMaps, EmptyInvertedOrUnknownFacetChartsAreRefused)
{
    const struct
    {
        uint16_t x1, y1, x2, y2, facet;
    } cases[] = {{10, 10, 10, 20, 0}, {10, 10, 20, 10, 0}, {30, 10, 20, 40, 0}, {10, 10, 20, 20, 6}};
    for (const auto& c : cases)
    {
        OpenCourseMap(kChart, c.x1, c.y1, c.x2, c.y2, 100, 100, c.facet);
        EXPECT_EQ(FindCourseMap(kChart), nullptr) << c.x1 << " " << c.x2 << " " << c.facet;
        EXPECT_EQ(ui->FindWindow(CourseMapWindowName(kChart)), nullptr);
    }
}

TEST_F(CourseMaps, TheServersCommandsChangeTheCourseAndThePlottingState)
{
    OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
    const QMCourseMapPtr chart = FindCourseMap(kChart);
    Delivered(0);
    OnCourseMapCommand(kChart, kCourseAddPoint, 0, 150, 160);
    EXPECT_EQ(chart->GetPoints(), (std::vector<CoursePoint>{{150, 160, 0}}));
    EXPECT_EQ(Delivered(kEventCourseMapDataUpdated), 1u);
    const uint8_t ignoredCommands[] = {kCourseInsertPoint, kCourseMovePoint, kCourseDeletePoint,
                                       kCourseTogglePlotting, 9};
    for (const uint8_t ignored : ignoredCommands)
        OnCourseMapCommand(kChart, ignored, 0, 1, 1);
    OnCourseMapCommand(kChart, kCoursePlotting, 2, 0, 0);
    EXPECT_EQ(chart->GetPoints().size(), 1u);
    EXPECT_FALSE(chart->IsPlotting());
    EXPECT_EQ(Delivered(kEventCourseMapDataUpdated) + Delivered(kEventCourseMapStateUpdated), 0u);

    OnCourseMapCommand(kChart, kCoursePlotting, 1, 0, 0);
    EXPECT_TRUE(chart->IsPlotting());
    EXPECT_EQ(Delivered(kEventCourseMapStateUpdated), 1u);
    OnCourseMapCommand(kChart, kCourseClear, 0, 0, 0);
    EXPECT_TRUE(chart->GetPoints().empty());
    // The server can add no more points than the player could plot.
    for (int i = 0; i < 60; ++i)
        OnCourseMapCommand(kChart, kCourseAddPoint, 0, static_cast<uint16_t>(i), 1);
    EXPECT_EQ(chart->GetPoints().size(), kMaxCoursePoints);
    // Another serial is nobody's chart.
    OnCourseMapCommand(kChart + 1, kCourseClear, 0, 0, 0);
    EXPECT_EQ(chart->GetPoints().size(), kMaxCoursePoints);
}

// A server's burst of commands: the window hears of each kind of change once per update, not once
// per command.
TEST_F(CourseMaps, ABurstOfCommandsQueuesEachEventOnceAnUpdate)
{
    OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
    const QMCourseMapPtr chart = FindCourseMap(kChart);
    Delivered(0);
    for (int i = 0; i < 10000; ++i)
    {
        OnCourseMapCommand(kChart, kCoursePlotting, static_cast<uint8_t>(i % 2), 0, 0);
        OnCourseMapCommand(kChart, i % 3 == 0 ? kCourseClear : kCourseAddPoint, 0, 5, 6);
    }
    EXPECT_TRUE(chart->IsPlotting()) << "the last command's state";
    ui->Update(0.0f);
    EXPECT_EQ(
        std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), kEventCourseMapDataUpdated), 1);
    EXPECT_EQ(
        std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), kEventCourseMapStateUpdated), 1);
    shell.bus.dispatched.clear();
    // After the update the next change is heard again.
    OnCourseMapCommand(kChart, kCoursePlotting, 1, 0, 0);
    EXPECT_EQ(Delivered(kEventCourseMapStateUpdated), 1u);
}

TEST_F(CourseMaps, EditsApplyOnlyWhilePlottingAndWithinTheCourse)
{
    OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
    const QMCourseMapPtr chart = FindCourseMap(kChart);
    chart->AddPoint(1, 2);
    EXPECT_TRUE(chart->GetPoints().empty());
    OnCourseMapCommand(kChart, kCoursePlotting, 1, 0, 0);
    for (int i = 0; i < 52; ++i)
        chart->AddPoint(i, i);
    EXPECT_EQ(chart->GetPoints().size(), kMaxCoursePoints);
    chart->MovePoint(1, 7, 8);
    chart->MovePoint(0, 9, 9);
    chart->MovePoint(51, 9, 9);
    EXPECT_EQ(chart->GetPoints()[0], (CoursePoint{7, 8, 0}));
    chart->DeletePoint(0);
    chart->DeletePoint(51);
    chart->DeletePoint(2);
    EXPECT_EQ(chart->GetPoints().size(), kMaxCoursePoints - 1);
    EXPECT_EQ(chart->GetPoints()[1], (CoursePoint{2, 2, 0}));
    OnCourseMapCommand(kChart, kCoursePlotting, 0, 0, 0);
    chart->DeletePoint(1);
    EXPECT_EQ(chart->GetPoints().size(), kMaxCoursePoints - 1);
    chart->ClearCourse();
    EXPECT_TRUE(chart->GetPoints().empty());
}

TEST_F(CourseMaps, TheScriptFunctionsAnswerForOpenChartsOnly)
{
    const QMCourseMapPtr chart = OpenPlotting();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(Run("n = select('#', GetCourseMapData(1073746484))"));
    EXPECT_EQ(Number("n"), 0.0) << "no points gives no values at all";
    ASSERT_TRUE(Run("CourseMapAddPoint(1073746484, 150.7, 160)\nCourseMapAddPoint(1073746484, 170, 180)\n"
                    "xs, ys = GetCourseMapData(1073746484)\nx2, y1, count = xs[2], ys[1], #xs"));
    EXPECT_EQ(Number("x2"), 170.0);
    EXPECT_EQ(Number("y1"), 160.0);
    EXPECT_EQ(Number("count"), 2.0);
    ASSERT_TRUE(Run("w, h, pw, ph, scale = GetCourseMapWindowDimensions(1073746484)"));
    EXPECT_EQ(Number("w"), 600.0);
    EXPECT_EQ(Number("h"), 400.0);
    EXPECT_EQ(Number("scale"), 2.0);
    EXPECT_EQ(Number("pw"), 600.0);
    EXPECT_EQ(Number("ph"), 400.0);
    ASSERT_TRUE(
        Run("plotting = CourseMapIsPlotting(1073746484)\nother = select('#', CourseMapIsPlotting(5))\n"
            "dims = select('#', GetCourseMapWindowDimensions(5))"));
    EXPECT_TRUE(Read("plotting", LuaData::kBoolean).GetBoolean());
    EXPECT_EQ(Number("other"), 0.0);
    EXPECT_EQ(Number("dims"), 0.0);
    ASSERT_TRUE(Run("CourseMapMovePoint(1073746484, 2, 1, 1)\nCourseMapDeletePoint(1073746484, 1)\n"
                    "CourseMapAddPoint(5, 1, 1)"));
    EXPECT_EQ(chart->GetPoints(), (std::vector<CoursePoint>{{1, 1, 0}}));
    ASSERT_TRUE(Run("CourseMapClearCourse(1073746484)"));
    EXPECT_TRUE(chart->GetPoints().empty());
}

TEST_F(CourseMaps, ReleasingErasesTheChartAndAnUnknownIdIsAnError)
{
    OpenCourseMap(kChart, 100, 100, 400, 300, 600, 400, 1);
    ASSERT_TRUE(Run("ReleaseCourseMap(1073746484)"));
    EXPECT_EQ(FindCourseMap(kChart), nullptr);
    std::vector<std::string> messages;
    Host().SetMessageSink([&](int, std::string_view text) { messages.emplace_back(text); });
    // The interface's host outlives this test's messages: the sink goes before them.
    const auto dropSink = [](LuaScriptHost* host) { host->SetMessageSink(nullptr); };
    const std::unique_ptr<LuaScriptHost, decltype(dropSink)> sinkGuard(&Host(), dropSink);
    Run("ReleaseCourseMap(77)");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(
        messages.back().find("Error in function call 'ReleaseCourseMap': Course map texture does not exist "
                             "for id 77"),
        std::string::npos);
    messages.clear();
    Run("ReleaseCourseMap('x')");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Invalid Parameters to:"), std::string::npos);
}
} // namespace
} // namespace CourseMapTest
