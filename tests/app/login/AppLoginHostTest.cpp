// The whole application on the login road: start-up creates the login manager and its host,
// the client logs into the local test shard unattended and ends in the play state; connection
// events reach the application's event processor and the login data the interface's script host.
#include "../ShellTestFixture.h"

#include "app/input/GameInterfaceInput.h"
#include "app/login/AppLoginHost.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/LoginState.h"
#include "app/shell/PlayState.h"
#include "app/shell/QMApplication.h"
#include "app/shell/RunApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/interface/GameInterface.h"
#include "net/core/NetworkHost.h"
#include "net/core/NetworkService.h"
#include "net/login/CharacterCreationData.h"
#include "net/login/LoginManager.h"
#include "net/login/PingManager.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/support/game_ui/RecordingNeighbours.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/AnimationSettings.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LoginEventLog final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override { ids.push_back(event.GetId()); }
    bool Has(uint32_t id) const
    {
        for (const uint32_t seen : ids)
        {
            if (seen == id)
            {
                return true;
            }
        }
        return false;
    }
    std::vector<uint32_t> ids;
};

// After the login confirm, sends it again a burst of times, then a login delay that marks the end
// of the burst.
class RepeatingConfirmShard final : public TestShard
{
public:
    using TestShard::TestShard;

    static constexpr int kRepeats = 50;
    static constexpr uint8_t kMarkerDelay = 9;

protected:
    void OnWorldEntered(GameLink& link) override
    {
        const ShardConfig& config = GetConfig();
        std::vector<uint8_t> confirm{0x1B};
        const auto put = [&confirm](uint32_t value, int bytes)
        {
            for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            {
                confirm.push_back(static_cast<uint8_t>(value >> shift));
            }
        };
        put(config.playerSerial, 4);
        put(0, 4);
        put(config.playerBody, 2);
        put(config.playerX, 2);
        put(config.playerY, 2);
        put(static_cast<uint16_t>(config.playerZ), 2);
        confirm.push_back(config.playerDirection);
        confirm.push_back(0);
        put(0xFFFFFFFF, 4);
        confirm.resize(confirm.size() + 4 * 2 + 4 + 2, 0); // four 16-bit fields, a field, a 16-bit field
        for (int i = 0; i < kRepeats; ++i)
        {
            link.Send(confirm);
        }
        link.Send({0xFD, kMarkerDelay});
        TestShard::OnWorldEntered(link);
    }
};

// Every type has the same plain definition, so that the player's body can be built.
class AnyTypeDefinitions final : public IObjectManagerDefinitions
{
public:
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t) override { return definition; }

    std::shared_ptr<FakeObjectDefinition> definition = std::make_shared<FakeObjectDefinition>();
};

class AppLoginTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetUserSettings() = UserSettings{};
        ASSERT_TRUE(m_app.Init("gointernal"));
        StateManager* states = m_app.GetStateManager();
        AddClientStates(*states);
        ASSERT_EQ(states->GetCurrent()->GetId(), kLoginStateId);
        // Registering the object manager's handlers copied the user's animation settings (the
        // settings' restriction default 2 differs from the animation code's own 0).
        const AnimationSettings animation = GetAnimationSettings();
        EXPECT_EQ(animation.frameSetRestriction, GetGraphicsSettings().frameSetRestriction);
        EXPECT_EQ(animation.frameSetRestriction, 2u);
        EXPECT_EQ(animation.flyingAnimations, GetGraphicsSettings().bEnableFlyingAnimation);
        EXPECT_EQ(animation.idleAnimation, GetGraphicsSettings().idleAnimation);
        SetAnimationSettings(AnimationSettings{});
        // World objects read the user's movement options and the window through the shell.
        IShellAccess* shell = ServiceSlot<IShellAccess>::GetInstalled();
        ASSERT_NE(shell, nullptr);
        GetUserSettings().gameOptions.alwaysRun = true;
        GetUserSettings().gameOptions.enablePathfinding = false;
        EXPECT_TRUE(shell->IsAlwaysRunOn());
        EXPECT_FALSE(shell->IsPathfindingEnabled());
        GetUserSettings().gameOptions = GameOptions{};
        int16_t width = 0;
        int16_t height = 0;
        shell->GetClientSize(width, height);
        EXPECT_EQ(width, static_cast<int16_t>(m_app.GetWidth()));
        EXPECT_EQ(height, static_cast<int16_t>(m_app.GetHeight()));
        shell->SetWarModeState(1);
        EXPECT_EQ(m_app.GetWarModeState(), 1);
        ServiceSlot<IObjectManagerDefinitions>::Install(
            &m_definitions); // every type has a definition from here on
        for (const uint32_t id : {kEventGameServerConnectLost, kEventLoginConnectLost,
                                  LoginManager::kEventUserSettingsUpdated, LoginManager::kEventShardChange})
        {
            m_app.GetEventProcessor()->AddHandler(this, id, &m_events);
        }
    }

    void TearDown() override
    {
        if (m_shard)
        {
            m_shard->Stop();
        }
        m_app.GetEventProcessor()->RemoveHandler(kEventGameServerConnectLost, this);
        m_app.GetEventProcessor()->RemoveHandler(kEventLoginConnectLost, this);
        m_app.GetEventProcessor()->RemoveHandler(LoginManager::kEventUserSettingsUpdated, this);
        m_app.GetEventProcessor()->RemoveHandler(LoginManager::kEventShardChange, this);
        m_app.Shutdown();
        EXPECT_EQ(GetLoginManager(), nullptr);
        EXPECT_EQ(GetAppLoginHost(), nullptr);
        EXPECT_EQ(ServiceSlot<INetworkHost>::GetInstalled(), nullptr);
        EXPECT_EQ(GetObjectManager(), nullptr);
        EXPECT_EQ(GetWorldManager(), nullptr);
        ServiceSlot<IObjectManagerDefinitions>::Install(nullptr);
        GetUserSettings() = UserSettings{};
        ShellTest::TearDown();
    }

    template <typename Shard = TestShard> void StartShard(ShardConfig config)
    {
        config.loginPorts = {0};
        config.gamePort = 0;
        config.pingPort = 0;
        m_shard = std::make_unique<Shard>(std::move(config));
        std::string error;
        ASSERT_TRUE(m_shard->Open(error)) << error;
        m_shard->Start();
        GetUserSettings().loginEndpoints.internalPort = m_shard->GetLoginPort();
    }

    // The unattended road: credentials given, the endpoint of "gointernal".
    void LoginUnattended()
    {
        LoginManager* login = GetLoginManager();
        ASSERT_NE(login, nullptr);
        login->SetCredentials(m_shard->GetConfig().account, m_shard->GetConfig().password);
        login->ConnectToLoginServer(
            SocketAddress{ResolveAddress(GetUserSettings().loginEndpoints.internal.c_str()),
                          GetUserSettings().loginEndpoints.internalPort});
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            GetNetworkService()->Poll();
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    AnyTypeDefinitions m_definitions;
    QMApplication m_app;
    LoginEventLog m_events;
    std::unique_ptr<TestShard> m_shard;
};
} // namespace

