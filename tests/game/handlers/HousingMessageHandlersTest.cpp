// The house information change reaching the housing system's record and its mini-model, and the
// bindings of the template edit and stat lock handlers.
#include "game/handlers/HousingMessageHandlers.h"

#include "game/systems/HousingSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/world/WorldStateRecorders.h"
#include "world/objects/ObjectServices.h"

#include <gtest/gtest.h>

namespace
{

class HousingMessageHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceSlot<IGameInterfaceAccess>::Install(&gameInterface);
        dispatcher = CreateGenericCommandDispatcher();
    }
    void TearDown() override
    {
        DestroyGenericCommandDispatcher();
        ServiceSlot<IGameInterfaceAccess>::Install(nullptr);
        SetHousingSystem(nullptr);
    }
    // 0xBF with the sub-command and body as the dispatcher receives it.
    void Dispatch(uint16_t subCommand, const Bytes& body)
    {
        Bytes bytes = Writer().U16(subCommand).bytes;
        bytes.insert(bytes.end(), body.begin(), body.end());
        dispatcher->DispatchCommand(Received(0xBF, bytes, true));
    }
    size_t Published() const
    {
        size_t count = 0;
        for (const std::string& line : log.Lines())
        {
            count += line == "model 19 0" ? 1 : 0;
        }
        return count;
    }

    WorldStateLog log;
    RecordingGameInterface gameInterface{log};
    GenericCommandDispatcher* dispatcher = nullptr;
    GC_HouseInfoChangeMessageHandler handler;
};

TEST_F(HousingMessageHandlersTest, HouseInfoIsDroppedWithoutAHousingSystem)
{
    handler.RegisterHandlers();
    Dispatch(0x2F, Writer().U32(1).U32(2).U16(3).U32(4).bytes);
    EXPECT_EQ(Published(), 0u);
}

TEST_F(HousingMessageHandlersTest, TheLatestHouseInfoIsKeptAndPublished)
{
    HousingSystem housing;
    SetHousingSystem(&housing);
    handler.RegisterHandlers();
    Dispatch(0x2F, Writer().U32(0x01020304).U32(77).U16(0xBEEF).U32(0xFFFFFFFF).bytes);
    Dispatch(0x2F, Writer().U32(9).U32(8).U16(7).U32(6).bytes);
    const HouseInfo& info = housing.GetHouseInfo();
    EXPECT_EQ(info.userId, 9u);
    EXPECT_EQ(info.houseId, 8u);
    EXPECT_EQ(info.command, 7u);
    EXPECT_EQ(info.value, 6u);
    EXPECT_EQ(Published(), 2u);
    // A short message reads its missing fields as 0.
    Dispatch(0x2F, Writer().U32(5).U32(6).bytes);
    EXPECT_EQ(info.userId, 5u);
    EXPECT_EQ(info.command, 0u);
    EXPECT_EQ(info.value, 0u);
}

TEST_F(HousingMessageHandlersTest, TheMultiManagersLaterBindingReplacesTheTemplateEditHandler)
{
    GC_MultiTemplateEditMessageHandler templateEdit;
    templateEdit.RegisterHandlers();
    EXPECT_TRUE(dispatcher->HasHandler(0x20));
    struct Later
    {
        void On(QMNetMessageReceivePtr) { ++calls; }
        int calls = 0;
    } later;
    dispatcher->RegisterHandler(0x20, MakeClassCallback(&later, &Later::On));
    Dispatch(0x20, Writer().U32(0x40000001).U8(4).U16(0).U16(0).U16(0).U8(0).bytes);
    EXPECT_EQ(later.calls, 1);
}

// Registered before or after the dispatcher's binding, the stat lock leaves every sub-command of
// 0xBF arriving on the game connection with the dispatcher.
TEST_F(HousingMessageHandlersTest, RegisteringTheStatLockKeepsTheOtherSubCommands)
{
    HousingSystem housing;
    SetHousingSystem(&housing);
    handler.RegisterHandlers();
    for (const bool statLockFirst : {false, true})
    {
        ASSERT_TRUE(CreateGameServerConnection());
        GC_SetStatLockMessageHandler statLock;
        if (statLockFirst)
            statLock.RegisterHandlers();
        ASSERT_TRUE(dispatcher->RegisterHandlers());
        if (!statLockFirst)
            statLock.RegisterHandlers();
        const uint32_t houseId = statLockFirst ? 2 : 1;
        EXPECT_TRUE(DispatchMessage(
            GetGameServerConnection()->GetHandlerMap(), 0xBF,
            Received(0xBF, Writer().U16(0x2F).U32(7).U32(houseId).U16(3).U32(4).bytes, true)));
        EXPECT_EQ(housing.GetHouseInfo().houseId, houseId) << "stat lock first: " << statLockFirst;
        DestroyGameServerConnection();
    }
    EXPECT_EQ(Published(), 2u);
}

} // namespace
