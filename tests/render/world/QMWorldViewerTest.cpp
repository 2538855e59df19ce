// The world viewer: its life cycle and subscriptions, the facet change, the world art mode
// message, the player effects, the camera frame, zoom and viewport rules, the per-frame update
// and the cell and render-space mapping.
#include "render/world/QMWorldViewer.h"

#include "core/events/Event.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMNetMessage.h"
#include "render/components/IQMCullObject.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/BareEffect.h"
#include "tests/support/world/BareGraphics.h"
#include "world/data/FacetChangeEvent.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
class FakeShell final : public IWorldViewerShell
{
public:
    void AddEventHandler(uint32_t id, BaseProcessorObj* handler) override { handlers.insert({id, handler}); }
    void RemoveEventHandler(uint32_t id, BaseProcessorObj* handler) override
    {
        handlers.erase({id, handler});
    }
    void DispatchEvent(Event& event) override
    {
        dispatched.push_back(event.GetId());
        for (const auto& [id, handler] : handlers)
        {
            if (id == event.GetId())
            {
                handler->HandleEvent(event);
            }
        }
    }
    void DebugPrint(const char* text) override { log.push_back(text); }
    bool GetCircleOfTransparency() override { return circle; }
    WorldViewportSettings GetViewportSettings() override { return viewport; }
    void SetViewportSettings(const WorldViewportSettings& settings) override { viewport = settings; }
    void GetResolution(uint32_t& w, uint32_t& h) override
    {
        w = width;
        h = height;
    }
    float GetCameraZoomSetting() override { return zoomSetting; }
    void PushGraphicsSettingsToScript() override { ++pushes; }
    void ResetWaypoints() override { ++waypointResets; }

    std::set<std::pair<uint32_t, BaseProcessorObj*>> handlers;
    std::vector<uint32_t> dispatched;
    std::vector<std::string> log;
    bool circle = false;
    WorldViewportSettings viewport;
    uint32_t width = 1024;
    uint32_t height = 768;
    float zoomSetting = 16.0f;
    int pushes = 0;
    int waypointResets = 0;
};

class FakeWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    bool IsPlayerChunkLoaded(int32_t, int32_t) override
    {
        ++chunkTests;
        return chunkLoaded;
    }
    int32_t GetTerrainAverageZ(int32_t, int32_t) override { return averageZ; }
    int32_t GetTerrainZ(int32_t, int32_t) override { return terrainZ; }
    bool GetTileContents(int32_t, int32_t, std::vector<std::shared_ptr<IQMObject>>&) override { return true; }
    void UnloadFacetChunks(int32_t facet) override { unloaded.push_back(facet); }
    void ClearMultiPreview() override { ++previewClears; }

    std::shared_ptr<IQMObject> player;
    bool chunkLoaded = true;
    int chunkTests = 0;
    int32_t averageZ = 0;
    int32_t terrainZ = -128;
    std::vector<int32_t> unloaded;
    int previewClears = 0;
};

class FakeSound final : public IWorldViewerSound
{
public:
    void PlaySoundEffect(uint32_t id, int32_t kind, int32_t x, int32_t y, int32_t z) override
    {
        played.push_back({static_cast<int32_t>(id), kind, x, y, z});
    }
    std::vector<std::vector<int32_t>> played;
};

class FakeEffect final : public BareEffect
{
public:
    explicit FakeEffect(int32_t kind) : kind(kind) {}
    bool Start() override
    {
        ++starts;
        return true;
    }
    bool Stop() override
    {
        stopped = true;
        return true;
    }
    NiAVObject* GetPickNode() const override { return pickNode; }
    bool IsFinished() const override { return stopped; }

    int32_t kind;
    int starts = 0;
    bool stopped = false;
    // Weak, as a real instance holds it: the owner's effects component keeps the instance.
    std::weak_ptr<IQMObject> owner;
    std::shared_ptr<IQMEffectDefinition> definition;
    NiPointer<NiNode> pickNode;
};

class FakeEffects final : public IWorldViewerEffects
{
public:
    void SetUpEffectsManager() override { calls.push_back("setUp"); }
    void TearDownEffectsManager() override { calls.push_back("tearDown"); }
    void UpdateEffectsManager(float) override { calls.push_back("update"); }
    void TickActiveEffects(float) override { calls.push_back("tick"); }
    void ClearActiveEffects() override { calls.push_back("clear"); }
    bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>& object,
                                    const std::shared_ptr<IQMEffectDefinition>& definition,
                                    std::shared_ptr<IQMEffect>& effect) override
    {
        auto made = std::make_shared<FakeEffect>(definition->GetType());
        if (made->kind == kEffectKindStencil)
        {
            made->pickNode = new NiNode;
        }
        made->owner = object;
        made->definition = definition;
        this->made.push_back(made);
        effect = made;
        return true;
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<FakeEffect>> made;
};

class WorldViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        shell.viewport = {1.0f, 1.0f, 0.0f, 0.0f};
    }
    void TearDown() override
    {
        DestroyWorldViewer();
        DestroyGameServerConnection();
        // Engine nodes go before the engine does.
        world.player = nullptr;
        effects.made.clear();
        NiShutdown();
    }

    QMWorldViewer& Start()
    {
        QMWorldViewer* const viewer = CreateWorldViewer();
        return *viewer;
    }

    // A player with a mobile animation whose pick node is built, and an effects component.
    std::shared_ptr<QMObject> MakePlayer()
    {
        auto player = std::make_shared<QMObject>();
        auto mobile = std::make_shared<BareGraphics>(kGraphicsMobileAnimation);
        mobile->Attach(player, nullptr);
        mobile->Build();
        player->AddComponent(kComponentGraphics, mobile);
        auto effects = std::make_shared<QMObjectComponentEffects>();
        effects->Attach(player, nullptr);
        player->AddComponent(kComponentEffects, effects);
        world.player = player;
        return player;
    }

    FakeShell shell;
    FakeWorld world;
    FakeSound sound;
    FakeEffects effects;
    ScopedService<IWorldViewerShell> shellSlot{&shell};
    ScopedService<IWorldViewerWorld> worldSlot{&world};
    ScopedService<IWorldViewerSound> soundSlot{&sound};
    ScopedService<IWorldViewerEffects> effectsSlot{&effects};
};

void ExpectNear(const NiPoint3& actual, const NiPoint3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(WorldViewerTest, InitSubscribesLogsAndReadiesLayersAndCameraAndShutdownUndoesIt)
{
    QMWorldViewer& viewer = Start();
    EXPECT_EQ(QMWorldViewer::GetInstance(), &viewer);
    EXPECT_EQ(shell.log, std::vector<std::string>{"QMWorldViewer::Init()\n"});
    EXPECT_EQ(shell.handlers.size(), 4u);
    for (const uint32_t id : {0x30002u, 0x30004u, 0x2001Eu, 0x2001Fu})
    {
        EXPECT_EQ(shell.handlers.count({id, &viewer}), 1u) << id;
    }
    EXPECT_TRUE(QMSceneGraph::IsInitialised());
    EXPECT_NE(viewer.GetCamera(), nullptr);
    EXPECT_FALSE(viewer.GetCircleOfTransparency()); // copied from the setting
    EXPECT_EQ(ServiceSlot<IQMRenderingServices>::GetInstalled(), &viewer);
    EXPECT_EQ(ServiceSlot<IWorldViewerAccess>::GetInstalled(), &viewer);
    EXPECT_EQ(ServiceSlot<IHandlerWorldViewer>::GetInstalled(), &viewer);
    EXPECT_EQ(GetSpriteShaderMode(), 1); // no "QMSpriteShader" without a shader library
    EXPECT_EQ(effects.calls, std::vector<std::string>{"setUp"});

    DestroyWorldViewer();
    EXPECT_EQ(QMWorldViewer::GetInstance(), nullptr);
    EXPECT_TRUE(shell.handlers.empty());
    EXPECT_EQ(shell.log.back(), "QMWorldViewer::Shutdown()\n");
    EXPECT_FALSE(QMSceneGraph::IsInitialised());
    EXPECT_EQ(ServiceSlot<IQMRenderingServices>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IWorldViewerAccess>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IHandlerWorldViewer>::GetInstalled(), nullptr);
    EXPECT_EQ(world.previewClears, 1);
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"setUp", "clear", "tearDown"}));
}

TEST_F(WorldViewerTest, ASecondLoginStartsWithEmptyLayers)
{
    Start();
    NiPointer<NiNode> node = new NiNode;
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerMobiles, node);
    DestroyWorldViewer();
    QMWorldViewer& second = Start();
    EXPECT_NE(&second, nullptr);
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        EXPECT_EQ(QMSceneGraph::GetLayer(layer)->GetChildCount(), 0u) << layer;
    }
    EXPECT_EQ(shell.handlers.size(), 4u);
}

