// Skill lists, tracking pointers and the placement of tracking arrows.
#include "game/handlers/SkillsMessageHandler.h"

#include "net/core/GameServerConnection.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentSkill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{

class SkillsMessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player = std::make_shared<QMObject>();
        player->SetId(0x1001);
        skills = std::make_shared<QMObjectComponentSkill>();
        skills->Attach(player, nullptr);
        player->AddComponent(kComponentSkill, skills);
        fake.world.player = player;
    }

    // A full list of 58 entries; entry n holds value n, base n + 100, lock n % 3, cap n + 1000.
    static Writer FullList(bool withCaps)
    {
        Writer w;
        w.U8(withCaps ? 0x02 : 0x00);
        for (uint16_t n = 0; n < 58; ++n)
        {
            w.U16(n + 1).U16(n).U16(static_cast<uint16_t>(n + 100)).U8(static_cast<uint8_t>(n % 3));
            if (withCaps)
                w.U16(static_cast<uint16_t>(n + 1000));
        }
        return w;
    }

    ScopedFakeObjectWorld fake;
    FakeHandlerServices services;
    SkillsMessageHandler handler;
    std::shared_ptr<QMObject> player;
    std::shared_ptr<QMObjectComponentSkill> skills;
};

TEST_F(SkillsMessageHandlerTest, AFullListFillsExactly58RecordsAndIgnoresWhatFollows)
{
    Writer w = FullList(false);
    w.U16(0); // a terminating id
    handler.HandleSkills(Received(0x3A, w.bytes, true));

    for (int32_t n : {0, 31, 57})
    {
        const QMSkillEntry* entry = skills->GetEntry(n);
        EXPECT_EQ(entry->TempSkillValue, n);
        EXPECT_EQ(entry->RealSkillValue, n + 100);
        EXPECT_EQ(entry->SkillState, n % 3);
        EXPECT_EQ(entry->SkillCap, 0);
    }
    ASSERT_EQ(fake.world.log.size(), 59u);
    EXPECT_EQ(fake.world.log.front(), "mini-model 5 0");
    EXPECT_EQ(fake.world.log[57], "mini-model 5 57");
    EXPECT_EQ(fake.world.log.back(), "mini-model 9 0");

    handler.HandleSkills(Received(0x3A, FullList(true).bytes, true));
    EXPECT_EQ(skills->GetEntry(57)->SkillCap, 1057);
}

TEST_F(SkillsMessageHandlerTest, SingleUpdatesStoreInRangeAndAlwaysPublish)
{
    handler.HandleSkills(
        Received(0x3A, Writer().U8(0xDF).U16(4).U16(500).U16(450).U8(1).U16(1200).bytes, true));
    EXPECT_EQ(skills->GetEntry(4)->SkillCap, 1200);
    EXPECT_EQ(skills->GetEntry(4)->TempSkillValue, 500);

    // 0xFF carries no cap: a known cap becomes 0.
    handler.HandleSkills(Received(0x3A, Writer().U8(0xFF).U16(4).U16(510).U16(455).U8(2).bytes, true));
    EXPECT_EQ(skills->GetEntry(4)->SkillCap, 0);
    EXPECT_EQ(skills->GetEntry(4)->SkillState, 2);

    handler.HandleSkills(Received(0x3A, Writer().U8(0xFF).U16(58).U16(1).U16(1).U8(1).bytes, true));
    EXPECT_EQ(fake.world.log,
              (std::vector<std::string>{"mini-model 5 4", "mini-model 5 4", "mini-model 5 58"}));
}

TEST_F(SkillsMessageHandlerTest, UnknownListsAndListsWithoutAPlayerChangeNothing)
{
    for (uint8_t type : {0x01, 0x03, 0xFE, 0xE0})
    {
        Writer w;
        w.U8(type).U16(0).U16(9).U16(9).U8(1);
        handler.HandleSkills(Received(0x3A, w.bytes, true));
    }
    fake.world.player.reset();
    handler.HandleSkills(Received(0x3A, FullList(true).bytes, true));
    EXPECT_EQ(skills->GetEntry(0)->RealSkillValue, 0);
    EXPECT_EQ(skills->GetEntry(57)->SkillCap, 0);
    EXPECT_TRUE(fake.world.log.empty());
}

