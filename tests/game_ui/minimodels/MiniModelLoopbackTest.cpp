// The mini-models behind the whole road, against the test shard over loopback: the shard's
// status message reaches a script window registered for the player's status, its skill list the
// skill windows, and the player's acknowledged steps move the player location the scripts see.
#include "tests/game_ui/interface/InputTestNeighbours.h"

#include "game/handlers/MobileStatusPacketHandler.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/game_ui/interface/InterfaceWalkFrame.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace MiniModelLoopbackTest
{
namespace
{
using namespace InputTest;

constexpr int32_t kStartX = 1000;
constexpr int32_t kStartY = 1000;
constexpr uint32_t kPlayerSerial = 0x00000ABC;

// The object model's pushes and the world centre's location push, as the shell routes them.
class ModelRoutes final : public IGameInterfaceAccess, public WorldDataServices
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    void QueueMiniModelUpdate(int32_t type, uint64_t id) override
    {
        qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                            static_cast<uint32_t>(id));
    }
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
    void UpdatePlayerLocationMiniModel() override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(),
                                       qm_minimodels::kModelPlayerLocation, 0);
    }
};

// After the world is entered the shard sends the player's status, 55 of 60 hit points, then the
// scripted world's full skill list.
class StatusShard final : public TestShard
{
public:
    using TestShard::TestShard;
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        Writer status;
        status.U32(kPlayerSerial).Text("tester", 30).U16(55).U16(60).U8(0).U8(0);
        Bytes framed{0x11, 0, static_cast<uint8_t>(status.bytes.size() + 3)};
        framed.insert(framed.end(), status.bytes.begin(), status.bytes.end());
        link.Send(framed);
        for (const ScriptedWorldStep& step : BuildScriptedWorld(GetConfig()))
            for (const MessageBytes& message : step.messages)
                if (step.name == "status" && !message.empty() && message[0] == 0x3A)
                    link.Send(message);
    }
};

class MiniModelLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.RemoveFixturePlayer();
        w.shell.pathfinding = false;
        w.shell.autorun = false;
        m_previousGameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled();
        ServiceSlot<IGameInterfaceAccess>::Install(&m_routes);
        ServiceSlot<WorldDataServices>::Install(&m_routes);
        CreateWorldManager();

        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup(
            [this]
            {
                w.RegisterWorldHandlers();
                m_handlerServices.inPlay = true;
                m_status.RegisterHandlers(nullptr);
                m_skills.RegisterHandlers(nullptr);
            }));

        shell.playing = true;
        m_interface.emplace(shell, neighbours, "qm_minimodel_loopback");
    }

    void TearDown() override
    {
        m_interface.reset();
        m_movement.reset();
        m_player.reset();
        m_client.reset();
        DestroyWorldManager();
        ServiceSlot<WorldDataServices>::Install(nullptr);
        ServiceSlot<IGameInterfaceAccess>::Install(m_previousGameInterface);
    }

    void Frame() { InterfaceWalkFrame(w, m_frameClock); }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { Frame(); }, done, timeoutMs);
    }
    bool Run(const char* code)
    {
        LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
        return host->RunString(code, std::strlen(code), "test");
    }
    LuaData Read(const char* name, LuaData::Type type)
    {
        LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
        LuaVariablePath path;
        LuaData value;
        host->MakeVariablePath(0, path, name);
        host->ReadAtPath(path, type, value);
        return value;
    }

    // The player exists before the world is entered, so that the shard's first status finds him.
    void EnterWorld()
    {
        QMObjectCreateInfo info(kPlayerSerial, 0, ScopedPlayerMovementWorld::kHuman, true, 0, kStartX,
                                kStartY, 0, 2, false, false);
        m_player = w.scope.world.manager->CreatePlayer(info);
        ASSERT_NE(m_player, nullptr);
        ShardConfig config = ScopedPlayerMovementWorld::ShardConfigAt(kStartX, kStartY);
        config.playerSerial = kPlayerSerial;
        std::string error;
        ASSERT_TRUE(m_client->Connect(std::make_unique<StatusShard>(config), error)) << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        m_movement = ScopedPlayerMovementWorld::MovementOf(m_player);
        ASSERT_NE(m_movement, nullptr);
        m_movement->SetSpeedModeBits(0x01);
        m_movement->RequestResync();
        ASSERT_TRUE(RunUntil([&] { return !m_movement->IsBlocked(); }));
        m_frameClock.Restart();
    }

    ScopedPlayerMovementWorld w{false};
    ModelRoutes m_routes;
    IGameInterfaceAccess* m_previousGameInterface = nullptr;
    // The status handlers read only in the play state.
    FakeHandlerServices m_handlerServices;
    MobileStatusPacketHandler m_status;
    SkillsMessageHandler m_skills;
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
    QMObjectPtr m_player;
    std::shared_ptr<QMObjectComponentMovementPlayer> m_movement;
    qm::test::FrameClock m_frameClock;
    InputShell shell;
    InputNeighbours neighbours;
    std::optional<ScopedInputInterface> m_interface;
};

