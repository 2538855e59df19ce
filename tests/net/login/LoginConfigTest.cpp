// Login-server list: reading both files, the choices of a login info record and the two Lua
// functions, with passwords kept out of logs and scripts.
#include "net/login/LoginConfig.h"
#include "net/login/LoginHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class RecordingHost : public ILoginHost
{
public:
    std::vector<std::string> lines;
    bool inPlay = false;
    void WriteLog(const char* line) override { lines.push_back(line); }
    bool IsInPlayState() override { return inPlay; }
};

class LoginConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { ServiceSlot<ILoginHost>::Install(&m_host); }
    void TearDown() override
    {
        ServiceSlot<ILoginHost>::Install(nullptr);
        SetLoginConfig(nullptr);
    }

    RecordingHost m_host;
};

constexpr const char* kServers = R"(<LoginConfig>
  <LoginServer title="Alpha" name="127.0.0.1" port="7775"/>
  <LoginServer title="Beta" name="127.0.0.2" port="70000" standalone="YES"/>
  <LoginServer title="NoPort" name="127.0.0.3"/>
  <LoginServer title="Gamma" name="127.0.0.4" port="2593" standalone="on"/>
  <LoginCredential title="Main" server="Alpha" account="wanderer" password="hunter2"/>
  <LoginCredential title="Lost" server="Nowhere" account="ghost" password="boo"/>
  <Login title="First" credential="Main" character="Mirelle"/>
  <Login title="Second" credential="Lost" character="Orrin"/>
</LoginConfig>)";
} // namespace

TEST_F(LoginConfigTest, ServersReadWithTheirDefaults)
{
    LoginConfig config;
    ASSERT_TRUE(config.ParseText(kServers));
    const auto& servers = config.GetServers();
    ASSERT_EQ(servers.size(), 4u);
    EXPECT_EQ(servers.at("NoPort").port, 0);
    EXPECT_EQ(servers.at("Beta").port, 4464) << "70000 keeps its low 16 bits";
    EXPECT_TRUE(servers.at("Beta").standalone) << "YES";
    EXPECT_FALSE(servers.at("Gamma").standalone) << "on";
    EXPECT_EQ(config.GetLogins().size(), 2u);
    EXPECT_EQ(config.GetLogins()[0].character, "Mirelle");
}

TEST_F(LoginConfigTest, StandaloneWords)
{
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{{"true", true},
                                                                                  {"TRUE", true},
                                                                                  {"Yes", true},
                                                                                  {"1", true},
                                                                                  {"no", false},
                                                                                  {"0", false},
                                                                                  {"false", false},
                                                                                  {"on", false},
                                                                                  {"", false},
                                                                                  {"11", false}})
    {
        LoginConfig config;
        ASSERT_TRUE(config.ParseText("<LoginConfig><LoginServer title=\"t\" standalone=\"" + text +
                                     "\"/></LoginConfig>"));
        EXPECT_EQ(config.GetServers().at("t").standalone, expected) << text;
    }
}

TEST_F(LoginConfigTest, ConfigElementFirstOrOneLevelDown)
{
    LoginConfig direct;
    EXPECT_TRUE(direct.ParseText("<Root><LoginConfig><LoginServer title=\"A\"/></LoginConfig></Root>"));
    EXPECT_EQ(direct.GetServers().size(), 1u);

    LoginConfig nested;
    EXPECT_TRUE(nested.ParseText(
        "<Root><Inner><LoginConfig><LoginServer title=\"A\"/></LoginConfig></Inner></Root>"));
    EXPECT_TRUE(nested.GetServers().empty()) << "two levels down is not looked at";

    LoginConfig nothing;
    EXPECT_FALSE(nothing.ParseText("<!-- only a comment -->"));
    EXPECT_FALSE(nothing.ParseText("<LoginConfig><unclosed></LoginConfig>"));
    EXPECT_TRUE(nothing.ParseText("<Other/>"));
    EXPECT_TRUE(nothing.GetServers().empty());
}

TEST_F(LoginConfigTest, InvalidEntriesAreRefusedAndLogged)
{
    LoginConfig config;
    ASSERT_TRUE(config.ParseText(kServers));
    EXPECT_FALSE(config.SetLoginServerByTitle("NoPort"));
    ASSERT_EQ(m_host.lines.size(), 1u);
    EXPECT_EQ(m_host.lines[0], "LoginConfig::SetInfoForLogin: Error: loginserver entry found is not valid\n");
    EXPECT_EQ(config.GetInfo().port, 0);

    m_host.lines.clear();
    EXPECT_FALSE(config.SetLoginServerByTitle("Unknown"));
    EXPECT_TRUE(m_host.lines.empty()) << "an unknown title logs nothing";

    EXPECT_TRUE(config.SetLoginServerByTitle("Beta"));
    EXPECT_EQ(config.GetInfo().address, 0x7F000002u);
    EXPECT_EQ(config.GetInfo().port, 4464);
    EXPECT_TRUE(config.GetInfo().standalone);
    ASSERT_EQ(m_host.lines.size(), 1u);
    EXPECT_EQ(
        m_host.lines[0],
        "LoginConfig::SetInfoForLogin: Setting Login info for normal login, via 127.0.0.2 port 4464 \n");
}

