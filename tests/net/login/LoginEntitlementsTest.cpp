// The account features of 0xB9 go to the installed receiver; without one they are dropped.
#include "net/buffers/BasicNetBuffer.h"
#include "net/login/LoginManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

uint32_t g_received = 0;
int g_calls = 0;

void ReceiveEntitlements(uint32_t mask)
{
    g_received = mask;
    ++g_calls;
}

QMNetMessageReceivePtr Entitlements(const std::vector<uint8_t>& bytes)
{
    auto buffer = std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, 0xB9);
}

TEST(LoginEntitlementsTest, TheFeaturesReachTheReceiver)
{
    LoginManager manager;
    g_calls = 0;
    manager.Receive_ENTITLEMENTS(Entitlements({0xB9, 0x00, 0x00, 0x80, 0x04}));
    EXPECT_EQ(g_calls, 0);

    manager.SetEntitlementsReceiver(&ReceiveEntitlements);
    manager.Receive_ENTITLEMENTS(Entitlements({0xB9, 0x00, 0x00, 0x80, 0x04}));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_received, 0x8004u);
    // A short message gives no feature.
    manager.Receive_ENTITLEMENTS(Entitlements({0xB9, 0x00}));
    EXPECT_EQ(g_received, 0u);
}

} // namespace