TEST_F(WorldViewerTest, TheCameraLooksAlongTheFrameThatTilesTheTerrain)
{
    QMWorldViewer& viewer = Start();
    ExpectNear(viewer.GetViewDirection(), NiPoint3(-0.0354f, 0.9988f, 0.0353f));
    const NiMatrix3& rotation = viewer.GetCamera()->GetRotate();
    ExpectNear(rotation.GetCol(1), NiPoint3(-0.7069f, -0.05f, 0.7055f));
    ExpectNear(rotation.GetCol(2), NiPoint3(0.7064f, 0.0f, 0.7078f));
    ExpectNear(viewer.GetHeightProjection(), NiPoint3(0.7069f, 0.05f, -0.7055f));
    ExpectNear(viewer.GetCameraOffset(), viewer.GetViewDirection() * -10.0f, 1e-6f);
    // The starting translation (0, -10, 0) is the offset of a camera looking almost along +y.
    EXPECT_EQ(viewer.GetCamera()->GetTranslate(), NiPoint3(0.0f, -10.0f, 0.0f));
    EXPECT_TRUE(viewer.GetCamera()->GetViewFrustum().m_bOrtho);
    EXPECT_EQ(viewer.GetCamera()->GetViewFrustum().m_fNear, 8.0f);
    EXPECT_EQ(viewer.GetCamera()->GetViewFrustum().m_fFar, 12.0f);
}

TEST_F(WorldViewerTest, CellsAndRenderSpaceRoundTripOverEveryHeight)
{
    QMWorldViewer& viewer = Start();
    const NiPoint3 origin = viewer.CellToRender(10.0f, 20.0f, 0.0f);
    EXPECT_EQ(origin, NiPoint3(10.0f, 0.0f, -20.0f));
    for (int32_t z = -128; z <= 127; ++z)
    {
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1234, 2345}, std::pair{5119, 4095}})
        {
            const QMRenderCell cell = viewer.RenderToCell(
                viewer.CellToRender(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
            EXPECT_EQ(cell.x, x) << x << "," << y << "," << z;
            EXPECT_EQ(cell.y, y) << x << "," << y << "," << z;
            EXPECT_EQ(cell.z, z) << x << "," << y << "," << z;
        }
    }
}

struct ViewportCase
{
    WorldViewportSettings given;
    WorldViewportSettings clamped;
};

TEST_F(WorldViewerTest, ViewportFractionsAreClampedWrittenBackAndAnnounced)
{
    QMWorldViewer& viewer = Start();
    const ViewportCase cases[] = {
        {{0.1f, 1.5f, 0.0f, 0.0f}, {0.2f, 1.0f, 0.0f, 0.0f}},
        {{0.8f, 0.5f, 0.5f, -0.3f}, {0.8f, 0.5f, 0.2f, 0.0f}},
        {{0.5f, 0.5f, 0.25f, 0.7f}, {0.5f, 0.5f, 0.25f, 0.5f}},
    };
    for (const ViewportCase& c : cases)
    {
        shell.viewport = c.given;
        shell.dispatched.clear();
        viewer.ApplyViewportRect();
        EXPECT_FLOAT_EQ(shell.viewport.width, c.clamped.width);
        EXPECT_FLOAT_EQ(shell.viewport.height, c.clamped.height);
        EXPECT_FLOAT_EQ(shell.viewport.left, c.clamped.left);
        EXPECT_FLOAT_EQ(shell.viewport.top, c.clamped.top);
        EXPECT_EQ(shell.dispatched, std::vector<uint32_t>{0x20021});
    }
    // The last case: port, aspect, frustum and the pixel rectangle.
    float left, right, top, bottom;
    viewer.GetViewportFractions(left, right, top, bottom);
    EXPECT_FLOAT_EQ(left, 0.25f);
    EXPECT_FLOAT_EQ(right, 0.75f);
    EXPECT_FLOAT_EQ(top, 0.5f);
    EXPECT_FLOAT_EQ(bottom, 0.0f);
    EXPECT_FLOAT_EQ(GetWorldCameraAspect(), (768.0f * 0.5f) / (1024.0f * 0.5f));
    const NiFrustum& frustum = viewer.GetCamera()->GetViewFrustum();
    EXPECT_FLOAT_EQ(frustum.m_fTop, 16.0f * 0.5f);
    EXPECT_FLOAT_EQ(frustum.m_fRight, 8.0f / 0.75f);
    viewer.GetViewportRect(left, right, top, bottom);
    EXPECT_FLOAT_EQ(left, 256.0f);
    EXPECT_FLOAT_EQ(right, 768.0f);
    EXPECT_FLOAT_EQ(top, 384.0f);
    EXPECT_FLOAT_EQ(bottom, 768.0f);
    EXPECT_GE(shell.pushes, 3);
}

