// The login road's Lua functions driven from scripts: argument checks, refusals in play, the
// info-log lines, the character-slot range, shard pings, the build version and the agreement
// file.
#include "InterfaceTestShell.h"

#include "game_ui/interface/LoginLuaFunctions.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginSettings.h"
#include "net/login/PingManager.h"
#include "tests/net/login/LoginTestHost.h"

#include <tinyxml.h>

#include <sys/stat.h>

namespace InterfaceLifeTest
{
namespace
{
class LoginFunctions : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        shell.userFolder = (shell.folder / "user").string();
        ServiceSlot<ILoginSettings>::Install(&settings);
        CreateLoginManager();
        CreatePingManager(0);
        qm_interface::InitializeInterface();
        host.logs.clear();
    }
    void TearDown() override
    {
        DestroyPingManager();
        DestroyLoginManager();
        ServiceSlot<ILoginSettings>::Install(nullptr);
        InterfaceLife::TearDown();
    }
    // Runs the code under pcall; the error text, empty when it ran through.
    std::string RunProtected(const std::string& code)
    {
        const std::string wrapped = "local ok, message = pcall(function() " + code +
                                    " end) LastError = ok and '' or tostring(message)";
        EXPECT_TRUE(Run(wrapped.c_str()));
        return std::string(Read("LastError", LuaData::kString).GetString());
    }
    double Number(const char* name) { return Read(name, LuaData::kNumber).GetNumber(); }

    LoginTestHost host;
    LoginSettingsValues settings;
};

TEST_F(LoginFunctions, ShardAndSlotNumbersAreTruncatedTowardZero)
{
    GetLoginManager()->StoreCharacterList({{"Ann", "pw", true}, {"Bea", "pw", true}});
    settings.lastCharacter = 7;
    EXPECT_EQ(RunProtected("SelectShard(2.9)"), "");
    EXPECT_EQ(RunProtected("SelectCharacter(-0.5)"), "");
    EXPECT_EQ(host.logs, (std::vector<std::string>{
                             "LuaSelectShard: requesting shard 2\n",
                             "LoginManager::SendSelectedShard: Sending request to connect to shardNum 2\n",
                             "LuaSelectCharacter: requesting character slot 0\n"}));
    EXPECT_EQ(GetLoginManager()->GetCharacterName(), "Ann");
    EXPECT_EQ(settings.lastCharacter, 0) << "lastCharacterSelected";
}

TEST_F(LoginFunctions, SlotsOutsideTheCharacterListAreIgnored)
{
    GetLoginManager()->StoreCharacterList({{"Ann", "pw", true}});
    settings.lastCharacter = 7;
    for (const char* call : {"SelectCharacter(1)", "SelectCharacter(-1)", "SelectCharacter(1e12)"})
    {
        EXPECT_EQ(RunProtected(call), "") << call;
        EXPECT_EQ(GetLoginManager()->GetCharacterName(), "Name") << call << ": nothing was played";
        EXPECT_EQ(settings.lastCharacter, 7) << call;
    }
    EXPECT_EQ(RunProtected("DeleteCharacter(3)"), "");
    EXPECT_EQ(host.logs.back(), "LuaDeleteCharacter: Deleteing character slot 3\n");
}

TEST_F(LoginFunctions, InPlayTryLoginDeleteCharacterAndUndoLoginDoNothing)
{
    GetLoginManager()->StoreCharacterList({{"Ann", "pw", true}});
    shell.playing = true;
    EXPECT_EQ(RunProtected("TryLogin('ann', 'secret')"), "");
    EXPECT_EQ(RunProtected("DeleteCharacter(0)"), "");
    EXPECT_EQ(RunProtected("UndoLogin()"), "");
    EXPECT_TRUE(host.logs.empty());
    EXPECT_FALSE(GetLoginManager()->IsLoginInProgress());
    EXPECT_EQ(GetLoginManager()->GetAccount(), "");
    EXPECT_EQ(recorder.Count("SetDefaultWindowTitle"), 0);

    // The shard choice is not refused in play.
    EXPECT_EQ(RunProtected("SelectShard(4)"), "");
    EXPECT_EQ(host.logs, (std::vector<std::string>{
                             "LuaSelectShard: requesting shard 4\n",
                             "LoginManager::SendSelectedShard: Sending request to connect to shardNum 4\n"}));
}

