// The game interface's start-up, per-frame updates, reload and shutdown.
#include "game_ui/interface/GameInterface.h"

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "game/handlers/PlayerRequests.h"
#include "game_ui/interface/AttachedWindows.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/GeneralLuaFunctions.h"
#include "game_ui/interface/InterfaceEventIds.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceMessages.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/SystemDataVariables.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/minimodels/BugReportModel.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/ManagedTextures.h"
#include "net/core/MessageFieldWriters.h"
#include "platform/window/Cursor.h"
#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptPathPolicy.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/InterfaceResources.h"
#include "ui/mods/UiModuleManager.h"
#include "ui/render/Texture.h"

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

namespace qm_interface
{
namespace
{
constexpr int32_t kRawDeviceIds[] = {1, 2, 3};
constexpr int kUserInterfaceFolder = 6;
constexpr size_t kMaxPathBytes = 260;
constexpr int32_t kKeyboardDevice = 1;
constexpr int32_t kMouseDevice = 2;
constexpr float kContextMenuDelay = 0.5f;
constexpr const char* kSpriteShaderName = "QMSpriteUIShader";

// Rows: (cursor set + 2 when the alternate flag is set); columns: the cursor kind.
constexpr int32_t kCursorTable[4][9] = {
    {0x88, 0x89, 0x86, 0x8F, 0x8E, 0x91, 0x93, 0x8A, 0},
    {0x78, 0x79, 0x76, 0x7F, 0x7E, 0x81, 0x83, 0x7A, 0},
    {0x68, 0x69, 0x66, 0x6F, 0x6E, 0x71, 0x73, 0x6A, 0},
    {0x78, 0x79, 0x76, 0x7F, 0x7E, 0x81, 0x83, 0x7A, 0},
};

class InterfaceEventProcessor final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override { ProcessInterfaceEvent(event.GetId()); }
};

class OnCharacter final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (const auto* character = dynamic_cast<const InterfaceCharacterEvent*>(&event))
            ProcessCharacter(character->GetCharacter(), character->GetKind());
    }
};

class DeviceLostProcessor final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (const auto* lost = dynamic_cast<const InterfaceDeviceLostEvent*>(&event))
            ProcessDeviceLost(lost->GetDeviceKind());
    }
};

struct InterfaceState
{
    InterfaceEventProcessor eventProcessor;
    OnCharacter characterHandler;
    DeviceLostProcessor deviceLostProcessor;
    bool processorSubscribed = false;
    uint64_t contextMenuObject = 0;
    float contextMenuTimer = 0.0f;
    bool releaseInput = false;
    bool reloadPending = false;
    // The interface's own templates, fonts, textures and string tables, unless the shell gives a
    // window factory.
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    // QMGetTextureSize's answer while the interface's own resources make the textures.
    struct ResourceTextureSizes final : IInterfaceTextureSizes
    {
        bool GetTextureSize(const std::string& name, uint32_t& width, uint32_t& height) override
        {
            CorvUi::Texture* texture =
                resources != nullptr ? resources->GetFactory().GetTexture(name) : nullptr;
            if (texture == nullptr)
                return false;
            width = texture->GetWidth();
            height = texture->GetHeight();
            return true;
        }
        CorvUi::InterfaceResources* resources = nullptr;
    } textureSizes;
};

InterfaceState& State()
{
    static InterfaceState state;
    return state;
}

bool StartsWithChatWindow(std::string_view name)
{
    constexpr std::string_view prefix = "chatwindow";
    if (name.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return false;
    }
    return true;
}

void SetNumberByName(const char* name, double value)
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, name))
        ScriptVarSetUInt(path, static_cast<uint32_t>(value));
}

void UnsubscribeProcessor()
{
    InterfaceState& state = State();
    CorvUi::IUiEventBus* bus = GetService<IInterfaceApplication>().GetEventBus();
    if (bus == nullptr || !state.processorSubscribed)
        return;
    for (const NamedEventId& event : kInterfaceProcessorEvents)
        bus->RemoveHandler(event.id, GetInterfaceOwnerTag());
    state.processorSubscribed = false;
}
} // namespace

const void* GetInterfaceOwnerTag()
{
    return reinterpret_cast<const void*>(&RegisterInterfaceEventHandlers);
}

