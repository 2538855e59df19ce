// A recorder of every one of the interface's neighbours (the life cycle's and the input
// routing's): each operation counts its calls and notes them, in order, in a call log, so that a
// test installed in their slots follows the order of the whole life cycle in one log.
#pragma once

#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceNeighbours.h"

#include <map>
#include <string>
#include <vector>

namespace qm_interface
{
class RecordingNeighbours : public IInterfaceUserActions,
                            public IInterfaceGumps,
                            public IInterfaceGameSystems,
                            public IInterfaceWorld,
                            public IInterfaceParts,
                            public IInterfaceInputHotbar,
                            public IInterfaceInputTargeting,
                            public IInterfaceInputUserActions,
                            public IInterfaceInputDragSlot,
                            public IInterfaceInputHousing,
                            public IInterfaceInputParty,
                            public IInterfaceInputGlobalChat,
                            public IInterfaceInputAudio,
                            public IInterfaceInputGumps,
                            public IInterfaceInputChat
{
public:
    // How often the operation of that name ran.
    int Count(const std::string& operation) const;
    const std::vector<std::string>& GetCallLog() const { return m_log; }
    void Reset();

    void CreateHotbarSystem() override { Note("CreateHotbarSystem"); }
    void RegisterHotbarHandlers() override { Note("RegisterHotbarHandlers"); }
    void PublishHotbarIds() override { Note("PublishHotbarIds"); }
    void UnregisterHotbarHandlers() override { Note("UnregisterHotbarHandlers"); }
    void DestroyHotbarSystem() override { Note("DestroyHotbarSystem"); }
    void CreateMacroList() override { Note("CreateMacroList"); }
    void ClearMacroList() override { Note("ClearMacroList"); }
    void DestroyMacroList() override { Note("DestroyMacroList"); }
    void CreateUserActionRegistry() override { Note("CreateUserActionRegistry"); }
    void DestroyUserActionRegistry() override { Note("DestroyUserActionRegistry"); }
    void UpdateActiveAction(float) override { Note("UpdateActiveAction"); }
    void RegisterAbilityFunctions(LuaScriptHost&) override { Note("RegisterAbilityFunctions"); }
    void RequestAllNames() override { Note("RequestAllNames"); }

    void RegisterRadarFunctions(LuaScriptHost&) override { Note("RegisterRadarFunctions"); }
    void CreateRadarTexture() override { Note("CreateRadarTexture"); }
    void DestroyRadarTexture() override { Note("DestroyRadarTexture"); }
    void RebuildRadarIfDirty() override { Note("RebuildRadarIfDirty"); }
    void LoadManagedTextures() override { Note("LoadManagedTextures"); }
    void ClearPaperdollTextures() override { Note("ClearPaperdollTextures"); }
    void ResendGenericGumps() override { Note("ResendGenericGumps"); }

    void CreateGenericGumpData() override { Note("CreateGenericGumpData"); }
    void CreateSkillSystemData() override { Note("CreateSkillSystemData"); }
    void CreateBuffList() override { Note("CreateBuffList"); }
    void BindBuffVariables() override { Note("BindBuffVariables"); }
    void RegisterHasEntitlement(LuaScriptHost&) override { Note("RegisterHasEntitlement"); }
    void BindDamageNumberData() override { Note("BindDamageNumberData"); }
    void ReleaseHostData() override { Note("ReleaseHostData"); }

    void UpdateContainerManager(float) override { Note("UpdateContainerManager"); }
    void PickUnderCursor(bool overInterface) override
    {
        Note(overInterface ? "PickUnderCursor(over interface)" : "PickUnderCursor");
    }
    uint64_t GetFirstClickableObjectUnderCursor() override
    {
        Note("GetFirstClickableObjectUnderCursor");
        return 0;
    }
    void ZoomStep(float) override { Note("ZoomStep"); }

    void CreateDragSlot() override { Note("CreateDragSlot"); }
    void DestroyDragSlot() override { Note("DestroyDragSlot"); }
    void UpdateDragSlot() override { Note("UpdateDragSlot"); }
    void RegisterLuaFunctions(LuaScriptHost&) override { Note("RegisterLuaFunctions"); }
    void RedrawDirtyFreeformViews() override { Note("RedrawDirtyFreeformViews"); }
    void CloseFreeformViews() override { Note("CloseFreeformViews"); }
    void ReleaseSharedSourceTexture() override { Note("ReleaseSharedSourceTexture"); }

    // The input routing's neighbours: nothing consumes, nothing is dragged, no global chat, no
    // house customisation.
    bool OfferKeyToHotbar(const KeyRecord&, bool) override
    {
        Note("OfferKeyToHotbar");
        return false;
    }
    bool OfferKeyToMacros(const KeyRecord&, bool) override
    {
        Note("OfferKeyToMacros");
        return false;
    }
    void TargetClickAt(int32_t, int32_t) override { Note("TargetClickAt"); }
    void UseObjectUnderCursor() override { Note("UseObjectUnderCursor"); }
    void CycleTarget(int32_t, bool) override { Note("CycleTarget"); }
    void SetCurrentTarget(uint64_t) override { Note("SetCurrentTarget"); }
    void StartUserAction(int32_t) override { Note("StartUserAction"); }
    int32_t GetDragState() override { return 0; }
    void SetObjectMouseClickData(int32_t, int32_t, uint64_t, int32_t) override
    {
        Note("SetObjectMouseClickData");
    }
    void ClearMouseClickData() override { Note("ClearMouseClickData"); }
    void EndDrag() override { Note("EndDrag"); }
    void DropOnWorld() override { Note("DropOnWorld"); }
    bool OfferFreeformMouse(FreeformMouse, uint32_t, int32_t, int32_t) override
    {
        Note("OfferFreeformMouse");
        return false;
    }
    bool IsHouseCustomizing() override { return false; }
    bool HouseMouseDown(int32_t, int32_t) override { return false; }
    bool HouseMouseUp(int32_t, int32_t) override { return false; }
    bool HouseMouseMove(int32_t, int32_t) override { return false; }
    void ClearPartyMembers() override { Note("ClearPartyMembers"); }
    void PublishMiniModel(int32_t, uint64_t) override { Note("PublishMiniModel"); }
    bool GlobalChatExists() override { return false; }
    bool IsGlobalChatConnected() override { return false; }
    std::string GetGlobalChatOwnId() override { return {}; }
    int32_t GetGlobalChatPresence() override { return 0; }
    void SetGlobalChatPresence(int32_t) override { Note("SetGlobalChatPresence"); }
    std::vector<GlobalChatRosterEntry> GetGlobalChatRoster() override { return {}; }
    void ResetGlobalChatChannel() override { Note("ResetGlobalChatChannel"); }
    void DisconnectGlobalChat() override { Note("DisconnectGlobalChat"); }
    void PublishGlobalChatPresence() override { Note("PublishGlobalChatPresence"); }
    void PlayMusic(int32_t) override { Note("PlayMusic"); }
    void SendGenericGumpReply(uint32_t, uint32_t, uint32_t, const std::vector<uint32_t>&) override
    {
        Note("SendGenericGumpReply");
    }
    void RequestProfile(uint64_t) override { Note("RequestProfile"); }

protected:
    void Note(const char* operation)
    {
        ++m_counts[operation];
        if (m_log.size() < kMaxCallLog)
            m_log.emplace_back(operation);
    }

private:
    // A long-running test's log stays bounded.
    static constexpr size_t kMaxCallLog = 4096;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_log;
};

inline int RecordingNeighbours::Count(const std::string& operation) const
{
    const auto found = m_counts.find(operation);
    return found == m_counts.end() ? 0 : found->second;
}

inline void RecordingNeighbours::Reset()
{
    m_counts.clear();
    m_log.clear();
}
} // namespace qm_interface
