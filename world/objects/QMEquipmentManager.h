// The equipment manager: puts worn items on mobiles and corpses from the server's worn-item,
// corpse-equipment and mobile-action messages, turns mount items into mount bodies, and answers
// whether a mobile is mounted. One process-wide instance, created at start-up.
#pragma once

#include "net/core/QMNetMessage.h"
#include "world/objects/ObjectServices.h"

#include <cstdint>
#include <memory>

class QMObjectComponentEquipment;

constexpr uint32_t kSpecialMountGraphic = 16022;

// The body a mount item's graphic stands for; 200 outside the table.
uint32_t MountBody(uint32_t graphic);
bool IsSpecialMountGraphic(uint32_t graphic);
bool IsMountBody(uint32_t type);

class QMEquipmentManager final : public IEquipmentQueries
{
public:
    void RegisterHandlers();

    std::shared_ptr<QMObjectComponentEquipment> GetOrCreateEquipment(uint64_t id, bool create);
    bool IsMounted(uint64_t id);
    bool IsOnSpecialMount(uint64_t id);
    // Equipment for a wearer that does not exist is not made.
    void EquipItem(uint64_t itemId, uint32_t graphic, uint32_t hue, int32_t layer, uint64_t mobileId);
    void UnequipFromWearer(uint64_t itemId);

    void OnWornItem(QMNetMessageReceivePtr message);
    void OnCorpseEquipment(QMNetMessageReceivePtr message);
    void OnMobileAction(QMNetMessageReceivePtr message);

    // IEquipmentQueries.
    bool IsMounted(const IQMObject& mobile) override;
    uint64_t GetPlayerLayerItem(int32_t layer) override;
};

// The process-wide manager, installed as the objects' equipment queries.
QMEquipmentManager* CreateEquipmentManager();
QMEquipmentManager* GetEquipmentManager();
void DestroyEquipmentManager();