CorvUi::ResourceFactory* GetInterfaceResourceFactory()
{
    return State().resources ? &State().resources->GetFactory() : nullptr;
}

BaseProcessorObj* GetCharacterHandler()
{
    return &State().characterHandler;
}

bool OnRawDeviceData(const InterfaceRawInput& input)
{
    return ProcessRawDeviceData(input);
}

// ---- Start-up ----------------------------------------------------------------------------------

void InitializeInterface()
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    IInterfaceInputDevices& devices = GetService<IInterfaceInputDevices>();
    IInterfaceUserActions& actions = GetService<IInterfaceUserActions>();
    IInterfaceGumps& gumps = GetService<IInterfaceGumps>();
    IInterfaceGameSystems& systems = GetService<IInterfaceGameSystems>();
    IInterfaceParts& parts = GetService<IInterfaceParts>();

    // 1. The UI host and the screen size of the settings.
    if (!CreateInterfaceHost(application.GetLogsFolder()))
        return;
    CorvUi::CorvelInterface& ui = *GetInterfaceHost();
    float width = 0.0f;
    float height = 0.0f;
    settings.GetScreenSize(width, height);
    // 2. Every window of the interface, the root included, is made sticky.
    ui.SetDefaultSticky(1);
    // 3. The renderer, the Lua host, the resource factory and the Lua families. The window
    // factory and the mod manager are the shell's: the one place where they reach the host.
    CorvUi::InterfaceServices services;
    services.events = application.GetEventBus();
    services.windowFactory = application.GetWindowFactory();
    if (services.windowFactory == nullptr)
    {
        if (!State().resources)
            State().resources = std::make_unique<CorvUi::InterfaceResources>();
        services.windowFactory = State().resources.get();
        State().textureSizes.resources = State().resources.get();
        ServiceSlot<IInterfaceTextureSizes>::Install(&State().textureSizes);
    }
    services.modManager = application.GetModManager();
    services.readFile = application.GetScriptReader();
    if (!ui.Initialize(services))
        return;
    LuaScriptHost& host = *ui.GetLuaHost();
    host.SetDebugLibraryAllowed(application.IsDeveloperStart());
    SetScriptVarHost(&host);
    // 4. The window-id allocator hands out 100 to 200 (the host's range from its making).
    // 5-6. The screen size, and top-level windows passing mouse input on to their children.
    ui.SetScreenSize(width, height);
    ui.SetTopLevelPassThrough(true);
    // 7. The UI mods' settings root: the user's UI folder as an ANSI path of at most 260 bytes.
    std::string modRoot = application.GetDirectory(kUserInterfaceFolder);
    if (modRoot.size() >= kMaxPathBytes)
        modRoot.resize(kMaxPathBytes - 1);
    if (CorvUi::UiModuleManager* mods = CorvUi::UiModuleManager::Get())
        mods->SetSettingsPath(modRoot);
    // The folders the scripts' paths must lie in, beside the interface's data.
    host.GetPathPolicy().SetUserInterfaceFolder(kCustomUiFolder);
    host.GetPathPolicy().SetSettingsFolder(modRoot);
    // 8-14.
    BuildCustomUIList();
    actions.CreateHotbarSystem();
    actions.RegisterHotbarHandlers();
    actions.CreateMacroList();
    actions.CreateUserActionRegistry();
    parts.CreateDragSlot();
    devices.ApplyKeyBindings();
    InitializeChatLog();
    // 15-17.
    RegisterInterfaceEventHandlers();
    CreateSystemDataVariables(host);
    RegisterInterfaceLuaFunctions(host);
    parts.RegisterLuaFunctions(host);
    application.RegisterShellLuaFunctions(host);
    // 18-19. The 31 mini-models, then WindowData.UpdateInstanceId.
    qm_minimodels::CreateMiniModels();
    // 20-28.
    systems.CreateGenericGumpData();
    systems.CreateSkillSystemData();
    systems.CreateBuffList();
    systems.BindBuffVariables();
    systems.RegisterHasEntitlement(host);
    actions.RegisterAbilityFunctions(host);
    gumps.RegisterRadarFunctions(host);
    gumps.CreateRadarTexture();
    gumps.LoadManagedTextures();
    // 29. Last but one, so that InterfaceCore.Initialize sees every variable, function and model.
    ui.LoadInterface();
    // 30.
    ui.AddWindowShader(kSpriteShaderName);
}

