// The login road driven by the interface's Lua functions against the test shard over loopback:
// a script logs in, picks the shard and the character and reaches the play state; the shard's
// speech reaches the "Chat" log and SystemData.Text, its paperdoll message opens the player's
// paperdoll window; DeleteCharacter sends its request and UndoLogin closes both connections.
#include "InterfaceTestShell.h"

#include "game/handlers/CChangeRaceManager.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerServices.h"
#include "game_ui/interface/HandlerInterface.h"
#include "game_ui/interface/NamedWindows.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/login/LoginManager.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/TextLog.h"

#include <array>

namespace InterfaceLifeTest
{
namespace
{
constexpr uint32_t kSpeaker = 0x00004321;
constexpr uint32_t kPlayerBody = 400;

void PutU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    PutU16(bytes, static_cast<uint16_t>(value >> 16));
    PutU16(bytes, static_cast<uint16_t>(value));
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// 0xAE: a player's speech in wide text.
std::vector<uint8_t> SpeechMessage(uint32_t speaker, const std::string& name, const std::u16string& text)
{
    std::vector<uint8_t> bytes = {0xAE, 0, 0};
    PutU32(bytes, speaker);
    PutU16(bytes, kPlayerBody);
    bytes.push_back(0); // regular speech: the say channel
    PutU16(bytes, 0x0034);
    PutU16(bytes, 3);
    PutText(bytes, "ENU", 4);
    PutText(bytes, name, 30);
    for (const char16_t unit : text)
        PutU16(bytes, unit);
    PutU16(bytes, 0);
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

// 0x88: the server opens a paperdoll.
std::vector<uint8_t> OpenPaperdollMessage(uint32_t serial, const std::string& title, uint8_t flags)
{
    std::vector<uint8_t> bytes = {0x88};
    PutU32(bytes, serial);
    PutText(bytes, title, 60);
    bytes.push_back(flags);
    return bytes;
}

// Greets the entering player and opens his paperdoll.
class GreetingShard final : public TestShard
{
public:
    using TestShard::TestShard;

protected:
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        link.Send(SpeechMessage(kSpeaker, "Warden", u"Welcome, traveller"));
        link.Send(OpenPaperdollMessage(GetConfig().playerSerial, "Tester the Brave", 0x02));
    }
};

class LoginLoopback : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        factory.templates["PaperdollWindow"] = [](const std::string& name)
        { return WindowTest::MakeDef(name); };
        shell.factory = &factory;
        qm_interface::InitializeInterface();

        ServiceSlot<IHandlerInterface>::Install(&qm_interface::GetInterfaceHandlerServices());
        chat.RegisterHandlers(nullptr, shell.folder / "user");
        paperdoll.RegisterHandlers();

        ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
        config.playerBody = kPlayerBody;
        shard = std::make_unique<GreetingShard>(config);
        std::string error;
        ASSERT_TRUE(shard->Open(error)) << error;
        shard->Start();
        host.goInternal = true;
        client.settings.endpoints.internal = "127.0.0.1";
        client.settings.endpoints.internalPort = shard->GetLoginPort();

        // The world knows the player the shard announces, so his paperdoll can open.
        world.services.AddDefinition(kPlayerBody);
        QMObjectCreateInfo info(config.playerSerial, 0, kPlayerBody, true, 0, config.playerX, config.playerY,
                                static_cast<int8_t>(config.playerZ), config.playerDirection, false, false);
        ASSERT_NE(world.manager->CreatePlayer(info), nullptr);
    }
    void TearDown() override
    {
        if (shard)
            shard->Stop();
        ServiceSlot<IHandlerInterface>::Install(nullptr);
        InterfaceLife::TearDown();
        qm_interface::ClearOpenPaperdolls();
    }
    void Call(const char* code) { ASSERT_TRUE(Run(code)) << code; }
    bool Until(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }
    std::u16string WText(const char* name)
    {
        LuaVariablePath path;
        std::u16string value;
        EXPECT_TRUE(Host().MakeVariablePath(0, path, name));
        Host().ReadWString(path, value);
        return value;
    }
    // Logs in through the scripts and waits for the character list.
    void ReachCharacterList()
    {
        Call("TryLogin('tester', 'secret')");
        ASSERT_TRUE(Until([&] { return host.HasEvent(LoginManager::kEventUpdateShardList); }));
        Call("SelectShard(1)");
        ASSERT_TRUE(Until([&] { return host.HasEvent(LoginManager::kEventUpdateCharList); }));
        ASSERT_EQ(GetLoginManager()->GetCharacters().size(), 1u);
    }

