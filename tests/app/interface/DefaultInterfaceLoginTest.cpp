// The default interface end to end: the login screen as it is first drawn, and a user who logs
// in, picks the shard and the character with the mouse and the keyboard and reaches the game,
// where the status bar shows the shard's hit points.
#include "DefaultInterfaceFixture.h"

#include "engine/core/NiShaderFactory.h"
#include "render/shaderlib/UiShader.h"
#include "ui/render/UiRenderer.h"

namespace defaultui
{
namespace
{
TEST_F(DefaultInterfaceTest, TheUserLogsInPicksShardAndCharacterAndTheStatusBarShowsTheHitPoints)
{
    StartShard();
    qm::test::Image first;
    bool read = false;
    std::vector<Step> steps = {
        {"the first login frame", [] { return Showing("LoginWindowAccount"); },
         [&] { read = ReadFrame(first); }},
    };
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the status bar with the shard's hit points",
                     []
                     { return Showing("StatusWindow") && LabelText("StatusWindowHealthText") == u"80 / 80"; },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_TRUE(shard->WaitForMessage(false, 0x80, 0)) << "the login went out";
    ASSERT_TRUE(read);
    EXPECT_EQ(first.width, 800u);
    EXPECT_EQ(first.height, 600u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "login_screen", first));
    EXPECT_TRUE(UiLogExists());
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// The interface draws with its own shader, made from the sources in the client's data folder: the
// shader the factory holds has been given the 800 x 600 target's pixel-to-clip scale by a draw.
TEST_F(DefaultInterfaceTest, TheLoginScreenIsDrawnWithTheInterfacesOwnShader)
{
    StartShard();
    bool made = false;
    float params[4] = {};
    std::vector<Step> steps = {
        {"the first login frame", [] { return Showing("LoginWindowAccount"); },
         [&]
         {
             auto* shader = dynamic_cast<UiShader*>(
                 NiShaderFactory::GetInstance()->RetrieveShader(CorvUi::Renderer::kShaderName, 0, false));
             made = shader != nullptr;
             const float* drawn = made ? shader->GetScreenParams() : nullptr;
             if (drawn != nullptr)
                 std::copy(drawn, drawn + 4, params);
         }},
    };
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    ASSERT_TRUE(made) << "no \"UiShader\" could be made from the client's data folder";
    EXPECT_FLOAT_EQ(params[0], 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(params[1], 2.0f / 600.0f);
    EXPECT_FLOAT_EQ(params[2], 1.0f / 800.0f);
    EXPECT_FLOAT_EQ(params[3], 1.0f / 600.0f);
}

TEST_F(DefaultInterfaceTest, TheKeyboardAloneLogsInTabMovesToThePasswordAndEnterLogsIn)
{
    StartShard();
    std::vector<Step> steps = {
        {"the account box holding the focus",
         [] { return Showing("LoginWindowAccount") && Ui()->GetFocusWindow() == Find("LoginWindowAccount"); },
         [] { Type("tester"); }},
        {"the account typed", [] { return true; }, [] { Key(kKeyTab); }},
        {"the password box holding the focus",
         [] { return Ui()->GetFocusWindow() == Find("LoginWindowPassword"); }, [] { Type("secret"); }},
        {"the password typed", [] { return true; }, [] { Key(kKeyEnter); }},
        {"the shard list", [] { return Showing("ShardWindowShard1"); }, nullptr},
    };
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