TEST_F(AppLoginTest, StartUpCreatesTheLoginRoadAndTheClientEntersThePlayState)
{
    ASSERT_NE(GetAppLoginHost(), nullptr);
    EXPECT_EQ(ServiceSlot<INetworkHost>::GetInstalled(), static_cast<INetworkHost*>(GetAppLoginHost()));
    EXPECT_NE(GetPingManager(), nullptr);
    EXPECT_TRUE(m_app.IsGoInternal());

    EXPECT_FALSE(GetAppLoginHost()->IsInPlayState());
    StartShard(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    EXPECT_TRUE(GetAppLoginHost()->IsInPlayState()) << "the login road asks the application";
    EXPECT_TRUE(m_events.Has(LoginManager::kEventUserSettingsUpdated));
    EXPECT_TRUE(m_events.Has(LoginManager::kEventShardChange));
    ASSERT_TRUE(GetAppLoginHost()->HasPlayer());
    EXPECT_EQ(GetAppLoginHost()->GetPlayer().serial, 0xABCu);
    ASSERT_NE(GetObjectManager(), nullptr);
    EXPECT_NE(GetWorldManager(), nullptr); // the login state initialises it
    const QMObjectPtr player = GetObjectManager()->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetId(), 0xABCu);
    EXPECT_GE(player->GetType(), kMobileTypeBase);
    EXPECT_EQ(GetAppLoginHost()->GetCrashReportCharacter(), "Tester");
    ASSERT_TRUE(PollUntil([&] { return m_shard->CountMessages(true, 0xC8) == 1; }));
    EXPECT_EQ(GetGraphicsSettings().lastUserName, "tester");

    // The script functions answer from the login manager.
    ASSERT_NE(CorvUi::CorvelInterface::Get(), nullptr) << "the start-up made the interface";
    LuaScriptHost& script = *CorvUi::CorvelInterface::Get()->GetLuaHost();
    const char* probe = "LoginProbe = HasReceivedServerFeatures()";
    ASSERT_TRUE(script.RunString(probe, std::strlen(probe), "probe"));
    LuaVariablePath path;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "LoginProbe"));
    LuaData value;
    value.SetBoolean(false);
    ASSERT_TRUE(script.ReadAtPath(path, LuaData::kBoolean, value));
    EXPECT_TRUE(value.GetBoolean());

    // The login-server functions sit beside them and answer nothing with no list loaded.
    const char* servers =
        "ServersProbe = type(GetLoginServers) == 'function' and select('#', GetLoginServers()) == 0";
    ASSERT_TRUE(script.RunString(servers, std::strlen(servers), "probe"));
    ASSERT_TRUE(script.MakeVariablePath(0, path, "ServersProbe"));
    value.SetBoolean(false);
    ASSERT_TRUE(script.ReadAtPath(path, LuaData::kBoolean, value));
    EXPECT_TRUE(value.GetBoolean());
}

TEST_F(AppLoginTest, LoginConfirmsThatArriveInPlayAreIgnored)
{
    for (const uint32_t id : {kCharacterSettingsUpdatedEventId, LoginManager::kEventLoginDelay})
    {
        m_app.GetEventProcessor()->AddHandler(this, id, &m_events);
    }
    StartShard<RepeatingConfirmShard>(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    const QMObjectPtr player = GetObjectManager()->GetPlayer();
    ASSERT_TRUE(PollUntil([&] { return m_events.Has(LoginManager::kEventLoginDelay); }));

    // One character file read and no play-state exit, which would have saved it.
    EXPECT_EQ(std::count(m_events.ids.begin(), m_events.ids.end(), kCharacterSettingsUpdatedEventId), 1);
    EXPECT_TRUE(m_app.IsInPlayState());
    EXPECT_EQ(GetObjectManager()->GetPlayer(), player) << "the player was not made again";
    ASSERT_TRUE(PollUntil([&] { return m_shard->CountMessages(true, 0xC8) >= 1; }));
    EXPECT_EQ(m_shard->CountMessages(true, 0xC8), 1u) << "the confirm's answers went out once";
    m_app.GetEventProcessor()->RemoveHandler(kCharacterSettingsUpdatedEventId, this);
    m_app.GetEventProcessor()->RemoveHandler(LoginManager::kEventLoginDelay, this);
}

TEST_F(AppLoginTest, ALostGameConnectionReachesTheEventProcessorAndTheScript)
{
    ShardConfig config;
    config.dropAfterGameLogin = true;
    StartShard(config);
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_events.Has(kEventGameServerConnectLost); }));
    EXPECT_FALSE(m_app.IsInPlayState());
    LuaVariablePath path;
    ASSERT_NE(CorvUi::CorvelInterface::Get(), nullptr) << "the start-up made the interface";
    LuaScriptHost& script = *CorvUi::CorvelInterface::Get()->GetLuaHost();
    ASSERT_TRUE(script.MakeVariablePath(0, path, "SystemData.PlayState.isConnected"));
    bool connected = true;
    ASSERT_TRUE(script.ReadBoolean(path, connected));
    EXPECT_FALSE(connected);
}

