// The mini-model table: the 31 rows, registrations from Lua, pushes, the queue's order and its
// re-entrancy, and the end of the table.
#include "MiniModelTestSupport.h"

#include "core/events/BaseProcessorObj.h"

namespace MiniModelTest
{
namespace
{
using qm_minimodels::CMiniModelType;
using qm_minimodels::FindMiniModelTable;

struct Row
{
    uint32_t type;
    const char* name;
    uint32_t event;
    bool instanced;
};

constexpr Row kRows[] = {
    {0, "PlayerStatus", 0x50001, false},
    {1, "MobileStatus", 0x50002, true},
    {2, "MobileName", 0x5001B, true},
    {3, "CurrentTarget", 0x50003, false},
    {4, "SkillList", 0x50004, false},
    {5, "SkillDynamicData", 0x50005, true},
    {6, "CharacterCreation", 0x50006, false},
    {7, "Chat", 0x50007, true},
    {8, "ContainerWindow", 0x50008, true},
    {9, "AllSkillsSelf", 0x5000E, false},
    {10, "SkillAllSkillsOther", 0x5000F, false},
    {11, "Radar", 0x50009, false},
    {12, "Paperdoll", 0x5000A, true},
    {13, "Spellbook", 0x5000B, true},
    {14, "ItemProperties", 0x5000C, true},
    {15, "ObjectInfo", 0x5000D, true},
    {16, "BugReport", 0x50010, false},
    {17, "PlayerEquipmentSlot", 0x50011, true},
    {18, "BuffDebuff", 0x50012, false},
    {19, "HouseInfoChange", 0x50015, false},
    {20, "PartyMember", 0x50013, false},
    {21, "Pets", 0x50014, false},
    {22, "WaypointList", 0x50016, false},
    {23, "Waypoint", 0x50017, true},
    {24, "WaypointDisplay", 0x50018, false},
    {25, "HighlightEffect", 0x50019, false},
    {26, "PlayerLocation", 0x5001A, false},
    {27, "HealthBarColor", 0x5001C, true},
    {28, "CustomHouseInfo", 0x5001D, false},
    {29, "CustomHouseEyedropper", 0x5001E, false},
    {30, "ObjectTypeQuantity", 0x5001F, true},
};

// Hears a model event on the application's bus and runs a step of the test inside the dispatch.
class Intruder final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (step)
            step(event.GetId());
    }
    std::function<void(uint32_t)> step;
};

using MiniModelTable = MiniModelFixture;

TEST_F(MiniModelTable, EveryTypeHasItsRowAndPublishesItsTypeAndEvent)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        const CMiniModelType& model = Model(row.type);
        EXPECT_EQ(model.GetTypeId(), row.type);
        EXPECT_STREQ(model.GetName(), row.name);
        EXPECT_EQ(model.GetEventId(), row.event);
        EXPECT_EQ(model.IsInstanced(), row.instanced);
        EXPECT_EQ(Number(std::string("WindowData.") + row.name + ".Type"), row.type);
        EXPECT_EQ(Number(std::string("WindowData.") + row.name + ".Event"), row.event);
        EXPECT_TRUE(ui->IsKnownEvent(row.event));
    }
    EXPECT_EQ(qm_minimodels::CreateMiniModel(31), nullptr);
    EXPECT_EQ(Table().GetModel(31), nullptr);
    EXPECT_EQ(Number("WindowData.UpdateInstanceId"), 0.0);
}

TEST_F(MiniModelTable, RegistrationFillsTheTableAtOnceWithoutAnEventAndCountsItsWindows)
{
    auto mobile = AddMobile(7, 40, 50);
    Listen(1);
    ASSERT_TRUE(Run("RegisterWindowData(1, 7)"));
    EXPECT_EQ(Number("WindowData.MobileStatus[7].CurrentHealth"), 40.0);
    EXPECT_EQ(ModelEvents(0x50002), 0u);
    EXPECT_EQ(Heard(), "");
    ASSERT_TRUE(Run("RegisterWindowData(1, 7)"));
    EXPECT_EQ(Model(1).GetRegistrationCount(7), 2u);

    ASSERT_TRUE(Run("UnregisterWindowData(1, 7)"));
    EXPECT_EQ(Number("WindowData.MobileStatus[7].MaxHealth"), 50.0) << "one window still shows it";
    Block(mobile).CurrentHealth = 45;
    qm_minimodels::UpdateMiniModel(&Table(), 1, 7);
    EXPECT_EQ(Heard(), "1:7");
    EXPECT_EQ(Number("WindowData.MobileStatus[7].CurrentHealth"), 45.0);

    ASSERT_TRUE(Run("UnregisterWindowData(1, 7)"));
    EXPECT_TRUE(IsNil("WindowData.MobileStatus[7]"));
    EXPECT_FALSE(Model(1).IsRegistered(7));
    ASSERT_TRUE(Run("UnregisterWindowData(1, 7)")) << "an id no window holds is ignored";
}

