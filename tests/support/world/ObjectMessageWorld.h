// A fixture scope for the object message handlers: the object manager world with test
// definitions and rendering, recording neighbour services, and the movement and equipment
// managers.
#pragma once

#include "net/login/LoginHost.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <functional>
#include <string>
#include <vector>

class RecordingMessageServices final : public ObjectMessageServices
{
public:
    bool IsInPlayState() override { return inPlay; }
    bool IsInWorld() override { return inWorld; }
    uint32_t GetAccountFlags() override { return accountFlags; }
    int32_t GetCurrentFacet() override { return facet; }
    void SetFacet(uint8_t value) override
    {
        facet = value;
        log.push_back("facet " + std::to_string(value));
    }
    void EndDeathPresentation() override { log.push_back("end death"); }
    void EndWeatherEffect() override { log.push_back("end weather"); }
    void RefreshPaperdoll(uint64_t id) override { log.push_back("paperdoll " + std::to_string(id)); }
    void RedrawRadar() override { log.push_back("radar"); }
    void PlayMobileAction(const std::shared_ptr<IQMObject>&, uint8_t action, uint8_t step) override
    {
        log.push_back("action " + std::to_string(action) + " " + std::to_string(step));
    }
    bool PopLastPet() override
    {
        log.push_back("pop pet");
        return true;
    }
    // A fixture that draws mobiles sorts their worn items as the client does.
    void ResortWearables(const std::shared_ptr<IQMObject>& owner) override
    {
        if (resortWearables)
            resortWearables(owner);
    }

    bool inPlay = true;
    bool inWorld = true;
    uint32_t accountFlags = 0;
    int32_t facet = -1;
    std::vector<std::string> log;
    std::function<void(const std::shared_ptr<IQMObject>&)> resortWearables;
};

// A mobile movement component that records each queued move and puts its owner there at once.
class RecordingMobileMovement final : public QMObjectComponentMovement, public IMobileMovementOps
{
public:
    int32_t GetMovementKind() const override { return 0; }
    bool Update(float) override { return true; }
    void EnqueueMobileMove(const QMCellPosition& position, int32_t direction, int32_t speed) override
    {
        moves.push_back(std::to_string(position.x) + "," + std::to_string(position.y) + " d" +
                        std::to_string(direction) + " s" + std::to_string(speed));
        if (const std::shared_ptr<IQMObject> owner = GetOwner())
        {
            owner->SetPosition(position);
            owner->SetDirection(direction);
        }
    }
    std::vector<std::string> moves;
};

// The player's movement component with its prediction reset, turns and speed bits recorded.
class RecordingPlayerMovement final : public QMObjectComponentMovement, public IPlayerMovementOps
{
public:
    int32_t GetMovementKind() const override { return 1; }
    bool Update(float) override { return true; }
    void SetPlayerPosition(int32_t x, int32_t y, int32_t z, int32_t direction) override
    {
        log.push_back("reset " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) +
                      " d" + std::to_string(direction));
    }
    bool IsActiveQueueEmpty() const override { return activeEmpty; }
    bool RequestStep(int32_t direction, int32_t speed) override
    {
        log.push_back("step d" + std::to_string(direction) + " s" + std::to_string(speed));
        return true;
    }
    void SetSpeedModeBits(uint8_t bits) override { log.push_back("speed bits " + std::to_string(bits)); }
    void SetSpecialMount(bool on) override { specialMount = on; }

    bool activeEmpty = true;
    bool specialMount = false;
    std::vector<std::string> log;
};

// The player the login announced, described as the login road builds him from the confirm.
inline QMObjectCreateInfo AnnouncedPlayerInfo(const PlayerCreateInfo& announced)
{
    return QMObjectCreateInfo(ObjectIdLow(announced.serial), 0, announced.typeId, true, 0, announced.x,
                              announced.y, announced.z, announced.direction, false, false);
}

class ScopedObjectMessageWorld
{
public:
    ScopedObjectMessageWorld()
    {
        ServiceSlot<ObjectMessageServices>::Install(&services);
        movement = CreateMovementManager();
        equipment = CreateEquipmentManager();
    }
    ~ScopedObjectMessageWorld()
    {
        // The objects go before the managers their components call.
        DestroyObjectManager();
        DestroyEquipmentManager();
        DestroyMovementManager();
        ServiceSlot<ObjectMessageServices>::Install(nullptr);
    }
    ScopedObjectMessageWorld(const ScopedObjectMessageWorld&) = delete;
    ScopedObjectMessageWorld& operator=(const ScopedObjectMessageWorld&) = delete;

    ScopedObjectManagerWorld world;
    RecordingMessageServices services;
    QMMovementManager* movement = nullptr;
    QMEquipmentManager* equipment = nullptr;
};
