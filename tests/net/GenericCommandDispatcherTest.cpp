// Routing of the general command by sub-command.
#include "net/core/GenericCommandDispatcher.h"

#include "net/core/GameServerConnection.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

// A received 0xBF with its read position behind the length field, as framing leaves it.
QMNetMessageReceivePtr GeneralCommand(const Bytes& afterLength)
{
    Bytes bytes{0xBF, 0, static_cast<uint8_t>(3 + afterLength.size())};
    bytes.insert(bytes.end(), afterLength.begin(), afterLength.end());
    return std::make_shared<QMNetMessageReceive>(MakeBuffer(bytes), 3, 0xBF);
}

struct FirstByteRecorder
{
    void OnCommand(QMNetMessageReceivePtr message)
    {
        ids.push_back(message->GetMessageId());
        uint8_t first = 0;
        message->ReadUInt8(first);
        firstBytes.push_back(first);
    }
    std::vector<int32_t> ids;
    std::vector<uint8_t> firstBytes;
};

TEST(GenericCommandDispatcherTest, TheBoundHandlerReadsItsPayloadFromOffsetFive)
{
    GenericCommandDispatcher dispatcher;
    FirstByteRecorder party;
    dispatcher.RegisterHandler(0x06, MakeClassCallback(&party, &FirstByteRecorder::OnCommand));

    dispatcher.DispatchCommand(GeneralCommand({0x00, 0x06, 0x2A, 0x01}));

    ASSERT_EQ(party.firstBytes.size(), 1u);
    EXPECT_EQ(party.ids[0], 0xBF); // the message id, not the sub-command
    EXPECT_EQ(party.firstBytes[0], 0x2A);
}

TEST(GenericCommandDispatcherTest, UnboundAndTooShortCommandsAreDropped)
{
    GenericCommandDispatcher dispatcher;
    FirstByteRecorder handler;
    dispatcher.RegisterHandler(0x06, MakeClassCallback(&handler, &FirstByteRecorder::OnCommand));

    const Bytes cases[] = {
        {0x00, 0x07, 0x01}, // no binding
        {},                 // total length 3: no sub-command, looked up as 0
        {0x06},             // total length 4: still no sub-command
    };
    for (const Bytes& afterLength : cases)
    {
        dispatcher.DispatchCommand(GeneralCommand(afterLength));
    }
    dispatcher.DispatchCommand(nullptr);
    EXPECT_TRUE(handler.ids.empty());
}

TEST(GenericCommandDispatcherTest, ALaterBindingReplacesAndReleasesTheEarlierOne)
{
    GenericCommandDispatcher dispatcher;
    FirstByteRecorder first;
    FirstByteRecorder second;
    MessageCallbackPtr firstCallback = MakeClassCallback(&first, &FirstByteRecorder::OnCommand);
    std::weak_ptr<MessageCallback> firstWeak = firstCallback;
    dispatcher.RegisterHandler(0x20, std::move(firstCallback));
    dispatcher.RegisterHandler(0x20, MakeClassCallback(&second, &FirstByteRecorder::OnCommand));

    dispatcher.DispatchCommand(GeneralCommand({0x00, 0x20, 0x05}));

    EXPECT_TRUE(firstWeak.expired());
    EXPECT_TRUE(first.ids.empty());
    EXPECT_EQ(second.firstBytes, std::vector<uint8_t>{0x05});
}

TEST(GenericCommandDispatcherTest, TheGameConnectionsBindingOf0xBFReachesTheDispatcher)
{
    ASSERT_TRUE(CreateGameServerConnection());
    GenericCommandDispatcher* dispatcher = CreateGenericCommandDispatcher();
    EXPECT_EQ(CreateGenericCommandDispatcher(), dispatcher); // created once
    ASSERT_TRUE(dispatcher->RegisterHandlers());
    FirstByteRecorder handler;
    dispatcher->RegisterHandler(0x19, MakeClassCallback(&handler, &FirstByteRecorder::OnCommand));

    EXPECT_TRUE(DispatchMessage(GetGameServerConnection()->GetHandlerMap(), 0xBF,
                                GeneralCommand({0x00, 0x19, 0x07})));
    EXPECT_EQ(handler.firstBytes, std::vector<uint8_t>{0x07});

    DestroyGenericCommandDispatcher();
    DestroyGameServerConnection();
    EXPECT_EQ(GetGenericCommandDispatcher(), nullptr);
}

TEST(GenericCommandDispatcherTest, AnOutgoingGeneralMessageStartsWithItsSubCommand)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(0x000B);
    message->WriteUInt8(0x41);
    ASSERT_TRUE(message->FinalizeLength());
    EXPECT_EQ(BufferBytes(*message->GetBuffer()), (Bytes{0xBF, 0x00, 0x06, 0x00, 0x0B, 0x41}));
}

} // namespace
