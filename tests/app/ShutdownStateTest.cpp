// The shutdown state on its own: the login-server configuration the login code made is destroyed,
// and a second pass over nothing left finds every step's system absent.
#include "app/shell/ShutdownState.h"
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
} // namespace
