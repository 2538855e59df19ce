// The application's implementation of the game interface's shell services.
#include "app/shell/AppInterfaceShell.h"

#include "world/objects/QMContainerManager.h"

#include "app/engine/EngineGlue.h"
#include "app/input/DeviceProcessorObj.h"
#include "app/input/GameInterfaceInput.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppState.h"
#include "app/shell/AppUiEventBus.h"
#include "app/shell/EventIds.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/HandlerInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/StandInNeighbours.h"
#include "game_ui/interface/WebLinks.h"
#include "game_ui/items/DragSlotInterfaceParts.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "net/handlers/GGCoreData.h"
#include "net/handlers/HandlerServices.h"
#include "net/handlers/SkillSystemEventProcessor.h"
#include "net/systems/BuffDebuffSystem.h"
#include "net/systems/DamageNumbers.h"
#include "net/systems/Entitlements.h"
#include "render/world/QMWorldViewer.h"
#include "ui/core/CorvelInterface.h"
#include "ui/script/LuaScriptHost.h"
#include "world/movement/QMMove.h"
#include "world/objects/QMObjectManager.h"

#include <cmath>
#include <memory>

namespace
{
constexpr int kUserInterfaceFolder = 6;
constexpr size_t kLogsFolderSize = 260;

// HasEntitlement(mask): whether the account's features share a bit with the mask.
int HasEntitlementFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData mask;
    mask.SetNumber(0.0);
    if (host == nullptr || !host->GetParameters(state, &HasEntitlementFunction, 1, &mask))
        return 0;
    LuaData result;
    result.SetBoolean(Entitlements::Has(static_cast<uint32_t>(static_cast<int64_t>(mask.GetNumber()))));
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

private:
    qm_skill_system::SkillSystemEventProcessor m_skills;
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

// The input system's characters and lost devices in the interface's own event types.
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

class DeviceLostAdapter final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        const auto* lost = dynamic_cast<const input::DeviceLostEvent*>(&event);
        if (lost == nullptr || m_handler == nullptr)
            return;
        qm_interface::InterfaceDeviceLostEvent translated(lost->deviceId);
        m_handler->HandleEvent(translated);
    }
    BaseProcessorObj* m_handler = nullptr;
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

KeyBinding ToKeyBinding(const qm_interface::KeyRecord& record)
{
    KeyBinding binding;
    binding.device = static_cast<uint32_t>(record.device);
    binding.keyCount = record.count;
    for (uint8_t i = 0; i < record.count && i < 4; ++i)
        binding.keys[i] = record.codes[i];
    return binding;
}

MouseCursor* GetAppMouseCursor()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr ? app->GetMouseCursor() : nullptr;
}

