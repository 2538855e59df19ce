// The whole client on the demonstration data: it logs into the local test shard, enters the
// world with its player made from the data's body type, and the worker threads build the
// terrain around the player with the engine running (engine objects made on a worker need the
// engine's allocator, which the engine start installs).
#include "tests/app/ShellTestFixture.h"

#include "app/engine/RendererGlue.h"
#include "app/settings/UserSettings.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/LoginState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlayState.h"
#include "app/shell/QMApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/window/Window.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/TestShard.h"
#include "ui/UiRenderHost.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace
{
// The render step's UI call, used here as a hook that runs once in every drawn pass of the main
// loop: it closes the window once the check answers true or the time is up.
class PassWatcher final : public IUiRenderHost
{
public:
    explicit PassWatcher(std::function<bool()> done)
        : m_done(std::move(done)), m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(20))
    {
    }
    void Render() override
    {
        if (m_closing)
        {
            return;
        }
        if (m_done())
        {
            reached = true;
            m_closing = true;
        }
        else if (std::chrono::steady_clock::now() > m_deadline)
        {
            m_closing = true;
        }
        if (m_closing)
        {
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
    }
    bool reached = false;

private:
    std::function<bool()> m_done;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_closing = false;
};

class DemoWorldEntryTest : public ShellTest
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        ShellTest::SetUp();
        ChooseOpenGl();
        // The run command's layout: the demonstration archive in the client's working folder.
        ASSERT_TRUE(MakeDemoWorldData().WriteArchive((m_root / "facet0.qmp").string()));
        GetUserSettings() = UserSettings{};
    }
    void TearDown() override
    {
        SetUiRenderHost(nullptr);
        if (m_shard)
        {
            m_shard->Stop();
        }
        ShellTest::TearDown();
    }
    static void ChooseOpenGl()
    {
        // Chosen explicitly: the client's OpenGL adapter.
        plat::d3d9::SetDirect3DFactory(nullptr);
        NiDX9Renderer::SetDirect3DEntryPoint(&plat::d3d9::Direct3DCreate9);
    }

    std::unique_ptr<TestShard> m_shard;
};
} // namespace

TEST_F(DemoWorldEntryTest, ThePlayerEntersTheDemoWorldAndTheTerrainAroundItIsBuilt)
{
    QMApplication app;
    ASSERT_TRUE(app.Init("gointernal"));
    StateManager* states = app.GetStateManager();
    states->Add(std::make_unique<ClientStartUpState>());
    states->Add(std::make_unique<TitleState>());
    states->Add(std::make_unique<LoginState>());
    states->Add(std::make_unique<PlayState>());
    states->Add(std::make_unique<ShutdownState>());
    states->Change(kClientStartUpStateId);
    ASSERT_EQ(states->GetCurrent()->GetId(), kLoginStateId);

    // The shard puts the player in the middle of the demonstration world, on its ground.
    ShardConfig config;
    config.loginPorts = {0};
    config.gamePort = 0;
    config.pingPort = 0;
    config.playerX = 1000;
    config.playerY = 1000;
    config.playerZ = 0;
    config.scriptedWorld = true; // as the run command starts it
    m_shard = std::make_unique<TestShard>(config);
    std::string error;
    ASSERT_TRUE(m_shard->Open(error)) << error;
    m_shard->Start();
    GetUserSettings().loginEndpoints.internalPort = m_shard->GetLoginPort();
    LoginManager* login = GetLoginManager();
    ASSERT_NE(login, nullptr);
    login->SetCredentials(config.account, config.password);
    login->ConnectToLoginServer(
        SocketAddress{ResolveAddress(GetUserSettings().loginEndpoints.internal.c_str()),
                      GetUserSettings().loginEndpoints.internalPort});

    bool playerMade = false;
    PassWatcher watcher(
        [&]
        {
            if (!app.IsInPlayState() || GetObjectManager() == nullptr || GetWorldManager() == nullptr)
            {
                return false;
            }
            const QMObjectPtr player = GetObjectManager()->GetPlayer();
            // The data's definition of body 400, not the fallback type.
            playerMade = playerMade || (player != nullptr && player->GetType() == kMobileTypeBase + 400);
            return playerMade && GetWorldManager()->GetTerrainNodeCount() > 0;
        });
    SetUiRenderHost(&watcher);
    EXPECT_EQ(app.Run(), 1);
    SetUiRenderHost(nullptr);

    EXPECT_TRUE(playerMade) << "the player's body type comes from the demonstration data";
    EXPECT_TRUE(watcher.reached) << "terrain was built around the player";
    app.Shutdown();
}
