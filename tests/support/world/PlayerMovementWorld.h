// A fixture scope for the movement components: the object message world with a player that has
// the real player movement component, a step check over a laid-out grid of open and blocked
// cells, a shell with window, cursor and movement options, and a socketless game connection
// whose send queue holds what the movement sent.
#pragma once

#include "core/geometry/DirectionSteps.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/login/LoginHost.h"
#include "net/login/LoginManager.h"
#include "tests/support/ManualClock.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/movement/QMMove.h"
#include "world/objects/QMObjectComponentMovementMobile.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Every cell is open at its own height (0 unless set) except the blocked ones.
class GridStepCheck final : public IPlayerStepCheck
{
public:
    bool GetNewZ(int32_t, int32_t, int32_t z, int32_t tx, int32_t ty, int32_t& newZ, bool& doorNear) override
    {
        calls.push_back("z " + std::to_string(tx) + "," + std::to_string(ty));
        doorNear = doors.count({tx, ty}) != 0;
        if (blocked.count({tx, ty}) != 0)
        {
            return false;
        }
        newZ = z;
        return true;
    }
    bool CheckDiagonal(int32_t direction, float fx, float fy, float fz, int32_t& taken,
                       NiPoint3& end) override
    {
        calls.push_back("diagonal " + std::to_string(direction));
        const auto open = [&](int32_t d)
        {
            return blocked.count({static_cast<int32_t>(fx) + kDirectionSteps[d].dx,
                                  static_cast<int32_t>(fy) + kDirectionSteps[d].dy}) == 0;
        };
        taken = direction;
        if ((direction & 1) == 0)
        {
            return false;
        }
        const int32_t before = (direction + 7) % 8;
        const int32_t after = (direction + 1) % 8;
        int32_t chosen = -1;
        if (open(direction) && open(before) && open(after))
        {
            chosen = direction;
        }
        else if (open(after))
        {
            chosen = after;
        }
        else if (open(before))
        {
            chosen = before;
        }
        if (chosen < 0)
        {
            return false;
        }
        taken = chosen;
        end = NiPoint3(fx + static_cast<float>(kDirectionSteps[chosen].dx),
                       fy + static_cast<float>(kDirectionSteps[chosen].dy), fz);
        return true;
    }

    std::set<std::pair<int32_t, int32_t>> blocked;
    std::set<std::pair<int32_t, int32_t>> doors;
    std::vector<std::string> calls;
};

class MovementShell final : public IShellAccess
{
public:
    bool IsFlyingAnimationEnabled() override { return true; }
    int32_t GetWarModeState() override { return 0; }
    void SetWarModeState(int32_t) override {}
    void ReapplyCursor() override {}
    void DebugPrint(const char*) override {}
    bool IsAlwaysRunOn() override { return alwaysRun; }
    bool IsAutorunEnabled() override { return autorun; }
    bool IsPathfindingEnabled() override { return pathfinding; }
    bool IsCursorHidden() override { return cursorHidden; }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    void GetClientSize(int16_t& width, int16_t& height) override
    {
        width = clientWidth;
        height = clientHeight;
    }

    bool alwaysRun = false;
    bool autorun = true;
    bool pathfinding = true;
    bool cursorHidden = false;
    int32_t cursorX = 400;
    int32_t cursorY = 300;
    int16_t clientWidth = 800;
    int16_t clientHeight = 600;
};

class ScopedPlayerMovementWorld
{
public:
    static constexpr uint32_t kPlayerSerial = 0x1000;
    static constexpr uint32_t kHuman = kMobileTypeBase + 400;
    static constexpr int64_t kStartMs = 1000000;
    static constexpr uint64_t kAnimationTileFlag = 0x1000000;

