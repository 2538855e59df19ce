// The object model's and the object manager's pushes go to the mini-model table, their numbered
// windows, paperdolls, windows by name and freeform container views to the game interface, the
// hover, list queries, requests and per-frame upkeep to the item-properties manager, the models'
// icons to the UI art textures, and the container's slot count and the mounted mobile's id to the
// scripts.
#include "app/shell/AppMiniModelServices.h"

#include "game/handlers/QMCharacterSystemEvent.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/items/DragSlotInterfaceParts.h"
#include "game_ui/items/FreeformContainerTexture.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/UITextureIcons.h"
#include "net/login/CharacterCreationData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

namespace
{
void DestroyInterfaceWindow(const std::string& name)
{
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(name) : nullptr)
        ui->DestroyWindow(window, false);
}

class AppGameInterfaceAccess final : public IGameInterfaceAccess
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    void QueueMiniModelUpdate(int32_t type, uint64_t id) override
    {
        qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                            static_cast<uint32_t>(id));
    }
    bool HasFreeformContainerTexture(uint64_t containerId) override
    {
        return qm_items::FindFreeformContainerTexture(containerId) != nullptr;
    }
    // The item's container id is already set (or cleared): the view adds or removes it by that.
    void AddToFreeformContainer(uint64_t containerId, uint64_t itemId) override
    {
        if (qm_items::FreeformContainerTexture* view = qm_items::FindFreeformContainerTexture(containerId))
            view->OnItemChanged(itemId);
    }
    void RemoveFromFreeformContainer(uint64_t containerId, uint64_t itemId) override
    {
        if (qm_items::FreeformContainerTexture* view = qm_items::FindFreeformContainerTexture(containerId))
            view->OnItemChanged(itemId);
    }
    bool OpenNumberedWindow(uint64_t id, const char* templateName) override
    {
        if (templateName == nullptr)
            return false;
        const auto number = static_cast<int32_t>(static_cast<uint32_t>(id));
        CorvUi::Window* window = qm_interface::FindNumberedWindow(number, templateName);
        if (window == nullptr)
            window = qm_interface::CreateNumberedWindow(number, templateName);
        if (window != nullptr)
            window->SetShowing(true);
        return window != nullptr;
    }
    void DestroyWindowIfExists(const std::string& name) override { DestroyInterfaceWindow(name); }
    void SetLuaVariableUShort(const char* name, uint16_t value) override
    {
        LuaScriptHost* const host = GetScriptVarHost();
        LuaVariablePath path;
        if (host != nullptr && name != nullptr && host->MakeVariablePath(0, path, name))
            ::SetLuaVariableUShort(path, value);
    }
    void QueueItemPropertiesRefresh(uint64_t id) override
    {
        if (qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager())
            manager->RequestProperties(static_cast<uint32_t>(id));
    }
};

class AppObjectManagerInterface final : public IObjectManagerInterface
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    bool IsMobileStatusRegistered(uint64_t id) override
    {
        return qm_minimodels::IsMobileStatusRegistered(qm_minimodels::FindMiniModelTable(),
                                                       static_cast<uint32_t>(id));
    }
    void ClosePaperdoll(uint64_t id) override { qm_interface::ClosePaperdollWindow(id); }
    void DestroyWindowIfExists(const std::string& name) override { DestroyInterfaceWindow(name); }
    bool ItemPropertiesShows(uint64_t id) override
    {
        const qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager();
        return manager != nullptr && manager->GetHoverId() == id;
    }
    void ClearItemProperties() override
    {
        if (qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager())
            manager->ClearHover();
    }
    bool PropertyListHasText(uint64_t id, uint32_t textId, int32_t maxEntries) override
    {
        qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager();
        const qm_items::ItemPropertyEntry* entry =
            manager != nullptr && (id >> 32) == 0 ? manager->Find(static_cast<uint32_t>(id)) : nullptr;
        if (entry == nullptr)
            return false;
        for (size_t i = 0; i < entry->lines.size() && static_cast<int64_t>(i) < maxEntries; ++i)
        {
            if (entry->lines[i].id == textId)
                return true;
        }
        return false;
    }
    void UpdateItemProperties() override { qm_items::UpdateItemPropertiesFrame(); }
    // The mounted mobile's id (the low 32 bits, as the scripts hold ids), set or bound.
    void SetMountedObjIdVariable(uint64_t id) override
    {
        LuaScriptHost* const host = GetScriptVarHost();
        LuaVariablePath path;
        if (host != nullptr && host->MakeVariablePath(0, path, "WindowData.MountedObjId"))
            ScriptVarSetUInt(path, static_cast<uint32_t>(id));
    }
};