struct ZoomCase
{
    float zoom;
    float rate;
    float dt;
    float expected;
};

TEST_F(WorldViewerTest, ZoomEasesWithTheRateAndStaysWithinItsLimits)
{
    QMWorldViewer& viewer = Start();
    const ZoomCase cases[] = {{9.5f, 1.0f, 0.1f, 9.0f},
                              {25.0f, -1.0f, 0.5f, 26.0f},
                              {16.0f, 1.0f, 0.5f, 11.0f},
                              {16.0f, 0.0f, 1.0f, 16.0f}};
    for (const ZoomCase& c : cases)
    {
        viewer.SetZoom(c.zoom);
        viewer.SetZoomRate(c.rate);
        viewer.Update(c.dt);
        EXPECT_FLOAT_EQ(viewer.GetZoom(), c.expected) << c.zoom << " " << c.rate;
        EXPECT_FLOAT_EQ(viewer.GetCamera()->GetViewFrustum().m_fTop, c.expected);
    }
    shell.zoomSetting = 40.0f;
    viewer.ApplyZoomSetting();
    EXPECT_FLOAT_EQ(viewer.GetZoom(), 26.0f);
    viewer.ResetZoom();
    EXPECT_FLOAT_EQ(viewer.GetZoom(), 16.0f);
}

TEST_F(WorldViewerTest, TheTerrainLayerHidesSixteenBelowTheAverageAndTheTestWaitsForTheChunk)
{
    QMWorldViewer& viewer = Start();
    const auto player = MakePlayer();
    ServiceSlot<IWorldViewerAccess>::Install(&viewer);
    world.averageZ = 20;
    world.chunkLoaded = false;
    player->SetPosition({100, 200, 4});
    viewer.Update(0.01f);
    viewer.Update(0.01f);
    EXPECT_EQ(world.chunkTests, 2); // retried while the chunk is missing
    EXPECT_FALSE(QMSceneGraph::GetLayer(0)->GetAppCulled());
    world.chunkLoaded = true;
    viewer.Update(0.01f);
    EXPECT_TRUE(QMSceneGraph::GetLayer(0)->GetAppCulled()); // exactly 16 below
    viewer.Update(0.01f);
    EXPECT_EQ(world.chunkTests, 3); // unchanged cell: no test
    player->SetPosition({100, 200, 5});
    viewer.Update(0.01f);
    EXPECT_FALSE(QMSceneGraph::GetLayer(0)->GetAppCulled()); // 15 below
    // The camera follows the player.
    ExpectNear(viewer.GetCamera()->GetTranslate(), player->GetWorldPosition() + viewer.GetCameraOffset(),
               1e-5f);
}

TEST_F(WorldViewerTest, ACellChangeRecomputesTheRoofAndCallsFrameListenersOnHeightOrCutoffChanges)
{
    struct Listener final : IQMCullObject
    {
        void UpdateCulling() override { ++calls; }
        int calls = 0;
    } listener;
    QMWorldViewer& viewer = Start();
    const auto player = MakePlayer();
    ServiceSlot<IWorldViewerAccess>::Install(&viewer);
    QMSceneGraph::ResetRoofCutoff();
    QMSceneGraph::RegisterFrameListener(&listener);
    // Terrain above the player's z + 16 caps the cut there.
    world.terrainZ = 100;
    player->SetPosition({10, 10, 4});
    viewer.Update(0.01f);
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), 20);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(QMSceneGraph::GetRoofChanged(), 0) << "the roof pass has seen the change";
    player->SetPosition({11, 10, 4});
    viewer.Update(0.01f);
    EXPECT_EQ(listener.calls, 1) << "same height, same cut";
    world.terrainZ = 0;
    player->SetPosition({12, 10, 4});
    viewer.Update(0.01f);
    EXPECT_EQ(QMSceneGraph::GetRoofCutoff(), QMSceneGraph::kNoRoofCutoff);
    EXPECT_EQ(listener.calls, 2) << "the cut changed";
    player->SetPosition({12, 10, 6});
    viewer.Update(0.01f);
    EXPECT_EQ(listener.calls, 3) << "the height changed";
    viewer.Update(0.01f);
    EXPECT_EQ(listener.calls, 3) << "no cell change";
    QMSceneGraph::UnregisterFrameListener(&listener);
    QMSceneGraph::ResetRoofCutoff();
}