void RegisterInterfaceEventHandlers()
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceInputDevices& devices = GetService<IInterfaceInputDevices>();
    InterfaceState& state = State();
    devices.RegisterCharacterHandler();
    for (const int32_t device : kRawDeviceIds)
    {
        if (devices.HasActionMapper())
            devices.RegisterRawDeviceHandler(device);
    }
    CorvUi::IUiEventBus* bus = application.GetEventBus();
    const auto subscribe = [&](int first, int last)
    {
        for (int i = first; i < last; ++i)
            bus->AddHandler(GetInterfaceOwnerTag(), kInterfaceProcessorEvents[i].id, &state.eventProcessor);
    };
    constexpr int kAll = static_cast<int>(std::size(kInterfaceProcessorEvents));
    if (bus != nullptr)
        subscribe(0, kFirstLateProcessorEvent);
    // A subscription that exists already is not added twice.
    devices.SubscribeDeviceLost(kEventDeviceLost, &state.deviceLostProcessor);
    if (bus != nullptr)
    {
        subscribe(kFirstLateProcessorEvent, kAll);
        state.processorSubscribed = true;
    }
}

// ---- Per frame ---------------------------------------------------------------------------------

bool IsMouseOverInterface()
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const CorvUi::Window* window = ui != nullptr ? ui->GetWindowUnderMouse() : nullptr;
    return window != nullptr && !window->IsRoot() && window != ui->GetRootWindow() &&
           window->GetHandleInput() && !StartsWithChatWindow(window->GetName());
}

void UpdateInterface(float elapsedSeconds)
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceInputDevices& devices = GetService<IInterfaceInputDevices>();
    IInterfaceParts& parts = GetService<IInterfaceParts>();
    RunPendingLogOut();
    if (State().reloadPending)
        ReloadGameInterface();
    GetService<IInterfaceUserActions>().UpdateActiveAction(elapsedSeconds);
    parts.RedrawDirtyFreeformViews();
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui != nullptr && !ui->IsHidden())
    {
        ui->Update(elapsedSeconds);
        if (application.IsInPlayState())
        {
            qm_minimodels::FlushMiniModelUpdates(qm_minimodels::FindMiniModelTable());
            GetService<IInterfaceWorld>().PickUnderCursor(IsMouseOverInterface());
            UpdateAttachedWindows();
            parts.UpdateDragSlot();
            qm_items::UpdateItemPropertiesHover();
        }
    }
    GetService<IInterfaceWorld>().UpdateContainerManager(elapsedSeconds);
    InterfaceState& state = State();
    if (state.releaseInput)
    {
        devices.ReleaseDevice(kKeyboardDevice);
        devices.ReleaseDevice(kMouseDevice);
        state.releaseInput = false;
    }
}

bool UpdatePlayInterface(float elapsedSeconds)
{
    InterfaceState& state = State();
    if (state.contextMenuObject != 0)
    {
        state.contextMenuTimer += elapsedSeconds;
        if (state.contextMenuTimer >= kContextMenuDelay)
        {
            const uint64_t pending = state.contextMenuObject;
            state.contextMenuObject = 0;
            if (GetService<IInterfaceWorld>().GetFirstClickableObjectUnderCursor() == pending)
                SendContextMenuRequest(pending);
        }
    }
    UpdateMouseCursor();
    GetService<IInterfaceGumps>().RebuildRadarIfDirty();
    return true;
}

int32_t GetCursorResource(int32_t set, bool alternate, int32_t kind)
{
    const int32_t row = set + (alternate ? 2 : 0);
    if (row < 0 || row > 3 || kind < 0 || kind > 8)
        return 0;
    return kCursorTable[row][kind];
}

void UpdateMouseCursor()
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceCursor& mouse = GetService<IInterfaceCursor>();
    const InterfaceCursorState cursor = mouse.GetCursorState();
    if (cursor.request == 0 || (cursor.request >= 2 && cursor.request <= 4) || cursor.validity < 0)
        return;
    mouse.ClearCursorRequest();
    const int32_t resource = GetCursorResource(cursor.set, cursor.alternate, cursor.kind);
    plat::CursorHandle image = resource != 0 ? plat::LoadCursorResource(resource) : nullptr;
    plat::CursorHandle previous = plat::SetClassCursor(application.GetMainWindow(), image);
    plat::SetCursor(image);
    plat::DestroyCursor(previous);
}

