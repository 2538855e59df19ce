// The UI host: start and shutdown, loading the interface, making and destroying windows, focus, alpha
// animations, events and logs.
#include "ui/core/CorvelInterface.h"

#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/WindowDef.h"
#include "ui/mods/UiModuleManager.h"
#include "ui/text/LabelLuaFunctions.h"
#include "ui/widgets/WidgetLuaFunctions.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <typeinfo>

namespace CorvUi
{
CorvelInterface* CorvelInterface::s_instance = nullptr;

namespace
{
constexpr const char* kActiveWindowName = "SystemData.ActiveWindow.name";
constexpr const char* kInterfaceModeName = "SystemData.InterfaceMode";
constexpr const char* kScreenWidthName = "SystemData.screenResolution.x";
constexpr const char* kScreenHeightName = "SystemData.screenResolution.y";

struct NamedId
{
    const char* name;
    uint32_t id;
};

constexpr NamedId kInterfaceEvents[] = {
    {"RELOAD_INTERFACE", 0x40003},        {"UPDATE_PROCESSED", 0x4000F},
    {"ALL_MODULES_INITIALIZED", 0x40010}, {"L_BUTTON_DOWN_PROCESSED", 0x40011},
    {"L_BUTTON_UP_PROCESSED", 0x40012},   {"R_BUTTON_DOWN_PROCESSED", 0x40013},
    {"R_BUTTON_UP_PROCESSED", 0x40014},   {"M_BUTTON_DOWN_PROCESSED", 0x40015},
    {"M_BUTTON_UP_PROCESSED", 0x40016},   {"ESCAPE_KEY_PROCESSED", 0x40017},
    {"ENTER_KEY_PROCESSED", 0x40018},
};

struct ConstantTable
{
    const char* table;
    std::initializer_list<NamedId> entries;
};

const ConstantTable kConstantTables[] = {
    {"Window.Layers", {{"BACKGROUND", 0}, {"DEFAULT", 1}, {"SECONDARY", 2}, {"POPUP", 3}, {"OVERLAY", 4}}},
    {"Window.AnimationType", {{"ONCE", 0}, {"LOOP", 1}, {"PING_PONG", 2}}},
    {"Window.GameActionButtons", {{"LEFT", 0}, {"RIGHT", 1}}},
    {"Window.TimeFormat", {{"TWELVE_HOUR", 0}, {"TWENTY_FOUR_HOUR", 1}}},
    {"Button.ButtonState",
     {{"NORMAL", 0},
      {"PRESSED", 1},
      {"DISABLED", 2},
      {"HIGHLIGHTED", 3},
      {"PRESSED_HIGHLIGHTED", 4},
      {"DISABLED_PRESSED", 5}}},
    {"SystemData.UiLogFilters",
     {{"SYSTEM", 1},
      {"WARNING", 2},
      {"ERROR", 3},
      {"DEBUG", 4},
      {"FUNCTION", 5},
      {"LOADING", 6},
      {"UPDATE_SPAM", 7},
      {"MOUSE_MOVE_SPAM", 8}}},
    {"SystemData.ButtonFlags", {{"SHIFT", 4}, {"CONTROL", 8}, {"ALT", 32}}},
    {"SystemData.TextLogUpdate", {{"ADDED", 1}, {"CLEARED", 2}}},
    {"GameData.ActiveIcon", {{"icon", 0}, {"type", 0}, {"id", 0}}},
};

// Log lines carry their own line end.
std::string_view WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

class InterfaceEventScript final : public EventScript
{
public:
    InterfaceEventScript(CorvelInterface& host, std::string event, std::string function, Window& window)
        : m_host(host), m_event(std::move(event)), m_function(std::move(function)), m_window(window)
    {
        m_updatePassOwner = &host;
    }
    ~InterfaceEventScript() override { m_host.ReleaseHandlerNames(m_names); }
    InterfaceEventScript(const InterfaceEventScript&) = delete;
    InterfaceEventScript& operator=(const InterfaceEventScript&) = delete;
    const std::string& GetEventName() const override { return m_event; }
    bool Call(std::span<const LuaData> args) override
    {
        return m_host.CallWindowHandler(m_window, m_function, args, &m_names);
    }
    bool CallInUpdatePass(std::span<const LuaData> args)
    {
        return m_host.CallUpdateHandler(m_window, m_function, args, m_names);
    }
    // A plain window's update is its OnUpdate alone. Asked first in the update pass, once the
    // window is built through and its type final.
    bool IsForPlainWindow()
    {
        if (m_plainWindow < 0)
            m_plainWindow = typeid(m_window) == typeid(Window) ? 1 : 0;
        return m_plainWindow != 0;
    }

private:
    CorvelInterface& m_host;
    std::string m_event;
    std::string m_function;
    Window& m_window;
    CorvelInterface::HandlerNames m_names;
    int m_plainWindow = -1;
};
} // namespace

CorvelInterface* CorvelInterface::Get()
{
    return s_instance;
}

CorvelInterface::CorvelInterface(std::filesystem::path logFolder, UiWallClock clock)
    : m_clock(clock ? std::move(clock) : UiWallClock(&LocalWallTime)), m_logFolder(std::move(logFolder))
{
    if (s_instance == nullptr)
        s_instance = this;
    m_uiLog = std::make_unique<TextLog>(kUiLogName, kUiLogEntryLimit, m_clock);
    m_uiLog->SetFileRoot(m_logFolder);
    ConfigureUiLog(*m_uiLog);
}

CorvelInterface::~CorvelInterface()
{
    if (m_root)
    {
        DestroyAllWindows();
        m_root.reset();
    }
    // After the windows, which hand their layouts to their mods; before the Lua host, which the
    // mods' shutdown functions need.
    if (m_ownsModManager)
    {
        UiModuleManager::Destroy();
        m_ownsModManager = false;
    }
    if (m_services.events)
    {
        for (const auto& [id, entries] : m_handlers)
        {
            if (!entries.empty())
                m_services.events->RemoveHandler(id, this);
        }
    }
    m_handlers.clear();
    ServiceSlot<IUiLogSink>::Remove(this);
    if (EventScriptFactory::Get() == this)
        EventScriptFactory::Set(nullptr);
    m_lua.reset();
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- Life cycle --------------------------------------------------------------------------------

bool CorvelInterface::Initialize(const InterfaceServices& services)
{
    if (m_initialized)
        return true;
    m_services = services;
    m_lua = std::make_unique<LuaScriptHost>();
    m_lua->SetMessageSink([this](int kind, std::string_view text) { Write(kind, std::string(text)); });
    if (m_services.readFile)
        m_lua->SetFileReader(m_services.readFile);
    // Variable change events go to the application's processor too.
    m_lua->SetEventDispatcher(m_services.events);
    RegisterInterfaceLuaFunctions(*m_lua);
    RegisterLabelLuaFunctions(*m_lua);
    RegisterWidgetLuaFunctions(*m_lua);
    // Without a manager of the caller's, the host makes the UI mod manager and offers its functions.
    if (m_services.modManager == nullptr && UiModuleManager::CreateIfAbsent())
    {
        m_ownsModManager = true;
        m_services.modManager = UiModuleManager::Get();
        UiModuleManager::Get()->RegisterLuaFunctions();
    }
    RegisterConstants();
    PublishInterfaceEvents();
    m_windowShaders.try_emplace("QMSpriteUIShader");
    if (!m_lua->OpenState())
    {
        LogF(kUiLogFilterError, "The interface could not open its Lua state");
        return false;
    }
    ++m_luaStateSerial;
    ServiceSlot<IUiLogSink>::Install(this);
    EventScriptFactory::Set(this);
    MakeRootWindow();
    m_initialized = true;
    return true;
}

void CorvelInterface::RegisterConstants()
{
    for (const ConstantTable& table : kConstantTables)
    {
        for (const NamedId& entry : table.entries)
        {
            const std::string name = std::string(table.table) + "." + entry.name;
            RegisterLuaNumberByName(m_lua.get(), name.c_str(), 0, static_cast<int32_t>(entry.id));
        }
    }
    LuaVariablePath path;
    if (m_lua->MakeVariablePath(0, path, kActiveWindowName))
        m_lua->RegisterString(path, 0, "");
    RegisterLuaNumberByName(m_lua.get(), kInterfaceModeName, 0, m_mode);
    RegisterLuaNumberByName(m_lua.get(), kScreenWidthName, 0, static_cast<int32_t>(m_screenWidth));
    RegisterLuaNumberByName(m_lua.get(), kScreenHeightName, 0, static_cast<int32_t>(m_screenHeight));
}

void CorvelInterface::PublishInterfaceEvents()
{
    LuaVariablePath path;
    for (const NamedId& event : kInterfaceEvents)
    {
        const std::string name = std::string("SystemData.Events.") + event.name;
        if (m_lua->MakeVariablePath(0, path, name.c_str()))
            m_lua->RegisterNumber(path, 0, static_cast<double>(event.id));
        AddKnownEvent(event.id);
    }
}

void CorvelInterface::MakeRootWindow()
{
    if (!m_rootDef)
    {
        m_rootDef = std::make_unique<WindowDef>();
        m_rootDef->name = kRootName;
    }
    WindowCreationInfo info;
    info.interfaceHost = this;
    info.registerWindow = true;
    info.uiScale = m_uiScale;
    // Nothing of the old tree stays under the mouse or holds it.
    m_mouseOver = nullptr;
    m_capture = nullptr;
    m_moveWindow = nullptr;
    m_moveStarted = false;
    m_root = std::make_unique<Window>(*m_rootDef, info);
    m_root->SetRoot(true);
    if (m_screenWidth > 0.0f || m_screenHeight > 0.0f)
        SetRootScreenSize(*m_root, m_screenWidth, m_screenHeight);
}

bool CorvelInterface::LoadInterface()
{
    if (!m_lua || !m_lua->GetState())
        return false;
    if (!m_lua->RunFile(kInterfaceCoreFile))
        return false;
    m_interfaceLoaded = true;
    return CallGlobalFunction("InterfaceCore.Initialize", {}, true);
}

void CorvelInterface::Update(float elapsedSeconds)
{
    if (!m_initialized)
        return;
    if (m_reloadPending && !IsLuaRunning())
        ReloadInterface();
    DeliverQueuedEvents();
    if (m_interfaceLoaded)
    {
        LuaData elapsed;
        elapsed.SetNumber(elapsedSeconds);
        CallGlobalFunction("InterfaceCore.Update", std::span<const LuaData>(&elapsed, 1), false,
                           &m_coreUpdateNames);
    }
    if (m_services.modManager)
        m_services.modManager->Update(elapsedSeconds);
    UpdateAlphaAnimations(elapsedSeconds);
    if (m_root)
    {
        LuaData elapsed;
        elapsed.SetNumber(elapsedSeconds);
        UpdateWindow(*m_root, elapsedSeconds, std::span<const LuaData>(&elapsed, 1));
        UpdateChildWindows(*m_root, elapsedSeconds, std::span<const LuaData>(&elapsed, 1));
        EndUpdatePass();
    }
    DestroyDeferredWindows();
    DispatchInterfaceEvent(kEventUpdateProcessed);
    // A mod failing in every frame is disabled; errors that keep coming are written as counts
    // once their minute has passed.
    m_lua->EndFrame();
    if (m_root)
        m_root->ProcessLayout();
    // Windows may have hidden, moved or gone under a still mouse.
    if (m_mouseSeen)
        RefreshMouseOver();
}

void CorvelInterface::UpdateWindow(Window& window, float elapsedSeconds, std::span<const LuaData> args)
{
    // A plain window's update is its OnUpdate alone, so the pass may call its handler itself;
    // a widget's own update (or a handler of another kind) may run anything and gets the context
    // as every other caller sees it.
    EventScript* const script = window.GetUpdateScript();
    if (script == nullptr)
    {
        if (typeid(window) != typeid(Window))
        {
            SettleHandlerContext();
            m_passTopKnown = false;
            window.Update(elapsedSeconds);
        }
    }
    else if (script->GetUpdatePassOwner() == this &&
             static_cast<InterfaceEventScript*>(script)->IsForPlainWindow())
    {
        static_cast<InterfaceEventScript*>(script)->CallInUpdatePass(args);
    }
    else
    {
        SettleHandlerContext();
        m_passTopKnown = false;
        window.Update(elapsedSeconds);
    }
}

void CorvelInterface::UpdateChildWindows(Window& window, float elapsedSeconds, std::span<const LuaData> args)
{
    // By index: an update may attach windows. A child's own children are looked at after its
    // update, which may have given it some.
    for (size_t i = 0; i < window.GetChildren().size(); ++i)
    {
        Window& child = *window.GetChildren()[i];
        UpdateWindow(child, elapsedSeconds, args);
        if (!child.GetChildren().empty())
            UpdateChildWindows(child, elapsedSeconds, args);
    }
}

void CorvelInterface::UnloadInterface()
{
    if (m_services.modManager)
        m_services.modManager->UnloadAll();
    DestroyAllWindows();
    if (m_services.windowFactory)
        m_services.windowFactory->Clear();
    m_resourcesLoaded = false;
    m_queuedEvents.clear();
    m_interfaceLoaded = false;
}

void CorvelInterface::ReloadInterface()
{
    if (!m_initialized)
        return;
    if (IsLuaRunning())
    {
        // Closing the state under a running script would pull it from under the caller.
        m_reloadPending = true;
        return;
    }
    m_reloadPending = false;
    // The windows go before the mods so that the mods capture their layouts.
    DestroyAllWindows();
    m_root.reset();
    MakeRootWindow();
    if (m_services.modManager)
        m_services.modManager->UnloadAll();
    if (m_services.windowFactory)
    {
        // The new Lua state runs the templates' scripts again: the files are read afresh.
        m_services.windowFactory->Clear();
        m_services.windowFactory->ReloadStringTables();
    }
    m_resourcesLoaded = false;
    m_queuedEvents.clear();
    m_interfaceLoaded = false;
    m_lua->CloseState();
    m_contextState = nullptr;
    ++m_luaStateSerial;
    if (!m_lua->OpenState())
    {
        LogF(kUiLogFilterError, "The interface could not reopen its Lua state");
        return;
    }
    LoadInterface();
}

void CorvelInterface::SetMode(int32_t mode)
{
    m_mode = mode;
    if (!m_lua)
        return;
    LuaVariablePath path;
    if (m_lua->MakeVariablePath(0, path, kInterfaceModeName))
        m_lua->SetNumber(path, static_cast<double>(mode));
}

void CorvelInterface::LoadWindowSet(int32_t windowSet)
{
    SetMode(windowSet);
    if (!m_lua)
        return;
    LuaData set;
    set.SetNumber(windowSet);
    CallGlobalFunction("InterfaceCore.LoadWindowSet", std::span<const LuaData>(&set, 1), false);
}

bool CorvelInterface::IsLuaRunning() const
{
    // Handlers are called through the Lua API directly, so the host's own count misses them.
    return m_scriptDepth > 0 || !m_runningHandlers.empty() || (m_lua && m_lua->IsCallRunning());
}

// ---- Windows -----------------------------------------------------------------------------------

WindowCreationInfo CorvelInterface::MakeCreationInfo(Window* parent)
{
    WindowCreationInfo info;
    info.ownerMod = m_currentMod;
    info.parent = parent;
    info.interfaceHost = this;
    info.registerWindow = true;
    info.uiScale = m_uiScale;
    return info;
}

void CorvelInterface::AfterCreation(Window& window, bool show)
{
    window.SetShowing(show);
    if (window.IsTopLevel())
    {
        PostDisplayEvent(kEventWindowCreated, window);
        if (window.IsShowing())
            PostDisplayEvent(kEventWindowShown, window);
    }
    window.Initialize();
}

Window* CorvelInterface::CreateWindow(std::string_view name, bool show)
{
    if (Window* existing = FindWindow(name))
        return existing;
    std::unique_ptr<Window> built;
    if (m_root && m_services.windowFactory)
    {
        m_creating = true;
        built = m_services.windowFactory->CreateTopLevelWindow(name, MakeCreationInfo(m_root.get()));
        m_creating = false;
    }
    if (!built)
    {
        if (m_lua)
            m_lua->RaiseError("ERROR: Unable to create window: %.*s\n", static_cast<int>(name.size()),
                              name.data());
        return nullptr;
    }
    Window* window = m_root->AttachChild(std::move(built));
    AfterCreation(*window, show);
    return window;
}

Window* CorvelInterface::CreateWindowFromTemplate(std::string_view newName, std::string_view templateName,
                                                  std::string_view parentName, bool show)
{
    Window* parent = parentName.empty() ? m_root.get() : FindWindow(parentName);
    return CreateFromTemplateUnder(parent, newName, templateName, show);
}

Window* CorvelInterface::CreateWindowFromTemplate(std::string_view newName, std::string_view templateName,
                                                  Window& parent, bool show)
{
    return CreateFromTemplateUnder(&parent, newName, templateName, show);
}

Window* CorvelInterface::CreateFromTemplateUnder(Window* parent, std::string_view newName,
                                                 std::string_view templateName, bool show)
{
    std::unique_ptr<Window> built;
    if (parent && m_services.windowFactory)
    {
        m_creating = true;
        built = m_services.windowFactory->CreateWindowFromTemplate(newName, templateName,
                                                                   MakeCreationInfo(parent));
        m_creating = false;
    }
    if (!built)
    {
        LogF(kUiLogFilterError, "ERROR: Unable to create window: %.*s, from template %.*s\n",
             static_cast<int>(newName.size()), newName.data(), static_cast<int>(templateName.size()),
             templateName.data());
        return nullptr;
    }
    Window* window = parent->AttachChild(std::move(built));
    window->ForceProcessAnchors();
    AfterCreation(*window, show);
    return window;
}

void CorvelInterface::DestroyWindow(Window* window, bool deferred)
{
    if (window == nullptr || window == m_root.get())
        return;
    const bool busy = std::any_of(m_runningHandlers.begin(), m_runningHandlers.end(),
                                  [window](const Window* running)
                                  { return running == window || window->IsAncestorOf(*running); });
    if (deferred || busy)
    {
        if (!IsDestroyPending(*window))
            m_deferredDestroy.push_back(window);
        window->SetShowing(false);
        return;
    }
    DestroyWindowNow(*window);
}

bool CorvelInterface::IsDestroyPending(const Window& window) const
{
    return std::find(m_deferredDestroy.begin(), m_deferredDestroy.end(), &window) != m_deferredDestroy.end();
}

namespace
{
void RaiseShutdown(Window& window)
{
    for (size_t i = 0; i < window.GetChildren().size(); ++i)
        RaiseShutdown(*window.GetChildren()[i]);
    window.RaiseEvent("OnShutdown");
}
} // namespace

void CorvelInterface::DestroyWindowNow(Window& window)
{
    Window* parent = window.GetParent();
    RaiseShutdown(window);
    // A shutdown handler may have destroyed the window already (through its parent).
    if (parent == nullptr)
        return;
    const auto& siblings = parent->GetChildren();
    const bool stillThere =
        std::any_of(siblings.begin(), siblings.end(),
                    [&window](const std::unique_ptr<Window>& child) { return child.get() == &window; });
    if (stillThere)
        parent->DestroyChild(window);
}

void CorvelInterface::DestroyAllWindows()
{
    if (!m_root)
        return;
    while (!m_root->GetChildren().empty())
        DestroyWindowNow(*m_root->GetChildren().back());
    m_deferredDestroy.clear();
}

void CorvelInterface::DestroyDeferredWindows()
{
    // Destroying one may remove others from the list (descendants), so take them one at a time.
    while (!m_deferredDestroy.empty())
    {
        Window* window = m_deferredDestroy.front();
        m_deferredDestroy.erase(m_deferredDestroy.begin());
        const bool busy = std::any_of(m_runningHandlers.begin(), m_runningHandlers.end(),
                                      [window](const Window* running)
                                      { return running == window || window->IsAncestorOf(*running); });
        if (busy)
            continue;
        DestroyWindowNow(*window);
    }
}

void CorvelInterface::SetShowing(std::string_view name, bool showing)
{
    if (Window* window = FindWindow(name))
        window->SetShowing(showing);
}

bool CorvelInterface::IsShowing(std::string_view name) const
{
    const Window* window = FindWindow(name);
    return window && window->IsShowing();
}

void CorvelInterface::ToggleShowing(std::string_view name)
{
    if (Window* window = FindWindow(name))
        window->SetShowing(!window->IsShowing());
}

void CorvelInterface::TextureChanged(std::string_view textureName)
{
    if (m_root)
        m_root->TextureChangedTree(textureName);
}

bool CorvelInterface::LoadResources(std::string_view defaultDir, std::string_view overrideDir,
                                    std::string_view templateFile)
{
    if (!m_services.windowFactory)
        return false;
    const bool loaded = m_services.windowFactory->LoadResources(defaultDir, overrideDir, templateFile);
    m_resourcesLoaded = m_resourcesLoaded || loaded;
    return loaded;
}

void CorvelInterface::SetScreenSize(float width, float height)
{
    m_screenWidth = width;
    m_screenHeight = height;
    if (m_root)
        SetRootScreenSize(*m_root, width, height);
    if (!m_lua)
        return;
    SetLuaVariableIntByName(m_lua.get(), kScreenWidthName, static_cast<int32_t>(width));
    SetLuaVariableIntByName(m_lua.get(), kScreenHeightName, static_cast<int32_t>(height));
}

void CorvelInterface::SetErrorText(std::string_view text)
{
    m_errorText = std::string(text) + "\n";
    if (m_services.events)
    {
        LuaScriptEvent event(kEventInterfaceError);
        m_services.events->Dispatch(static_cast<Event&>(event));
    }
}

bool CorvelInterface::LoadStringTable(std::string_view name, std::string_view folder,
                                      std::string_view fileName, std::string_view cacheFolder,
                                      std::string_view luaTablePath)
{
    return m_services.windowFactory &&
           m_services.windowFactory->LoadStringTable(name, folder, fileName, cacheFolder, luaTablePath);
}

void CorvelInterface::DispatchInterfaceEvent(uint32_t id)
{
    LuaScriptEvent event(id);
    if (m_services.events)
        m_services.events->Dispatch(static_cast<Event&>(event));
    else
        DispatchEvent(event);
}

void CorvelInterface::AssignFocus(Window& window, bool focus)
{
    if (!focus)
    {
        if (m_focus != &window)
            return;
        m_focus = nullptr;
        window.SetFocus(false);
        window.OnFocusChanged(false);
        DispatchInterfaceEvent(kEventKeyboardReleased);
        window.RaiseEvent("OnLoseFocus");
        return;
    }
    if (m_focus == &window)
        return;
    if (Window* previous = m_focus)
    {
        m_focus = nullptr;
        previous->SetFocus(false);
        previous->OnFocusChanged(false);
        DispatchInterfaceEvent(kEventKeyboardReleased);
        previous->RaiseEvent("OnLoseFocus");
    }
    m_focus = &window;
    window.SetFocus(true);
    window.OnFocusChanged(true);
    DispatchInterfaceEvent(kEventKeyboardTaken);
    window.RaiseEvent("OnGainFocus");
}

void CorvelInterface::StartAlphaAnimation(Window& window, const AlphaAnimation& animation)
{
    AlphaAnimation started = animation;
    started.elapsed = 0.0f;
    m_alphaAnimations[&window] = started;
    window.SetAlpha(started.startAlpha);
}

void CorvelInterface::StopAlphaAnimation(Window& window)
{
    m_alphaAnimations.erase(&window);
}

void CorvelInterface::UpdateAlphaAnimations(float elapsedSeconds)
{
    for (auto it = m_alphaAnimations.begin(); it != m_alphaAnimations.end();)
    {
        Window& window = *const_cast<Window*>(it->first);
        AlphaAnimation& animation = it->second;
        animation.elapsed += elapsedSeconds;
        const float running = animation.elapsed - animation.delay;
        if (running < 0.0f)
        {
            ++it;
            continue;
        }
        // One cycle: start to end (ping-pong: and back).
        const float leg = animation.duration > 0.0f ? animation.duration : 0.0f;
        const float cycle = animation.type == 2 ? 2.0f * leg : leg;
        const int32_t cycles = animation.type == 0 ? 1 : animation.loops;
        const bool done = cycle <= 0.0f || (cycles > 0 && running >= cycle * static_cast<float>(cycles));
        if (done)
        {
            window.SetAlpha(animation.endAlpha);
            it = m_alphaAnimations.erase(it);
            continue;
        }
        float t = std::fmod(running, cycle) / leg;
        if (animation.type == 2 && t > 1.0f)
            t = 2.0f - t;
        window.SetAlpha(animation.startAlpha + (animation.endAlpha - animation.startAlpha) * t);
        ++it;
    }
}

// ---- Window host -------------------------------------------------------------------------------

void CorvelInterface::PostDisplayEvent(uint32_t id, const Window& window)
{
    if (!m_services.events)
        return;
    WindowDisplayEvent event(id, window.GetName());
    m_services.events->Dispatch(event);
}

void CorvelInterface::OnWindowShowingChanged(Window& window, bool showing)
{
    // A hidden window keeps no keyboard focus, nor does anything under it.
    if (!showing && m_focus != nullptr && (m_focus == &window || window.IsAncestorOf(*m_focus)))
        AssignFocus(*m_focus, false);
    // A window being built reports its creation (and showing) once it is in the tree.
    if (m_creating || !window.IsTopLevel())
        return;
    PostDisplayEvent(showing ? kEventWindowShown : kEventWindowHidden, window);
}

void CorvelInterface::OnWindowDestroying(Window& window)
{
    if (window.IsTopLevel())
        PostDisplayEvent(kEventWindowDestroyed, window);
    RemoveHandlers(window);
    m_deferredDestroy.erase(std::remove(m_deferredDestroy.begin(), m_deferredDestroy.end(), &window),
                            m_deferredDestroy.end());
    if (m_mouseOver == &window)
        m_mouseOver = nullptr;
    if (m_openPopup == &window || (m_openPopup != nullptr && window.IsAncestorOf(*m_openPopup)))
        m_openPopup = nullptr;
    if (m_capture == &window || (m_capture != nullptr && window.IsAncestorOf(*m_capture)))
        m_capture = nullptr;
    if (m_moveWindow == &window || (m_moveWindow != nullptr && window.IsAncestorOf(*m_moveWindow)))
    {
        m_moveWindow = nullptr;
        m_moveStarted = false;
    }
    m_alphaAnimations.erase(&window);
    if (m_focus == &window)
    {
        m_focus = nullptr;
        DispatchInterfaceEvent(kEventKeyboardReleased);
    }
}

std::unique_ptr<EventScript> CorvelInterface::CreateEventScript(const std::string& event,
                                                                const std::string& function, Window& window)
{
    if (function.empty())
        return nullptr;
    return std::make_unique<InterfaceEventScript>(*this, event, function, window);
}

// ---- Logs --------------------------------------------------------------------------------------

void CorvelInterface::LogF(int32_t filter, const char* format, ...)
{
    char buffer[kMaxLogFLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return;
    const size_t full = static_cast<size_t>(written);
    std::string_view text(buffer, std::min(full, kMaxLogFLength));
    if (full > kMaxLogFLength)
    {
        // The full text is known to continue, so a sequence cut at the end is detected against it.
        std::string_view whole(buffer, kMaxLogFLength);
        size_t length = kMaxLogFLength;
        size_t lead = length;
        while (lead > 0 && (static_cast<unsigned char>(whole[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0)
        {
            const unsigned char first = static_cast<unsigned char>(whole[lead - 1]);
            const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (length - (lead - 1) < needed)
                length = lead - 1;
        }
        text = whole.substr(0, length);
    }
    m_uiLog->AddEntry(filter, LuaUtf8ToWide(WithoutLineEnd(text)));
}

void CorvelInterface::Write(int filterType, const std::string& text)
{
    m_uiLog->AddEntry(filterType, LuaUtf8ToWide(WithoutLineEnd(text)));
}

TextLog* CorvelInterface::FindTextLog(std::string_view name) const
{
    if (name == kUiLogName)
        return m_uiLog.get();
    const auto found = m_textLogs.find(name);
    return found == m_textLogs.end() ? nullptr : found->second.get();
}

TextLog& CorvelInterface::CreateTextLog(std::string_view name, int32_t entryLimit)
{
    if (TextLog* existing = FindTextLog(name))
        return *existing;
    auto log = std::make_unique<TextLog>(std::string(name), entryLimit, m_clock);
    log->SetFileRoot(m_logFolder);
    TextLog& made = *log;
    m_textLogs.emplace(std::string(name), std::move(log));
    return made;
}
} // namespace CorvUi
