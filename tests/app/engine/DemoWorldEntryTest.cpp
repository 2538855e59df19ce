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
#include "app/shell/RunApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/QMParticleEffectChaos.h"
#include "effects/game/QMParticleEffectNif.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/window/Window.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMSceneGraph.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/TestShard.h"
#include "ui/UiRenderHost.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    explicit PassWatcher(std::function<bool()> done, std::chrono::seconds limit = std::chrono::seconds(20))
        : m_done(std::move(done)), m_deadline(std::chrono::steady_clock::now() + limit)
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
        ServiceSlot<IUiRenderHost>::Install(nullptr);
        if (m_shard)
        {
            m_shard->Stop();
        }
        ShellTest::TearDown();
    }
    static void ChooseOpenGl()
    {
        // Chosen explicitly: the client's OpenGL adapter.
        NiDX9Renderer::SetDirect3DEntryPoint(&plat::d3d9::Direct3DCreate9);
    }

    // The client at its login state, and the shard it logs in to with the player in the middle of
    // the demonstration world, on its ground, and the scripted world as the run command starts it.
    void StartAndLogIn(QMApplication& app, uint32_t floodItems = 0)
    {
        ASSERT_TRUE(app.Init("gointernal"));
        StateManager* states = app.GetStateManager();
        AddClientStates(*states);
        ASSERT_EQ(states->GetCurrent()->GetId(), kLoginStateId);

        ShardConfig config = ScopedLoopbackClient::ScriptedWorldConfig();
        config.actionsStep = true;
        config.floodItems = floodItems;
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
    }

    std::unique_ptr<TestShard> m_shard;
};
} // namespace

TEST_F(DemoWorldEntryTest, ThePlayerEntersTheDemoWorldAndTheTerrainAroundItIsBuilt)
{

    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app));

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
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    EXPECT_TRUE(playerMade) << "the player's body type comes from the demonstration data";
    EXPECT_TRUE(watcher.reached) << "terrain was built around the player";
    app.Shutdown();
}

// The client and the test shard over loopback, drawing offscreen: once the player stands in the
// world with its ground, statics and the shard's items hung in their layers, most of a drawn
// frame is the world rather than the clear colour, and the ground shows its own art rather than
// the missing texture's magenta (the client loads world art by number from the archives).
TEST_F(DemoWorldEntryTest, AfterEnteringTheWorldMostOfTheFrameIsTheWorld)
{

    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app));

    const auto layerHolds = [](int32_t layer)
    {
        const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
        return root != nullptr && root->GetChildCount() > 0;
    };
    qm::test::Image frame;
    NiColorA clear;
    size_t world = 0;
    size_t missing = 0;
    // Counts the pixels of the frame read that differ from the clear colour and that show the
    // missing texture's magenta.
    const auto countPixels = [&]
    {
        const auto channel = [](float value) { return static_cast<int32_t>(value * 255.0f + 0.5f); };
        const int32_t clearRgb[3] = {channel(clear.r), channel(clear.g), channel(clear.b)};
        world = 0;
        missing = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
        {
            for (uint32_t x = 0; x < frame.width; ++x)
            {
                const uint8_t* const pixel = frame.At(x, y);
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                    differs = differs || std::abs(pixel[c] - clearRgb[c]) > 2;
                world += differs ? 1 : 0;
                missing += pixel[0] > 160 && pixel[2] > 160 && pixel[1] < 80 ? 1 : 0;
            }
        }
    };
    // Passes in a row with the layers filled: the frame read was drawn with them, not filled
    // during its own pass after the world was drawn.
    int filledPasses = 0;
    bool layersFilled = false;
    // Terrain cells are built by job threads, nearest first: on a loaded machine the first
    // frames with the layers filled may show only the cells around the player. The frame is
    // read on every pass until most of it is the world or the watcher's time runs out; the last
    // frame read is the one judged.
    PassWatcher watcher(
        [&]
        {
            if (!app.IsInPlayState() || GetObjectManager() == nullptr || GetWorldManager() == nullptr ||
                GetObjectManager()->GetPlayer() == nullptr || GetWorldManager()->GetTerrainNodeCount() == 0 ||
                !layerHolds(QMSceneGraph::kLayerTerrain) || !layerHolds(QMSceneGraph::kLayerDrawKind0) ||
                !layerHolds(QMSceneGraph::kLayerDrawKind2))
            {
                filledPasses = 0;
                return false;
            }
            if (++filledPasses < 3)
                return false;
            layersFilled = true;
            // The interface is drawn after the world into the same back buffer.
            auto* renderer = static_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
            plat::d3d9::Surface* back = nullptr;
            if (renderer == nullptr ||
                renderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) != plat::d3d9::kOk)
            {
                return false;
            }
            const bool read = qm::test::ReadSurface(back, frame);
            back->Release();
            renderer->GetBackgroundColor(clear);
            if (!read)
                return false;
            countPixels();
            return world * 2 > static_cast<size_t>(frame.width) * frame.height;
        });
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    ASSERT_TRUE(layersFilled) << "the world's layers were filled while the client ran";
    ASSERT_GT(frame.width * frame.height, 0u);
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    EXPECT_GT(world * 2, pixels) << world << " of " << pixels << " pixels differ from the clear colour";
    EXPECT_LT(missing * 100, pixels) << missing << " of " << pixels << " pixels show the missing texture";
    app.Shutdown();
}

