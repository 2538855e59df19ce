// Boats moved by 0xF6: the step's timing at each speed, interrupted and stopped steps, invalid
// speeds, boarding and leaving passengers, the player's centres, the radar flag and the
// passengers' movement components.
#include "world/movement/MultiMover.h"

#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/support/world/QuietComponents.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/QMMove.h"
#include "world/objects/QMObjectComponentMovementMobile.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr uint32_t kMoverBoatType = 0x4001;
constexpr uint32_t kMoverCargoType = 3821;
constexpr uint32_t kMoverSailorType = kMobileTypeBase + 400;
constexpr uint32_t kMoverBoat = 0x40000100;
constexpr uint32_t kMoverCargo = 0x40000200;
constexpr uint32_t kMoverLateCargo = 0x40000300;
constexpr uint32_t kMoverSailor = 0x00000300;
constexpr uint32_t kMoverPlayer = 0x00000100;
constexpr float kMoverTolerance = 1e-3f;

class MultiMoverTest : public ::testing::Test
{
protected:
    MultiMoverTest()
    {
        for (uint32_t type : {kMoverBoatType, kMoverCargoType, kMoverSailorType})
        {
            scope.world.services.AddDefinition(type);
        }
        scope.world.fake.world.depthBias = NiPoint3(1.0f, 2.0f, 3.0f);
        scope.world.services.mobileMovement = []
        { return std::make_shared<QMObjectComponentMovementMobile>(); };
        scope.world.services.playerMovement = [] { return std::make_shared<RecordingPlayerMovement>(); };
        manager().SetGridCenter(1000, 2000);
        registry = CreateMultiMoverRegistry();
    }
    ~MultiMoverTest() override { DestroyMultiMoverRegistry(); }

    QMObjectManager& manager() { return *scope.world.manager; }

    QMObjectPtr Place(uint32_t serial, uint32_t type, int32_t x, int32_t y, int32_t z = 0)
    {
        QMObjectCreateInfo info(serial, 0, type, true, 0, x, y, z, 0, false, false);
        return manager().CreateAndPlace(info);
    }
    QMObjectPtr Boat(int32_t x, int32_t y)
    {
        QMObjectPtr boat = Place(kMoverBoat, kMoverBoatType, x, y);
        if (boat != nullptr)
        {
            boat->AddComponent(kComponentMulti,
                               std::make_shared<RecordingComponent>(kComponentMulti, componentLog));
        }
        return boat;
    }
    QMObjectPtr Find(uint32_t serial) { return manager().FindObject(serial); }
    std::shared_ptr<QMObjectComponentMovement> MovementOf(uint32_t serial)
    {
        const QMObjectPtr object = Find(serial);
        return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentMovement>(
                                       object->GetComponent(kComponentMovement))
                                 : nullptr;
    }

    void Send(const MessageBytes& bytes) { scope.movement->Receive_MULTI_MOVE(ReceiveBuilt(bytes, true)); }
    void Sail(uint8_t speed, uint16_t x, uint16_t y, const std::vector<MultiMoveEntry>& entries = {})
    {
        Send(BuildMultiMoveMessage(kMoverBoat, speed, x, y, 0, entries));
    }
    MultiMover* Mover() { return registry->Find(kMoverBoat); }
    int RadarFlags()
    {
        const std::vector<std::string>& log = scope.services.log;
        return static_cast<int>(std::count(log.begin(), log.end(), "radar"));
    }

    static NiPoint3 Bias(float amount) { return NiPoint3(1.0f, 2.0f, 3.0f) * (-0.001f * amount); }
    static NiPoint3 CellWorld(float x, float y, float z = 0.0f) { return CellToWorld(NiPoint3(x, y, z)); }
    static void ExpectNear(const NiPoint3& expected, const NiPoint3& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, kMoverTolerance);
        EXPECT_NEAR(expected.y, actual.y, kMoverTolerance);
        EXPECT_NEAR(expected.z, actual.z, kMoverTolerance);
    }

    // Before the scope: the boat's marker component writes to it while the objects go.
    std::vector<std::string> componentLog;
    ScopedObjectMessageWorld scope;
    MultiMoverRegistry* registry = nullptr;
};

