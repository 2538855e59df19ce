// The world art mode over loopback: the test shard sends 0xBC with mode 1 when the player enters
// the world, and the viewer bound on the game connection takes it.
#include "engine/core/NiInit.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMNetMessage.h"
#include "render/world/QMWorldViewer.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

namespace
{
TEST(WorldArtModeLoopbackTest, TheShardsModeReachesTheViewer)
{
    NiInit(nullptr);
    {
        LoginTestHost host;
        ScopedLoopbackClient client;
        QMWorldViewer* const viewer = CreateWorldViewer();
        // Another mode first, so that the shard's 1 is a change.
        viewer->OnWorldArtModeMessage(std::make_shared<QMNetMessageReceive>(
            MakeBuffer({kWorldArtModeMessageId, 3, 0}), 1, kWorldArtModeMessageId));
        ASSERT_EQ(GetWorldArtMode(), 3);
        std::string error;
        ASSERT_TRUE(
            client.Connect(std::make_unique<TestShard>(ScopedLoopbackClient::LoopbackConfig()), error))
            << error;
        EXPECT_TRUE(ScopedLoopbackClient::PollUntil([] { return GetWorldArtMode() == 1; }));
        DestroyWorldViewer();
    }
    NiShutdown();
}
} // namespace