TEST_F(SkillsMessageHandlerTest, TrackingPointersWriteVariablesAndShowOrRemoveTheirArrows)
{
    LuaScriptHost host;
    ASSERT_TRUE(CreateGameServerConnection());
    handler.RegisterHandlers(&host);
    ASSERT_TRUE(host.OpenState());

    handler.HandleTrackingPointer(Received(0xBA, Writer().U8(1).U16(1500).U16(1600).U32(77).bytes, false));
    handler.HandleTrackingPointer(Received(0xBA, Writer().U8(1).U16(1501).U16(1600).U32(77).bytes, false));
    handler.HandleTrackingPointer(Received(0xBA, Writer().U8(0).U16(5).U16(6).U32(88).bytes, false));
    EXPECT_EQ(services.log, (std::vector<std::string>{"show arrow 77", "show arrow 77", "remove arrow 88"}));

    LuaVariablePath path;
    LuaData value(LuaData::kNumber);
    ASSERT_TRUE(host.MakeVariablePath(0, path, "SystemData.TrackingPointer[77].PointerX"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value));
    EXPECT_EQ(value.GetNumber(), 1501.0);
    ASSERT_TRUE(host.MakeVariablePath(0, path, "SystemData.TrackingPointer[88].PointerType"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value));
    EXPECT_EQ(value.GetNumber(), 0.0);
    DestroyGameServerConnection();
}

TEST_F(SkillsMessageHandlerTest, AtMostSoManyArrowsAtOnceAndARemovedArrowFreesItsId)
{
    const auto pointer = [&](uint8_t type, uint32_t id)
    { handler.HandleTrackingPointer(Received(0xBA, Writer().U8(type).U16(1).U16(1).U32(id).bytes, false)); };
    constexpr uint32_t kMax = SkillsMessageHandler::kMaxTrackingPointers;
    for (uint32_t id = 0; id < kMax + 10; ++id)
    {
        pointer(1, id);
    }
    EXPECT_EQ(handler.GetTrackedCount(), kMax);
    EXPECT_EQ(services.log.size(), kMax);
    EXPECT_EQ(services.log.back(), "show arrow " + std::to_string(kMax - 1));

    // A known id is still served; its removal frees the id for another creature.
    pointer(0, 3);
    EXPECT_EQ(services.log.back(), "remove arrow 3");
    EXPECT_EQ(handler.GetTrackedCount(), kMax - 1);
    pointer(1, 1000);
    EXPECT_EQ(services.log.back(), "show arrow 1000");
    pointer(1, 1001);
    EXPECT_EQ(services.log.back(), "show arrow 1000") << "full again";
    EXPECT_EQ(handler.GetTrackedCount(), kMax);

    handler.ClearTrackedIds();
    EXPECT_EQ(handler.GetTrackedCount(), 0u);
    pointer(1, 1001);
    EXPECT_EQ(services.log.back(), "show arrow 1001");
}

TEST_F(SkillsMessageHandlerTest, ArrowsStillAppearAfterManyDifferentCreaturesWereTracked)
{
    for (uint32_t id = 0; id < 10 * SkillsMessageHandler::kMaxTrackingPointers; ++id)
    {
        handler.HandleTrackingPointer(Received(0xBA, Writer().U8(1).U16(1).U16(1).U32(id).bytes, false));
        handler.HandleTrackingPointer(Received(0xBA, Writer().U8(0).U16(1).U16(1).U32(id).bytes, false));
        ASSERT_EQ(services.log.size(), 2u * (id + 1)) << "tracked id " << id;
        ASSERT_EQ(services.log[2 * id], "show arrow " + std::to_string(id));
    }
    EXPECT_EQ(handler.GetTrackedCount(), 0u);
}