struct MoverSpeedCase
{
    uint8_t speed;
    float duration;
};

class MultiMoverSpeedTest : public MultiMoverTest, public ::testing::WithParamInterface<MoverSpeedCase>
{
};

TEST_P(MultiMoverSpeedTest, TheStepSlidesOverTheSpeedsDurationAndLandsOnTheNewCell)
{
    const MoverSpeedCase c = GetParam();
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverCargo, kMoverCargoType, 1001, 2000), nullptr);
    Sail(c.speed, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    ASSERT_NE(Mover(), nullptr);
    EXPECT_FLOAT_EQ(MultiMover::GetStepDuration(c.speed), c.duration);

    registry->Update(c.duration * 0.5f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1000, 2000, 0}))
        << "cells change only at the end";
    EXPECT_FLOAT_EQ(Mover()->GetNudge(), 75.0f);
    ExpectNear(CellWorld(1000.5f, 2000.0f) + Bias(75.0f), Find(kMoverBoat)->GetWorldPosition());
    ExpectNear(CellWorld(1001.5f, 2000.0f) + Bias(75.0f), Find(kMoverCargo)->GetWorldPosition());

    registry->Update(c.duration * 0.5f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1001, 2000, 0}));
    EXPECT_EQ(Find(kMoverCargo)->GetPosition(), (QMCellPosition{1002, 2000, 0}));
    ExpectNear(CellWorld(1001.0f, 2000.0f), Find(kMoverBoat)->GetWorldPosition());
    ExpectNear(CellWorld(1002.0f, 2000.0f), Find(kMoverCargo)->GetWorldPosition());
    EXPECT_EQ(Mover()->GetSpeed(), 0);
    EXPECT_FLOAT_EQ(Mover()->GetNudge(), 0.0f);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(1002, 2000, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{Find(kMoverCargo)}) << "the cargo moved in the grid";
}

INSTANTIATE_TEST_SUITE_P(Speeds, MultiMoverSpeedTest,
                         ::testing::Values(MoverSpeedCase{1, 1.0f}, MoverSpeedCase{2, 1.0f},
                                           MoverSpeedCase{3, 0.5f}, MoverSpeedCase{4, 0.25f}));

TEST_F(MultiMoverTest, AStepIsNotCompleteJustBeforeItsDuration)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    Sail(3, 1001, 2000);
    registry->Update(0.3f);
    registry->Update(0.19f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1000, 2000, 0}));
    registry->Update(0.02f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1001, 2000, 0}));
}

TEST_F(MultiMoverTest, AStepInterruptedByTheNextMessageCompletesFirst)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverCargo, kMoverCargoType, 1001, 2000), nullptr);
    Sail(3, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    registry->Update(0.1f);
    Sail(3, 1002, 2000, {{kMoverCargo, 1003, 2000, 0}});

    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1001, 2000, 0}));
    EXPECT_EQ(Find(kMoverCargo)->GetPosition(), (QMCellPosition{1002, 2000, 0}));
    ExpectNear(CellWorld(1001.0f, 2000.0f), Find(kMoverBoat)->GetWorldPosition());
    EXPECT_EQ(Mover()->GetSpeed(), 3);
    EXPECT_FLOAT_EQ(Mover()->GetElapsed(), 0.0f);
    ExpectNear(NiPoint3(1001.0f, 2000.0f, 0.0f), Mover()->GetStart());
    ExpectNear(NiPoint3(1002.0f, 2000.0f, 0.0f), Mover()->GetEnd());

    registry->Update(0.5f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1002, 2000, 0}));
    EXPECT_EQ(Find(kMoverCargo)->GetPosition(), (QMCellPosition{1003, 2000, 0}));
}

