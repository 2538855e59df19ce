// What the interface's neighbours answer before the shell installs their owners (start-up,
// shutdown, and tests that install none): nothing happens and nothing is under the cursor.
#include "game_ui/interface/InterfaceNeighbours.h"

namespace qm_interface
{
namespace
{
class QuietNeighbours final : public IInterfaceUserActions,
                              public IInterfaceGumps,
                              public IInterfaceGameSystems,
                              public IInterfaceWorld,
                              public IInterfaceParts
{
public:
    void CreateHotbarSystem() override {}
    void RegisterHotbarHandlers() override {}
    void PublishHotbarIds() override {}
    void UnregisterHotbarHandlers() override {}
    void DestroyHotbarSystem() override {}
    void CreateMacroList() override {}
    void ClearMacroList() override {}
    void DestroyMacroList() override {}
    void CreateUserActionRegistry() override {}
    void DestroyUserActionRegistry() override {}
    void UpdateActiveAction(float) override {}
    void RegisterAbilityFunctions(LuaScriptHost&) override {}
    void RequestAllNames() override {}

    void RegisterRadarFunctions(LuaScriptHost&) override {}
    void CreateRadarTexture() override {}
    void DestroyRadarTexture() override {}
    void RebuildRadarIfDirty() override {}
    void LoadManagedTextures() override {}
    void ClearPaperdollTextures() override {}
    void ResendGenericGumps() override {}

    void CreateGenericGumpData() override {}
    void CreateSkillSystemData() override {}
    void CreateBuffList() override {}
    void BindBuffVariables() override {}
    void RegisterHasEntitlement(LuaScriptHost&) override {}
    void BindDamageNumberData() override {}
    void ReleaseHostData() override {}

    void UpdateContainerManager(float) override {}
    void PickUnderCursor(bool) override {}
    uint64_t GetFirstClickableObjectUnderCursor() override { return 0; }

    void CreateDragSlot() override {}
    void DestroyDragSlot() override {}
    void UpdateDragSlot() override {}
    // The game's Lua functions are registered with the interface's own
    // (RegisterInterfaceLuaFunctions) and the interface holds no shared source texture, so these
    // two do nothing in the running client too: the drag slot's parts hand them on to here.
    void RegisterLuaFunctions(LuaScriptHost&) override {}
    void ReleaseSharedSourceTexture() override {}
    void RedrawDirtyFreeformViews() override {}
    void CloseFreeformViews() override {}
};

QuietNeighbours& GetQuietNeighbours()
{
    static QuietNeighbours quiet;
    return quiet;
}
} // namespace
} // namespace qm_interface

template <> qm_interface::IInterfaceUserActions& DefaultService<qm_interface::IInterfaceUserActions>()
{
    return qm_interface::GetQuietNeighbours();
}

template <> qm_interface::IInterfaceGumps& DefaultService<qm_interface::IInterfaceGumps>()
{
    return qm_interface::GetQuietNeighbours();
}

template <> qm_interface::IInterfaceGameSystems& DefaultService<qm_interface::IInterfaceGameSystems>()
{
    return qm_interface::GetQuietNeighbours();
}

template <> qm_interface::IInterfaceWorld& DefaultService<qm_interface::IInterfaceWorld>()
{
    return qm_interface::GetQuietNeighbours();
}

template <> qm_interface::IInterfaceParts& DefaultService<qm_interface::IInterfaceParts>()
{
    return qm_interface::GetQuietNeighbours();
}