TEST_F(WorldViewerTest, UpdateRunsAnimationsBeforeEffectsAndTheUpkeep)
{
    struct Counter final : QMAnimatedComponent
    {
        void UpdateAnimation(float dt) override { steps.push_back(dt); }
        std::vector<float> steps;
    } counter;
    QMWorldViewer& viewer = Start();
    RegisterAnimatedComponent(&counter);
    viewer.Update(0.5f);
    UnregisterAnimatedComponent(&counter);
    EXPECT_EQ(counter.steps, std::vector<float>{0.1f});
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"setUp", "tick", "update"}));
}

TEST_F(WorldViewerTest, AFacetChangeEmptiesExactlyItsLayersAndPutsThePickNodesBack)
{
    QMWorldViewer& viewer = Start();
    const auto player = MakePlayer();
    viewer.CreatePlayerStencilEffect(player);
    ASSERT_NE(viewer.GetStencilEffect(), nullptr);
    std::vector<NiPointer<NiNode>> nodes;
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        nodes.push_back(new NiNode);
        QMSceneGraph::AttachToLayer(layer, nodes.back());
    }
    FacetChangeEvent same(0);
    shell.DispatchEvent(same);
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        EXPECT_EQ(QMSceneGraph::GetLayer(layer)->GetChildCount(), 1u) << layer;
    }
    EXPECT_TRUE(world.unloaded.empty());

    FacetChangeEvent change(2);
    shell.DispatchEvent(change);
    EXPECT_EQ(viewer.GetCurrentFacet(), 2);
    EXPECT_EQ(world.unloaded, std::vector<int32_t>{0});
    const std::set<int32_t> emptied = {0, 1, 2, 5};
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        if (layer == QMSceneGraph::kLayerPick)
        {
            continue;
        }
        EXPECT_EQ(QMSceneGraph::GetLayer(layer)->GetChildCount(), emptied.count(layer) ? 0u : 1u) << layer;
    }
    // The pick layer holds exactly the player's and the stencil effect's pick nodes again.
    const NiPointer<NiNode> pick = QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick);
    EXPECT_EQ(pick->GetChildCount(), 2u);
    EXPECT_EQ(viewer.GetStencilEffect()->GetPickNode()->GetParent(), pick);
    EXPECT_EQ(nodes[QMSceneGraph::kLayerPick]->GetParent(), nullptr);
}

TEST_F(WorldViewerTest, TheClearWorldEventResetsTheWaypointsAndNothingElse)
{
    QMWorldViewer& viewer = Start();
    for (const uint32_t id : {0x30004u, 0x2001Eu})
    {
        Event ignored(id);
        shell.DispatchEvent(ignored);
    }
    EXPECT_EQ(shell.waypointResets, 0);
    Event clear(0x2001F);
    shell.DispatchEvent(clear);
    EXPECT_EQ(shell.waypointResets, 1);
    EXPECT_EQ(viewer.GetCurrentFacet(), 0);
    EXPECT_TRUE(world.unloaded.empty());
}

TEST_F(WorldViewerTest, WorldArtModeSoundsOnceForModeFourWithAPlayer)
{
    ASSERT_TRUE(CreateGameServerConnection());
    QMWorldViewer& viewer = Start();
    const auto message = [](std::vector<uint8_t> body)
    {
        body.insert(body.begin(), kWorldArtModeMessageId);
        return std::make_shared<QMNetMessageReceive>(MakeBuffer(body), 1, kWorldArtModeMessageId);
    };
    viewer.OnWorldArtModeMessage(message({4, 0}));
    EXPECT_TRUE(sound.played.empty()); // no player
    EXPECT_EQ(GetWorldArtMode(), 4);

    const auto player = MakePlayer();
    ServiceSlot<IWorldViewerAccess>::Install(&viewer);
    player->SetPosition({7, 8, 9});
    viewer.OnWorldArtModeMessage(message({4, 0}));
    EXPECT_TRUE(sound.played.empty()); // same mode
    viewer.OnWorldArtModeMessage(message({2}));
    EXPECT_EQ(GetWorldArtMode(), 2);
    viewer.OnWorldArtModeMessage(message({4, 1}));
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], (std::vector<int32_t>{581, 1, 7, 8, 9}));
    viewer.OnWorldArtModeMessage(message({}));
    EXPECT_EQ(GetWorldArtMode(), 0); // a short message reads 0
    EXPECT_EQ(sound.played.size(), 1u);
}

