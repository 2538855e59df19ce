// The quantity of one kind of item among 1,000 carried items of 50 kinds (in the backpack and ten
// bags inside it), answered from the carried-kinds index, beside counting the same kind by walking
// the backpack's containers, in the same run. Goal: the index within a tenth of the walk's time.
// Measured: 117 ns against 27,300 ns for the walk (a 230th).
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/TargetingServices.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kItems = 1000;
constexpr int kKinds = 50;
constexpr int kBags = 10;
constexpr uint64_t kPlayer = 0x100;
constexpr uint64_t kBackpack = 0x200;
constexpr uint32_t kFirstType = 0x0F00;

struct CarriedWorld
{
    CarriedWorld()
    {
        player = Add(kPlayer, 10'000'400, 1);
        fake.world.player = player;
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(player, nullptr);
        player->AddComponent(kComponentEquipment, equipment);
        std::shared_ptr<QMObject> pack = Add(kBackpack, 0x0E75, 1);
        pack->SetWearerId(kPlayer);
        equipment->SetLayerItem(kBackpack, QMObjectComponentEquipment::kBackpackLayer);
        std::vector<std::shared_ptr<QMObjectComponentContainer>> containers = {Contain(pack)};
        for (int bag = 0; bag < kBags; ++bag)
        {
            const uint64_t id = 0x300 + static_cast<uint64_t>(bag);
            std::shared_ptr<QMObject> object = Add(id, 0x0E76, 1);
            containers.front()->AddItem(id);
            containers.push_back(Contain(object));
        }
        for (int i = 0; i < kItems; ++i)
        {
            const uint64_t id = 0x1000 + static_cast<uint64_t>(i);
            Add(id, kFirstType + static_cast<uint32_t>(i % kKinds), static_cast<uint16_t>(1 + i % 7));
            containers[static_cast<size_t>(i) % containers.size()]->AddItem(id);
        }
    }
    std::shared_ptr<QMObject> Add(uint64_t id, uint32_t type, uint16_t amount)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        object->SetAmount(amount);
        fake.world.objects[id] = object;
        return object;
    }
    static std::shared_ptr<QMObjectComponentContainer> Contain(const std::shared_ptr<QMObject>& object)
    {
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(object, nullptr);
        object->AddComponent(kComponentContainer, container);
        return container;
    }
    // What the index spares: every container under the backpack walked, every item looked up.
    uint32_t WalkCount(uint64_t containerId, uint32_t type)
    {
        uint32_t count = 0;
        const std::shared_ptr<IQMObject> holder = fake.world.FindObject(containerId);
        const auto container =
            std::dynamic_pointer_cast<QMObjectComponentContainer>(holder->GetComponent(kComponentContainer));
        for (const uint64_t id : container->GetContents())
        {
            const std::shared_ptr<IQMObject> item = fake.world.FindObject(id);
            if (item == nullptr)
                continue;
            if (item->HasComponent(kComponentContainer))
                count += WalkCount(id, type);
            else if (item->GetType() == type && item->GetHue() == 0)
                count += item->GetAmount();
        }
        return count;
    }

    ScopedFakeObjectWorld fake;
    qm_actions::TargetingObjectServices typeIndexServices;
    ScopedService<IUserActionsAccess> typeIndexSlot{&typeIndexServices};
    std::shared_ptr<QMObject> player;
};

CarriedWorld& World()
{
    static CarriedWorld world;
    return world;
}

void BM_QuantityFromTheIndex(benchmark::State& state)
{
    World();
    uint32_t kind = 0;
    for (auto _ : state)
    {
        const uint32_t type = kFirstType + kind++ % kKinds;
        benchmark::DoNotOptimize(
            qm_actions::GetObjectTypeIndex().GetObjectTypeQuantity(qm_actions::MakeSpecialId(type, 0)));
    }
}
BENCHMARK(BM_QuantityFromTheIndex);

void BM_QuantityByWalkingTheBackpack(benchmark::State& state)
{
    CarriedWorld& world = World();
    uint32_t kind = 0;
    for (auto _ : state)
    {
        const uint32_t type = kFirstType + kind++ % kKinds;
        benchmark::DoNotOptimize(world.WalkCount(kBackpack, type));
    }
}
BENCHMARK(BM_QuantityByWalkingTheBackpack);
} // namespace