TEST_F(MultiMoverTest, SpeedZeroStoresAStoppedMoverAndMovesNothing)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverCargo, kMoverCargoType, 1001, 2000), nullptr);
    Sail(0, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    ASSERT_NE(Mover(), nullptr);
    EXPECT_EQ(Mover()->GetSpeed(), 0);
    EXPECT_EQ(Mover()->GetPassengers().size(), 2u);

    EXPECT_FALSE(registry->Update(1.0f));
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1000, 2000, 0}));
    ExpectNear(CellWorld(1000.0f, 2000.0f), Find(kMoverBoat)->GetWorldPosition());
    EXPECT_EQ(Find(kMoverCargo)->GetPosition(), (QMCellPosition{1001, 2000, 0}));
    EXPECT_EQ(RadarFlags(), 0);
}

TEST_F(MultiMoverTest, AnInvalidSpeedFreezesTheMoverUntilItIsStopped)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    Sail(5, 1001, 2000);
    ASSERT_NE(Mover(), nullptr);
    EXPECT_FALSE(Mover()->IsValid());
    registry->Update(1.0f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1000, 2000, 0}));

    Sail(3, 1002, 2000);
    EXPECT_EQ(Mover()->GetSpeed(), 5) << "ignored while invalid";
    registry->Update(1.0f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1000, 2000, 0}));

    registry->Stop(kMoverBoat);
    EXPECT_TRUE(Mover()->IsValid());
    Sail(3, 1002, 2000);
    registry->Update(0.5f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1002, 2000, 0}));
}

TEST_F(MultiMoverTest, NoMoverIsMadeForAMissingObjectOrOneWithoutAMultiComponent)
{
    Sail(3, 1001, 2000);
    EXPECT_EQ(Mover(), nullptr);
    ASSERT_NE(Place(kMoverBoat, kMoverBoatType, 1000, 2000), nullptr);
    Sail(3, 1001, 2000);
    EXPECT_EQ(Mover(), nullptr);
    EXPECT_EQ(registry->GetMoverCount(), 0u);
}

TEST_F(MultiMoverTest, APassengerMissingFromTheNextMessageLeavesTheBoat)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverSailor, kMoverSailorType, 1001, 2000), nullptr);
    Sail(3, 1001, 2000, {{kMoverSailor, 1002, 2000, 0}});
    EXPECT_EQ(Find(kMoverSailor)->GetMultiId(), kMoverBoat);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierId(), kMoverBoat);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierOffset(), (QMCellPosition{1002, 2000, 0}));

    registry->Update(0.2f);
    Sail(0, 1001, 2000);
    EXPECT_EQ(Find(kMoverSailor)->GetMultiId(), 0u);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierId(), 0u);
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverSailor), 0u);
    EXPECT_EQ(Find(kMoverSailor)->GetPosition(), (QMCellPosition{1002, 2000, 0}))
        << "its last step completed";
}

TEST_F(MultiMoverTest, APassengerCreatedLaterMovesWithTheBoat)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    Sail(3, 1001, 2000, {{kMoverLateCargo, 1002, 2000, 0}});
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverLateCargo), 1u);

    ASSERT_NE(Place(kMoverLateCargo, kMoverCargoType, 1001, 2000), nullptr);
    registry->Update(0.25f);
    ExpectNear(CellWorld(1001.5f, 2000.0f) + Bias(75.0f), Find(kMoverLateCargo)->GetWorldPosition());
    registry->Update(0.25f);
    EXPECT_EQ(Find(kMoverLateCargo)->GetPosition(), (QMCellPosition{1002, 2000, 0}));
}