// The shard's walker paces back and forth: over loopback its moves reach its movement, which
// plays its walk, and the world view's animation pass moves its time on.
TEST_F(DemoWorldEntryTest, TheScriptedWalkerPlaysItsWalk)
{
    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app));

    constexpr int32_t kWalk = 1;
    float firstWalkTime = -1.0f;
    float lastWalkTime = -1.0f;
    PassWatcher watcher(
        [&]
        {
            if (!app.IsInPlayState() || GetObjectManager() == nullptr)
                return false;
            const QMObjectPtr walker = GetObjectManager()->FindObject(scripted_world::kWalker);
            const auto animation = walker != nullptr
                                       ? std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                                             walker->GetComponent(kComponentGraphics))
                                       : nullptr;
            if (animation == nullptr || animation->GetCurrentAction() != kWalk)
                return false;
            if (firstWalkTime < 0.0f)
                firstWalkTime = animation->GetCurrentTime();
            lastWalkTime = animation->GetCurrentTime();
            return lastWalkTime != firstWalkTime;
        });
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    EXPECT_GE(firstWalkTime, 0.0f) << "the walker played its walk";
    EXPECT_TRUE(watcher.reached) << "the walk's time advanced from " << firstWalkTime << " to "
                                 << lastWalkTime;
    app.Shutdown();
}

// A server that floods the client with ground items cannot stall it: the items reach the pick
// layer a batch at a time, never all in one pass (one commit of them all costs in proportion to
// the square of their number, tens of seconds). bench/ItemFlood measures the time.
TEST_F(DemoWorldEntryTest, AnItemFloodIsCommittedInBatchesWithoutStallingAPass)
{
    constexpr uint32_t kFlood = 20000;
    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app, kFlood));

    size_t largestCommit = 0;
    size_t pickChildren = 0;
    PassWatcher watcher(
        [&]
        {
            QMObjectManager* const objects = GetObjectManager();
            if (!app.IsInPlayState() || objects == nullptr ||
                objects->FindObject(scripted_world::kFloodFirst) == nullptr)
            {
                return false;
            }
            largestCommit = std::max(largestCommit, objects->GetLastSpriteCommitCount());
            const NiPointer<NiNode> pick = QMSceneGraph::GetLayer(kSceneLayerPick);
            pickChildren = pick != nullptr ? pick->GetChildCount() : 0;
            const QMObjectPtr last = objects->FindObject(scripted_world::kFloodFirst + kFlood - 1);
            return last != nullptr && last->HasComponent(kComponentGraphics) &&
                   objects->GetWaitingSpriteCount() == 0 && pickChildren >= kFlood;
        },
        std::chrono::seconds(60));
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    EXPECT_TRUE(watcher.reached) << pickChildren << " nodes in the pick layer";
    EXPECT_LE(largestCommit, QMObjectManager::kSpriteCommitBatch);
    app.Shutdown();
}