TEST(TrackingArrowTest, ArrowsStayInTheBoxAndPointInSteps)
{
    TrackingScreen screen;
    screen.width = 1000.0f;
    screen.height = 500.0f;
    struct Case
    {
        const char* name;
        float dx;
        float dy;
        int32_t x;
        int32_t y;
        int32_t angle;
    };
    const Case cases[] = {
        {"far right, same row", 3.0f, 0.0f, 900, 250, 0},
        {"straight below", 0.0f, -0.2f, 500, 350, 90},
        {"straight above", 0.0f, 0.9f, 500, 50, 270},
        {"at the player", 0.0f, 0.0f, 500, 250, 45},
        {"up and left", -0.2f, 0.2f, 300, 150, 225},
        {"down and left", -0.2f, -0.2f, 300, 350, 135},
        {"mostly right, a little up", 0.3f, 0.1f, 800, 200, 360},
    };
    for (const Case& c : cases)
    {
        const TrackingArrow arrow = PlaceTrackingArrow(c.dx, c.dy, screen);
        EXPECT_EQ(arrow.x, c.x) << c.name;
        EXPECT_EQ(arrow.y, c.y) << c.name;
        EXPECT_EQ(arrow.angle, c.angle) << c.name;
    }
}

TEST(TrackingArrowTest, AnOffsetThatIsNoNumberPlacesTheArrowAtTheLeftEdgeOfItsRow)
{
    TrackingScreen screen;
    screen.width = 1000.0f;
    screen.height = 500.0f;
    // Offsets a script reaches by asking for a cell far beyond the facet: the arrow gets a
    // defined place instead of a conversion that has no value.
    for (const float offset :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        const TrackingArrow arrow = PlaceTrackingArrow(offset, 0.0f, screen);
        EXPECT_EQ(arrow.x, 0) << offset;
        EXPECT_EQ(arrow.y, 250) << offset;
    }
}

TEST_F(SkillsMessageHandlerTest, TranslatePointerProjectsThroughTheCamera)
{
    LuaScriptHost host;
    ASSERT_TRUE(CreateGameServerConnection());
    handler.RegisterHandlers(&host);
    ASSERT_TRUE(host.OpenState());
    player->SetPosition({100, 100, 0});
    services.centreX = 100.0f;
    services.centreY = 100.0f;

    const char* script = "a, ax, ay, aa = TranslatePointer(0, 1, 1)\n"
                         "b, bx, by, ba = TranslatePointer(1, 200, 100)\n";
    ASSERT_TRUE(host.RunString(script, std::strlen(script), "test"));
    LuaVariablePath path;
    LuaData shown(LuaData::kBoolean);
    LuaData number(LuaData::kNumber);
    ASSERT_TRUE(host.MakeVariablePath(0, path, "a"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kBoolean, shown));
    EXPECT_FALSE(shown.GetBoolean());
    ASSERT_TRUE(host.MakeVariablePath(0, path, "b"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kBoolean, shown));
    EXPECT_TRUE(shown.GetBoolean());
    ASSERT_TRUE(host.MakeVariablePath(0, path, "bx"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kNumber, number));
    EXPECT_EQ(number.GetNumber(), 720.0); // 0.4 right of the centre of 800 pixels
    ASSERT_TRUE(host.MakeVariablePath(0, path, "ba"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kNumber, number));
    EXPECT_EQ(number.GetNumber(), 0.0);
    DestroyGameServerConnection();
}

} // namespace

#include "core/events/Event.h"
#include "game/handlers/SkillSystemEventProcessor.h"

namespace
{

TEST(SkillSystemEventProcessorTest, TheLockButtonSendsTheSkillAndTheStatesLowByte)
{
    ASSERT_TRUE(CreateGameServerConnection());
    LuaScriptHost host;
    qm_skill_system::SkillSystemEventProcessor processor;
    processor.Initialize(host);
    ASSERT_TRUE(host.OpenState());
    const char* script = "ReturnWindowData.SkillSystem.SkillId = 21\n"
                         "ReturnWindowData.SkillSystem.SkillButtonState = 258\n";
    ASSERT_TRUE(host.RunString(script, std::strlen(script), "test"));

    Event other(0x1001C);
    processor.HandleEvent(other);
    EXPECT_TRUE(ContainerBytes(GetGameServerConnection()->GetSendQueue()).empty());

    Event change(qm_skill_system::kSkillStateChangeEvent);
    processor.HandleEvent(change);
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()), (Bytes{0x3A, 0, 6, 0, 21, 2}));
    DestroyGameServerConnection();
}

} // namespace