TEST_F(WorldViewerTest, DeathEffectsStartOnceAndStopTogether)
{
    QMWorldViewer& viewer = Start();
    viewer.StartDeathEffect();
    EXPECT_EQ(viewer.GetDeathEffect(), nullptr); // no player
    const auto player = MakePlayer();
    viewer.StartDeathEffect();
    const std::shared_ptr<IQMEffect> death = viewer.GetDeathEffect();
    ASSERT_NE(death, nullptr);
    viewer.StartDeathEffect();
    EXPECT_EQ(viewer.GetDeathEffect(), death);
    EXPECT_EQ(effects.made.size(), 1u);
    EXPECT_EQ(effects.made[0]->kind, kEffectKindDeath);
    EXPECT_EQ(effects.made[0]->starts, 1);
    EXPECT_EQ(effects.made[0]->owner.lock(), player);
    EXPECT_NE(std::dynamic_pointer_cast<QMDeathEffectDefinition>(effects.made[0]->definition), nullptr);

    viewer.StartFadeToDeathEffect();
    ASSERT_NE(viewer.GetFadeToDeathEffect(), nullptr);
    EXPECT_EQ(effects.made[1]->kind, kEffectKindFade);
    viewer.StopDeathEffects();
    EXPECT_EQ(viewer.GetDeathEffect(), nullptr);
    EXPECT_EQ(viewer.GetFadeToDeathEffect(), nullptr);
    EXPECT_TRUE(effects.made[0]->stopped);
    EXPECT_TRUE(effects.made[1]->stopped);

    // A fade that finished by itself stays held.
    viewer.StartFadeToDeathEffect();
    effects.made.back()->stopped = true;
    viewer.StopDeathEffects();
    EXPECT_NE(viewer.GetFadeToDeathEffect(), nullptr);
}

TEST_F(WorldViewerTest, TheStencilEffectNeedsAnEffectsComponent)
{
    QMWorldViewer& viewer = Start();
    viewer.AttachStencilEffect(std::make_shared<QMObject>());
    EXPECT_EQ(viewer.GetStencilEffect(), nullptr);
    viewer.AttachStencilEffect(MakePlayer());
    ASSERT_NE(viewer.GetStencilEffect(), nullptr);
    EXPECT_EQ(effects.made.back()->kind, kEffectKindStencil);
    EXPECT_EQ(effects.made.back()->starts, 1);
}

TEST(PlayerEffectDefinitionTest, KindsAndInstancesThroughThePlayback)
{
    const std::shared_ptr<IQMEffectDefinition> definitions[] = {
        std::make_shared<QMStencilEffectDefinition>(), std::make_shared<QMDeathEffectDefinition>(),
        std::make_shared<QMFadeToDeathEffectDefinition>()};
    const int32_t kinds[] = {8, 3, 18};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(definitions[i]->GetType(), kinds[i]);
        // Without the effects' playback no instance is made.
        std::shared_ptr<IQMEffect> instance = std::make_shared<FakeEffect>(0);
        EXPECT_FALSE(definitions[i]->CreateInstance(nullptr, instance));
        EXPECT_EQ(instance, nullptr);
    }
}
} // namespace

namespace
{
TEST(WorldViewerWithoutEngineTest, StartsWithoutCameraOrRootsButKeepsTheFrame)
{
    FakeShell shell;
    FakeEffects effects;
    ScopedService<IWorldViewerShell> shellSlot(&shell);
    ScopedService<IWorldViewerEffects> effectsSlot(&effects);
    QMWorldViewer* const viewer = CreateWorldViewer();
    EXPECT_EQ(viewer->GetCamera(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(0), nullptr);
    EXPECT_NEAR(viewer->GetViewDirection().y, 0.9988f, 1e-4f);
    const QMRenderCell cell = viewer->RenderToCell(viewer->CellToRender(12.0f, 34.0f, -5.0f));
    EXPECT_EQ(cell.x, 12);
    EXPECT_EQ(cell.y, 34);
    EXPECT_EQ(cell.z, -5);
    EXPECT_TRUE(viewer->Update(0.1f));
    EXPECT_EQ(viewer->CreateEffectCamera(), nullptr);
    DestroyWorldViewer();
    EXPECT_EQ(QMWorldViewer::GetInstance(), nullptr);
}
} // namespace
