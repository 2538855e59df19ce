// The drag slot's default neighbours.
#include "game_ui/items/DragSlotServices.h"

#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldViewer.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/IQMObject.h"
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

IDragSlotNeighbours* g_dragNeighbours = nullptr;

DefaultDragSlotNeighbours& DefaultNeighbours()
{
    static DefaultDragSlotNeighbours neighbours;
    return neighbours;
}
} // namespace

double DefaultDragSlotNeighbours::GetTimeSeconds()
{
    return GetService<qm_interface::IInterfaceApplication>().GetTimeSeconds();
}

bool DefaultDragSlotNeighbours::GetCursorPosition(int32_t& x, int32_t& y)
{
    return GetService<qm_interface::IInterfaceCursor>().GetMousePosition(x, y);
}

bool DefaultDragSlotNeighbours::IsShiftHeld()
{
    return (qm_interface::GetModifierWord() & qm_interface::kModifierShift) != 0;
}

bool DefaultDragSlotNeighbours::HoldShiftToUnstack()
{
    return GetService<qm_interface::IInterfaceSettings>().IsHoldShiftToUnstack();
}

bool DefaultDragSlotNeighbours::LegacyContainers()
{
    return GetService<qm_interface::IInterfaceSettings>().IsLegacyContainersEnabled();
}

void DefaultDragSlotNeighbours::SetItemPropertiesHover(uint64_t objectId)
{
    QMItemPropertiesManager* manager = GetItemPropertiesManager();
    if (manager != nullptr)
        manager->SetHoverId(objectId);
}

int32_t DefaultDragSlotNeighbours::NextRandom()
{
    return std::rand() & 0x7FFF;
}

bool DefaultDragSlotNeighbours::GetPickTarget(DragPickTarget& target)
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

bool DefaultDragSlotNeighbours::HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                               int32_t z1)
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr && world->HasLineOfSight(x0, y0, z0, x1, y1, z1);
}

int32_t DefaultDragSlotNeighbours::GetTerrainAverageZ(int32_t x, int32_t y)
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr ? world->GetTerrainAverageZ(x, y) : kRestoreTerrainUnknown;
}

void DefaultDragSlotNeighbours::RestoreToContainer(const DragItemRecord& record)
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

void DefaultDragSlotNeighbours::RestoreToWearer(const DragItemRecord& record)
{
    if (QMEquipmentManager* equipment = GetEquipmentManager())
        equipment->EquipItem(record.id, record.type, record.hue, record.layer, record.wearer);
}

void DefaultDragSlotNeighbours::RestoreToGround(const DragItemRecord& record)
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
    objects->AddToGrid(record.x, record.y, item);
}

void SetDragSlotNeighbours(IDragSlotNeighbours* neighbours)
{
    g_dragNeighbours = neighbours;
}

IDragSlotNeighbours& GetDragSlotNeighbours()
{
    return g_dragNeighbours != nullptr ? *g_dragNeighbours : DefaultNeighbours();
}
} // namespace qm_items
