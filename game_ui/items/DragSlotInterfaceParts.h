// The drag slot's and the freeform container views' side of the interface's life cycle and input
// routing: the slot's creation, frame update and deletion, the views' redraws and release, the
// press, release and drop calls of the input and the mouse over the views. Every other part of
// the two neighbour interfaces goes on to the neighbours given (the stand-ins by default), so that
// other work can install its own parts beside these.
#pragma once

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

class DragSlotInputNeighbours final : public qm_interface::IInterfaceInputNeighbours
{
public:
    explicit DragSlotInputNeighbours(qm_interface::IInterfaceInputNeighbours* next = nullptr) : m_next(next)
    {
    }
    void SetNext(qm_interface::IInterfaceInputNeighbours* next) { m_next = next; }

    int32_t GetDragState() override;
    void SetObjectMouseClickData(int32_t x, int32_t y, uint64_t objectId, int32_t source) override;
    void ClearMouseClickData() override;
    void EndDrag() override;
    void DropOnWorld() override;

    bool OfferKeyToHotbar(const qm_interface::KeyRecord& record, bool pressed) override
    {
        return Next().OfferKeyToHotbar(record, pressed);
    }
    bool OfferKeyToMacros(const qm_interface::KeyRecord& record, bool pressed) override
    {
        return Next().OfferKeyToMacros(record, pressed);
    }
    void TargetClickAt(int32_t x, int32_t y) override { Next().TargetClickAt(x, y); }
    void UseObjectUnderCursor() override { Next().UseObjectUnderCursor(); }
    void CycleTarget(int32_t kind, bool next) override { Next().CycleTarget(kind, next); }
    void SetCurrentTarget(uint64_t objectId) override { Next().SetCurrentTarget(objectId); }
    void StartUserAction(int32_t actionType) override { Next().StartUserAction(actionType); }
    bool OfferFreeformMouse(qm_interface::FreeformMouse kind, uint32_t flags, int32_t x, int32_t y) override;
    bool IsHouseCustomizing() override { return Next().IsHouseCustomizing(); }
    bool HouseMouseDown(int32_t x, int32_t y) override { return Next().HouseMouseDown(x, y); }
    bool HouseMouseUp(int32_t x, int32_t y) override { return Next().HouseMouseUp(x, y); }
    bool HouseMouseMove(int32_t x, int32_t y) override { return Next().HouseMouseMove(x, y); }
    void ClearPartyMembers() override { Next().ClearPartyMembers(); }
    void PublishMiniModel(int32_t type, uint64_t objectId) override
    {
        Next().PublishMiniModel(type, objectId);
    }
    bool GlobalChatExists() override { return Next().GlobalChatExists(); }
    bool IsGlobalChatConnected() override { return Next().IsGlobalChatConnected(); }
    std::string GetGlobalChatOwnId() override { return Next().GetGlobalChatOwnId(); }
    int32_t GetGlobalChatPresence() override { return Next().GetGlobalChatPresence(); }
    void SetGlobalChatPresence(int32_t state) override { Next().SetGlobalChatPresence(state); }
    std::vector<qm_interface::GlobalChatRosterEntry> GetGlobalChatRoster() override
    {
        return Next().GetGlobalChatRoster();
    }
    void ResetGlobalChatChannel() override { Next().ResetGlobalChatChannel(); }
    void DisconnectGlobalChat() override { Next().DisconnectGlobalChat(); }
    void PublishGlobalChatPresence() override { Next().PublishGlobalChatPresence(); }
    void PlayMusic(int32_t track) override { Next().PlayMusic(track); }
    void SendGenericGumpReply(uint32_t serial, uint32_t gumpType, uint32_t button,
                              const std::vector<uint32_t>& switches) override
    {
        Next().SendGenericGumpReply(serial, gumpType, button, switches);
    }
    void RequestProfile(uint64_t objectId) override { Next().RequestProfile(objectId); }
    CorvUi::Window* FindChatInputBox() override { return Next().FindChatInputBox(); }

private:
    qm_interface::IInterfaceInputNeighbours& Next();
    qm_interface::IInterfaceInputNeighbours* m_next;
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
DragSlotInputNeighbours& GetDragSlotInputNeighbours();
} // namespace qm_items