// The shard's effects step over loopback: the sparkle it plays on the animated brazier and the
// lightning beside the player play in the world's effect layer at their cells; the sparkle loops on
// while the lightning retires once it has played out.
TEST_F(DemoWorldEntryTest, TheShardsSparklePlaysOnTheBrazierAndItsLightningRetires)
{
    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app));
    // The first run's choice by hardware turns the server's effects off for an adapter that
    // reports no video memory (llvmpipe does not): the user turns them on again.
    GetGraphicsSettings().particleFilter = 3;

    const auto inEffectLayer = [](const QMParticleEffectNif& effect)
    {
        const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind5);
        return effect.GetNode() != nullptr && layer != nullptr && effect.GetNode()->GetParent() == layer;
    };
    // The active particle effect placed at the cell (the brazier's effects arrive with it, before
    // its components: the sparkle plays from the active list at the brazier's cell).
    const auto effectAt = [](int32_t x, int32_t y)
    {
        for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
        {
            const QMCellPosition cell = EffectWorldToCell(effect->GetPosition());
            auto nif = std::dynamic_pointer_cast<QMParticleEffectNif>(effect);
            if (nif != nullptr && cell.x == x && cell.y == y)
                return nif;
        }
        return std::shared_ptr<QMParticleEffectNif>();
    };
    std::shared_ptr<QMParticleEffectNif> sparkle;
    std::shared_ptr<QMParticleEffectNif> lightning;
    bool lightningPlayed = false;
    float sparkleStart = -1.0f;
    PassWatcher watcher(
        [&]
        {
            if (!app.IsInPlayState())
                return false;
            sparkle = sparkle != nullptr ? sparkle : effectAt(998, 998);
            lightning = lightning != nullptr ? lightning : effectAt(1001, 1000);
            // Seen in the effect layer once is enough: on a slow machine (the sanitizer builds under
            // load) one pass can take the whole of the lightning's short life, so the pass that
            // sees it placed may be the last before it retires.
            lightningPlayed = lightningPlayed || (lightning != nullptr && inEffectLayer(*lightning));
            if (sparkle == nullptr || !inEffectLayer(*sparkle) || sparkle->IsFinished())
                return false;
            if (sparkleStart < 0.0f)
                sparkleStart = sparkle->GetSceneTime();
            const bool lightningRetired =
                lightningPlayed && lightning->GetNode() == nullptr && !IsActiveEffect(lightning.get());
            return lightningRetired && sparkle->GetSceneTime() != sparkleStart;
        });
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    EXPECT_NE(sparkle, nullptr) << "the sparkle played at the brazier's cell";
    EXPECT_TRUE(lightningPlayed) << "the lightning played in the effect layer";
    EXPECT_TRUE(watcher.reached) << "the lightning retired while the sparkle kept playing";
    sparkle = nullptr;
    lightning = nullptr;
    app.Shutdown();
}

// The shard's particle request over loopback: the demo fire script burns a cell beside the player,
// its flames live and drawn through the particle root in the world's effect layer, and it keeps
// burning (the request has no duration).
TEST_F(DemoWorldEntryTest, TheShardsParticleRequestBurnsTheFireBesideThePlayer)
{
    QMApplication app;
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn(app));
    GetGraphicsSettings().particleFilter = 3;

    std::shared_ptr<QMParticleEffectChaos> fire;
    int32_t burningFrames = 0;
    PassWatcher watcher(
        [&]
        {
            if (!app.IsInPlayState())
                return false;
            for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
            {
                const QMCellPosition cell = EffectWorldToCell(effect->GetPosition());
                auto scripted = std::dynamic_pointer_cast<QMParticleEffectChaos>(effect);
                if (fire == nullptr && scripted != nullptr && cell.x == 1001 && cell.y == 1001)
                    fire = scripted;
            }
            ParticleSystemManager* const manager = GetGameParticleManager();
            if (fire == nullptr || fire->GetNode() == nullptr || fire->IsFinished() || manager == nullptr)
                return false;
            const EmitterEffect& node = *fire->GetNode();
            const Emitter* const emitter = node.GetEmitterGroup()->GetEmitter(node.GetItemIndex());
            const ParticleSet* const set = emitter != nullptr ? emitter->GetParticleSet() : nullptr;
            const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind5);
            if (set == nullptr || manager->GetRoot()->GetParent() != layer)
                return false;
            // The flames: alive, and their texture made by the renderer when they were drawn.
            const ParticlePoolRecord& flames = set->GetPool(0);
            if (flames.liveCount < 5 || flames.texture == nullptr ||
                flames.texture->GetRendererData() == nullptr)
                return false;
            return ++burningFrames >= 60;
        });
    ServiceSlot<IUiRenderHost>::Install(&watcher);
    EXPECT_EQ(app.Run(), 1);
    ServiceSlot<IUiRenderHost>::Install(nullptr);

    EXPECT_NE(fire, nullptr) << "the fire was made at the cell beside the player";
    EXPECT_TRUE(watcher.reached) << "the fire burned, drawn, for 60 frames";
    fire = nullptr;
    app.Shutdown();
}
