// The shutdown state on its own: the login-server configuration the login code made is destroyed,
// the macro list is emptied, and a second pass over nothing left finds every step's system absent.
#include "app/shell/ShutdownState.h"
#include "game_ui/actions/MacroSystem.h"
#include "net/login/LoginConfig.h"

#include <gtest/gtest.h>

namespace
{
TEST(ShutdownStateTest, TheLoginServerConfigurationIsDestroyed)
{
    auto* config = new LoginConfig();
    ASSERT_TRUE(config->ParseText(R"(<LoginConfig>
  <LoginServer title="Alpha" name="127.0.0.1" port="7775"/>
  <LoginCredential title="Main" server="Alpha" account="wanderer" password="hunter2"/>
</LoginConfig>)"));
    SetLoginConfig(config);
    ASSERT_EQ(GetLoginConfig(), config);

    ShutdownState shutdown;
    shutdown.Enter(nullptr);
    EXPECT_EQ(GetLoginConfig(), nullptr);

    // Nothing is left to destroy: every step skips its absent system.
    shutdown.Enter(nullptr);
    EXPECT_EQ(GetLoginConfig(), nullptr);
}

TEST(ShutdownStateTest, TheMacroListIsEmptied)
{
    qm_actions::MacroSystem& macros = qm_actions::CreateMacroSystem();
    macros.AddMacro();
    macros.AddMacro();
    ShutdownState().Enter(nullptr);
    // Without the interface's own parts installed the list outlives the interface's shutdown.
    ASSERT_EQ(qm_actions::GetMacroSystem(), &macros);
    EXPECT_EQ(macros.GetNumMacros(), 0u);
    qm_actions::DestroyMacroSystem();
}
} // namespace
