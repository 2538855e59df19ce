// The login road against the local test shard: the unattended road into the world with every
// byte the client sends, the UI road's script data, each failure message and a connection lost
// on the way.
#include "LoginTestHost.h"

#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/CharacterCreationData.h"
#include "net/login/CrashReport.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginScriptData.h"
#include "net/login/LoginSettings.h"
#include "net/login/PingManager.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/net/RecordingNetworkHost.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <filesystem>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void PutRoadText(Bytes& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
    {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

Bytes U32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

ShardConfig LoopbackConfig()
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.shards = {ShardConfig::Shard{1, "Alpha", 1, 0, 0}, ShardConfig::Shard{7, "DE9 Beta", 50, 3, 0},
                     ShardConfig::Shard{9, "Gamma", 4, 0, 0}};
    config.characters = {{"", ""}, {"Hero", "hpw"}, {"Other", ""}};
    return config;
}

class LoginRoadTest : public ::testing::Test
{
protected:
    void StartShard(ShardConfig config)
    {
        std::string error;
        ASSERT_TRUE(m_client.Start(std::make_unique<TestShard>(std::move(config)), error)) << error;
        m_shard = m_client.GetShard();
    }

    SocketAddress ShardLogin() const { return SocketAddress{0x7F000001, m_shard->GetLoginPort()}; }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    void StartUnattended()
    {
        // The shard's defaults; a case that changes them on the shard makes the login wrong.
        GetLoginManager()->SetCredentials("tester", "secret");
        GetLoginManager()->ConnectToLoginServer(ShardLogin());
    }

    std::vector<ShardRecord> Messages(bool game) const
    {
        std::vector<ShardRecord> out;
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (record.game == game)
            {
                out.push_back(record);
            }
        }
        return out;
    }

    LoginTestHost m_host;
    RecordingNetworkHost m_networkHost;
    ScopedLoopbackClient m_client{false};
    TestShard* m_shard = nullptr;
};
} // namespace