TEST_F(MultiMoverTest, APassengerReplacedInMidStepMovesAsTheNewObjectAndTheOldOneIsLetGo)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverCargo, kMoverCargoType, 1001, 2000), nullptr);
    Sail(3, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    registry->Update(0.1f);
    const std::weak_ptr<IQMObject> old = Find(kMoverCargo);

    ASSERT_TRUE(manager().DeleteObject(kMoverCargo));
    const QMObjectPtr fresh = Place(kMoverCargo, kMoverCargoType, 1001, 2000);
    ASSERT_NE(fresh, nullptr);
    const NiPoint3 freshAt = fresh->GetWorldPosition();
    const NiPoint3 boatAt = Find(kMoverBoat)->GetWorldPosition();
    registry->Update(0.1f);
    ExpectNear(freshAt + (Find(kMoverBoat)->GetWorldPosition() - boatAt), fresh->GetWorldPosition());
    EXPECT_TRUE(old.expired()) << "the mover no longer holds the deleted object";

    const std::weak_ptr<IQMObject> second = fresh;
    ASSERT_TRUE(manager().DeleteObject(kMoverCargo));
    registry->Update(0.1f);
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverCargo), 1u) << "its entry stays until the next message";
    registry->Update(0.5f);
    EXPECT_EQ(Find(kMoverBoat)->GetPosition(), (QMCellPosition{1001, 2000, 0}));
    EXPECT_EQ(second.lock(), fresh) << "only the test holds it now";
    EXPECT_EQ(fresh.use_count(), 1);
}

TEST_F(MultiMoverTest, AMovementComponentAddedInMidStepGetsTheFollowingFramesOffsets)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    const QMObjectPtr cargo = Place(kMoverCargo, kMoverCargoType, 1001, 2000);
    ASSERT_NE(cargo, nullptr);
    ASSERT_EQ(MovementOf(kMoverCargo), nullptr);
    Sail(3, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    registry->Update(0.1f);

    const auto movement = std::make_shared<QMObjectComponentMovementMobile>();
    ASSERT_TRUE(cargo->AddComponent(kComponentMovement, movement));
    const NiPoint3 boatAt = Find(kMoverBoat)->GetWorldPosition();
    registry->Update(0.1f);
    ExpectNear(Find(kMoverBoat)->GetWorldPosition() - boatAt, movement->GetWorldOffset());

    ASSERT_TRUE(cargo->RemoveComponent(kComponentMovement));
    const NiPoint3 before = movement->GetWorldOffset();
    registry->Update(0.1f);
    ExpectNear(before, movement->GetWorldOffset());
}

TEST_F(MultiMoverTest, ThePlayerOnBoardMovesTheGridCentreAtTheStartAndTheWorldCentreAtTheEnd)
{
    QMWorldManager* const world = CreateWorldManager();
    ASSERT_NE(world, nullptr);
    world->SetCenter(1000, 2000);
    ASSERT_NE(Boat(1000, 2000), nullptr);
    QMObjectCreateInfo info(kMoverPlayer, 0, kMoverSailorType, true, 0, 1001, 2000, 0, 2, false, false);
    ASSERT_NE(manager().CreatePlayer(info), nullptr);

    Sail(3, 1001, 2000, {{kMoverPlayer, 1002, 2000, 0}});
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(manager().GetGridCenter(x, y));
    EXPECT_EQ((std::pair{x, y}), (std::pair{1002, 2000}));
    EXPECT_EQ(world->GetCentreX(), 1000) << "the world centre waits for the step's end";

    registry->Update(0.25f);
    EXPECT_EQ(world->GetCentreX(), 1000);
    const size_t logged = scope.world.services.log.size();
    registry->Update(0.25f);
    EXPECT_EQ(world->GetCentreX(), 1002);
    EXPECT_EQ(world->GetCentreY(), 2000);
    const std::vector<std::string>& log = scope.world.services.log;
    ASSERT_GT(log.size(), logged);
    EXPECT_EQ(log.back(), "visible multis 1002,2000") << "the visible multis follow at the end";
    DestroyWorldManager();
}

TEST_F(MultiMoverTest, TheRadarIsRedrawnOnTheFirstAndTheLastFrameOfAStep)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    Sail(2, 1001, 2000);
    const std::vector<std::pair<float, int>> frames = {{0.2f, 1}, {0.2f, 1}, {0.2f, 1},
                                                       {0.2f, 1}, {0.3f, 2}, {0.3f, 2}};
    for (const auto& [seconds, flags] : frames)
    {
        registry->Update(seconds);
        EXPECT_EQ(RadarFlags(), flags) << "after a frame of " << seconds;
    }
}