TEST_F(MiniModelLoopback, TheShardsStatusReachesAWindowRegisteredForThePlayersStatus)
{
    ASSERT_TRUE(Run("Seen = '' function OnStatus() Seen = WindowData.PlayerStatus.CurrentHealth .. '/' .. "
                    "WindowData.PlayerStatus.MaxHealth .. '@' .. WindowData.UpdateInstanceId end "
                    "WindowRegisterEventHandler('Root', WindowData.PlayerStatus.Event, 'OnStatus') "
                    "RegisterWindowData(WindowData.PlayerStatus.Type, 0)"));
    EnterWorld();
    ASSERT_TRUE(RunUntil([&] { return Read("Seen", LuaData::kString).GetString() != ""; }));
    EXPECT_EQ(Read("Seen", LuaData::kString).GetString(), "55/60@0");
    EXPECT_EQ(Read("WindowData.PlayerStatus.PlayerId", LuaData::kNumber).GetNumber(), kPlayerSerial);
}

TEST_F(MiniModelLoopback, TheShardsSkillListFillsEachSkillBeforeOneAllSkillsEvent)
{
    // When the all-skills event arrives every skill's table is already written.
    ASSERT_TRUE(Run("AllSkills = 0 Filled = 0 "
                    "function OnAllSkills() AllSkills = AllSkills + 1 Filled = 0 "
                    "  for id = 0, 57 do local s = WindowData.SkillDynamicData[id] "
                    "    if s and s.TempSkillValue == 500 and s.RealSkillValue == 500 and s.SkillCap == 1000 "
                    "      and s.SkillState == 0 then Filled = Filled + 1 end end end "
                    "WindowRegisterEventHandler('Root', WindowData.AllSkillsSelf.Event, 'OnAllSkills') "
                    "RegisterWindowData(WindowData.AllSkillsSelf.Type, 0) "
                    "for id = 0, 57 do RegisterWindowData(WindowData.SkillDynamicData.Type, id) end"));
    EXPECT_EQ(Read("WindowData.SkillDynamicData[3].TempSkillValue", LuaData::kNumber).GetNumber(), 0.0);
    EnterWorld();
    ASSERT_TRUE(RunUntil([&] { return Read("AllSkills", LuaData::kNumber).GetNumber() >= 1.0; }));
    EXPECT_EQ(Read("AllSkills", LuaData::kNumber).GetNumber(), 1.0);
    EXPECT_EQ(Read("Filled", LuaData::kNumber).GetNumber(), 58.0);
}

TEST_F(MiniModelLoopback, ThePlayersStepsMoveThePlayerLocationTheScriptsSee)
{
    ASSERT_TRUE(Run("Steps = 0 function OnLocation() Steps = Steps + 1 end "
                    "WindowRegisterEventHandler('Root', WindowData.PlayerLocation.Event, 'OnLocation') "
                    "RegisterWindowData(WindowData.PlayerLocation.Type, 0)"));
    EnterWorld();
    const double before = Read("Steps", LuaData::kNumber).GetNumber();
    shell.mouseX = w.shell.cursorX = 700;
    shell.mouseY = w.shell.cursorY = 300;
    qm_interface::InterfaceRawInput press;
    press.deviceId = 2;
    press.code = 1;
    press.pressed = true;
    press.isButton = true;
    qm_interface::OnRawDeviceData(press);
    ASSERT_TRUE(RunUntil([&] { return m_shard->GetStepsAcknowledged() >= 2; }));
    press.pressed = false;
    qm_interface::OnRawDeviceData(press);
    ASSERT_TRUE(
        RunUntil([&] { return m_movement->GetMoves().empty() && m_movement->GetPendingMoves().empty(); }));
    EXPECT_GT(Read("Steps", LuaData::kNumber).GetNumber(), before);
    const QMCellPosition cell = m_player->GetPosition();
    EXPECT_GT(cell.x, kStartX);
    EXPECT_EQ(Read("WindowData.PlayerLocation.x", LuaData::kNumber).GetNumber(), cell.x);
    EXPECT_EQ(Read("WindowData.PlayerLocation.y", LuaData::kNumber).GetNumber(), cell.y);
}
} // namespace
} // namespace MiniModelLoopbackTest