TEST_F(LoginRoadTest, UnattendedRoadEntersTheWorldAndSendsEveryByteAsSpecified)
{
    ShardConfig config = LoopbackConfig();
    config.serverFlags = 0x400; // the client answers with its type
    StartShard(config);
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_shard->CountMessages(true, 0xC8) == 1; }));
    LoginManager& login = *GetLoginManager();

    const uint32_t local = GetLocalAddress();
    const std::vector<ShardRecord> loginSide = Messages(false);
    ASSERT_EQ(loginSide.size(), 4u);
    Bytes seed{0xEF};
    for (const uint32_t word : {local, 67u, 0u, 113u, 0u})
    {
        const Bytes part = U32(word);
        seed.insert(seed.end(), part.begin(), part.end());
    }
    EXPECT_EQ(loginSide[0].bytes, seed);
    Bytes account{0x80};
    PutRoadText(account, "tester", 30);
    PutRoadText(account, "secret", 30);
    account.push_back(0);
    EXPECT_EQ(loginSide[1].bytes, account);
    EXPECT_EQ(loginSide[2].bytes.size(), 268u);
    EXPECT_EQ(loginSide[2].bytes[0], 0xD9);
    EXPECT_EQ(loginSide[3].bytes, (Bytes{0xA0, 0x00, 0x07})) << "the last shard named DE9 is chosen";

    const std::vector<ShardRecord> gameSide = Messages(true);
    ASSERT_EQ(gameSide.size(), 8u);
    EXPECT_EQ(gameSide[0].bytes, U32(config.gameKey)) << "the key travels first, in plain";
    Bytes gameLogin{0x91};
    const Bytes key = U32(config.gameKey);
    gameLogin.insert(gameLogin.end(), key.begin(), key.end());
    PutRoadText(gameLogin, "tester", 30);
    PutRoadText(gameLogin, "secret", 30);
    EXPECT_EQ(gameSide[1].bytes, gameLogin);
    EXPECT_EQ(gameSide[2].bytes, (Bytes{0xE1, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}));
    Bytes choice{0x5D, 0xED, 0xED, 0xED, 0xED};
    PutRoadText(choice, "Hero", 30);
    Bytes second{'h', 'p', 'w', 0, 0, 0xFF, 0xFF};
    second.resize(30, 0);
    choice.insert(choice.end(), second.begin(), second.end());
    const Bytes slot = U32(1);
    const Bytes address = U32(local);
    choice.insert(choice.end(), slot.begin(), slot.end());
    choice.insert(choice.end(), address.begin(), address.end());
    EXPECT_EQ(gameSide[3].bytes, choice) << "the first present character is chosen";
    Bytes status{0x34, 0xED, 0xED, 0xED, 0xED, 0x05};
    const Bytes serial = U32(config.playerSerial);
    status.insert(status.end(), serial.begin(), serial.end());
    EXPECT_EQ(gameSide[4].bytes, status);
    EXPECT_EQ(gameSide[5].bytes, (Bytes{0xBF, 0x00, 0x09, 0x00, 0x0B, 'E', 'N', 'U', 0x00}));
    Bytes chat(64, 0);
    chat[0] = 0xB5;
    EXPECT_EQ(gameSide[6].bytes, chat);
    EXPECT_EQ(gameSide[7].bytes, (Bytes{0xC8, 0x18}));

    EXPECT_EQ(m_host.playStateChanges, 1);
    EXPECT_EQ(m_host.loadedSettings, "tester/DE9 Beta/Hero");
    EXPECT_EQ(m_host.saves, 1);
    EXPECT_EQ(m_host.player.typeId, 400u + 10000000u);
    EXPECT_EQ(m_host.player.z, -5);
    EXPECT_EQ(m_host.player.direction, 2);
    EXPECT_TRUE(login.IsInWorld());
    EXPECT_TRUE(login.IsLoginConfirmed());
    EXPECT_FALSE(login.HasPassword()) << "wiped once the game login went out";
    EXPECT_EQ(GetCharacterCreationData().GetFreeSlot(), 0);
    EXPECT_EQ(m_client.settings.lastShard, 7);
    EXPECT_EQ(m_host.titles.back(), "QMGD - Hero (DE9 Beta) ");
    EXPECT_TRUE(m_host.HasEvent(LoginManager::kEventShardChange));
    for (const std::string& line : m_host.logs)
    {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST_F(LoginRoadTest, UiRoadPublishesTheListsAndWaitsForTheChoices)
{
    StartShard(LoopbackConfig());
    m_host.goInternal = true;
    m_client.settings.endpoints.internal = "127.0.0.1";
    m_client.settings.endpoints.internalPort = m_shard->GetLoginPort();
    GetLoginManager()->LoginAccount("tester", "secret");
    ASSERT_TRUE(PollUntil([&] { return m_host.HasEvent(LoginManager::kEventUpdateShardList); }));
    EXPECT_EQ(m_host.strings["SystemData.Login.shardList[2].shardName"], "DE9 Beta");
    EXPECT_EQ(m_host.numbers["SystemData.Login.shardList[1].population"], 1);
    EXPECT_EQ(m_host.numbers["SystemData.Login.shardList[2].population"], 3);
    EXPECT_EQ(m_host.numbers["SystemData.Login.shardList[3].population"], 2);
    EXPECT_EQ(m_host.numbers["SystemData.Login.shardList[2].timeZone"], 3);
    EXPECT_TRUE(m_host.booleans["SystemData.Login.isEU"]);
    EXPECT_EQ(m_shard->CountMessages(false, 0xA0), 0u) << "the UI chooses the shard";

    // A second login while this one runs is refused and sends nothing.
    GetLoginManager()->LoginAccount("tester", "secret");
    EXPECT_EQ(m_host.logs.back(), "LoginAccount: Error: account \"tester\" login already in progress\n");

    GetLoginManager()->SendSelectedShard(9);
    ASSERT_TRUE(PollUntil([&] { return m_host.HasEvent(LoginManager::kEventUpdateCharList); }));
    EXPECT_EQ(m_host.strings["SystemData.Login.charList[1].charName"], "");
    EXPECT_EQ(m_host.numbers["SystemData.Login.charList[1].charSlot"], -1);
    EXPECT_EQ(m_host.numbers["SystemData.Login.charList[2].charSlot"], 1);
    EXPECT_EQ(m_host.strings["SystemData.Login.locList[1].cityName"], "Haven");
    EXPECT_EQ(m_host.numbers["SystemData.Login.locList[1].worldY"], 200);
    EXPECT_TRUE(m_host.functions["HasReceivedServerFeatures"]());
    EXPECT_FALSE(m_host.functions["IsConnectedToTQServer"]());
    EXPECT_EQ(m_shard->CountMessages(true, 0x5D), 0u) << "the UI chooses the character";
    EXPECT_EQ(GetLoginManager()->GetShardName(), "Gamma");

    const CharacterEntry hero = GetLoginManager()->GetCharacters()[1];
    GetLoginManager()->SelectCharacter(hero.name, hero.password, 1);
    ASSERT_TRUE(PollUntil([&] { return GetLoginManager()->IsInWorld(); }));
    EXPECT_EQ(m_host.playStateChanges, 1);
    for (const std::string& line : m_host.logs)
    {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

struct FailureCase
{
    const char* name;
    std::function<void(ShardConfig&)> script;
    uint32_t event;
    double statusCode; // -1: not written
    bool fullReset;
};

class LoginFailureTest : public LoginRoadTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(LoginFailureTest, SetsTheStatusRaisesTheEventAndResetsAsSpecified)
{
    const FailureCase& failure = GetParam();
    ShardConfig config = LoopbackConfig();
    failure.script(config);
    StartShard(config);
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_host.HasEvent(failure.event); }));
    if (failure.statusCode >= 0)
    {
        EXPECT_EQ(m_host.numbers["SystemData.Login.statusCode"], failure.statusCode);
    }
    LoginManager& login = *GetLoginManager();
    EXPECT_EQ(login.IsLoginInProgress(), !failure.fullReset);
    EXPECT_FALSE(login.IsInWorld());
    EXPECT_EQ(m_host.playStateChanges, 0);
    // After a full reset a new login starts at once; otherwise it is refused until UndoLogin.
    const size_t before = m_host.logs.size();
    login.LoginAccount("tester", "secret");
    const bool refused =
        m_host.logs.size() > before && m_host.logs[before].find("already in progress") != std::string::npos;
    EXPECT_EQ(refused, !failure.fullReset);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LoginFailureTest,
    ::testing::Values(FailureCase{"DeniedReason9", [](ShardConfig& c) { c.loginDeniedReason = 9; },
                                  LoginManager::kEventLoginFailed, 9, true},
                      FailureCase{"DeniedReason3", [](ShardConfig& c) { c.loginDeniedReason = 3; },
                                  LoginManager::kEventLoginFailed, 3, false},
                      FailureCase{"WrongPassword", [](ShardConfig& c) { c.password = "other"; },
                                  LoginManager::kEventLoginFailed, 3, false},
                      FailureCase{"RejectReason5", [](ShardConfig& c) { c.gameLoginRejectReason = 5; },
                                  LoginManager::kEventLoginReject, 5, true},
                      FailureCase{"RejectReason7", [](ShardConfig& c) { c.gameLoginRejectReason = 7; },
                                  LoginManager::kEventLoginReject, 7, false},
                      FailureCase{"ChangeCharResult", [](ShardConfig& c) { c.changeCharResult = 4; },
                                  LoginManager::kEventChgCharResult, 4, false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LoginRoadTest, LoginDelayIsPublishedAndTheRoadGoesOn)
{
    ShardConfig config = LoopbackConfig();
    config.loginDelay = 12;
    StartShard(config);
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return GetLoginManager()->IsInWorld(); }));
    EXPECT_TRUE(m_host.HasEvent(LoginManager::kEventLoginDelay));
    EXPECT_EQ(m_host.numbers["SystemData.Login.loginDelay"], 12);
}

