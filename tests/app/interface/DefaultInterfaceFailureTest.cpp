// The default interface's message box and the way back to the login screen: a wrong password,
// a game connection the shard drops, and the menu bar's log-out.
#include "DefaultInterfaceFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace defaultui
{
namespace
{
// A loopback port that nothing listens on: bound once to learn a free number, then closed.
uint16_t ClosedLoopbackPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(socket);
    return ntohs(address.sin_port);
}

class DefaultInterfaceLoginRetryTest : public DefaultInterfaceTest
{
protected:
    // After OK of the message box: the password box clicked, the password typed and Enter
    // pressed, as a user tries again.
    static std::vector<Step> RetrySteps(const char* password)
    {
        return {
            {"the password box again",
             [] { return !Showing("MessageBoxWindow") && Showing("LoginWindowPassword"); },
             [] { Click("LoginWindowPassword"); }},
            {"the password typed again", [] { return true; }, [password] { Type(password); }},
            {"Enter", [] { return true; }, [] { Key(kKeyEnter); }},
        };
    }

    static Step OkOn(const std::u16string& text)
    {
        return {"the message box: " + std::string(text.begin(), text.end()),
                [text] { return MessageBoxReads(text); }, [] { Click("MessageBoxWindowOk"); }};
    }

    static Step ShardList()
    {
        return {"the shard list", [] { return Showing("ShardWindowShard1"); }, nullptr};
    }
};
TEST_F(DefaultInterfaceTest, AWrongPasswordShowsTheReasonAndOkReturnsToTheLoginScreen)
{
    StartShard();
    std::vector<Step> steps = LogInSteps("tester", "wrong");
    steps.push_back({"the message box with the reason",
                     []
                     { return MessageBoxReads(u"Login failed. The account name or password is incorrect."); },
                     [] { Click("MessageBoxWindowOk"); }});
    steps.push_back({"the login screen again",
                     [] { return !Showing("MessageBoxWindow") && Showing("LoginWindowAccount"); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(shard->CountMessages(false, 0x80), 1u) << "one login went out";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, ADroppedGameConnectionShowsTheLostConnectionBoxAndOkReturnsToTheLogin)
{
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the game screen", [] { return Showing("StatusWindow"); }, [this] { shard->DropConnections(); }});
    steps.push_back({"the lost-connection box",
                     [] { return MessageBoxReads(u"The connection to the shard was lost."); },
                     [] { Click("MessageBoxWindowOk"); }});
    steps.push_back({"the login screen again",
                     [this]
                     { return !InPlayState() && Showing("LoginWindowAccount") && !Showing("StatusWindow"); },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, LogOutFromTheMenuBarReturnsToTheLoginScreenWhereTheUserLogsInAgain)
{
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarLogOut"); }, [] { Click("MenuBarLogOut"); }});
    steps.push_back({"the login screen again",
                     [this]
                     { return !InPlayState() && Showing("LoginWindowAccount") && !Showing("MenuBarWindow"); },
                     nullptr});
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the status bar again", [] { return Showing("StatusWindow"); }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    EXPECT_EQ(shard->CountMessages(false, 0x80), 2u) << "two logins went out";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// A refused password leaves the login under way until the login screen is back; each new try
// from there goes out to the shard, the third with the right password reaches the shard list.
TEST_F(DefaultInterfaceLoginRetryTest, TwoWrongPasswordsAndThenTheRightOneByEnterReachTheShardList)
{
    StartShard();
    const std::u16string failed = u"Login failed. The account name or password is incorrect.";
    std::vector<Step> steps = LogInSteps("tester", "wrong");
    steps.push_back(OkOn(failed));
    steps = Join(steps, RetrySteps("wrong again"));
    steps.push_back(OkOn(failed));
    steps = Join(steps, RetrySteps("secret"));
    steps.push_back(ShardList());
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    EXPECT_EQ(shard->CountMessages(false, 0x80), 3u) << "each try went out";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// A login server that refused the connection, and one that went away at the shard list: after
// OK the next try connects.
TEST_F(DefaultInterfaceLoginRetryTest, AfterARefusedConnectionAndALostOneTheNextTryConnects)
{
    StartShard();
    const uint16_t shardPort = GetUserSettings().loginEndpoints.internalPort;
    GetUserSettings().loginEndpoints.internalPort = ClosedLoopbackPort();
    std::vector<Step> steps = LogInSteps("tester", "secret");
    steps.push_back({"the refusal", [] { return MessageBoxReads(u"Could not connect to the login server."); },
                     [shardPort]
                     {
                         GetUserSettings().loginEndpoints.internalPort = shardPort;
                         Click("MessageBoxWindowOk");
                     }});
    steps = Join(steps, RetrySteps("secret"));
    steps.push_back({"the shard list", [] { return Showing("ShardWindowShard1"); },
                     [this] { shard->DropConnections(); }});
    steps.push_back(OkOn(u"The connection to the login server was lost."));
    steps = Join(steps, RetrySteps("secret"));
    steps = Join(steps, EnterWorldSteps());
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    EXPECT_EQ(shard->CountMessages(false, 0x80), 2u) << "the two tries that reached the shard";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