    ScopedObjectManagerWorld world;
    LoginTestHost host;
    ScopedLoopbackClient client;
    InterfaceTest::TestFactory factory;
    ChatPacketHandler chat;
    OpenPaperdollPacketHandler paperdoll;
    std::unique_ptr<GreetingShard> shard;
};

TEST_F(LoginLoopback, AScriptLogsInPlaysAndSeesTheGreetingAndThePaperdoll)
{
    ReachCharacterList();
    EXPECT_EQ(host.logs.front(), "LuaTryLogin: logging in account \"tester\"\n");
    Call("SelectCharacter(0)");
    ASSERT_TRUE(Until([&] { return host.playersCreated == 1 && host.playStateChanges == 1; }));
    EXPECT_TRUE(GetLoginManager()->IsInWorld());
    EXPECT_EQ(client.settings.lastCharacter, 0);
    Call("Before = tostring(IsLoginBefore())");
    EXPECT_EQ(Read("Before", LuaData::kString).GetString(), "true");

    CorvUi::TextLog& log = *CorvUi::CorvelInterface::Get()->FindTextLog("Chat");
    ASSERT_TRUE(Until([&] { return log.GetEntryCount() == 1; }));
    EXPECT_EQ(log.GetEntry(0).text, u"[Warden]: Welcome, traveller");
    EXPECT_EQ(log.GetEntry(0).filter, 2) << "the say channel";
    EXPECT_EQ(WText("SystemData.Text"), u"Welcome, traveller");
    EXPECT_EQ(WText("SystemData.SourceName"), u"Warden");
    EXPECT_EQ(Read("SystemData.TextSourceID", LuaData::kNumber).GetNumber(), kSpeaker);
    EXPECT_EQ(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), 0x30005u), 1);

    const std::string window = "PaperdollWindow" + std::to_string(shard->GetConfig().playerSerial);
    ASSERT_TRUE(Until([&] { return CorvUi::CorvelInterface::Get()->FindWindow(window) != nullptr; }));
    EXPECT_TRUE(CorvUi::CorvelInterface::Get()->FindWindow(window)->IsShowing());
    EXPECT_EQ(WText("SystemData.Paperdoll.Name"), u"Tester the Brave");
    EXPECT_TRUE(qm_interface::IsPaperdollFlagged(shard->GetConfig().playerSerial));
}

TEST_F(LoginLoopback, DeleteCharacterSendsItsRequest)
{
    ReachCharacterList();
    Call("DeleteCharacter(0)");
    EXPECT_TRUE(shard->WaitForMessage(true, 0x83, 5000));
    Call("DeleteCharacter(4)");
    Call("DeleteCharacter(0.7)");
    // The requests go out in order: once the third call's arrived, the second's would have too.
    ASSERT_TRUE(Until([&] { return shard->CountMessages(true, 0x83) >= 2; }));
    EXPECT_EQ(shard->CountMessages(true, 0x83), 2u) << "a slot outside the list sends nothing";
}

TEST_F(LoginLoopback, UndoLoginClosesBothConnections)
{
    ReachCharacterList();
    ASSERT_TRUE(GetGameServerConnection()->IsConnected());
    Call("UndoLogin()");
    EXPECT_FALSE(GetGameServerConnection()->IsConnected());
    EXPECT_FALSE(GetLoginServerConnection()->IsConnected());
    EXPECT_FALSE(GetLoginManager()->IsLoginInProgress());
    EXPECT_EQ(recorder.Count("SetDefaultWindowTitle"), 1);
}
} // namespace
} // namespace InterfaceLifeTest