TEST_F(LoginRoadTest, EmptyShardListResetsEverythingAndPublishesNothing)
{
    ShardConfig config = LoopbackConfig();
    config.shards.clear();
    StartShard(config);
    GetLoginManager()->SetUiLogin(true);
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_shard->CountMessages(false, 0xD9) == 1; }));
    ASSERT_TRUE(PollUntil([&] { return !GetLoginManager()->IsLoginInProgress(); }));
    EXPECT_FALSE(m_host.HasEvent(LoginManager::kEventUpdateShardList));
    EXPECT_EQ(m_host.strings.count("SystemData.Login.shardList[1].shardName") == 1
                  ? m_host.strings["SystemData.Login.shardList[1].shardName"]
                  : std::string(),
              "");
}

TEST_F(LoginRoadTest, GameConnectionLostMidRoadIsReportedAndLeftToTheUi)
{
    ShardConfig config = LoopbackConfig();
    config.dropAfterGameLogin = true;
    StartShard(config);
    StartUnattended();
    ASSERT_TRUE(PollUntil(
        [&]
        {
            for (const uint32_t event : m_networkHost.events)
            {
                if (event == kEventGameServerConnectLost)
                {
                    return true;
                }
            }
            return false;
        }));
    LoginManager& login = *GetLoginManager();
    EXPECT_TRUE(login.IsLoginInProgress()) << "the login manager does not react by itself";
    EXPECT_FALSE(login.IsInWorld());
    EXPECT_EQ(m_host.playStateChanges, 0);

    // What "UndoLogin" does: a full reset, after which a new login goes out.
    login.Logout();
    EXPECT_FALSE(login.IsLoginInProgress());
    EXPECT_EQ(m_host.titles.back(), "default title");
}

