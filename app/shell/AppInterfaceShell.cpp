// The shell's side of the game interface's neighbours, input handlers, settings calls and
// handler services.
#include "app/shell/AppInterfaceShell.h"

#include "world/objects/QMContainerManager.h"

#include "app/input/DeviceProcessorObj.h"
#include "app/input/GameInterfaceInput.h"
#include "app/input/InputEvents.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "game/handlers/GGCoreData.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "game/handlers/SkillSystemEventProcessor.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/DamageNumbers.h"
#include "game/systems/Entitlements.h"
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/HandlerInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/items/DragSlotInterfaceParts.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/ManagedTextures.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/RadarScriptFunctions.h"
#include "game_ui/scenes/RadarTexture.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/QMObjectManager.h"

namespace
{
// The systems that keep the interface's script host let go of it (the character-system events,
// the buff list, the damage numbers).
void ReleaseInterfaceHostHolders()
{
    QMCharacterSystemEvent::DetachScriptHost();
    if (BuffDebuffSystem* buffs = GetBuffDebuffSystem())
    {
        buffs->UnregisterScriptData();
        DestroyBuffDebuffSystem();
    }
    DamageNumbers::UnregisterVariables();
}

// HasEntitlement(mask): whether the account's features share a bit with the mask.
int HasEntitlementFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData mask;
    mask.SetNumber(0.0);
    if (host == nullptr || !host->GetParameters(state, &HasEntitlementFunction, 1, &mask))
        return 0;
    LuaData result;
    result.SetBoolean(Entitlements::Has(ScriptNumberLowBits<uint32_t>(mask.GetNumber()).value_or(0)));
    result.Push(state);
    return 1;
}

// The game systems' side of the interface start: the script-drawn gumps' data, the skill
// system's data object, the buff store and its variable, the damage numbers' table and
// HasEntitlement.
class AppInterfaceGameSystems final : public qm_interface::IInterfaceGameSystems
{
public:
    void CreateGenericGumpData() override
    {
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        if (ui != nullptr && ui->GetLuaHost() != nullptr)
            InitializeGGCoreData(*ui->GetLuaHost());
    }
    void CreateSkillSystemData() override
    {
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        QMApplication* app = QMApplication::GetInstance();
        if (ui == nullptr || ui->GetLuaHost() == nullptr)
            return;
        m_skills.Initialize(*ui->GetLuaHost());
        if (app != nullptr && app->GetEventProcessor() != nullptr)
            app->GetEventProcessor()->AddHandler(&m_skills, qm_skill_system::kSkillStateChangeEvent,
                                                 &m_skills);
    }
    void CreateBuffList() override { CreateBuffDebuffSystem(); }
    void BindBuffVariables() override
    {
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        if (BuffDebuffSystem* buffs = GetBuffDebuffSystem(); buffs != nullptr && ui != nullptr)
            buffs->RegisterScriptData(ui->GetLuaHost());
    }
    void RegisterHasEntitlement(LuaScriptHost& host) override
    {
        host.RegisterFunction("HasEntitlement", &HasEntitlementFunction);
    }
    void BindDamageNumberData() override
    {
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        DamageNumbers::RegisterVariables(ui != nullptr ? ui->GetLuaHost() : nullptr);
    }
    void ReleaseHostData() override
    {
        ReleaseInterfaceHostHolders();
        ShutdownGGCoreData();
        m_skills.Detach();
        if (QMApplication* app = QMApplication::GetInstance();
            app != nullptr && app->GetEventProcessor() != nullptr)
            app->GetEventProcessor()->RemoveHandler(qm_skill_system::kSkillStateChangeEvent, &m_skills);
    }

private:
    qm_skill_system::SkillSystemEventProcessor m_skills;
};

// The gumps and UI scenes' side of the interface start: the managed textures and the portrait
// are the UI art textures', the paperdoll textures and the radar their own, and the generic
// gumps are rebuilt on a reload.
class AppInterfaceGumps final : public qm_interface::IInterfaceGumps
{
public:
    void RegisterRadarFunctions(LuaScriptHost& host) override { qm_scenes::RegisterRadarLuaFunctions(host); }
    void CreateRadarTexture() override { qm_scenes::CreateRadarTexture(); }
    void DestroyRadarTexture() override { qm_scenes::DestroyRadarTexture(); }
    void RebuildRadarIfDirty() override { qm_scenes::UpdateRadarIfDirty(); }
    void LoadManagedTextures() override { qm_scenes::InitializeManagedTextures(); }
    void ClearPaperdollTextures() override { PaperdollTextures::Clear(); }
    void ResendGenericGumps() override { qm_gumps::RebuildAllGenericGumps(); }
};

class RawDeviceAdapter final : public input::DeviceProcessorObj
{
public:
    bool HandleRawInput(const input::RawDeviceInput& raw) override
    {
        qm_interface::InterfaceRawInput input;
        input.deviceId = raw.deviceId;
        for (int i = 0; i < 4; ++i)
            input.values[i] = raw.values[i];
        input.pressed = raw.pressed != 0;
        input.isButton = raw.isButton != 0;
        input.code = raw.code;
        return qm_interface::OnRawDeviceData(input);
    }
};

// The input system's characters in the interface's own event type.
class CharacterAdapter final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        const auto* character = dynamic_cast<const input::Character*>(&event);
        BaseProcessorObj* handler = qm_interface::GetCharacterHandler();
        if (character == nullptr || handler == nullptr)
            return;
        qm_interface::InterfaceCharacterEvent translated(character->character,
                                                         character->navigation != 0 ? 1 : 0);
        handler->HandleEvent(translated);
    }
};

