// The sea-chart messages' stand-in handlers: whole messages open and command charts; short ones,
// empty or inverted charts and facets above 5 open nothing; the map command is built whole.
#include "game_ui/gumps/StandInMapMessages.h"

#include "engine/core/NiInit.h"
#include "game_ui/maps/CourseMap.h"
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/MessageDefinitionTable.h"
#include "tools/shardlib/MapMessageBuilders.h"

#include <gtest/gtest.h>

namespace StandInMapMessagesTest
{
namespace
{
using qm_gumps::StandInMapMessages;

QMNetMessageReceivePtr Received(const std::vector<uint8_t>& whole)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(whole.data(), static_cast<uint32_t>(whole.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, whole[0]);
}

class MapMessages : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override
    {
        qm_maps::ClearCourseMaps();
        NiShutdown();
    }
    void Deliver(const std::vector<uint8_t>& whole)
    {
        if (whole[0] == 0x90)
            handlers.OnMapDetails(Received(whole));
        else if (whole[0] == 0xF5)
            handlers.OnMapDetailsWithFacet(Received(whole));
        else
            handlers.OnMapCommand(Received(whole));
    }

    StandInMapMessages handlers;
};

TEST_F(MapMessages, OnlyWholeSoundChartsOpen)
{
    const ShardChart chart{0x40000010, 0x139D, 16, 32, 48, 64, 300, 300};
    std::vector<uint8_t> cut = BuildMapDetailsMessage(chart);
    cut.pop_back();
    std::vector<uint8_t> cutFacet = BuildMapDetailsWithFacetMessage(chart, 2);
    cutFacet.pop_back();
    const struct
    {
        std::vector<uint8_t> message;
        bool opens;
        uint32_t facet;
    } cases[] = {
        {BuildMapDetailsMessage(chart), true, 0},
        {BuildMapDetailsWithFacetMessage(chart, 5), true, 5},
        {BuildMapDetailsWithFacetMessage(chart, 6), false, 0},
        {BuildMapDetailsWithFacetMessage(chart, 0xFFFF), false, 0},
        {cut, false, 0},
        {cutFacet, false, 0},
        {BuildMapDetailsMessage(ShardChart{0x40000010, 0, 48, 32, 48, 64, 300, 300}), false, 0},
        {BuildMapDetailsMessage(ShardChart{0x40000010, 0, 16, 64, 48, 32, 300, 300}), false, 0},
    };
    for (const auto& c : cases)
    {
        qm_maps::ClearCourseMaps();
        Deliver(c.message);
        const qm_maps::QMCourseMapPtr opened = qm_maps::FindCourseMap(0x40000010);
        ASSERT_EQ(opened != nullptr, c.opens)
            << c.message.size() << " bytes of 0x" << std::hex << int{c.message[0]};
        if (opened != nullptr)
        {
            EXPECT_EQ(opened->GetFacet(), c.facet);
            EXPECT_EQ(opened->GetLeft(), 16);
            EXPECT_EQ(opened->GetBottom(), 64);
            EXPECT_EQ(opened->GetWidth(), 300u);
        }
    }
}

TEST_F(MapMessages, ACommandNeedsItsWholeBody)
{
    Deliver(BuildMapDetailsMessage(ShardChart{7, 0, 0, 0, 16, 16, 100, 100}));
    std::vector<uint8_t> cut = BuildMapCommandMessage(7, 1, 0, 5, 6);
    cut.pop_back();
    Deliver(cut);
    EXPECT_TRUE(qm_maps::FindCourseMap(7)->GetPoints().empty());
    Deliver(BuildMapCommandMessage(7, 1, 0, 5, 6));
    EXPECT_EQ(qm_maps::FindCourseMap(7)->GetPoints(), (std::vector<qm_maps::CoursePoint>{{5, 6, 0}}));
}

TEST(MapCommand, IsBuiltWholeInNetworkOrder)
{
    const bool ownsDefinitions = !MessageDefinitionTableExists();
    ASSERT_TRUE(CreateMessageDefinitionTable());
    const QMNetMessageSendPtr message = qm_gumps::BuildMapCommand(0x01020304, 3, 1, 0x0506, 0x0708);
    const NetBufferPtr buffer = message->GetBuffer();
    ASSERT_EQ(buffer->GetSize(), 11u);
    const uint8_t* bytes = buffer->GetData();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 11),
              BuildMapCommandMessage(0x01020304, 3, 1, 0x0506, 0x0708));
    if (ownsDefinitions)
        DestroyMessageDefinitionTable();
}
} // namespace
} // namespace StandInMapMessagesTest
