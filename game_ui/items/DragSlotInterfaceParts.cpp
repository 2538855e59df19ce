// The drag slot's parts of the interface's life cycle and input routing.
#include "game_ui/items/DragSlotInterfaceParts.h"

#include "game_ui/interface/StandInNeighbours.h"
#include "game_ui/items/DragSlot.h"
#include "ui/core/CorvelInterface.h"

namespace qm_items
{
void DragSlotInterfaceParts::CreateDragSlot()
{
    DragSlot* slot = qm_items::CreateDragSlot();
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    slot->RegisterHandlers(ui != nullptr ? ui->GetLuaHost() : nullptr);
}

void DragSlotInterfaceParts::DestroyDragSlot()
{
    qm_items::DestroyDragSlot();
}

void DragSlotInterfaceParts::UpdateDragSlot()
{
    if (DragSlot* slot = GetDragSlot())
        slot->Update();
}

qm_interface::IInterfaceParts& DragSlotInterfaceParts::Next()
{
    return m_next != nullptr ? *m_next : qm_interface::GetStandInNeighbours();
}

int32_t DragSlotInputNeighbours::GetDragState()
{
    const DragSlot* slot = GetDragSlot();
    return slot != nullptr ? slot->GetState() : kDragNone;
}

void DragSlotInputNeighbours::SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source)
{
    if (DragSlot* slot = GetDragSlot())
        slot->SetObjectMouseClickData(x, y, objectId, source);
}

void DragSlotInputNeighbours::ClearMouseClickData()
{
    if (DragSlot* slot = GetDragSlot())
        slot->ClearMouseClickData();
}

void DragSlotInputNeighbours::EndDrag()
{
    if (DragSlot* slot = GetDragSlot())
        slot->EndDrag();
}

void DragSlotInputNeighbours::DropOnWorld()
{
    if (DragSlot* slot = GetDragSlot())
        slot->DropOnWorld();
}

qm_interface::IInterfaceInputNeighbours& DragSlotInputNeighbours::Next()
{
    return m_next != nullptr ? *m_next : qm_interface::GetStandInNeighbours();
}

DragSlotInterfaceParts& GetDragSlotInterfaceParts()
{
    static DragSlotInterfaceParts parts;
    return parts;
}

DragSlotInputNeighbours& GetDragSlotInputNeighbours()
{
    static DragSlotInputNeighbours input;
    return input;
}
} // namespace qm_items