TEST_F(MultiMoverTest, CarriedMovementComponentsFollowTheStep)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverSailor, kMoverSailorType, 1001, 2000), nullptr);
    Sail(4, 1001, 2001, {{kMoverSailor, 1002, 2001, 0}});
    const std::shared_ptr<QMObjectComponentMovement> movement = MovementOf(kMoverSailor);
    ASSERT_NE(movement, nullptr);

    const NiPoint3 before = Find(kMoverBoat)->GetWorldPosition();
    registry->Update(0.125f);
    const NiPoint3 delta = CellWorld(1000.5f, 2000.5f) + Bias(75.0f) - before;
    ExpectNear(delta, movement->GetWorldOffset());
    ExpectNear(NiPoint3(1001.0f, 0.0f, -2000.0f) + delta, Find(kMoverSailor)->GetWorldPosition());

    registry->Update(0.125f);
    EXPECT_EQ(Find(kMoverSailor)->GetPosition(), (QMCellPosition{1002, 2001, 0}));
    EXPECT_EQ(movement->GetCellOffset(), (QMCellPosition{1, 1, 0}));
    ExpectNear(NiPoint3(0.0f, 0.0f, 0.0f), movement->GetWorldOffset());
    EXPECT_EQ(movement->GetCarrierId(), 0u);
    EXPECT_EQ(movement->GetCarrierOffset(), (QMCellPosition{1002, 2001, 0}));
}

TEST_F(MultiMoverTest, BoardingAndLeavingThroughTheObjectMessageServices)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    ASSERT_NE(Place(kMoverSailor, kMoverSailorType, 1001, 2000), nullptr);
    ASSERT_NE(Place(kMoverCargo, kMoverCargoType, 1000, 2001), nullptr);
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    EXPECT_FLOAT_EQ(services.GetMultiNudge(kMoverBoat), 0.0f) << "no mover yet";
    services.AddPassenger(kMoverBoat, kMoverSailor, 1001, 2000, 0);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierId(), 0u) << "nothing without a mover";

    Sail(3, 1001, 2000);
    registry->Update(0.1f);
    EXPECT_FLOAT_EQ(services.GetMultiNudge(kMoverBoat), 75.0f);

    const NiPoint3 sailorBefore = Find(kMoverSailor)->GetWorldPosition();
    const NiPoint3 cargoBefore = Find(kMoverCargo)->GetWorldPosition();
    services.AddPassenger(kMoverBoat, kMoverSailor, 1001, 2000, 0);
    services.AddPassenger(kMoverBoat, kMoverCargo, 1000, 2001, 0);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierId(), kMoverBoat);
    ExpectNear(sailorBefore + Bias(95.0f), Find(kMoverSailor)->GetWorldPosition());
    ExpectNear(cargoBefore + Bias(75.0f), Find(kMoverCargo)->GetWorldPosition());
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverSailor), 1u);
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverCargo), 1u);

    services.RemovePassenger(kMoverBoat, kMoverSailor);
    EXPECT_EQ(MovementOf(kMoverSailor)->GetCarrierId(), 0u);
    EXPECT_EQ(Mover()->GetPassengers().count(kMoverSailor), 0u);

    services.StopMultiMover(kMoverBoat);
    EXPECT_EQ(Mover()->GetSpeed(), 0);
    EXPECT_FLOAT_EQ(services.GetMultiNudge(kMoverBoat), 0.0f);
}

TEST_F(MultiMoverTest, OnlyTheWholeEntriesPresentBecomePassengers)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    MessageBytes bytes = BuildMultiMoveMessage(kMoverBoat, 3, 1001, 2000, 0, {{kMoverCargo, 1002, 2000, 0}});
    bytes[17] = 9; // the count claims nine entries
    bytes.push_back(0x12);
    bytes.push_back(0x34);
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    Send(bytes);
    ASSERT_NE(Mover(), nullptr);
    const MultiPassengerMap& passengers = Mover()->GetPassengers();
    EXPECT_EQ(passengers.size(), 2u);
    EXPECT_EQ(passengers.count(kMoverCargo), 1u);
    EXPECT_EQ(passengers.count(0), 0u) << "no passenger made of zeros";
}