TEST_F(LoginRoadTest, LoginConnectionLostWhileChoosingAShardIsReported)
{
    StartShard(LoopbackConfig());
    GetLoginManager()->SetUiLogin(true); // waits at the shard list
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_host.HasEvent(LoginManager::kEventUpdateShardList); }));
    m_shard->DropConnections();
    ASSERT_TRUE(PollUntil(
        [&]
        {
            for (const uint32_t event : m_networkHost.events)
            {
                if (event == kEventLoginConnectLost)
                {
                    return true;
                }
            }
            return false;
        }));
    EXPECT_TRUE(GetLoginManager()->IsLoginInProgress());
    EXPECT_EQ(m_shard->CountMessages(false, 0xA0), 0u);
}

TEST_F(LoginRoadTest, BuiltInEndpointThatCannotBeResolvedEndsTheRun)
{
    m_client.settings.endpoints.builtIn[0] = "host.invalid";
    m_client.settings.endpoints.builtIn[1] = "host.invalid";
    GetLoginManager()->LoginAccount("tester", "secret");
    EXPECT_TRUE(m_host.runFlagCleared);
    EXPECT_FALSE(GetLoginManager()->IsLoginInProgress());
    EXPECT_EQ(m_host.logs.back(),
              "LoginConfig::SetInfoForLogin: Error! DNS lookup failed for loginserver \"host.invalid\"\n");
}

TEST_F(LoginRoadTest, ADestroyedManagerLeavesNoHandlerBehind)
{
    EXPECT_NE(GetGameServerConnection()->GetHandlerMap().handlers[0x1B], nullptr);
    EXPECT_NE(GetLoginServerConnection()->GetHandlerMap().handlers[0xA8], nullptr);
    DestroyLoginManager();
    EXPECT_EQ(GetGameServerConnection()->GetHandlerMap().handlers[0x1B], nullptr);
    EXPECT_EQ(GetLoginServerConnection()->GetHandlerMap().handlers[0xA8], nullptr);
}

TEST_F(LoginRoadTest, StoredCrashReportGoesRightAfterTheLoginConfirmAndOnlyOnce)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_road_crash_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CrashReport record;
    CrashReport::SetText(record.reason, "CRASH");
    const uint32_t frames[] = {0x1000, 0x2000, 0x3000};
    record.SetStack(frames, 3);
    uint8_t bytes[kCrashReportMaxSize];
    const size_t size = EncodeCrashReport(record, bytes);
    std::ofstream(folder / kStoredCrashReportName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    SetCrashReportFolder(folder.string());

    StartShard(LoopbackConfig());
    StartUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_shard->CountMessages(true, 0x34) == 1; }));
    const std::vector<ShardRecord> gameSide = Messages(true);
    size_t report = gameSide.size();
    size_t status = gameSide.size();
    for (size_t i = 0; i < gameSide.size(); ++i)
    {
        if (gameSide[i].bytes[0] == 0xF4)
            report = i;
        if (gameSide[i].bytes[0] == 0x34)
            status = i;
    }
    ASSERT_LT(report, gameSide.size());
    EXPECT_EQ(gameSide[report].bytes, std::vector<uint8_t>(bytes, bytes + size));
    EXPECT_EQ(report + 1, status) << "the report goes first after the login confirm";
    EXPECT_EQ(m_shard->CountMessages(true, 0xF4), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / kStoredCrashReportName));
    SetCrashReportFolder({});
    SetCrashReportGameConnected(false);
    std::filesystem::remove_all(folder);
}
