// Fuzz target for the object creation, update, equipment, move-answer, container and world-state
// (effect, animation, death, light, weather) and boat (0xF6) messages: the input is
// a sequence of messages, each a selector byte, a 1-byte body length and the body; they run in
// order against one object manager and its player, so later messages update, move and delete
// what earlier ones made. One selector plays a frame of the movement and the boats instead of a
// message. The object a boat message names is made a multi first, so that it gets a mover. The
// effect messages reach the game's effects, whose definitions record what they make; the user's
// particle filter changes with every message.
#include "effects/game/ActiveEffects.h"
#include "effects/game/GameEffectsServices.h"
#include "effects/game/GameEffectsWiring.h"
#include "net/buffers/BasicNetBuffer.h"
#include "tests/support/world/BareEffect.h"
#include "tests/support/world/QuietComponents.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/QMObjectDefinitionBase.h"
#include "world/movement/MultiMover.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Every type has a definition; the type's low bits pick container, stackable and animated flags.
class FuzzDefinition final : public QMObjectDefinitionBase
{
public:
    explicit FuzzDefinition(uint64_t flags) : m_flagsWord(flags) {}
    uint64_t GetTileFlags() const override { return m_flagsWord; }
    bool HasTileFlags(uint64_t mask) const override { return (m_flagsWord & mask) != 0; }

private:
    uint64_t m_flagsWord;
};

class FuzzServices final : public IObjectManagerDefinitions
{
public:
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override
    {
        if ((type & 0xF) == 0xF)
        {
            return nullptr; // some types have none
        }
        uint64_t flags = 0;
        flags |= (type & 1) != 0 ? 0x800ull : 0;     // stackable
        flags |= (type & 2) != 0 ? 0x200000ull : 0;  // container
        flags |= (type & 4) != 0 ? 0x1000000ull : 0; // animated
        return std::make_shared<FuzzDefinition>(flags);
    }
};

class FuzzMessageServices final : public ObjectMessageServices
{
public:
    bool IsInPlayState() override { return true; }
    bool IsInWorld() override { return true; }
    uint32_t GetAccountFlags() override { return 0x4000; }
    int32_t GetCurrentFacet() override { return m_facet; }
    void SetFacet(uint8_t facet) override { m_facet = facet; }

private:
    int32_t m_facet = -1;
};

// Every numbered window exists, so that containers open and close.
class FuzzGameInterface final : public IGameInterfaceAccess
{
public:
    void UpdateMiniModel(uint64_t, int32_t) override {}
    void QueueMiniModelUpdate(int32_t, uint64_t) override {}
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
    bool OpenNumberedWindow(uint64_t, const char*) override { return true; }
};

// Marks an object as a multi, as a multi component would.
class FuzzMultiMarker final : public QuietComponent<IQMObjectComponent>
{
public:
    FuzzMultiMarker() : QuietComponent(kComponentMulti) {}
};

// An effect that ends after a few updates.
class FuzzEffect final : public BareEffect
{
public:
    explicit FuzzEffect(int updates) : m_left(updates) {}
    bool Update(float) override
    {
        m_left = m_left > 0 ? m_left - 1 : 0;
        return true;
    }
    bool IsFinished() const override { return m_left == 0; }

private:
    int m_left;
};

// Makes an effect lasting as many updates as its id's low bits say; ids with bit 3 set fail.
class FuzzEffectDefinition final : public IQMEffectDefinition
{
public:
    explicit FuzzEffectDefinition(uint32_t id) : m_id(id) {}
    bool Apply(IQMObject*) override { return false; }
    bool CreateInstance(IQMObject*, std::shared_ptr<IQMEffect>& effect) override
    {
        effect = std::make_shared<FuzzEffect>(static_cast<int>(m_id & 7));
        return (m_id & 8) == 0;
    }
    int32_t GetType() const override { return 100; }

private:
    uint32_t m_id;
};

// Every effect id but those of 5 modulo 16 has a collection of one to three recording definitions;
// the objects, the player and the party come from the object manager and the party list.
class FuzzEffectsWorld final : public IGameEffectsWorld
{
public:
    std::shared_ptr<IQMEffectDefinitionCollection> GetEffectCollection(uint32_t id) override
    {
        if (id % 16 == 5)
        {
            return nullptr;
        }
        auto collection = std::make_shared<BinaryQMEffectDefinitionCollection>();
        for (uint32_t entry = 0; entry <= id % 3; ++entry)
            collection->Append(std::make_shared<FuzzEffectDefinition>(id + entry));
        return collection;
    }
};