TEST_F(MiniModelTable, APushForAPairNoWindowRegisteredWritesAndRaisesNothing)
{
    AddMobile(7, 40, 50);
    Listen(1);
    qm_minimodels::UpdateMiniModel(&Table(), 1, 7);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 1, 7);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(Heard(), "");
    EXPECT_TRUE(IsNil("WindowData.MobileStatus[7]"));
    EXPECT_EQ(Number("WindowData.UpdateInstanceId"), 0.0);
}

TEST_F(MiniModelTable, FivePushesQueuedInAFrameGiveOneWriteAndOneEvent)
{
    Listen(26);
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    for (int i = 0; i < 5; ++i)
        qm_minimodels::QueueMiniModelUpdate(&Table(), 26, 0);
    EXPECT_EQ(Table().GetPending(26).size(), 1u);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(Heard(), "26:0");
    EXPECT_EQ(ModelEvents(0x5001A), 1u);
    EXPECT_TRUE(Table().GetPending(26).empty());
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(ModelEvents(0x5001A), 1u) << "the queue was emptied";
}

TEST_F(MiniModelTable, AFlushRunsTypesThenIdsInAscendingOrder)
{
    auto two = AddMobile(2, 10, 10);
    auto seven = AddMobile(7, 10, 10);
    Listen(1);
    Listen(3);
    ASSERT_TRUE(Run("RegisterWindowData(3, 0) RegisterWindowData(1, 7) RegisterWindowData(1, 2)"));
    Block(two).CurrentHealth = 9;
    Block(seven).CurrentHealth = 8;
    qm_minimodels::QueueMiniModelUpdate(&Table(), 3, 0);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 1, 7);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 1, 2);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(Heard(), "1:2,1:7,3:0");
    EXPECT_EQ(Number("WindowData.UpdateInstanceId"), 0.0) << "the last write's id";
}

TEST_F(MiniModelTable, ANonInstancedModelRegisteredWithAnotherIdIsWrittenOnceButNotPushed)
{
    Listen(26);
    ASSERT_TRUE(Run("RegisterWindowData(26, 5)"));
    EXPECT_EQ(Number("WindowData.PlayerLocation.x"), 0.0);
    qm_minimodels::UpdateMiniModel(&Table(), 26, 0);
    EXPECT_EQ(Heard(), "");
    qm_minimodels::UpdateMiniModel(&Table(), 26, 5);
    EXPECT_EQ(Heard(), "26:5");
}

TEST_F(MiniModelTable, TheLastUnregistrationLeavesOnlyTypeAndEvent)
{
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerLocation.facet"), 0.0);
    ASSERT_TRUE(Run("UnregisterWindowData(26, 0)"));
    EXPECT_EQ(Number("(function() local n = 0 for k in pairs(WindowData.PlayerLocation) do n = n + 1 end "
                     "return n end)()"),
              2.0);
    EXPECT_EQ(Number("WindowData.PlayerLocation.Type"), 26.0);
    EXPECT_EQ(Number("WindowData.PlayerLocation.Event"), 0x5001A);
    EXPECT_TRUE(ui->IsKnownEvent(0x5001A));
    // Registered again, the table fills again.
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    EXPECT_EQ(Number("WindowData.PlayerLocation.z"), 0.0);
}

TEST_F(MiniModelTable, OneUnregistrationEndsAContainerRegistrationMadeTwice)
{
    ASSERT_TRUE(Run("RegisterWindowData(8, 5) RegisterWindowData(8, 5)"));
    EXPECT_EQ(Model(8).GetRegistrationCount(5), 2u);
    ASSERT_TRUE(Run("UnregisterWindowData(8, 5)"));
    EXPECT_FALSE(Model(8).IsRegistered(5));
}