TEST_F(AppLoginTest, LeavingTheLoginStateResetsTheScriptLists)
{
    AppLoginHost& host = *GetAppLoginHost();
    host.SetString("SystemData.Login.shardList[1].shardName", "Old");
    host.SetNumber("SystemData.Login.charList[2].charSlot", 1);
    m_app.GetStateManager()->Change(kPlayStateId);
    ASSERT_NE(AppLoginHost::GetScriptHost(), nullptr) << "the start-up made the interface";
    LuaScriptHost& script = *AppLoginHost::GetScriptHost();
    LuaVariablePath path;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "SystemData.Login.shardList[1].shardName"));
    std::string name = "unread";
    ASSERT_TRUE(script.ReadString(path, name));
    EXPECT_EQ(name, "");
    ASSERT_TRUE(script.MakeVariablePath(0, path, "SystemData.Login.charList[2].charSlot"));
    double slot = 0;
    ASSERT_TRUE(script.ReadNumber(path, slot));
    EXPECT_EQ(slot, -1);
}

TEST_F(AppLoginTest, TheLoginRoadLoadsAndSavesTheSettingsAndRecordsTheAgreement)
{
    AppLoginHost& host = *GetAppLoginHost();
    ASSERT_NE(AppLoginHost::GetScriptHost(), nullptr) << "the start-up made the interface";
    LuaScriptHost& script = *AppLoginHost::GetScriptHost();
    ASSERT_EQ(GetScriptVarHost(), &script) << "the interface's host carries the settings mirror";
    const auto run = [&](const char* code) { return script.RunString(code, std::strlen(code), "test"); };
    ASSERT_TRUE(run("Probe = SystemData.Settings.Resolution.framerateMax"));
    LuaVariablePath probe;
    ASSERT_TRUE(script.MakeVariablePath(0, probe, "Probe"));
    LuaData framerate;
    ASSERT_TRUE(script.ReadAtPath(probe, LuaData::kNumber, framerate));
    EXPECT_EQ(framerate.GetNumber(), 30);
    EXPECT_FALSE(host.IsLoginAgreementAccepted()) << "no account yet";

    StartShard(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    const std::filesystem::path folder = m_app.GetDirectory(6);
    std::ifstream userFile(folder / "UserSettings.xml", std::ios::binary);
    const std::string userText((std::istreambuf_iterator<char>(userFile)), {});
    EXPECT_NE(userText.find("selected=\"tester\""), std::string::npos)
        << "written when the login was confirmed";

    ASSERT_TRUE(run("SetAgreementAccepted()"));
    EXPECT_TRUE(host.IsLoginAgreementAccepted());

    const LoginManager* login = GetLoginManager();
    const std::string characterFile =
        GetCharacterSettingsPath(login->GetAccount(), login->GetShardName(), login->GetCharacterName());
    EXPECT_FALSE(std::filesystem::exists(characterFile)) << "a new character's file waits for the next save";
    ASSERT_TRUE(run("SystemData.Settings.GameOptions.alwaysRun = true; UserSettingsChanged()"));
    EXPECT_TRUE(GetUserSettings().gameOptions.alwaysRun);
    EXPECT_TRUE(std::filesystem::exists(characterFile));
}

TEST_F(AppLoginTest, TheLoginVariablesLiveOnTheInterfaceAndReadAsBeforeAfterLogOutAndReload)
{
    StartShard(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    ASSERT_NE(AppLoginHost::GetScriptHost(), nullptr);
    LuaScriptHost& script = *AppLoginHost::GetScriptHost();
    EXPECT_EQ(GetScriptVarHost(), &script);
    EXPECT_TRUE(script.GetRegistrationTable().IsSealed()) << "entering play seals the table";
    const auto readBoolean = [&](const char* name)
    {
        LuaVariablePath path;
        bool value = false;
        EXPECT_TRUE(script.MakeVariablePath(0, path, name));
        EXPECT_TRUE(script.ReadBoolean(path, value)) << name;
        return value;
    };
    const auto readNumber = [&](const char* name)
    {
        LuaVariablePath path;
        double value = -1;
        EXPECT_TRUE(script.MakeVariablePath(0, path, name));
        EXPECT_TRUE(script.ReadNumber(path, value)) << name;
        return value;
    };
    EXPECT_TRUE(readBoolean("SystemData.PlayState.isConnected"));
    const char* run = "SystemData.Login.numShards = 3; SystemData.Login.currentShard = 1";
    ASSERT_TRUE(script.RunString(run, std::strlen(run), "test"));
    const bool accepted = readBoolean("SystemData.Login.accepted");
    const double statusCode = readNumber("SystemData.Login.statusCode");

    m_app.GetStateManager()->Change(kLoginStateId); // logged out
    qm_interface::ReloadGameInterface();
    ASSERT_EQ(AppLoginHost::GetScriptHost(), &script) << "the same host, reloaded";
    EXPECT_EQ(readBoolean("SystemData.Login.accepted"), accepted);
    EXPECT_EQ(readNumber("SystemData.Login.statusCode"), statusCode);
    EXPECT_EQ(readNumber("SystemData.Login.numShards"), 3.0);
    EXPECT_EQ(readNumber("SystemData.Login.currentShard"), 1.0);
    const char* probe = "LoginProbe = type(HasReceivedServerFeatures) .. type(LuaGetTerrainType)";
    ASSERT_TRUE(script.RunString(probe, std::strlen(probe), "probe"));
    LuaVariablePath path;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "LoginProbe"));
    LuaData kind;
    ASSERT_TRUE(script.ReadAtPath(path, LuaData::kString, kind));
    EXPECT_EQ(kind.GetString(), "functionfunction") << "the login and world functions survive the reload";
}

