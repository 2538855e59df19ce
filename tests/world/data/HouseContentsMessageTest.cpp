// The house-contents notice and the last location: message 0xFB as built, one notice per raised
// flag carrying the setting at the update, the centre stored only with a player and the facet
// always.
#include "world/data/HouseContentsMessage.h"

#include "net/core/MessageDefinitionTable.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldDataServices.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
class NoticeServices final : public WorldDataServices
{
public:
    void SendGameMessage(const QMNetMessageSendPtr& message) override
    {
        sent.push_back(BufferBytes(*message->GetBuffer()));
    }
    bool GetDisplayAllHouseContents() override { return displayAll; }
    void LastLocationStored(int32_t x, int32_t y, int32_t z, int32_t facet) override
    {
        stored.push_back({x, y, z, facet});
    }

    bool displayAll = false;
    std::vector<Bytes> sent;
    std::vector<std::array<int32_t, 4>> stored;
};

class HouseContentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateMessageDefinitionTable();
        ServiceSlot<WorldDataServices>::Install(&services);
    }
    void TearDown() override
    {
        DestroyWorldManager();
        ServiceSlot<WorldDataServices>::Install(nullptr);
        DestroyMessageDefinitionTable();
    }

    NoticeServices services;
};

TEST_F(HouseContentsTest, TheNoticeIsTwoBytesWithTheSettingsByte)
{
    for (const uint8_t shown : {uint8_t{0}, uint8_t{1}})
    {
        const QMNetMessageSendPtr message = BuildHouseContentsMessage(shown);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetMessageId(), 0xFB);
        EXPECT_EQ(message->GetExpectedLength(), 2u) << "the message table's fixed length";
        EXPECT_EQ(BufferBytes(*message->GetBuffer()), (Bytes{0xFB, shown}));
    }
    const QMNetMessageSendPtr empty = CreateHouseContentsMessage();
    EXPECT_EQ(AppendMessageByte(empty, 7).get(), empty.get()) << "the same message, for chaining";
    EXPECT_EQ(BufferBytes(*empty->GetBuffer()), (Bytes{0xFB, 7}));
}

// Steps of a world manager's life: "+" and "-" change the setting as the settings layer does
// (storing the value, then raising the flag), "u" runs an update.
struct NoticeCase
{
    const char* what;
    bool initial;
    const char* steps;
    std::vector<Bytes> sent;
};

TEST_F(HouseContentsTest, EachRaisedFlagSendsOneNoticeWithTheSettingAtTheUpdate)
{
    const NoticeCase cases[] = {
        {"after initialisation, off", false, "uu", {{0xFB, 0}}},
        {"after initialisation, on", true, "uu", {{0xFB, 1}}},
        {"several changes before one update", false, "u+-+u", {{0xFB, 0}, {0xFB, 1}}},
        {"a change and back", false, "u+-u", {{0xFB, 0}, {0xFB, 0}}},
        {"a change after each update", false, "u+u-u", {{0xFB, 0}, {0xFB, 1}, {0xFB, 0}}},
    };
    for (const NoticeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        services.sent.clear();
        services.displayAll = c.initial;
        QMWorldManager* world = CreateWorldManager();
        ASSERT_NE(world, nullptr);
        for (const char* step = c.steps; *step != 0; ++step)
        {
            if (*step == 'u')
            {
                world->Update();
            }
            else if (*step == '+' || *step == '-')
            {
                services.displayAll = *step == '+';
                world->SetHouseContentsPending();
            }
        }
        EXPECT_EQ(services.sent, c.sent);
        DestroyWorldManager();
    }
}

TEST_F(HouseContentsTest, TheCentreIsStoredOnlyWithAPlayerAndTheFacetAlways)
{
    // Centres beyond the facets' edges, so that no chunk is asked for.
    ScopedObjectManagerWorld objects;
    objects.services.AddDefinition(400);
    QMWorldManager* world = CreateWorldManager();
    world->SetFacet(2);
    SetLastLocation(11, 12, 13);
    services.stored.clear();

    world->SetCenter(3000, 3100);
    EXPECT_TRUE(services.stored.empty()) << "no player object";
    LastLocationRecord last = GetLastLocation();
    EXPECT_EQ((std::array<int32_t, 4>{last.x, last.y, last.z, last.facet}),
              (std::array<int32_t, 4>{11, 12, 13, 2}));

    world->SetFacet(3);
    last = GetLastLocation();
    EXPECT_EQ((std::array<int32_t, 4>{last.x, last.y, last.z, last.facet}),
              (std::array<int32_t, 4>{11, 12, 13, 3}));

    QMObjectCreateInfo info(0x1000, 0, 400, true, 0, 3000, 3100, -7, 0, false, false);
    ASSERT_NE(objects.manager->CreatePlayer(info), nullptr);
    world->SetCenter(3001, 3102);
    last = GetLastLocation();
    EXPECT_EQ((std::array<int32_t, 4>{last.x, last.y, last.z, last.facet}),
              (std::array<int32_t, 4>{3001, 3102, -7, 3}));
    EXPECT_EQ(services.stored, (std::vector<std::array<int32_t, 4>>{{11, 12, 13, 3}, {3001, 3102, -7, 3}}));
}
} // namespace