TEST_F(MiniModelTable, HandlersMayUnregisterAndQueueDuringAFlush)
{
    for (uint32_t id : {1u, 3u, 5u, 9u})
        AddMobile(id, 1, 1);
    Listen(2);
    Listen(26);
    ASSERT_TRUE(Run("RegisterWindowData(2, 1) RegisterWindowData(2, 3) RegisterWindowData(2, 5) "
                    "RegisterWindowData(2, 9) RegisterWindowData(26, 0)"));
    Intruder intruder;
    intruder.step = [&](uint32_t eventId)
    {
        if (eventId != 0x5001B)
            return;
        if (Number("WindowData.UpdateInstanceId") == 3.0)
        {
            Model(2).Unregister(5);                               // queued after the current pair
            qm_minimodels::QueueMiniModelUpdate(&Table(), 2, 1);  // before it: dropped
            qm_minimodels::QueueMiniModelUpdate(&Table(), 2, 9);  // after it: met in this pass
            qm_minimodels::QueueMiniModelUpdate(&Table(), 26, 0); // a later type: met too
            qm_minimodels::FlushMiniModelUpdates(&Table());       // a nested flush does nothing
        }
        else if (Number("WindowData.UpdateInstanceId") == 9.0)
        {
            Model(2).Unregister(9); // the pair being flushed
        }
    };
    bus.AddHandler(&intruder, 0x5001B, &intruder);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 2, 3);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 2, 5);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    bus.RemoveHandler(0x5001B, &intruder);

    EXPECT_EQ(Heard(), "2:3,2:9,26:0");
    EXPECT_TRUE(IsNil("WindowData.MobileName[5]"));
    EXPECT_TRUE(IsNil("WindowData.MobileName[9]"));
    EXPECT_TRUE(Table().GetPending(2).empty());
    qm_minimodels::FlushMiniModelUpdates(&Table());
    EXPECT_EQ(Heard(), "2:3,2:9,26:0") << "the pair queued before the current one went with the queue";
}

TEST_F(MiniModelTable, TheTableDestroyedInsideAFlushGoesWhenTheFlushEnds)
{
    Listen(26);
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    Intruder intruder;
    intruder.step = [](uint32_t) { qm_minimodels::DestroyMiniModels(); };
    bus.AddHandler(&intruder, 0x5001A, &intruder);
    qm_minimodels::QueueMiniModelUpdate(&Table(), 26, 0);
    qm_minimodels::FlushMiniModelUpdates(&Table());
    bus.RemoveHandler(0x5001A, &intruder);
    EXPECT_EQ(Heard(), "26:0");
    EXPECT_EQ(FindMiniModelTable(), nullptr);
    // Pushes and registrations without a table change nothing.
    qm_minimodels::UpdateMiniModel(nullptr, 26, 0);
    qm_minimodels::QueueMiniModelUpdate(nullptr, 26, 0);
    qm_minimodels::FlushMiniModelUpdates(nullptr);
    EXPECT_TRUE(Run("RegisterWindowData(26, 0)"));
}

TEST_F(MiniModelTable, BadScriptArgumentsAndTypesOutsideTheTableRegisterNothing)
{
    AddMobile(7, 1, 1);
    EXPECT_FALSE(Run("RegisterWindowData(1)"));
    EXPECT_TRUE(LogContains("Invalid Parameters to:"));
    EXPECT_FALSE(Run("RegisterWindowData('x', 7)"));
    EXPECT_FALSE(Run("UnregisterWindowData(1, {})"));
    for (const char* type : {"31", "-1", "1e12", "0/0", "-0.5 - 1"})
        EXPECT_TRUE(Run(std::string("RegisterWindowData(") + type + ", 7)")) << type;
    for (uint32_t type = 0; type < qm_minimodels::kMiniModelTypeCount; ++type)
        EXPECT_EQ(Model(type).GetRegisteredIdCount(), 0u) << type;

    // Numbers are truncated toward zero; the id keeps its low 32 bits.
    ASSERT_TRUE(Run("RegisterWindowData(1.9, 7.8)"));
    EXPECT_TRUE(Model(1).IsRegistered(7));
    ASSERT_TRUE(Run("RegisterWindowData(8, -1) RegisterWindowData(8, 4294967298)"));
    EXPECT_TRUE(Model(8).IsRegistered(0xFFFFFFFFu));
    EXPECT_TRUE(Model(8).IsRegistered(2u));
}

TEST_F(MiniModelTable, ShutdownForgetsRegistrationsWithoutClosingStatusSubscriptions)
{
    ASSERT_TRUE(CreateGameServerConnection());
    AddMobile(7, 1, 1);
    ASSERT_TRUE(Run("RegisterWindowData(1, 7)"));
    EXPECT_TRUE(qm_minimodels::IsMobileStatusRegistered(&Table(), 7));
    EXPECT_FALSE(qm_minimodels::IsMobileStatusRegistered(&Table(), 8));
    const Bytes before = Sent();
    qm_minimodels::DestroyMiniModels();
    EXPECT_EQ(Sent(), before) << "no close request at shutdown";
    EXPECT_FALSE(qm_minimodels::IsMobileStatusRegistered(nullptr, 7));
}
} // namespace
} // namespace MiniModelTest