class AppGameInterfaceInput final : public input::GameInterfaceInput
{
public:
    BaseProcessorObj* GetCharacterHandler() override { return &m_character; }
    input::DeviceProcessorObj* GetRawDeviceHandler() override { return &m_raw; }
    const void* GetInterfaceKey() const override { return qm_interface::GetInterfaceOwnerTag(); }

private:
    RawDeviceAdapter m_raw;
    CharacterAdapter m_character;
};

// The settings' calls into the interface: a reset that changes the language or the UI scale
// reloads it.
class AppSettingsInterface final : public ISettingsInterface
{
public:
    void RefreshInterfaceSettings() override
    {
        if (CorvUi::CorvelInterface::Get() != nullptr)
            qm_interface::ReloadGameInterface();
    }
    // The current target was dropped: the current-target model shows no target.
    void PublishEmptyCurrentTarget() override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(),
                                       qm_minimodels::kModelCurrentTarget, 0);
    }
    // The windows the character settings remember: the player's paperdoll and the skills
    // tracker.
    std::vector<uint64_t> GetOpenPaperdolls() override
    {
        QMObjectManager* objects = GetObjectManager();
        return qm_interface::GetOpenPlayerPaperdoll(objects != nullptr ? objects->GetPlayerId() : 0);
    }
    std::vector<std::string> GetOpenWindows() override { return qm_interface::GetOpenSkillsTracker(); }
    void ReopenWindows(const std::vector<std::string>& names) override
    {
        qm_interface::RestoreSkillsTracker(names);
    }
};

class AppSettingsUiHost final : public ISettingsUiHost
{
public:
    void SetGenericGumpScale(float scale) override
    {
        if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
            ui->SetGenericGumpScale(scale);
    }
    void QueueInterfaceEvent(uint32_t eventId) override
    {
        if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
            ui->QueueEvent(eventId);
    }
    // The chat log's file output, once the chat log exists (its change flag follows).
    void SetChatLogToFile(bool enabled) override { qm_interface::SetChatLogEnabled(enabled); }
};

// The world's side of the interface update: the container manager and the world viewer's pick
// under the mouse run here.
class AppInterfaceWorld final : public qm_interface::IInterfaceWorld
{
public:
    void UpdateContainerManager(float elapsedSeconds) override
    {
        if (QMContainerManager* const containers = GetContainerManager())
            containers->Update(elapsedSeconds);
    }
    // Runs once a play frame after the world viewer's update: a wheel step zooms that one frame.
    void PickUnderCursor(bool overInterface) override
    {
        QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
        if (viewer != nullptr)
            viewer->PickUnderCursor(overInterface);
        if (!m_zoomStepping)
            return;
        m_zoomStepping = false;
        if (viewer != nullptr)
            viewer->SetZoomRate(0.0f);
    }
    uint64_t GetFirstClickableObjectUnderCursor() override
    {
        const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
        return viewer != nullptr ? viewer->GetFirstClickableObjectId() : 0;
    }
    void ZoomStep(float rate) override
    {
        QMWorldViewer* viewer = QMWorldViewer::GetInstance();
        if (viewer == nullptr)
            return;
        viewer->SetZoomRate(rate);
        m_zoomStepping = true;
    }

private:
    bool m_zoomStepping = false;
};

AppInterfaceWorld s_interfaceWorld;
AppGameInterfaceInput s_gameInterfaceInput;
AppSettingsInterface s_settingsInterface;
AppSettingsUiHost s_settingsUiHost;
AppInterfaceGameSystems s_gameSystems;
AppInterfaceGumps s_gumps;

} // namespace

void InstallAppInterfaceShell()
{
    ServiceSlot<qm_interface::IInterfaceUserActions>::Install(&qm_actions::GetUserActionInterfaceParts());
    ServiceSlot<qm_interface::IInterfaceGameSystems>::Install(&s_gameSystems);
    ServiceSlot<qm_interface::IInterfaceGumps>::Install(&s_gumps);
    ServiceSlot<qm_interface::IInterfaceWorld>::Install(&s_interfaceWorld);
    ServiceSlot<qm_interface::IInterfaceParts>::Install(&qm_items::GetDragSlotInterfaceParts());
    input::SetGameInterfaceInput(&s_gameInterfaceInput);
    ServiceSlot<ISettingsInterface>::Install(&s_settingsInterface);
    ServiceSlot<ISettingsUiHost>::Install(&s_settingsUiHost);
    ServiceSlot<IHandlerInterface>::Install(&qm_interface::GetInterfaceHandlerServices());
}

void RemoveAppInterfaceShell()
{
    ServiceSlot<IHandlerInterface>::Remove(&qm_interface::GetInterfaceHandlerServices());
    ServiceSlot<ISettingsUiHost>::Remove(&s_settingsUiHost);
    ServiceSlot<ISettingsInterface>::Remove(&s_settingsInterface);
    if (input::GetGameInterfaceInput() == &s_gameInterfaceInput)
        input::SetGameInterfaceInput(nullptr);
    ServiceSlot<qm_interface::IInterfaceParts>::Remove(&qm_items::GetDragSlotInterfaceParts());
    ServiceSlot<qm_interface::IInterfaceWorld>::Remove(&s_interfaceWorld);
    ServiceSlot<qm_interface::IInterfaceGumps>::Remove(&s_gumps);
    ServiceSlot<qm_interface::IInterfaceGameSystems>::Remove(&s_gameSystems);
    ServiceSlot<qm_interface::IInterfaceUserActions>::Remove(&qm_actions::GetUserActionInterfaceParts());
}