class AppInterfaceShell final : public qm_interface::IInterfaceShell
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    void ClearRunFlag() override
    {
        if (QMApplication* app = QMApplication::GetInstance())
            app->SetRunning(false);
    }
    CorvUi::IUiEventBus* GetEventBus() override
    {
        QMApplication* app = QMApplication::GetInstance();
        EventProcessor* processor = app != nullptr ? app->GetEventProcessor() : nullptr;
        if (processor == nullptr)
            return nullptr;
        if (!m_bus || m_busProcessor != processor)
        {
            m_bus = std::make_unique<AppUiEventBus>(*processor);
            m_busProcessor = processor;
        }
        return m_bus.get();
    }
    std::string GetDirectory(int index) override
    {
        QMApplication* app = QMApplication::GetInstance();
        return app != nullptr ? app->GetDirectory(index) : std::string();
    }
    std::filesystem::path GetLogsFolder() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr)
            return {};
        char folder[kLogsFolderSize] = {};
        app->GetLogsFolder(folder, sizeof(folder));
        // The UI log adds "logs/" itself, so it wants the folder above.
        return std::filesystem::path(folder).parent_path();
    }
    void GetScreenSize(float& width, float& height) override
    {
        const GraphicsSettings& settings = GetGraphicsSettings();
        const DisplayModeSetting& mode = settings.useFullScreen ? settings.fullScreen : settings.windowed;
        width = static_cast<float>(mode.width);
        height = static_cast<float>(mode.height);
    }
    std::vector<qm_interface::DisplayModeEntry> GetDisplayModes() override
    {
        // Bit 0 of the flags (32 bits per pixel) marks the modes the settings offer.
        std::vector<qm_interface::DisplayModeEntry> modes;
        for (const DisplayMode& mode : GetDisplayModeList())
            modes.push_back(
                {static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height), mode.depthFlags});
        return modes;
    }
    std::vector<std::pair<std::string, uint32_t>> GetNamedEventIds() override
    {
        return {{"RESOLUTION_CHANGED", kEventResolutionChanged}};
    }
    std::function<bool(const std::string&, std::string&)> GetScriptReader() override
    {
        return [](const std::string& path, std::string& contents)
        {
            std::unique_ptr<CorvInputFile> file =
                FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
            if (!file)
                return false;
            contents.resize(file->GetSize());
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            return true;
        };
    }
    bool IsDeveloperStart() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsDeveloperStart();
    }
    // The install point of the UI host's window factory: null until one exists. No mod manager is
    // given, so the UI host makes the UI mod manager itself (ui/mods).
    CorvUi::IUiWindowFactory* GetWindowFactory() override { return nullptr; }
    CorvUi::IUiModManager* GetModManager() override { return nullptr; }

    void ApplyKeyBindings() override { ::ApplyKeyBindings(); }
    void PublishSettings() override { RegisterSettingsVariables(); }
    bool ApplySettingsFromScript() override { return ::ApplySettingsFromScript(); }
    void ResetDefaultKeyBindings(bool legacy) override { PushDefaultKeyBindings(legacy); }
    void SetViewportRect(float x, float y, float width, float height) override
    {
        GraphicsSettings& graphics = GetUserSettings().graphics;
        graphics.viewportPos = {x, y};
        graphics.viewportSize = {width, height};
        if (QMWorldViewer* viewer = QMWorldViewer::GetInstance())
            viewer->ApplyViewportRect();
    }
    void SetLanguageAgain() override
    {
        if (LanguageSettings* language = GetLanguageSettings())
            language->SetLanguageId(language->GetCurrentLanguage());
    }

    bool HasActionMapper() override { return GetActionMapper() != nullptr; }
    bool RegisterCharacterHandler() override { return ::RegisterCharacterHandler(); }
    bool RegisterRawDeviceHandler(int32_t deviceId) override { return ::RegisterRawDeviceHandler(deviceId); }
    bool SubscribeDeviceLost(uint32_t eventId, BaseProcessorObj* handler) override
    {
        EventProcessor* processor = GetInputEventProcessor();
        m_deviceLost.m_handler = handler;
        return processor != nullptr &&
               processor->AddHandler(qm_interface::GetInterfaceOwnerTag(), eventId, &m_deviceLost);
    }
    bool CaptureDevice(int32_t deviceId) override { return ::CaptureDevice(deviceId); }

    bool HasMouseCursor() override { return GetAppMouseCursor() != nullptr; }
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        const MouseCursor* cursor = GetAppMouseCursor();
        if (cursor == nullptr)
            return false;
        int cx = 0;
        int cy = 0;
        cursor->GetPosition(cx, cy);
        x = cx;
        y = cy;
        return true;
    }
    void SetCursorKind(int32_t kind) override
    {
        if (MouseCursor* cursor = GetAppMouseCursor())
            cursor->SetKind(kind, false);
    }
    void SetCursorDirectionKind(int32_t x, int32_t y) override
    {
        MouseCursor* cursor = GetAppMouseCursor();
        const QMApplication* app = QMApplication::GetInstance();
        if (cursor == nullptr || app == nullptr)
            return;
        // The sector of the point around the centre of the world viewport, as the steering
        // mouse turns the player.
        float left = 0.0f;
        float right = 1.0f;
        float top = 1.0f;
        float bottom = 0.0f;
        if (const QMWorldViewer* viewer = QMWorldViewer::GetInstance())
            viewer->GetViewportRect(left, right, top, bottom);
        const float cx = ((right - left) * 0.5f + left) * static_cast<float>(app->GetWidth());
        const float cy = ((top - bottom) * 0.5f + (1.0f - top)) * static_cast<float>(app->GetHeight());
        float radians = std::atan2(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
        if (radians < 0.0f)
            radians += 6.2831855f;
        cursor->SetKind(0, false);
        cursor->SetDirection(DirectionFromAngle(radians * 57.2957763671875f + 45.0f));
    }
    bool IsLegacyChatEnabled() override { return GetUserSettings().interface.LegacyChat; }
    bool IsHoldShiftToUnstack() override { return GetUserSettings().gameOptions.holdShiftToUnstack; }
    bool IsLegacyContainersEnabled() override { return GetUserSettings().interface.LegacyContainers; }
    bool IsShiftRightClickContextMenus() override
    {
        return GetUserSettings().gameOptions.shiftRightClickContextMenus;
    }
    int32_t GetMouseWheelAction(bool up) override
    {
        const GameOptions& options = GetUserSettings().gameOptions;
        return static_cast<int32_t>(up ? options.mouseScrollUpAction : options.mouseScrollDownAction);
    }
    void GetKeyRecordTexts(const qm_interface::KeyRecord& record, std::u16string& text,
                           std::u16string& shortText) override
    {
        const KeyBinding binding = ToKeyBinding(record);
        text = input::KeyBindingToText(binding);
        shortText = input::KeyBindingToShortText(binding);
    }
    void FindBindingConflict(const qm_interface::KeyRecord& record, bool recordingSettings, int32_t& hotbarId,
                             int32_t& itemIndex, int32_t& type) override
    {
        hotbarId = 0;
        itemIndex = 0;
        type = 0;
        // Recorded for a hotbar, only the hotbars' bindings conflict; in the settings, all.
        FindKeyBindingOwner(ToKeyBinding(record), !recordingSettings, hotbarId, itemIndex, type);
    }
    void ChangeToLoginState() override
    {
        QMApplication* app = QMApplication::GetInstance();
        if (app != nullptr && app->GetStateManager() != nullptr)
            app->GetStateManager()->Change(kLoginStateId);
    }
    void ResetSettingsToDefault() override
    {
        GetUserSettings().interface.queriedLegacySettings = false;
        ResetSettingsToDefaults(true);
    }
    void ReadKeyBindingsBack() override { ApplyKeyBindingsFromScript(); }
    void ApplyLegacyQueryAnswers() override { ProcessQueryWindowSelections(); }
    void ApplyChatLogSetting() override
    {
        qm_interface::SetChatLogEnabled(GetUserSettings().gameOptions.enableChatLog);
    }
    void ReleaseDevice(int32_t deviceId) override { ::ReleaseDevice(deviceId); }

    WindowHandle GetMainWindow() override { return ::GetMainWindow(); }
    // GetCursorState keeps its default (no valid cursor, no request): the application's mouse
    // cursor loads and installs its own image whenever its kind or direction changes, so the
    // interface never has a cursor request to serve.
    void SetDefaultWindowTitle() override
    {
        if (QMApplication* app = QMApplication::GetInstance())
            app->SetWindowTitle(BuildWindowTitle().c_str());
    }
    // The executable's version after its leading product number.
    bool GetBuildVersion(int32_t (&version)[4]) override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr)
            return false;
        int product = 0;
        app->GetClientVersion(product, version[0], version[1], version[2], version[3]);
        return true;
    }
    std::string GetCustomUiName() override { return GetUserSettings().interface.customUiName; }
    std::vector<std::string> GetAllowedWebHosts() override
    {
        return qm_interface::SplitWebHostList(GetUserSettings().interface.allowedWebHosts);
    }
    void SetCustomUiName(const std::string& name) override
    {
        GetUserSettings().interface.customUiName = name;
    }

