// The stand-ins of the interface's neighbours that are not built yet: each operation only counts
// its calls and notes them, in order, in a call log, so that the life cycle's order can be
// followed until the owners arrive (STANDINS.md).
#pragma once

#include "game_ui/interface/InterfaceNeighbours.h"

#include <map>
#include <string>
#include <vector>

namespace qm_interface
{
class StandInNeighbours : public IInterfaceUserActions,
                          public IInterfaceGumps,
                          public IInterfaceGameSystems,
                          public IInterfaceWorld,
                          public IInterfaceParts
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

    void SetModSettingsRoot(const std::string&) override { Note("SetModSettingsRoot"); }
    void BuildCustomUIList() override { Note("BuildCustomUIList"); }
    void CreateDragSlot() override { Note("CreateDragSlot"); }
    void DestroyDragSlot() override { Note("DestroyDragSlot"); }
    void UpdateDragSlot() override { Note("UpdateDragSlot"); }
    void SetUpChatLog() override { Note("SetUpChatLog"); }
    void RegisterLuaFunctions(LuaScriptHost&) override { Note("RegisterLuaFunctions"); }
    void CreateMiniModels() override { Note("CreateMiniModels"); }
    void DestroyMiniModels() override { Note("DestroyMiniModels"); }
    void FlushMiniModelUpdates() override { Note("FlushMiniModelUpdates"); }
    void RedrawDirtyFreeformViews() override { Note("RedrawDirtyFreeformViews"); }
    void CloseFreeformViews() override { Note("CloseFreeformViews"); }
    void UpdateAttachedWindows() override { Note("UpdateAttachedWindows"); }
    void ClearAttachedWindows() override { Note("ClearAttachedWindows"); }
    void UpdateItemProperties() override { Note("UpdateItemProperties"); }
    void HandleInterfaceEvent(Event&) override { Note("HandleInterfaceEvent"); }
    void HandleCharacter(Event&) override { Note("HandleCharacter"); }
    bool HandleRawDeviceData(const InterfaceRawInput&) override
    {
        Note("HandleRawDeviceData");
        return false;
    }
    void HandleDeviceLost(Event&) override { Note("HandleDeviceLost"); }
    void ReleaseSharedSourceTexture() override { Note("ReleaseSharedSourceTexture"); }

protected:
    void Note(const char* operation);

private:
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_log;
};

// The process-wide stand-in that answers for every neighbour not installed.
StandInNeighbours& GetStandInNeighbours();
} // namespace qm_interface