TEST_F(LoginFunctions, TryLoginLogsTheAccountAndStartsTheLogin)
{
    host.goInternal = true;
    settings.endpoints.internalPort = 1; // nothing listens: the connect fails later
    EXPECT_EQ(RunProtected("TryLogin('ann', 'secret')"), "");
    ASSERT_FALSE(host.logs.empty());
    EXPECT_EQ(host.logs.front(), "LuaTryLogin: logging in account \"ann\"\n");
    EXPECT_EQ(GetLoginManager()->GetAccount(), "ann");
    EXPECT_TRUE(GetLoginManager()->IsUiLogin());
}

struct BadCall
{
    const char* code;
    const char* function;
};

class LoginFunctionArguments : public LoginFunctions, public ::testing::WithParamInterface<BadCall>
{
};

TEST_P(LoginFunctionArguments, AMissingOrMistypedArgumentRaisesTheErrorAndDoesNothing)
{
    GetLoginManager()->StoreCharacterList({{"Ann", "pw", true}});
    const std::string error = RunProtected(GetParam().code);
    EXPECT_NE(error.find(std::string("Invalid Parameters to:  ") + GetParam().function), std::string::npos)
        << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << "no argument value is printed";
    EXPECT_TRUE(host.logs.empty());
    EXPECT_EQ(GetLoginManager()->GetAccount(), "");
    EXPECT_EQ(GetLoginManager()->GetCharacterName(), "Name");
}

INSTANTIATE_TEST_SUITE_P(Calls, LoginFunctionArguments,
                         ::testing::Values(BadCall{"TryLogin('hunter2')", "TryLogin"},
                                           BadCall{"TryLogin('ann', {})", "TryLogin"},
                                           BadCall{"SelectShard()", "SelectShard"},
                                           BadCall{"SelectShard('two')", "SelectShard"},
                                           BadCall{"SelectShard(1, 2)", "SelectShard"},
                                           BadCall{"SelectCharacter('hunter2')", "SelectCharacter"},
                                           BadCall{"DeleteCharacter()", "DeleteCharacter"},
                                           BadCall{"GetShardPingInfo()", "GetShardPingInfo"}));

TEST_F(LoginFunctions, UndoLoginClosesTheLoginAndTheConnectedPingAndResetsTheTitle)
{
    GetPingManager()->SetSingleTarget(true);
    EXPECT_EQ(RunProtected("UndoLogin()"), "");
    EXPECT_FALSE(GetPingManager()->IsSingleTarget());
    EXPECT_EQ(recorder.Count("SetDefaultWindowTitle"), 1);
    EXPECT_FALSE(GetLoginManager()->IsLoginInProgress());
}

TEST_F(LoginFunctions, ExitGameClearsTheRunFlagAndIsLoginBeforeFollowsTheConfirmation)
{
    EXPECT_EQ(RunProtected("ExitGame()"), "");
    EXPECT_EQ(recorder.Count("ClearRunFlag"), 1);
    ASSERT_TRUE(Run("Before = tostring(IsLoginBefore())"));
    EXPECT_EQ(Read("Before", LuaData::kString).GetString(), "false");
}

struct PingCase
{
    uint32_t sent;
    uint32_t answered;
    uint32_t average;
    int results;
    double loss;
};

class ShardPings : public LoginFunctions, public ::testing::WithParamInterface<PingCase>
{
};