TEST_F(AppLoginTest, AContextMenuRequestGoesOutAsTheGeneralMessageWithTheLow32BitsOfTheId)
{
    StartShard(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    qm_interface::SendContextMenuRequest(0x7'1234'5678ull);
    const std::vector<uint8_t> expected{0xBF, 0x00, 0x09, 0x00, 0x13, 0x12, 0x34, 0x56, 0x78};
    const auto sent = [&]
    {
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (record.game && record.bytes == expected)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(PollUntil(sent));
    LuaVariablePath path;
    LuaScriptHost& script = *AppLoginHost::GetScriptHost();
    ASSERT_TRUE(script.MakeVariablePath(0, path, "WindowData.ContextMenu.objectId"));
    double objectId = 0;
    ASSERT_TRUE(script.ReadNumber(path, objectId));
    EXPECT_EQ(objectId, 0x12345678);
}

TEST_F(AppLoginTest, TheWorldManagerTellsTheShardTheHouseContentsSettingOnEntryAndAfterAChange)
{
    StartShard(ShardConfig{});
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    const auto sentTimes = [&](uint8_t shown)
    {
        size_t count = 0;
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (record.game && record.bytes == std::vector<uint8_t>{0xFB, shown})
                ++count;
        }
        return count;
    };
    // The play state's frame runs the world manager's update; here the test runs it.
    QMWorldManager* const world = GetWorldManager();
    ASSERT_NE(world, nullptr);
    world->Update();
    ASSERT_TRUE(PollUntil([&] { return sentTimes(0) == 1; }));
    world->Update();

    LuaScriptHost& script = *AppLoginHost::GetScriptHost();
    const char* change = "SystemData.Settings.Optimization.bDisplayAllHouseContents = true";
    ASSERT_TRUE(script.RunString(change, std::strlen(change), "probe"));
    ApplySettingsFromScript();
    world->Update();
    EXPECT_TRUE(PollUntil([&] { return sentTimes(1) == 1; }));
    EXPECT_EQ(m_shard->CountMessages(true, 0xFB), 2u);
}

TEST_F(AppLoginTest, TheStartedInterfaceServesTheSettingsTheInputAndTheGameSystems)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    ASSERT_NE(ui, nullptr);
    LuaScriptHost& script = *ui->GetLuaHost();
    GetService<ISettingsUiHost>().SetGenericGumpScale(1.25f);
    EXPECT_EQ(ui->GetGenericGumpScale(), 1.25f);
    CorvUi::TextLog& chat = ui->CreateTextLog("Chat", 100);
    chat.ClearFileSettingsChanged();
    GetService<ISettingsUiHost>().SetChatLogToFile(true);
    EXPECT_TRUE(chat.GetFileOutput());
    EXPECT_TRUE(chat.GetFileSettingsChanged());
    GetService<ISettingsUiHost>().SetChatLogToFile(false);
    EXPECT_FALSE(chat.GetFileOutput());

    // A reload rebuilds the generic gumps: a disposable one is answered and closed.
    qm_gumps::GenericGump::Open(0, 0, {}, {}, 0, 0, 4321);
    GetService<ISettingsInterface>().RefreshInterfaceSettings();
    EXPECT_EQ(qm_gumps::FindGenericGumpByGumpId(4321), nullptr) << "reloaded";

    ASSERT_NE(input::GetGameInterfaceInput(), nullptr);
    EXPECT_EQ(input::GetGameInterfaceInput()->GetInterfaceKey(), qm_interface::GetInterfaceOwnerTag());

    const char* code =
        "Entitled = HasEntitlement(0); SkillButton = ReturnWindowData.SkillSystem.SkillButtonState";
    ASSERT_TRUE(script.RunString(code, std::strlen(code), "test"));
    LuaVariablePath path;
    LuaData entitled;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "Entitled"));
    ASSERT_TRUE(script.ReadAtPath(path, LuaData::kBoolean, entitled));
    EXPECT_TRUE(entitled.GetBoolean()) << "no requirement is always met";
    LuaData button;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "SkillButton"));
    ASSERT_TRUE(script.ReadAtPath(path, LuaData::kNumber, button));
    EXPECT_EQ(button.GetNumber(), 0.0);
}

