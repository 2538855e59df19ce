// One frame of the demonstration world drawn through the world viewer on the OpenGL device (Mesa
// llvmpipe) at 320 x 240 or a chosen size: the demo archive mounted and served to the engine as in the
// client, the chunks around the player's cell streamed and their jobs finished, the camera where the viewer
// keeps it over the player, a fixed step, the frame read back.
#pragma once

#include "core/static/ServiceSlot.h"
#include "core/threads/ThreadManager.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/gamedata/GameData.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlDirect3D.h"
#include "render/components/WearablesTable.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldScreenshot.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldDataServices.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::test
{
// The chunk jobs' terrain goes through the terrain builder, as the client's services run it.
class WorldFrameTerrainServices final : public WorldDataServices
{
public:
    void BuildTerrainGeometry(int32_t x, int32_t y, const WorldChunk& chunk, NiNode* pick,
                              NiNode* terrain) override
    {
        BuildChunkTerrainGeometry(x, y, chunk, pick, terrain);
    }
};

// The OpenGL adapter, with a debug context, as the renderer's Direct3D entry point.
inline plat::d3d9::Direct3D* WorldFrameOpenGlEntryPoint(uint32_t sdkVersion)
{
    if (sdkVersion != 32)
        return nullptr;
    plat::d3d9::GlContextOptions options;
    options.debug = true;
    std::string error;
    return plat::d3d9::GlDirect3D::Create(options, error);
}

// The same without the debug context, as the client runs: for measurements, where the debug
// output's messages would be paid for and kept.
inline plat::d3d9::Direct3D* WorldFramePlainOpenGlEntryPoint(uint32_t sdkVersion)
{
    if (sdkVersion != 32)
        return nullptr;
    std::string error;
    return plat::d3d9::GlDirect3D::Create(plat::d3d9::GlContextOptions{}, error);
}

// The window the frame is drawn for, with the player's circle of transparency off unless the test
// turns it on before SetUp (the viewer reads it when it starts), and a mouse the test places.
class WorldFrameShell final : public IWorldViewerShell
{
public:
    bool GetCircleOfTransparency() override { return circleOfTransparency; }
    bool circleOfTransparency = false;
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        x = mouseX;
        y = mouseY;
        return true;
    }

    int32_t mouseX = 0;
    int32_t mouseY = 0;
    // The foliage layer is drawn while this is on; bushes fade by this step a frame.
    bool GetDisplayFoliage() override { return displayFoliage; }
    float GetLastFrameSeconds() override { return frameSeconds; }
    bool displayFoliage = true;
    float frameSeconds = 1.0f / 30.0f;
    void GetResolution(uint32_t& width, uint32_t& height) override
    {
        width = frameWidth;
        height = frameHeight;
    }
    uint32_t frameWidth = 320;
    uint32_t frameHeight = 240;
};

class WorldFrameFixture : public ::testing::Test
{
protected:
    // The frame's size unless a derived fixture sets m_shell's before SetUp.
    static constexpr uint32_t kWidth = 320;
    static constexpr uint32_t kHeight = 240;
    static constexpr int32_t kPlayerX = 1000;
    static constexpr int32_t kPlayerY = 1000;
    static constexpr float kStep = 1.0f / 30.0f;
    static constexpr int32_t kMobilesAboveGround = 8;