TEST_P(ShardPings, TheConnectedTrackerAnswersWithItsTimeAndLoss)
{
    const PingCase& c = GetParam();
    PingManager& pings = *GetPingManager();
    pings.AddTarget(0x7F000001);
    PingManager::TrackerPtr tracker = pings.GetTracker(0x7F000001);
    tracker->sent = c.sent;
    tracker->received = c.answered;
    tracker->average = c.average;
    pings.SetSingleTarget(true);
    ASSERT_TRUE(Run("Count = select('#', GetShardPingInfo(99)) Time, Loss = GetShardPingInfo(99)"));
    EXPECT_EQ(Number("Count"), c.results);
    if (c.results == 2)
    {
        EXPECT_EQ(Number("Time"), c.average);
        EXPECT_EQ(Number("Loss"), c.loss);
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, ShardPings,
                         ::testing::Values(PingCase{4, 3, 120, 2, 25.0}, PingCase{3, 2, 80, 2, 33.0},
                                           PingCase{5, 5, 40, 2, 0.0}, PingCase{0, 0, 0, 0, 0.0},
                                           PingCase{2, 3, 10, 2, 0.0}));

TEST_F(LoginFunctions, WithoutAConnectedTrackerAnUnknownShardHasNoPingInfo)
{
    GetPingManager()->AddTarget(0x7F000001);
    GetPingManager()->GetTracker(0x7F000001)->sent = 4;
    ASSERT_TRUE(Run("Count = select('#', GetShardPingInfo(3))"));
    EXPECT_EQ(Number("Count"), 0.0);
}

TEST_F(LoginFunctions, TheBuildVersionFallsBackToZeroZeroOneOne)
{
    ASSERT_TRUE(Run("A, B, C, D = GetBuildVersion()"));
    EXPECT_EQ((std::vector<double>{Number("A"), Number("B"), Number("C"), Number("D")}),
              (std::vector<double>{0, 0, 1, 1}));
    shell.hasVersion = true;
    shell.version[0] = 7;
    shell.version[1] = 2;
    shell.version[2] = 40;
    shell.version[3] = 3;
    ASSERT_TRUE(Run("A, B, C, D = GetBuildVersion()"));
    EXPECT_EQ((std::vector<double>{Number("A"), Number("B"), Number("C"), Number("D")}),
              (std::vector<double>{7, 2, 40, 3}));
}

TEST_F(LoginFunctions, WithoutAnAccountNoAgreementIsWritten)
{
    EXPECT_EQ(RunProtected("SetAgreementAccepted()"), "");
    EXPECT_FALSE(std::filesystem::exists(shell.userFolder));
}

TEST_F(LoginFunctions, TheAgreementGoesToTheAccountsOwnFolderWithItsStamp)
{
    // An account name that would climb out of the user folder stays one plain folder inside it.
    GetLoginManager()->SetCredentials("../Ann/x", "pw");
    EXPECT_EQ(RunProtected("SetAgreementAccepted()"), "");
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(shell.userFolder))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(folders[0]));
    EXPECT_FALSE(std::filesystem::exists(shell.folder / "Ann"));

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile((folders[0] / "agreement.xml").string().c_str()));
    const TiXmlDeclaration* declaration = document.FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "UTF-8");
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "Login");
    const TiXmlElement* agreement = root->FirstChildElement("LoginAgreement");
    ASSERT_NE(agreement, nullptr);
    ASSERT_NE(agreement->Attribute("lastAgreementStamp"), nullptr);
    EXPECT_STREQ(agreement->Attribute("lastAgreementStamp"), "1470235741");
}

TEST_F(LoginFunctions, TheLoginServerListFunctionsComeFromTheLoginLayer)
{
    ASSERT_TRUE(Run("G, S = type(GetLoginServers), type(SetLoginServer)"));
    EXPECT_EQ(Read("G", LuaData::kString).GetString(), "function");
    EXPECT_EQ(Read("S", LuaData::kString).GetString(), "function");
}
} // namespace
} // namespace InterfaceLifeTest