    // With manualClock false the real clock runs (for tests against a live peer).
    explicit ScopedPlayerMovementWorld(bool manualClock = true)
    {
        if (manualClock)
        {
            clock.emplace();
            (*clock)->SetWallStartMs(kStartMs);
        }
        CreateMessageDefinitionTable();
        CreateGameServerConnection();
        ServiceSlot<IPlayerStepCheck>::Install(&steps);
        m_previousShell = ServiceSlot<IShellAccess>::GetInstalled();
        ServiceSlot<IShellAccess>::Install(&shell);
        // Animated: mobiles and the player get a mobile animation.
        scope.world.services.AddDefinition(kHuman)->tileFlags = kAnimationTileFlag;
        scope.world.services.playerMovement = []
        { return std::make_shared<QMObjectComponentMovementPlayer>(); };
        scope.world.services.mobileMovement = []
        { return std::make_shared<QMObjectComponentMovementMobile>(); };
        QMObjectCreateInfo info(kPlayerSerial, 0, kHuman, true, 0, 100, 100, 0, 2, false, false);
        player = scope.world.manager->CreatePlayer(info);
        if (player != nullptr)
        {
            movement = MovementOf(player);
        }
    }
    ~ScopedPlayerMovementWorld()
    {
        movement.reset();
        player.reset();
        DestroyObjectManager();
        ServiceSlot<IShellAccess>::Install(m_previousShell);
        ServiceSlot<IPlayerStepCheck>::Install(nullptr);
        QMObjectComponentMovementPlayer::SetMaxPending(QMObjectComponentMovementPlayer::kDefaultMaxPending);
        SetMovementSpeedUp(false);
        DestroyGameServerConnection();
        DestroyMessageDefinitionTable();
    }
    ScopedPlayerMovementWorld(const ScopedPlayerMovementWorld&) = delete;
    ScopedPlayerMovementWorld& operator=(const ScopedPlayerMovementWorld&) = delete;

    // The player's movement component, when it is the real one.
    static std::shared_ptr<QMObjectComponentMovementPlayer> MovementOf(const QMObjectPtr& player)
    {
        return std::dynamic_pointer_cast<QMObjectComponentMovementPlayer>(
            player->GetComponent(kComponentMovement));
    }
    // Against a shard the fixture's own player is not the one the shard announces.
    void RemoveFixturePlayer()
    {
        scope.world.manager->DeleteObject(kPlayerSerial);
        player.reset();
        movement.reset();
    }
    // The equipment's and the movement's game message handlers.
    void RegisterWorldHandlers()
    {
        scope.equipment->RegisterHandlers();
        scope.movement->RegisterHandlers();
    }
    // The client's network over this world: the socketless game connection makes way for one
    // that connects, and the handlers given are bound before the login manager's.
    static LoopbackClientSetup LoopbackSetup(std::function<void()> registerHandlers = {})
    {
        LoopbackClientSetup setup;
        setup.fixtureMadeGameConnection = true;
        setup.registerHandlers = std::move(registerHandlers);
        return setup;
    }

    // A loopback shard configuration with the player at the cell given, facing east.
    static ShardConfig ShardConfigAt(int32_t x, int32_t y, int32_t z = 0)
    {
        ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
        config.playerX = static_cast<uint16_t>(x);
        config.playerY = static_cast<uint16_t>(y);
        config.playerZ = static_cast<int16_t>(z);
        config.playerDirection = 2;
        return config;
    }
    // Once the login is in the world, makes the player it announced, his body defined, with the
    // real movement component and steps a tenth of a second long (short walks), and asks for the
    // resync that puts him on the shard's position.
    void EnterAnnouncedPlayer(const PlayerCreateInfo& announced, QMObjectPtr& made,
                              std::shared_ptr<QMObjectComponentMovementPlayer>& madeMovement)
    {
        ASSERT_TRUE(GetLoginManager()->IsInWorld());
        QMObjectCreateInfo info = AnnouncedPlayerInfo(announced);
        scope.world.services.AddDefinition(announced.typeId);
        made = scope.world.manager->CreatePlayer(info);
        ASSERT_NE(made, nullptr);
        madeMovement = MovementOf(made);
        ASSERT_NE(madeMovement, nullptr);
        madeMovement->SetSpeedModeBits(0x01);
        madeMovement->RequestResync();
    }

    // One frame: the clock moves on and the movement manager updates every component.
    void Frame(uint32_t ms)
    {
        if (clock.has_value())
        {
            (*clock)->AdvanceMs(ms);
        }
        scope.movement->Update(static_cast<float>(ms) * 0.001f);
    }
    // Everything the movement sent since the last call.
    Bytes TakeSent()
    {
        BufferContainer& queue = GetGameServerConnection()->GetSendQueue();
        Bytes bytes = ContainerBytes(queue);
        queue.Clear();
        return bytes;
    }

    std::optional<ScopedManualClock> clock;
    ScopedObjectMessageWorld scope;
    GridStepCheck steps;
    MovementShell shell;
    QMObjectPtr player;
    std::shared_ptr<QMObjectComponentMovementPlayer> movement;

private:
    IShellAccess* m_previousShell = nullptr;
};
