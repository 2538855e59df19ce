// The default interface's message box and the way back to the login screen: a wrong password,
// a game connection the shard drops, and the menu bar's log-out.
#include "DefaultInterfaceFixture.h"

namespace defaultui
{
namespace
{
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
} // namespace
} // namespace defaultui