    void SetUp() override
    {
        GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiSceneLibrary::StaticSetup();
        NiDX9Renderer::SetDirect3DEntryPoint(m_glDebugContext ? &WorldFrameOpenGlEntryPoint
                                                              : &WorldFramePlainOpenGlEntryPoint);
        NiInit(nullptr);
        // The engine's files come from the game's archives, as the client starts it.
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, m_shell.frameWidth, m_shell.frameHeight),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();

        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        // The statics' object definitions come from the archive, as the client reads them.
        GetAssetManager()->GetRegistry().Register(kResourceStaticDataResource,
                                                  std::make_shared<QMObjectDefinitionBinaryFactory>());
        ServiceSlot<WorldDataServices>::Install(&m_services);
        RegisterWorldJobTypes(m_threads);
        m_viewer = CreateWorldViewer();
        ASSERT_NE(m_viewer, nullptr);
        m_manager = CreateWorldManager();
        ASSERT_NE(m_manager, nullptr);
    }

    void TearDown() override
    {
        Settle();
        DestroyWorldManager();
        m_manager = nullptr;
        Settle();
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                    messages += message + "\n";
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        // As the client's shutdown: the objects go first, so the geometry their components own
        // (the foliage's shapes) hands its buffers back while the renderer still exists.
        DestroyObjectManager();
        DestroyWorldViewer();
        DestroyGameServerConnection();
        m_viewer = nullptr;
        // The cached world art holds engine textures: it goes before the engine does.
        DestroyAssetManager();
        ServiceSlot<WorldDataServices>::Install(nullptr);
        ClearGameDataTable(GameDataTable::LegacyTerrainMap);
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        // The objects went before the managers their components call.
        if (m_movement != nullptr)
        {
            DestroyEquipmentManager();
            DestroyMovementManager();
            ServiceSlot<ObjectMessageServices>::Install(nullptr);
            DestroyMessageDefinitionTable();
            WearablesTable::DestroyInstance();
            m_messageServices.resortWearables = nullptr;
            m_movement = nullptr;
        }
        ServiceSlot<IQMRenderingServices>::Install(nullptr);
        m_world.rendering.reset();
        NiShutdown();
    }

    // Runs the jobs and the world manager until the streamed chunks are built and hung.
    void Settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            m_threads.WaitForIdle();
            m_threads.Update();
            if (m_manager != nullptr)
                m_manager->Update();
        }
    }

    // Streams the ground around the player's cell and finishes its builds.
    void StreamAroundPlayer()
    {
        m_manager->SetFacet(0);
        m_manager->SetCenter(kPlayerX, kPlayerY);
        Settle();
    }

    // The test shard's scripted world up to its items on the ground, and then the later steps
    // named, around the player's cell at its ground height: each message as the game connection
    // hands it to the object handlers bound on it, then the jobs of what they made finished.
    void FeedScriptedWorldItems(const std::vector<std::string>& laterSteps = {})
    {
        // The worn items' painting order, read and kept up as the client's start-up and object
        // message services do: without it a mobile draws its body alone.
        ASSERT_TRUE(WearablesTable::GetInstance()->Load());
        m_messageServices.resortWearables = [](const std::shared_ptr<IQMObject>& owner)
        {
            const WearablesTable* const table = WearablesTable::FindInstance();
            auto equipment = owner != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                                                    owner->GetComponent(kComponentEquipment))
                                              : nullptr;
            if (table != nullptr && equipment != nullptr)
                table->UpdateEquipmentDrawOrder(*equipment);
        };
        ServiceSlot<ObjectMessageServices>::Install(&m_messageServices);
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
        m_movement = CreateMovementManager();
        ASSERT_NE(m_movement, nullptr);
        QMEquipmentManager* equipment = CreateEquipmentManager();
        ASSERT_NE(equipment, nullptr);
        m_movement->RegisterHandlers();
        equipment->RegisterHandlers();
        ShardConfig config;
        config.playerX = static_cast<uint16_t>(kPlayerX);
        config.playerY = static_cast<uint16_t>(kPlayerY);
        // The player and the mobiles stand a little above the highest ground around, where the
        // reference frames show them; the items lie on their own cells' ground.
        int32_t z = m_manager->GetTerrainMaxZ(kPlayerX, kPlayerY);
        for (int32_t dy = -2; dy <= 2; ++dy)
        {
            for (int32_t dx = -2; dx <= 3; ++dx)
                z = std::max(z, m_manager->GetTerrainMaxZ(kPlayerX + dx, kPlayerY + dy));
        }
        config.playerZ = static_cast<int16_t>(z + kMobilesAboveGround);
        config.actionsStep = true;
        const MessageHandlerMap& handlers = GetGameServerConnection()->GetHandlerMap();
        bool pastItems = false;
        for (const ScriptedWorldStep& step : BuildScriptedWorld(config))
        {
            if (pastItems && std::find(laterSteps.begin(), laterSteps.end(), step.name) == laterSteps.end())
                continue;
            for (const MessageBytes& message : step.messages)
            {
                SCOPED_TRACE(step.name);
                Feed(handlers, message);
            }
            pastItems = pastItems || step.name == "items";
        }
        SettleObjects();
    }

    // More messages after the scripted world's, handed to the object handlers as it was, and the
    // jobs of what they made finished.
    void FeedMessages(const std::vector<MessageBytes>& messages)
    {
        for (const MessageBytes& message : messages)
            Feed(GetGameServerConnection()->GetHandlerMap(), message);
        SettleObjects();
    }

    static void Feed(const MessageHandlerMap& handlers, const MessageBytes& message)
    {
        ASSERT_FALSE(message.empty());
        const MessageDefinition* definition = GetMessageDefinitionTable()->Find(message[0]);
        ASSERT_NE(definition, nullptr) << "message " << static_cast<int>(message[0]);
        DispatchMessage(handlers, message[0],
                        ReceiveBuilt(message, definition->variableLength != 0, message[0] == 0xBF));
    }

    // The sprite jobs hand their components over; the object manager's next update adds them.
    void SettleObjects()
    {
        for (int i = 0; i < 4; ++i)
        {
            Settle();
            m_world.manager->Update(kStep);
            m_viewer->Update(kStep);
        }
    }

    // One fixed step of the viewer with the camera over the player's cell, drawn and read back.
    Image DrawFrame()
    {
        m_viewer->GetCamera()->SetTranslate(
            m_viewer->CellToRender(static_cast<float>(kPlayerX), static_cast<float>(kPlayerY), 0.0f) +
            m_viewer->GetCameraOffset());
        for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
        {
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
            root->UpdatePropertiesDownward(nullptr);
            root->UpdateEffectsDownward(nullptr);
        }
        m_viewer->Update(kStep);
        Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(DrawWorldIntoFrame(m_spRenderer, *m_viewer));
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        plat::d3d9::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == plat::d3d9::kOk)
        {
            EXPECT_TRUE(ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }

    // A derived fixture may turn the debug context off before SetUp.
    bool m_glDebugContext = true;
    WorldFrameShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    ScopedObjectManagerWorld m_world;
    // The object manager's definitions from the mounted archive rather than the fake world's.
    ScopedService<IObjectManagerDefinitions> m_archiveDefinitions{nullptr};
    thread_monitor::ThreadManager m_threads{true};
    WorldFrameTerrainServices m_services;
    WorldDataSet m_data;
    NiDX9RendererPtr m_spRenderer;
    QMWorldViewer* m_viewer = nullptr;
    QMWorldManager* m_manager = nullptr;
    RecordingMessageServices m_messageServices;
    QMMovementManager* m_movement = nullptr;
};
} // namespace qm::test