// The creation model reads the character system's record and redraws its picture.
class AppCharacterSystem final : public qm_minimodels::IMiniModelCharacterSystem
{
public:
    const qm_minimodels::CharacterCreationState& GetCreationState() override
    {
        const CharacterCreationData& record = GetCharacterCreationData();
        qm_minimodels::CharacterCreationState& state = m_state;
        state.name = record.GetName();
        state.gender = record.GetGender();
        state.strength = record.GetStrength();
        state.dexterity = record.GetDexterity();
        state.intelligence = record.GetIntelligence();
        state.race = record.GetRace();
        state.skinColor = record.GetSkinColor();
        state.hairStyle = record.GetHairStyle();
        state.hairColor = record.GetHairColor();
        state.facialHairStyle = record.GetFacialHairStyle();
        state.facialHairColor = record.GetFacialHairColor();
        state.shirtColor = record.GetShirtColor();
        state.pantsColor = record.GetPantsColor();
        for (int i = 0; i < 4; ++i)
            state.skills[i] = {record.GetSkillId(i), record.GetSkillValue(i)};
        state.useCharacterTemplate = record.GetUseTemplate();
        state.characterTemplate = record.GetCharacterTemplate();
        state.locationId = record.GetLocationId();
        state.equipment.clear();
        for (const auto& [slot, item] : record.equipSlots)
            state.equipment[slot] = {static_cast<uint32_t>(item.first), static_cast<uint32_t>(item.second)};
        return state;
    }
    void RefreshCreationPaperdoll(uint32_t eventNumber) override
    {
        QMCharacterSystemEvent::RefreshPaperdoll(eventNumber);
    }

private:
    qm_minimodels::CharacterCreationState m_state;
};

AppGameInterfaceAccess s_gameInterface;
AppCharacterSystem s_characterSystem;
AppObjectManagerInterface s_objectManagerInterface;
} // namespace

void InstallAppMiniModelServices()
{
    if (ServiceSlot<qm_minimodels::IMiniModelCharacterSystem>::GetInstalled() == nullptr)
        ServiceSlot<qm_minimodels::IMiniModelCharacterSystem>::Install(&s_characterSystem);
    if (ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::GetInstalled() == nullptr)
        ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Install(&qm_items::GetFreeformViewService());
    if (ServiceSlot<qm_minimodels::IMiniModelIcons>::GetInstalled() == nullptr)
        ServiceSlot<qm_minimodels::IMiniModelIcons>::Install(&qm_scenes::GetUITextureIcons());
    if (ServiceSlot<IGameInterfaceAccess>::GetInstalled() == nullptr)
        ServiceSlot<IGameInterfaceAccess>::Install(&s_gameInterface);
    if (ServiceSlot<IObjectManagerInterface>::GetInstalled() == nullptr)
        ServiceSlot<IObjectManagerInterface>::Install(&s_objectManagerInterface);
}

void RemoveAppMiniModelServices()
{
    ServiceSlot<qm_minimodels::IMiniModelCharacterSystem>::Remove(&s_characterSystem);
    ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Remove(&qm_items::GetFreeformViewService());
    ServiceSlot<qm_minimodels::IMiniModelIcons>::Remove(&qm_scenes::GetUITextureIcons());
    ServiceSlot<IObjectManagerInterface>::Remove(&s_objectManagerInterface);
    ServiceSlot<IGameInterfaceAccess>::Remove(&s_gameInterface);
}