void ArmContextMenuRequest(uint64_t objectId)
{
    State().contextMenuObject = objectId;
    State().contextMenuTimer = 0.0f;
}

uint64_t GetPendingContextMenuObject()
{
    return State().contextMenuObject;
}

void RequestInputRelease()
{
    State().releaseInput = true;
}

// ---- Messages and variables --------------------------------------------------------------------

void SendContextMenuRequest(uint64_t objectId)
{
    SendInterfaceMessage(BuildContextMenuRequest(static_cast<uint32_t>(objectId)));
    SetNumberByName("WindowData.ContextMenu.objectId", static_cast<double>(static_cast<uint32_t>(objectId)));
}

void SendTargetIdToClient(uint64_t objectId)
{
    SetNumberByName("SystemData.RequestInfo.ObjectId", static_cast<double>(static_cast<uint32_t>(objectId)));
    LuaScriptEvent event(kEventTargetSendIdClient);
    if (CorvUi::IUiEventBus* bus = GetService<IInterfaceApplication>().GetEventBus())
        bus->Dispatch(static_cast<Event&>(event));
}

void SetInterfaceResolution(int32_t width, int32_t height)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui == nullptr)
        return;
    ui->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
}

// ---- Reload and shutdown -----------------------------------------------------------------------

void ReloadGameInterface()
{
    // Asked from a script (a Lua function or an event its handler raised), the reload would pull
    // the windows and the Lua state from under the running call: it waits for the next update.
    CorvUi::CorvelInterface* running = GetInterfaceHost();
    State().reloadPending = running != nullptr && running->IsLuaRunning();
    if (State().reloadPending)
        return;
    IInterfaceParts& parts = GetService<IInterfaceParts>();
    parts.CloseFreeformViews();
    ClearAttachedWindows();
    GetService<IInterfaceUserActions>().PublishHotbarIds();
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
        ui->ReloadInterface();
    GetService<IInterfaceSettings>().SetLanguageAgain();
    GetService<IInterfaceUserActions>().RequestAllNames();
    GetService<IInterfaceGumps>().ResendGenericGumps();
    LuaScriptEvent ready(kEventGenericGumpDataReady);
    if (CorvUi::IUiEventBus* bus = GetService<IInterfaceApplication>().GetEventBus())
        bus->Dispatch(static_cast<Event&>(ready));
}

void ShutdownInterface()
{
    IInterfaceUserActions& actions = GetService<IInterfaceUserActions>();
    IInterfaceParts& parts = GetService<IInterfaceParts>();
    parts.CloseFreeformViews();
    GetService<IInterfaceGumps>().DestroyRadarTexture();
    actions.UnregisterHotbarHandlers();
    actions.DestroyHotbarSystem();
    actions.ClearMacroList();
    actions.DestroyMacroList();
    actions.DestroyUserActionRegistry();
    parts.DestroyDragSlot();
    UnsubscribeProcessor();
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
    {
        // A holder left with the host would write into a freed script state at the next start.
        GetService<IInterfaceGameSystems>().ReleaseHostData();
        ui->UnloadInterface();
        if (GetScriptVarHost() == ui->GetLuaHost())
            SetScriptVarHost(nullptr);
        DestroyInterfaceHost();
    }
    // After the host, which no longer asks for windows; its windows held their textures counted.
    ServiceSlot<IInterfaceTextureSizes>::Remove(&State().textureSizes);
    State().textureSizes.resources = nullptr;
    State().resources.reset();
    // The portrait's blank texture is an engine object: it goes with the UI that showed it.
    qm_scenes::ReleasePortraitTexture();
    ClearOpenPaperdolls();
    qm_minimodels::DestroyMiniModels();
    GetService<IInterfaceGumps>().ClearPaperdollTextures();
    parts.ReleaseSharedSourceTexture();
    ClearAttachedWindows();
    State().contextMenuObject = 0;
    State().releaseInput = false;
    State().reloadPending = false;
}
} // namespace qm_interface
