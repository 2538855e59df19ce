// The defaults of the object manager's neighbour services that reach real subsystems.
#include "world/objects/ObjectManagerServices.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMovementMobile.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"

namespace
{
constexpr uint32_t kObjectDefinitionAssetType = 6;

} // namespace

std::shared_ptr<const IQMObjectDefinition> IObjectManagerDefinitions::GetObjectDefinition(uint32_t type)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return nullptr;
    }
    const std::shared_ptr<IAsset> asset =
        assets->AcquireAsset(AssetKey::Make(type, kObjectDefinitionAssetType), false);
    return std::dynamic_pointer_cast<const IQMObjectDefinition>(asset);
}

uint8_t IObjectManagerWorldData::GetCurrentFacet()
{
    const QMWorldManager* const world = GetWorldManager();
    const int32_t facet = world != nullptr ? world->GetFacet() : -1;
    return facet >= 0 ? static_cast<uint8_t>(facet) : 0;
}

std::shared_ptr<IQMObjectComponent> IObjectManagerComponents::CreateMobileMovement()
{
    return std::make_shared<QMObjectComponentMovementMobile>();
}

std::shared_ptr<IQMObjectComponent> IObjectManagerComponents::CreatePlayerMovement()
{
    return std::make_shared<QMObjectComponentMovementPlayer>();
}

void IObjectManagerComponents::RemoveFromWearer(const std::shared_ptr<IQMObject>& item)
{
    if (QMEquipmentManager* equipment = GetEquipmentManager(); equipment != nullptr && item != nullptr)
    {
        equipment->UnequipFromWearer(item->GetId());
    }
}

uint64_t IObjectManagerComponents::GetEquippedItem(const IQMObject& mobile, int32_t layer)
{
    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(mobile.GetComponent(kComponentEquipment));
    return equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
}
