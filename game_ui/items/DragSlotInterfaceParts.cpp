// The drag slot's parts of the interface's life cycle and input routing.
#include "game_ui/items/DragSlotInterfaceParts.h"

#include "game_ui/items/DragSlot.h"
#include "game_ui/items/FreeformContainerTexture.h"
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

void DragSlotInterfaceParts::RedrawDirtyFreeformViews()
{
    UpdateFreeformContainerTextures();
}

void DragSlotInterfaceParts::CloseFreeformViews()
{
    ReleaseAllFreeformContainerTextures();
}

qm_interface::IInterfaceParts& DragSlotInterfaceParts::Next()
{
    return m_next != nullptr ? *m_next : DefaultService<qm_interface::IInterfaceParts>();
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

void DragSlotInputNeighbours::PointerMoved(int32_t dx, int32_t dy)
{
    if (DragSlot* slot = GetDragSlot())
        slot->PointerMoved(dx, dy);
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

bool DragSlotInputNeighbours::OfferFreeformMouse(qm_interface::FreeformMouse kind, uint32_t, int32_t x,
                                                 int32_t y)
{
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    switch (kind)
    {
    case qm_interface::FreeformMouse::kLeftDown:
        return FreeformContainerOnLButtonDown(fx, fy);
    case qm_interface::FreeformMouse::kLeftUp:
        return FreeformContainerOnLButtonUp(fx, fy);
    case qm_interface::FreeformMouse::kLeftDoubleClick:
        return FreeformContainerOnLButtonDblClk(fx, fy);
    case qm_interface::FreeformMouse::kRightDown:
        return FreeformContainerOnRButtonDown(fx, fy);
    case qm_interface::FreeformMouse::kRightUp:
        return FreeformContainerOnRButtonUp(fx, fy);
    case qm_interface::FreeformMouse::kMove:
        return FreeformContainerOnMouseMove(fx, fy);
    }
    return false;
}

void FreeformViewService::CreateView(uint64_t containerId)
{
    CreateFreeformContainerTexture(containerId);
}

void FreeformViewService::ReleaseView(uint64_t containerId)
{
    ReleaseFreeformContainerTexture(containerId);
}

FreeformViewService& GetFreeformViewService()
{
    static FreeformViewService service;
    return service;
}

DragSlotInterfaceParts& GetDragSlotInterfaceParts()
{
    static DragSlotInterfaceParts parts;
    return parts;
}

namespace
{
DragSlotInputNeighbours s_dragSlotInput;
} // namespace

void InstallDragSlotInputNeighbours()
{
    ServiceSlot<qm_interface::IInterfaceInputDragSlot>::Install(&s_dragSlotInput);
}

void RemoveDragSlotInputNeighbours()
{
    ServiceSlot<qm_interface::IInterfaceInputDragSlot>::Remove(&s_dragSlotInput);
}
} // namespace qm_items