private:
    std::unique_ptr<AppUiEventBus> m_bus;
    EventProcessor* m_busProcessor = nullptr;
    DeviceLostAdapter m_deviceLost;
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

AppInterfaceShell s_interfaceShell;
AppInterfaceWorld s_interfaceWorld;
AppGameInterfaceInput s_gameInterfaceInput;
AppSettingsInterface s_settingsInterface;
AppSettingsUiHost s_settingsUiHost;
AppInterfaceGameSystems s_gameSystems;
} // namespace

void InstallAppInterfaceShell()
{
    qm_interface::SetInterfaceShell(&s_interfaceShell);
    qm_interface::InterfaceNeighbours neighbours;
    neighbours.gameSystems = &s_gameSystems;
    neighbours.world = &s_interfaceWorld;
    neighbours.parts = &qm_items::GetDragSlotInterfaceParts();
    neighbours.input = &qm_items::GetDragSlotInputNeighbours();
    qm_interface::SetInterfaceNeighbours(neighbours);
    input::SetGameInterfaceInput(&s_gameInterfaceInput);
    ServiceSlot<ISettingsInterface>::Install(&s_settingsInterface);
    ServiceSlot<ISettingsUiHost>::Install(&s_settingsUiHost);
    GetHandlerServices().gameInterface = &qm_interface::GetInterfaceHandlerServices();
}

void RemoveAppInterfaceShell()
{
    if (GetHandlerServices().gameInterface == &qm_interface::GetInterfaceHandlerServices())
        GetHandlerServices().gameInterface = nullptr;
    if (ServiceSlot<ISettingsUiHost>::GetInstalled() == &s_settingsUiHost)
        ServiceSlot<ISettingsUiHost>::Install(nullptr);
    if (ServiceSlot<ISettingsInterface>::GetInstalled() == &s_settingsInterface)
        ServiceSlot<ISettingsInterface>::Install(nullptr);
    if (input::GetGameInterfaceInput() == &s_gameInterfaceInput)
        input::SetGameInterfaceInput(nullptr);
    qm_interface::SetInterfaceNeighbours({});
    qm_interface::SetInterfaceShell(nullptr);
}
