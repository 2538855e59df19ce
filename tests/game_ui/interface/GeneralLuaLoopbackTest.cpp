// The scripts' outgoing messages against the test shard over loopback: a chat line, a text-entry
// reply and a context-menu request made from Lua reach the shard as whole messages.
#include "InputTestNeighbours.h"

#include "game_ui/actions/ChatLineChannels.h"
#include "game_ui/interface/GameInterface.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "script/LuaScriptHost.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace
{
class GeneralLuaLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.RemoveFixturePlayer();
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup([this] { w.RegisterWorldHandlers(); }));
        qm_actions::ResetChatLineState();
        m_interface.emplace(m_shell, m_neighbours, "qm_general_lua_loopback");
    }
    void TearDown() override
    {
        m_interface.reset();
        m_client.reset();
        qm_actions::ResetChatLineState();
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([] { GetNetworkService()->Poll(); }, done, timeoutMs);
    }
    bool RunLua(const char* code)
    {
        LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
        return host->RunString(code, std::strlen(code), "loopback");
    }
    void EnterWorld()
    {
        std::string error;
        ASSERT_TRUE(
            m_client->Connect(std::make_unique<TestShard>(ScopedLoopbackClient::LoopbackConfig()), error))
            << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        ASSERT_TRUE(GetLoginManager()->IsInWorld());
    }
    // The shard's copy of the first game message of that id.
    std::vector<uint8_t> Received(uint8_t id) const
    {
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (record.game && !record.bytes.empty() && record.bytes[0] == id)
                return record.bytes;
        }
        return {};
    }

    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
    InputTest::InputShell m_shell;
    InputTest::InputNeighbours m_neighbours;
    std::optional<InputTest::ScopedInputInterface> m_interface;
};

TEST_F(GeneralLuaLoopback, ScriptMessagesReachTheShardWhole)
{
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(RunLua("SendChat(towstring(''), towstring('!Hey'))"));
    ASSERT_TRUE(RunLua("SendTextEntry(5, 6, 7, towstring('ok'))"));
    ASSERT_TRUE(RunLua("RequestContextMenu(1073741825)"));
    // The client sends other 0xBF messages of its own while it logs in: wait for this one.
    const auto contextMenuArrived = [&]
    {
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (record.game && record.bytes == std::vector<uint8_t>{0xBF, 0, 9, 0, 0x13, 0x40, 0, 0, 1})
                return true;
        }
        return false;
    };
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return contextMenuArrived() && m_shard->CountMessages(true, 0xC2) > 0 &&
                   m_shard->CountMessages(true, 0xAD) > 0;
        }));

    const std::vector<uint8_t> speech = Received(0xAD);
    ASSERT_EQ(speech.size(), 22u);
    EXPECT_EQ(speech[3], 9) << "the yell prefix gives the yell mode";
    EXPECT_EQ(std::vector<uint8_t>(speech.begin() + 12, speech.end()),
              (std::vector<uint8_t>{0, 'H', 0, 'e', 0, 'y', 0, 0, 0, 0}));

    const std::vector<uint8_t> entry = Received(0xC2);
    ASSERT_EQ(entry.size(), 27u);
    EXPECT_EQ(std::vector<uint8_t>(entry.begin() + 3, entry.begin() + 15),
              (std::vector<uint8_t>{0, 0, 0, 6, 0, 0, 0, 5, 0, 0, 0, 7}));
    EXPECT_EQ(std::vector<uint8_t>(entry.begin() + 19, entry.end()),
              (std::vector<uint8_t>{'o', 0, 'k', 0, 0, 0, 0, 0}));
}
} // namespace
