// The default interface's sea-chart window: the shard opens a chart after the world, the player
// turns plotting on, clicks the chart and closes it; the shard sees each of those as 0x56, and
// the window as drawn is compared with its reference.
#include "DefaultInterfaceFixture.h"

#include "game_ui/maps/CourseMap.h"
#include "tools/datalib/DemoFacetImage.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DynamicImage.h"

#include <algorithm>

namespace defaultui
{
namespace
{
struct MapCommand
{
    uint32_t serial = 0;
    uint8_t command = 0;
    uint8_t index = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    bool operator==(const MapCommand&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MapCommand& c)
{
    return out << "{serial " << c.serial << ", command " << int(c.command) << ", index " << int(c.index)
               << ", " << c.x << ", " << c.y << "}";
}

// The client's map commands (0x56) in the order the shard got them.
std::vector<MapCommand> MapCommands(const TestShard& shard)
{
    std::vector<MapCommand> commands;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        const std::vector<uint8_t>& b = record.bytes;
        if (!record.game || b.size() != 11 || b[0] != 0x56)
            continue;
        commands.push_back(MapCommand{static_cast<uint32_t>(b[1]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
                                          static_cast<uint32_t>(b[3]) << 8 | b[4],
                                      b[5], b[6], static_cast<uint16_t>(b[7] << 8 | b[8]),
                                      static_cast<uint16_t>(b[9] << 8 | b[10])});
    }
    return commands;
}

size_t CountCommand(const TestShard& shard, uint8_t command)
{
    size_t count = 0;
    for (const MapCommand& sent : MapCommands(shard))
        count += sent.command == command ? 1 : 0;
    return count;
}

std::u16string ButtonText(const std::string& name)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const auto* button = dynamic_cast<const CorvUi::Button*>(ui != nullptr ? ui->FindWindow(name) : nullptr);
    return button != nullptr ? button->GetText() : u"<no button>";
}

TEST_F(DefaultInterfaceTest, AChartFromTheShardOpensItsWindowAndAClickWhilePlottingSendsThePoint)
{
    ASSERT_TRUE(WriteDemoFacetImage((m_root / "facet00.dds").string()));
    config.chartStep = true;
    // No rain: its drops, which fall on the clock, show through the window's edge.
    config.weather = -1;
    StartShard();
    const uint32_t chart = scripted_world::kChart;
    const std::string window = qm_maps::CourseMapWindowName(chart);
    const std::string map = window + "Map";
    // Where the click lands on the chart, in the chart's pixels from its top-left.
    int clickX = -1;
    int clickY = -1;
    std::string texture;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect shown;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the chart window",
                     [&] { return Showing(map) && ButtonText(window + "Plot") == u"Plot course"; },
                     [&]
                     {
                         if (const auto* image = dynamic_cast<const CorvUi::DynamicImage*>(Find(map)))
                         {
                             texture = image->GetTextureName();
                             textureWidth = image->GetTextureWidth();
                             textureHeight = image->GetTextureHeight();
                         }
                         Click(window + "Plot");
                     }});
    steps.push_back({"plotting on", [&] { return ButtonText(window + "Plot") == u"Stop plotting"; },
                     [&]
                     {
                         Ui()->GetRootWindow()->ProcessLayout();
                         const CorvUi::UiRect rect = Find(map)->GetScreenRect();
                         clickX =
                             static_cast<int>((rect.left + rect.right) / 2.0f) - static_cast<int>(rect.left);
                         clickY =
                             static_cast<int>((rect.top + rect.bottom) / 2.0f) - static_cast<int>(rect.top);
                         Click(map);
                     }});
    steps.push_back({"the point on the chart and at the shard",
                     [&] { return Showing(window + "Point1") && CountCommand(*shard, 1) == 1; },
                     [&]
                     {
                         read = ReadFrame(frame);
                         shown = Find(window)->GetScreenRect();
                         Click(window + "Close");
                     }});
    steps.push_back({"the chart closed and plotting turned off",
                     [&]
                     {
                         return Find(window) == nullptr && qm_maps::FindCourseMap(chart) == nullptr &&
                                CountCommand(*shard, 6) == 2;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;

    // The image shows the chart's cells of its texture, one texture pixel per cell.
    EXPECT_EQ(texture, qm_maps::CourseMapTextureName(chart));
    EXPECT_EQ(textureWidth, scripted_world::kChartCellsWide);
    EXPECT_EQ(textureHeight, scripted_world::kChartCellsHigh);
    // The chart is shown at one pixel per cell, so the point is where the pointer was.
    ASSERT_GE(clickX, 0);
    ASSERT_LT(clickX, scripted_world::kChartCellsWide);
    ASSERT_GE(clickY, 0);
    ASSERT_LT(clickY, scripted_world::kChartCellsHigh);
    const auto x = static_cast<uint16_t>(clickX);
    const auto y = static_cast<uint16_t>(clickY);
    EXPECT_EQ(MapCommands(*shard),
              (std::vector<MapCommand>{{chart, 6, 0, 0, 0}, {chart, 1, 0, x, y}, {chart, 6, 0, 0, 0}}));
    ASSERT_TRUE(read);
    // The window's background is nearly opaque: what lies behind it (the world, whose scripted
    // mobile moves on the clock, and the menu bar) shows through by a few levels, and a loaded
    // machine or a sanitizer build reads the frame at another moment of that movement (up to 5
    // levels seen); text, layout and colours change far more than 8.
    qm::test::GoldenOptions behind;
    behind.tolerance = 8;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "sea_chart",
                                        CropTo(frame, shown), behind));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
