// The drag slot's and the freeform container views' side of the interface's life cycle and input
// routing: the slot's creation, frame update and deletion, the views' redraws and release, the
// press, release and drop calls of the input and the mouse over the views. Every other part of
// the life cycle's interface goes on to the parts given (the slot's quiet default when none), so
// that other work can install its own parts beside these.
#pragma once

#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/minimodels/MiniModelServices.h"

namespace qm_items
{
class DragSlotInterfaceParts final : public qm_interface::IInterfaceParts
{
public:
    explicit DragSlotInterfaceParts(qm_interface::IInterfaceParts* next = nullptr) : m_next(next) {}
    void SetNext(qm_interface::IInterfaceParts* next) { m_next = next; }

    void CreateDragSlot() override;
    void DestroyDragSlot() override;
    void UpdateDragSlot() override;

    void RegisterLuaFunctions(LuaScriptHost& host) override { Next().RegisterLuaFunctions(host); }
    void RedrawDirtyFreeformViews() override;
    void CloseFreeformViews() override;
    void ReleaseSharedSourceTexture() override { Next().ReleaseSharedSourceTexture(); }

private:
    qm_interface::IInterfaceParts& Next();
    qm_interface::IInterfaceParts* m_next;
};

// The input routing's drag slot: the press, release and drop calls and the mouse over the views.
class DragSlotInputNeighbours final : public qm_interface::IInterfaceInputDragSlot
{
public:
    int32_t GetDragState() override;
    void SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source) override;
    void ClearMouseClickData() override;
    void PointerMoved(int32_t dx, int32_t dy) override;
    void EndDrag() override;
    void DropOnWorld() override;
    bool OfferFreeformMouse(qm_interface::FreeformMouse kind, uint32_t flags, int32_t x, int32_t y) override;
};

// The container model's views.
class FreeformViewService final : public qm_minimodels::IMiniModelFreeformViews
{
public:
    void CreateView(uint64_t containerId) override;
    void ReleaseView(uint64_t containerId) override;
};

// The process-wide parts that the shell installs.
FreeformViewService& GetFreeformViewService();
DragSlotInterfaceParts& GetDragSlotInterfaceParts();
// The input routing's drag slot, installed in its service slot and removed.
void InstallDragSlotInputNeighbours();
void RemoveDragSlotInputNeighbours();
} // namespace qm_items