TEST_F(MultiMoverTest, AShortMessageOrNoRegistryMovesNothing)
{
    ASSERT_NE(Boat(1000, 2000), nullptr);
    Send(FrameMessage(0xF6, MessageBytes{0x40, 0x00}, true));
    EXPECT_EQ(Mover(), nullptr) << "a message cut inside the serial names no boat";

    DestroyMultiMoverRegistry();
    Sail(3, 1001, 2000);
    EXPECT_EQ(GetMultiMoverRegistry(), nullptr);
    registry = CreateMultiMoverRegistry();
    EXPECT_EQ(registry->Find(kMoverBoat), nullptr);
}

struct MoverGraphicsCase
{
    int32_t kind;
    bool rebuilt;
};

// A graphics component that logs its scene changes and the owner's multi id at each rebuild.
class MoverLoggingGraphics final : public QuietGraphics<>
{
public:
    explicit MoverLoggingGraphics(int32_t kind) : QuietGraphics(kind) {}
    void Build() override
    {
        const std::shared_ptr<IQMObject> owner = GetOwner();
        log.push_back("build " + std::to_string(owner != nullptr ? owner->GetMultiId() : 0));
        built = true;
    }
    void Unbuild() override
    {
        log.push_back("unbuild");
        built = false;
    }
    bool IsBuilt() const override { return built; }
    void AttachToNode(NiNode* node, bool) override
    {
        log.push_back("attach");
        attachedTo = node;
    }

    bool built = true;
    NiNode* attachedTo = nullptr;
    std::vector<std::string> log;
};

class MultiMoverGraphicsTest : public MultiMoverTest, public ::testing::WithParamInterface<MoverGraphicsCase>
{
};

TEST_P(MultiMoverGraphicsTest, BoardingAndLeavingRebuildShownTilesInThePickLayer)
{
    const MoverGraphicsCase c = GetParam();
    ASSERT_NE(Boat(1000, 2000), nullptr);
    const QMObjectPtr cargo = Place(kMoverCargo, kMoverCargoType, 1001, 2000);
    ASSERT_NE(cargo, nullptr);
    cargo->RemoveComponent(kComponentGraphics);
    auto graphics = std::make_shared<MoverLoggingGraphics>(c.kind);
    ASSERT_TRUE(graphics->Attach(cargo, nullptr));
    ASSERT_TRUE(cargo->AddComponent(kComponentGraphics, graphics));

    Sail(0, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    EXPECT_EQ(cargo->GetMultiId(), kMoverBoat);
    const std::string boarded = "build " + std::to_string(kMoverBoat);
    EXPECT_EQ(graphics->log, c.rebuilt ? (std::vector<std::string>{"unbuild", boarded, "attach"})
                                       : std::vector<std::string>{});
    EXPECT_EQ(graphics->attachedTo,
              c.rebuilt ? scope.world.rendering->GetLayerRoot(kSceneLayerPick) : nullptr);

    graphics->log.clear();
    Sail(0, 1001, 2000);
    EXPECT_EQ(cargo->GetMultiId(), 0u);
    EXPECT_EQ(graphics->log, c.rebuilt ? (std::vector<std::string>{"unbuild", "build 0", "attach"})
                                       : std::vector<std::string>{});

    graphics->log.clear();
    graphics->built = false;
    Sail(0, 1001, 2000, {{kMoverCargo, 1002, 2000, 0}});
    EXPECT_EQ(cargo->GetMultiId(), kMoverBoat);
    EXPECT_TRUE(graphics->log.empty()) << "hidden graphics are left alone";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MultiMoverGraphicsTest,
                         ::testing::Values(MoverGraphicsCase{kGraphicsSprite, true},
                                           MoverGraphicsCase{kGraphicsAnimatedTile, true},
                                           MoverGraphicsCase{kGraphicsMobileAnimation, false},
                                           MoverGraphicsCase{kGraphicsCorpseAnimation, false}));
} // namespace