TEST_F(AppLoginTest, ACharacterMadeOnTheCreationScreenIsCreatedAndPlayed)
{
    ShardConfig config;
    config.characters = {ShardConfig::Character{"", ""}}; // one empty slot
    StartShard(config);
    GetLoginManager()->SetUiLogin(true);
    LoginUnattended();
    ASSERT_TRUE(PollUntil([&] { return !GetLoginManager()->GetShards().empty(); }));
    GetLoginManager()->SendSelectedShard(GetLoginManager()->GetShards().front().number);
    ASSERT_TRUE(PollUntil([&] { return !GetLoginManager()->GetCharacters().empty(); }));
    EXPECT_EQ(GetCharacterCreationData().GetFreeSlot(), 0);

    // What the creation screen leaves in its table before it raises the player event.
    LuaScriptHost& script = *CorvUi::CorvelInterface::Get()->GetLuaHost();
    const std::string prefix = "WindowData.CharacterCreation.Current.";
    LuaVariablePath path;
    ASSERT_TRUE(script.MakeVariablePath(0, path, (prefix + "name").c_str()));
    ASSERT_TRUE(script.RegisterString(path, 0, "Tamsin"));
    const std::pair<const char*, double> numbers[] = {
        {"gender", 1}, {"race", 2}, {"strength", 45}, {"dexterity", 25}, {"intelligence", 20}};
    for (const auto& [field, value] : numbers)
    {
        ASSERT_TRUE(script.MakeVariablePath(0, path, (prefix + field).c_str()));
        ASSERT_TRUE(script.RegisterNumber(path, 0, value));
    }
    DispatchApplicationEvent(0x1001E);

    ASSERT_TRUE(PollUntil([&] { return m_app.IsInPlayState(); }));
    EXPECT_EQ(m_shard->CountMessages(true, 0x8D), 1u);
    EXPECT_EQ(GetLoginManager()->GetCharacterName(), "Tamsin");
    const QMObjectPtr player = GetObjectManager()->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetType(), kMobileTypeBase + 606) << "the body of race 2, gender 1";
    m_shard->Stop();
    ASSERT_FALSE(m_shard->GetConfig().characters.empty());
    EXPECT_EQ(m_shard->GetConfig().characters[0].name, "Tamsin") << "stored in the free slot";
    GetCharacterCreationData().Reset();
}
