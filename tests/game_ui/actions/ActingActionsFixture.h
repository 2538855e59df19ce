// A player with equipment, a backpack and a second worn container in an object world of plain
// objects, the process targeting over a recording targeting world, a socketless game connection
// whose sent bytes the tests read, the spell table, the registry with the game's families, and
// the acting world's flags, click state and drag item as plain values.
#pragma once

#include "files/gamedata/GameData.h"
#include "game/handlers/HandlerServices.h"
#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/ActingWorld.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace actingtest
{
constexpr uint64_t kPlayer = targetingtest::FakeTargetingWorld::kPlayer;
constexpr uint64_t kBackpack = 0x4000'0100;
constexpr uint64_t kPouch = 0x4000'0200; // worn on layer 12
constexpr int32_t kPouchLayer = 12;
// Spell row 7 ("Mend") is spell number 2 for the server.
constexpr uint32_t kMendRow = 7;

class ActingFixture : public ::testing::Test, public qm_actions::IActingWorld, public IHandlerShell
{
public:
    void SetUp() override
    {
        m_ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
        m_seen = 0;
        fake.world.objects.clear();
        fake.world.mounted.clear();
        qm_actions::GetTargeting().Reset();
        qm_actions::GetLastUsedState() = {};
        qm_actions::GetObjectTypeIndex().Clear();
        const std::string abilities = "id,internal,text,name,1,2,3,4,5,6,7,8,mode\nsecond header\n"
                                      "7,x,Closes wounds,Mend,0,0,2,0,0,0,0,0,Self\n"
                                      "9,x,Burns,Flare,0,0,300,0,0,0,0,0,Current\n";
        ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::Abilities, abilities.data(), abilities.size()));
        player = std::make_shared<QMObject>();
        player->SetId(kPlayer);
        player->SetType(10'000'400);
        fake.world.player = player;
        fake.world.objects[kPlayer] = player;
        equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(player, nullptr);
        player->AddComponent(kComponentEquipment, equipment);
        backpack = WearContainer(kBackpack, QMObjectComponentEquipment::kBackpackLayer);
        pouch = WearContainer(kPouch, kPouchLayer);
        qm_actions::CreateUserActionRegistry();
    }
    void TearDown() override
    {
        qm_actions::DestroyUserActionRegistry();
        qm_actions::GetObjectTypeIndex().Clear();
        qm_actions::GetLastUsedState() = {};
        qm_actions::GetTargeting().Reset();
        ClearGameDataTable(GameDataTable::Abilities);
        DestroyGameServerConnection();
        if (m_ownsDefinitions)
            DestroyMessageDefinitionTable();
    }

    // IActingWorld.
    uint32_t GetCharacterListFlags() override { return characterListFlags; }
    void SetMountCandidate(uint64_t id) override { mountCandidate = id; }
    bool IsInClickHandler() override { return inClick; }
    bool GetDragItem(uint16_t& type, uint16_t& hue) override
    {
        type = dragType;
        hue = dragHue;
        return hasDragSlot;
    }
    // IHandlerShell.
    bool IsInPlayState() override { return true; }
    int32_t GetCursorKind() override { return cursorKind; }

    std::shared_ptr<QMObject> AddObject(uint64_t id, uint32_t type, uint32_t hue = 0, uint16_t amount = 1)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        object->SetHue(hue);
        object->SetAmount(amount);
        fake.world.objects[id] = object;
        return object;
    }
    std::shared_ptr<QMObjectComponentContainer> MakeContainer(const std::shared_ptr<QMObject>& object)
    {
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(object, nullptr);
        object->AddComponent(kComponentContainer, container);
        return container;
    }
    std::shared_ptr<QMObjectComponentContainer> WearContainer(uint64_t id, int32_t layer)
    {
        Wear(id, 0x0E75, 0, layer);
        return MakeContainer(std::static_pointer_cast<QMObject>(fake.world.objects[id]));
    }
    std::shared_ptr<QMObject> Wear(uint64_t id, uint32_t type, uint32_t hue, int32_t layer)
    {
        std::shared_ptr<QMObject> item = AddObject(id, type, hue);
        item->SetWearerId(kPlayer);
        equipment->SetLayerItem(id, layer);
        return item;
    }
    // An item put into a container through its component, as the server's messages do.
    std::shared_ptr<QMObject> Put(uint64_t id, uint32_t type, uint32_t hue, uint16_t amount,
                                  const std::shared_ptr<QMObjectComponentContainer>& container)
    {
        std::shared_ptr<QMObject> item = AddObject(id, type, hue, amount);
        container->AddItem(id);
        return item;
    }
    // The bytes sent since the last call.
    Bytes TakeSent()
    {
        const Bytes all = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    // Runs what the registry holds until it is idle (at most a few frames).
    void RunRegistry()
    {
        qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
        for (int frame = 0; frame < 4 && registry != nullptr; ++frame)
            registry->Update(0.0f);
    }
    double Number(const char* name)
    {
        const auto found = world.numbers.find(name);
        return found != world.numbers.end() ? found->second : -1.0;
    }

    ScopedFakeObjectWorld fake;
    targetingtest::FakeTargetingWorld world;
    qm_actions::TargetingHandlerService targetingService;
    ScopedService<ITargetingService> targetingSlot{&targetingService};
    qm_actions::TargetingObjectServices typeIndexServices;
    ScopedService<IUserActionsAccess> typeIndexSlot{&typeIndexServices};
    useractiontest::TestTargetingSetting setting;
    ScopedService<qm_interface::IInterfaceSettings> settingSlot{&setting};
    ScopedServices<qm_actions::IActingWorld, IHandlerShell> slots{*this};
    std::shared_ptr<QMObject> player;
    std::shared_ptr<QMObjectComponentEquipment> equipment;
    std::shared_ptr<QMObjectComponentContainer> backpack;
    std::shared_ptr<QMObjectComponentContainer> pouch;

    uint32_t characterListFlags = 0;
    uint64_t mountCandidate = 0xDEAD;
    bool inClick = true;
    bool hasDragSlot = false;
    uint16_t dragType = 0;
    uint16_t dragHue = 0;
    int32_t cursorKind = 0;

private:
    size_t m_seen = 0;
    bool m_ownsDefinitions = false;
};

// Message bytes: id, then the big-endian fields.
inline Bytes U16(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
inline Bytes U32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
inline Bytes TextCommand(uint8_t type, const std::string& text)
{
    const auto length = static_cast<uint16_t>(3 + 1 + text.size() + 1);
    Bytes bytes = Join({{0x12}, U16(length), {type}});
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}
inline Bytes General(uint16_t subCommand, const Bytes& body)
{
    return Join({{0xBF}, U16(static_cast<uint16_t>(5 + body.size())), U16(subCommand), body});
}
inline Bytes UseObject(uint32_t id)
{
    return Join({{0x06}, U32(id)});
}
} // namespace actingtest