TEST_F(LoginConfigTest, ByKindTakesTheFirstMatchingServer)
{
    LoginConfig config;
    ASSERT_TRUE(config.ParseText(kServers));
    EXPECT_TRUE(config.SetLoginServerByKind(false, true));
    EXPECT_EQ(config.GetInfo().port, 4464) << "Beta is the one standalone server";
    EXPECT_TRUE(config.SetLoginServerByKind(true, false));
    EXPECT_EQ(config.GetInfo().port, 7775) << "Alpha comes first";
    EXPECT_FALSE(config.SetLoginServerByKind(false, false));
    EXPECT_EQ(config.GetInfo().port, 7775) << "a failed choice keeps the info";
}

TEST_F(LoginConfigTest, SavedLoginsAndTheirCredentials)
{
    LoginConfig config;
    ASSERT_TRUE(config.ParseText(kServers));
    EXPECT_TRUE(config.SelectLogin(0));
    EXPECT_EQ(config.GetInfo().account, "wanderer");
    EXPECT_EQ(config.GetInfo().password, "hunter2");
    EXPECT_EQ(config.GetInfo().port, 7775);
    EXPECT_FALSE(config.SelectLastLogin()) << "its credential names a missing server";
    EXPECT_EQ(config.GetInfo().account, "wanderer") << "left as it was";
    EXPECT_FALSE(config.SelectLogin(2));
    for (const std::string& line : m_host.lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
    LoginConfig empty;
    EXPECT_FALSE(empty.SelectLastLogin());
}

TEST_F(LoginConfigTest, UserFileOverridesTitleByTitleAndKeepsAllLogins)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_login_config_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "loginserversdefault.xml")
        << R"(<LoginConfig><LoginServer title="Alpha" name="127.0.0.1" port="1"/><Login title="d"/></LoginConfig>)";
    std::ofstream(folder / "LoginServersUser.XML")
        << R"(<LoginConfig><LoginServer title="Alpha" name="127.0.0.9" port="2"/><Login title="u"/></LoginConfig>)";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    LoginConfig config;
    config.Load();
    std::filesystem::current_path(before);
    ASSERT_EQ(config.GetServerTitles(), std::vector<std::string>{"Alpha"}) << "listed once";
    EXPECT_EQ(config.GetServers().at("Alpha").port, 2);
    ASSERT_EQ(config.GetLogins().size(), 2u);
    EXPECT_EQ(config.GetLogins()[0].title, "d");
    EXPECT_FALSE(config.LoadFile("missing.xml"));
    std::filesystem::remove_all(folder);
}

#include "script/LuaScriptHost.h"

#include <cstring>
#include <lua.h>

namespace
{
// Runs a chunk (a refused call may stop it) and reads one global number, -1 when unset.
double RunAndRead(LuaScriptHost& host, const char* script, const char* variable)
{
    host.RunString(script, std::strlen(script), "test");
    lua_State* state = host.GetState();
    lua_getglobal(state, variable);
    const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1;
    lua_pop(state, 1);
    return value;
}
} // namespace

TEST_F(LoginConfigTest, LuaFunctionsListTitlesAndChooseOutsideThePlayState)
{
    LuaScriptHost host;
    RegisterLoginConfigFunctions(host);
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(RunAndRead(host, "answers = select('#', GetLoginServers())", "answers"), 0.0)
        << "no configuration";
    EXPECT_EQ(RunAndRead(host, "SetLoginServer('Alpha') done = 1", "done"), 1.0);

    auto* config = new LoginConfig();
    ASSERT_TRUE(config->ParseText(kServers));
    SetLoginConfig(config);
    EXPECT_EQ(RunAndRead(host,
                         "local t = GetLoginServers() listed = #t "
                         "ordered = (t[1] == 'Alpha' and t[2] == 'Beta' and t[4] == 'NoPort') and 1 or 0",
                         "listed"),
              4.0);
    EXPECT_EQ(RunAndRead(host, "x = ordered", "x"), 1.0);

    RunAndRead(host, "SetLoginServer('Alpha', 'Beta')", "d1");
    EXPECT_EQ(config->GetInfo().port, 0) << "two arguments";
    m_host.inPlay = true;
    RunAndRead(host, "SetLoginServer('Alpha') d2 = 1", "d2");
    EXPECT_EQ(config->GetInfo().port, 0) << "in play";
    m_host.inPlay = false;
    RunAndRead(host, "SetLoginServer('Unknown') d3 = 1", "d3");
    EXPECT_EQ(config->GetInfo().port, 0);
    RunAndRead(host, "SetLoginServer('Alpha') d4 = 1", "d4");
    EXPECT_EQ(config->GetInfo().port, 7775);
    EXPECT_EQ(config->GetInfo().password, "") << "choosing a server never hands out a password";
}
