// Boats: a frame of a boat carrying 100 passengers in mid-step (the movers' update) against
// moving the same 100 objects by their world positions directly (goal: at most 1.5 times as long).
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/movement/MultiMover.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint32_t kBenchBoat = 0x40000100;
constexpr uint32_t kBenchCargoType = 200;
constexpr uint32_t kBenchBoatType = 201;
constexpr int kPassengers = 100;

struct BoatBench
{
    BoatBench()
    {
        world.services.AddDefinition(kBenchCargoType);
        world.services.AddDefinition(kBenchBoatType);
        world.manager->SetGridCenter(1000, 1000);
        movers = CreateMultiMoverRegistry();
        QMObjectCreateInfo boatInfo(kBenchBoat, 0, kBenchBoatType, true, 0, 1000, 1000, 0, 0, false, false);
        boat = world.manager->CreateAndPlace(boatInfo);
        boat->AddComponent(kComponentMulti, std::make_shared<RecordingComponent>(kComponentMulti, log));
        ahead[kBenchBoat] = QMCellPosition{1001, 1000, 0};
        back[kBenchBoat] = QMCellPosition{1000, 1000, 0};
        for (int i = 0; i < kPassengers; ++i)
        {
            const uint32_t serial = kBenchBoat + 1 + static_cast<uint32_t>(i);
            const int32_t x = 998 + i % 5;
            const int32_t y = 998 + i / 5 % 5;
            QMObjectCreateInfo info(serial, 0, kBenchCargoType, true, 0, x, y, 0, 0, false, false);
            cargo.push_back(world.manager->CreateAndPlace(info));
            ahead[serial] = QMCellPosition{x + 1, y, 0};
            back[serial] = QMCellPosition{x, y, 0};
        }
        mover = movers->Create(kBenchBoat);
        StartNextStep();
    }
    // Sails one cell east or back west, and runs the step's first frame.
    void StartNextStep()
    {
        forward = !forward;
        mover->StartStep(1, forward ? ahead[kBenchBoat] : back[kBenchBoat], forward ? ahead : back);
        movers->Update(kFrame);
    }

    static constexpr float kFrame = 0.0001f;
    ~BoatBench()
    {
        cargo.clear();
        boat.reset();
        DestroyMultiMoverRegistry();
    }

    // Before the world: the boat's marker component writes to it while the objects go.
    std::vector<std::string> log;
    ScopedObjectManagerWorld world;
    MultiMoverRegistry* movers = nullptr;
    MultiMover* mover = nullptr;
    MultiPassengerMap ahead;
    MultiPassengerMap back;
    bool forward = false;
    QMObjectPtr boat;
    std::vector<QMObjectPtr> cargo;
};

void BM_BoatStepFrame100Passengers(benchmark::State& state)
{
    BoatBench bench;
    for (auto _ : state)
    {
        if (bench.mover->GetSpeed() == 0)
        {
            state.PauseTiming();
            bench.StartNextStep();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(bench.movers->Update(BoatBench::kFrame));
    }
}
BENCHMARK(BM_BoatStepFrame100Passengers);

void BM_MoveTheSame100ObjectsDirectly(benchmark::State& state)
{
    BoatBench bench;
    // The same distance per frame as the boat's: a cell a second.
    const NiPoint3 delta(BoatBench::kFrame, 0.0f, 0.0f);
    for (auto _ : state)
    {
        bench.boat->SetWorldPosition(bench.boat->GetWorldPosition() + delta);
        for (const QMObjectPtr& object : bench.cargo)
        {
            object->SetWorldPosition(object->GetWorldPosition() + delta);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveTheSame100ObjectsDirectly);
} // namespace
