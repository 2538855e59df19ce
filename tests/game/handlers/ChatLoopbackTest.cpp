// Chat over the whole login road: after the world is entered the test shard speaks to the
// player, runs a conference line and sends localized texts, and the chat log receives them.
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/TextIdPacketHandler.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr uint32_t kPlayerSerial = 0x00000ABC;
constexpr uint32_t kGuard = 0x00000DEF;

Bytes Framed(uint8_t id, const Bytes& body)
{
    Bytes out;
    out.reserve(body.size() + 3);
    out.push_back(id);
    out.push_back(static_cast<uint8_t>((body.size() + 3) >> 8));
    out.push_back(static_cast<uint8_t>(body.size() + 3));
    for (uint8_t byte : body)
        out.push_back(byte);
    return out;
}

Writer& LittleEndianText(Writer& writer, const std::u16string& text)
{
    for (char16_t unit : text)
        writer.U8(static_cast<uint8_t>(unit)).U8(static_cast<uint8_t>(unit >> 8));
    return writer.U16(0);
}

class ChattingShard final : public TestShard
{
public:
    using TestShard::TestShard;

    void OnWorldEntered(GameLink& link) override
    {
        Writer speech;
        speech.U32(kGuard).U16(0).U8(0).U16(0x0035).U16(3).Text("ENU", 4).Text("Guard", 30);
        WideText(speech, u"Halt!");
        link.Send(Framed(0xAE, speech.bytes));

        Writer conference;
        conference.U16(37).Text("ENU", 4);
        WideText(conference, u"0<77>Ann");
        WideText(conference, u"{Help} hello all");
        link.Send(Framed(0xB2, conference.bytes));

        Writer localized;
        localized.U32(kGuard).U16(0).U8(0).U16(0).U16(3).U32(1000001).Text("Guard", 30);
        LittleEndianText(localized, u"tester\t#1000002");
        link.Send(Framed(0xC1, localized.bytes));

        Writer affix;
        affix.U32(0xFFFFFFFF).U16(0).U8(0).U16(0).U16(3).U32(1000002).U8(1).Text("", 30).Text("[Sale] ", 8);
        LittleEndianText(affix, u"");
        link.Send(Framed(0xCC, affix.bytes));
    }
};

class ChatLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chat.RegisterHandlers(nullptr, m_folder.Path());
        m_textIds.RegisterHandlers();

        for (uint32_t serial : {kPlayerSerial, kGuard})
        {
            auto object = std::make_shared<QMObject>();
            object->SetId(serial);
            object->SetType(10000400);
            m_world.world.objects[serial] = object;
        }
        m_world.world.player = m_world.world.objects[kPlayerSerial];
    }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    ScopedTempFolder m_folder;
    ScopedFakeObjectWorld m_world;
    FakeHandlerServices m_services;
    ScopedLanguageTable m_language{
        {{1000001, u"~1_NAME~, you owe ~2_ITEM~."}, {1000002, u"a loaf of bread"}}};
    ChatPacketHandler m_chat;
    TextIdPacketHandler m_textIds;
};

TEST_F(ChatLoopbackTest, SpeechConferenceAndLocalizedTextsReachTheChatLog)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<ChattingShard>(config), error)) << error;

    ASSERT_TRUE(PollUntil([&] { return m_services.chat.size() >= 4; }));

    const auto& chat = m_services.chat;
    EXPECT_EQ(chat[0].name, u"Guard");
    EXPECT_EQ(chat[0].text, u"Halt!");
    EXPECT_EQ(chat[0].channel, 2);
    EXPECT_EQ(chat[0].colour, 0x35u);
    EXPECT_EQ(chat[0].sourceId, static_cast<int32_t>(kGuard));

    EXPECT_EQ(chat[1].name, u"<77>Ann");
    EXPECT_EQ(chat[1].text, u"hello all");
    EXPECT_EQ(chat[1].channel, 4);
    ASSERT_EQ(m_chat.GetRecentPlayers().size(), 1u);
    EXPECT_EQ(m_chat.GetRecentPlayers().front().first, 77u);

    EXPECT_EQ(chat[2].text, u"tester, you owe a loaf of bread.");
    EXPECT_EQ(chat[2].textId, 1000001u);
    EXPECT_EQ(chat[2].channel, 2);

    EXPECT_EQ(chat[3].text, u"[Sale] a loaf of bread");
    EXPECT_EQ(chat[3].sourceId, -1);
    EXPECT_EQ(chat[3].channel, 1);
}

} // namespace
