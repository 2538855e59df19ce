// The drag slot's neighbours as they answer until another is installed: the interface shell,
// the input's Shift, the world managers, the item-properties cache and the UI art textures.
#include "game_ui/items/DragSlotServices.h"

#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <cstdlib>

namespace qm_items
{
namespace
{
constexpr int32_t kRestoreNoDirection = 0;
constexpr int32_t kRestoreTerrainUnknown = -128;
} // namespace

double IDragSlotShell::GetTimeSeconds()
{
    return GetService<qm_interface::IInterfaceApplication>().GetTimeSeconds();
}

bool IDragSlotShell::GetCursorPosition(int32_t& x, int32_t& y)
{
    return GetService<qm_interface::IInterfaceCursor>().GetMousePosition(x, y);
}

bool IDragSlotShell::IsShiftHeld()
{
    return (qm_interface::GetModifierWord() & qm_interface::kModifierShift) != 0;
}

bool IDragSlotShell::HoldShiftToUnstack()
{
    return GetService<qm_interface::IInterfaceSettings>().IsHoldShiftToUnstack();
}

bool IDragSlotShell::LegacyContainers()
{
    return GetService<qm_interface::IInterfaceSettings>().IsLegacyContainersEnabled();
}

int32_t IDragSlotShell::NextRandom()
{
    return std::rand() & 0x7FFF;
}

bool IDragSlotWorld::GetPickTarget(DragPickTarget& target)
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const std::shared_ptr<QMTarget> pick = viewer != nullptr ? viewer->GetTarget() : nullptr;
    if (pick == nullptr)
        return false;
    target.objects.clear();
    for (int32_t index = 0; index < pick->GetObjectCount(); ++index)
    {
        if (std::shared_ptr<IQMObject> object = pick->GetObject(index))
            target.objects.push_back(std::move(object));
    }
    pick->GetTopPoint(target.x, target.y, target.z);
    return true;
}

bool IDragSlotWorld::HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr && world->HasLineOfSight(x0, y0, z0, x1, y1, z1);
}

int32_t IDragSlotWorld::GetTerrainAverageZ(int32_t x, int32_t y)
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr ? world->GetTerrainAverageZ(x, y) : kRestoreTerrainUnknown;
}

void IDragSlotWorld::RestoreToContainer(const DragItemRecord& record)
{
    QMObjectManager* objects = GetObjectManager();
    if (objects == nullptr)
        return;
    QMObjectCreateInfo info(ObjectIdLow(record.id), ObjectIdHigh(record.id), record.type, false, record.hue,
                            record.x, record.y, record.z, kRestoreNoDirection, true, false);
    info.amount = record.objectAmount;
    info.statusFlags = record.statusFlags;
    const QMObjectPtr item = objects->CreateOrReplace(info);
    if (item == nullptr)
        return;
    item->SetGridIndex(static_cast<uint32_t>(record.gridIndex));
    QMContainerManager* containers = GetContainerManager();
    if (containers == nullptr)
        return;
    if (const auto container = containers->GetContainerComponent(record.container))
    {
        container->AddItem(record.id);
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), qm_minimodels::kModelContainer,
                                       ObjectIdLow(record.container));
    }
}

void IDragSlotWorld::RestoreToWearer(const DragItemRecord& record)
{
    if (QMEquipmentManager* equipment = GetEquipmentManager())
        equipment->EquipItem(record.id, record.type, record.hue, record.layer, record.wearer);
}

void IDragSlotWorld::RestoreToGround(const DragItemRecord& record)
{
    QMObjectManager* objects = GetObjectManager();
    if (objects == nullptr)
        return;
    QMObjectCreateInfo info(ObjectIdLow(record.id), ObjectIdHigh(record.id), record.type, true, record.hue,
                            record.x, record.y, record.z, kRestoreNoDirection, true, false);
    info.amount = record.objectAmount;
    info.statusFlags = record.statusFlags;
    const QMObjectPtr item = objects->CreateOrReplace(info);
    if (item == nullptr)
        return;
    item->SetPosition(QMCellPosition{record.x, record.y, record.z});
    item->SetWorldPosition(NiPoint3(record.worldX, record.worldY, record.worldZ));
    // The pick-up took it out of the target list with the rest of the world; back on the
    // ground it is listed again as any arriving item is.
    if (objects->AddToGrid(record.x, record.y, item))
        GetService<IObjectManagerUserActions>().OnObjectAppeared(record.id);
}

void IDragSlotItemProperties::SetItemPropertiesHover(uint64_t objectId)
{
    QMItemPropertiesManager* manager = GetItemPropertiesManager();
    if (manager != nullptr)
        manager->SetHoverId(objectId);
}
bool IDragSlotArt::GetLegacyTileArtIcon(uint32_t artId, DragArtIcon& icon)
{
    qm_scenes::UITextureArt art;
    if (!qm_scenes::LoadLegacyTileArtTexture(artId, 0, 0, art))
        return false;
    icon.name = art.name;
    icon.width = static_cast<uint32_t>(art.width);
    icon.height = static_cast<uint32_t>(art.height);
    return true;
}

void IDragSlotArt::ReleaseTileArtIcon(uint32_t artId)
{
    qm_scenes::ReleaseTileArtTexture(artId);
}

bool IDragSlotArt::GetArtSize(uint32_t type, int32_t& width, int32_t& height)
{
    const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(type);
    const SpriteArtInfo* art = definition != nullptr ? AcquireCachedSpriteArt(false, *definition) : nullptr;
    if (art == nullptr)
        return false;
    width = art->extents.right - art->extents.left;
    height = art->extents.bottom - art->extents.top;
    return true;
}
} // namespace qm_items