class FuzzEffectsSettings final : public IGameEffectsSettings
{
public:
    uint32_t GetParticleFilter() override { return filter; }
    uint32_t filter = 3;
};

struct Handler
{
    uint8_t id;
    bool variable;
    bool general;
};

constexpr Handler kHandlers[] = {
    {0x1A, true, false},  {0x78, true, false},  {0xF3, false, false}, {0xF7, true, false},
    {0x77, false, false}, {0x20, false, false}, {0x1D, false, false}, {0x2F, false, false},
    {0x32, false, false}, {0xF2, false, false}, {0xBF, true, true},   {0xBF, true, true},
    {0x2E, false, false}, {0x89, true, false},  {0xBF, true, true},   {0x22, false, false},
    {0x21, false, false}, {0x00, false, false}, {0x25, false, false}, {0x3C, true, false},
    {0x70, false, false}, {0xC0, false, false}, {0xC7, false, false}, {0x6E, false, false},
    {0xE2, false, false}, {0xAF, false, false}, {0x2C, false, false}, {0x4F, false, false},
    {0x4E, false, false}, {0x65, false, false}, {0xF6, true, false}};
constexpr size_t kFrameSelector = 17;

void Dispatch(size_t which, const QMNetMessageReceivePtr& message, QMMovementManager& movement,
              QMEquipmentManager& equipment, QMContainerManager& containers, QMObjectManager& objects)
{
    switch (which)
    {
    case 0:
        movement.Receive_ITEM(message);
        break;
    case 1:
        movement.Receive_MOBILE(message);
        break;
    case 2:
        movement.Receive_WORLD_OBJ(message);
        break;
    case 3:
        movement.Receive_WORLD_OBJ_LIST(message);
        break;
    case 4:
        movement.Receive_MOBILE_UPDATE(message);
        break;
    case 5:
        movement.Receive_PLAYER_UPDATE(message);
        break;
    case 6:
        movement.Receive_DELETE_OBJ(message);
        break;
    case 7:
        movement.Receive_COMBATANTS(message);
        break;
    case 8:
        movement.Receive_SPEED_FLAG(message);
        break;
    case 9:
        movement.Receive_TIME_SYNC(message);
        break;
    case 10:
        movement.Receive_SET_FACET(message);
        break;
    case 11:
        movement.Receive_MOVE_MODE(message);
        break;
    case 12:
        equipment.OnWornItem(message);
        break;
    case 13:
        equipment.OnCorpseEquipment(message);
        break;
    case 14:
        equipment.OnMobileAction(message);
        break;
    case 15:
        movement.Receive_MOVE_OK(message);
        break;
    case 16:
        movement.Receive_BLOCKED_MOVE(message);
        break;
    case 18:
        containers.OnAddItemToContainer(message);
        break;
    case 19:
        containers.OnContainerContents(message);
        break;
    case 20:
        objects.HandleGraphicalEffect(message);
        break;
    case 21:
        objects.HandleHuedEffect(message);
        break;
    case 22:
        objects.HandleParticleEffect(message);
        break;
    case 23:
        objects.HandleAnimation(message);
        break;
    case 24:
        objects.HandleNewAnimation(message);
        break;
    case 25:
        objects.HandleDeath(message);
        break;
    case 26:
        objects.HandleDeathScreen(message);
        break;
    case 27:
        objects.HandleGlobalLight(message);
        break;
    case 28:
        objects.HandlePersonalLight(message);
        break;
    case 29:
        objects.HandleWeather(message);
        break;
    case 30:
        movement.Receive_MULTI_MOVE(message);
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
    {
        return 0;
    }
    static FuzzServices services;
    static FuzzMessageServices messageServices;
    static FuzzGameInterface gameInterface;
    ServiceSlot<IGameInterfaceAccess>::Install(&gameInterface);
    ServiceSlot<IObjectManagerDefinitions>::Install(&services);
    ServiceSlot<ObjectMessageServices>::Install(&messageServices);
    static FuzzEffectsWorld effectsWorld;
    static FuzzEffectsSettings effectsSettings;
    InstallGameEffects();
    ServiceSlot<IGameEffectsWorld>::Install(&effectsWorld);
    ServiceSlot<IGameEffectsSettings>::Install(&effectsSettings);
    QMObjectManager* const objects = CreateObjectManager();
    QMMovementManager* const movement = CreateMovementManager();
    QMEquipmentManager* const equipment = CreateEquipmentManager();
    QMContainerManager* const containers = CreateContainerManager();
    MultiMoverRegistry* const boats = CreateMultiMoverRegistry();
    objects->SetGridCenter(1000, 1000);
    QMObjectCreateInfo playerInfo(1, 0, 10000400, true, 0, 1000, 1000, 0, 2, false, false);
    objects->CreatePlayer(playerInfo);

    size_t offset = 0;
    while (offset + 2 <= size)
    {
        const size_t which = data[offset] % (sizeof(kHandlers) / sizeof(kHandlers[0]));
        size_t length = data[offset + 1];
        offset += 2;
        if (length > size - offset)
        {
            length = size - offset;
        }
        if (which == kFrameSelector)
        {
            // The body's length is the frame time in hundredths of a second.
            movement->Update(static_cast<float>(length) * 0.01f);
            boats->Update(static_cast<float>(length) * 0.01f);
            TickActiveEffects(static_cast<float>(length) * 0.01f);
            offset += length;
            continue;
        }
        const Handler& handler = kHandlers[which];
        effectsSettings.filter = (effectsSettings.filter + 1) % 6;
        if (handler.id == 0xF6 && length >= 4)
        {
            const uint8_t* serial = data + offset;
            const QMObjectPtr boat = objects->FindObject(
                MakeObjectId(static_cast<uint32_t>(serial[0]) << 24 | static_cast<uint32_t>(serial[1]) << 16 |
                                 static_cast<uint32_t>(serial[2]) << 8 | serial[3],
                             0));
            if (boat != nullptr && !boat->HasComponent(kComponentMulti))
            {
                auto marker = std::make_shared<FuzzMultiMarker>();
                marker->Attach(boat, nullptr);
                boat->AddComponent(kComponentMulti, marker);
            }
        }
        auto buffer = std::make_shared<BasicNetBuffer>();
        buffer->Append(&handler.id, 1);
        if (handler.variable)
        {
            const uint32_t total = static_cast<uint32_t>(length + 3);
            const uint8_t header[2] = {static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
            buffer->Append(header, 2);
        }
        if (length > 0)
        {
            buffer->Append(data + offset, static_cast<uint32_t>(length));
        }
        // A general command's body begins with its sub-command, read by the dispatcher.
        uint32_t position = handler.variable ? 3 : 1;
        if (handler.general)
        {
            position = length >= 2 ? 5 : static_cast<uint32_t>(3 + length);
        }
        Dispatch(which, std::make_shared<QMNetMessageReceive>(buffer, position, handler.id), *movement,
                 *equipment, *containers, *objects);
        // The container the message names is opened and closed again, distant windows close and
        // a container frame runs, as the gumps, the world manager and the play state would do.
        const size_t containerAt = which == 18 ? 14 : 2 + 14;
        if ((which == 18 || which == 19) && length >= containerAt + 4)
        {
            const uint8_t* field = data + offset + containerAt;
            const uint64_t container =
                MakeObjectId(static_cast<uint32_t>(field[0]) << 24 | static_cast<uint32_t>(field[1]) << 16 |
                                 static_cast<uint32_t>(field[2]) << 8 | field[3],
                             0);
            containers->OpenContainer(container, field[3], 0xFFFF);
            containers->CloseDistantContainers();
            std::vector<uint64_t> open;
            containers->CollectOpenBackpackContainers(open);
            containers->AddToReopenList(open);
            containers->CloseContainer(container);
            containers->Update(1.5f);
        }
        offset += length;
    }

    ClearActiveEffects();
    ServiceSlot<IGameEffectsSettings>::Install(nullptr);
    ServiceSlot<IGameEffectsWorld>::Install(nullptr);
    RemoveGameEffects();
    DestroyObjectManager();
    DestroyMultiMoverRegistry();
    DestroyContainerManager();
    DestroyEquipmentManager();
    DestroyMovementManager();
    ServiceSlot<ObjectMessageServices>::Install(nullptr);
    ServiceSlot<IGameInterfaceAccess>::Install(nullptr);
    ServiceSlot<IObjectManagerDefinitions>::Install(nullptr);
    return 0;
}
