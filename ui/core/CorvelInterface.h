// The UI host: one per process while the interface runs (Get is null otherwise). It owns the Lua
// host, the root window "Root" with every window under it, the window registry, the UI log and
// the text logs; it runs the interface scripts each frame and carries program events to the Lua
// handlers windows registered for them.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "ui/UiRenderHost.h"
#include "ui/core/EventScript.h"
#include "ui/core/InterfaceServices.h"
#include "ui/core/TextLog.h"
#include "ui/core/WindowCreationInfo.h"
#include "ui/core/WindowRegistry.h"
#include "ui/definitions/UiLogSink.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
class LuaData;
class LuaScriptEvent;
class LuaScriptHost;

class NiDX9Renderer;

namespace CorvUi
{
class DrawList;
class Renderer;
class Window;
class WindowDef;
struct InterfaceDrawing;

// Category 4: the interface's own events.
constexpr uint16_t kInterfaceEventCategory = 4;
constexpr uint32_t kEventReloadInterface = 0x40003;
constexpr uint32_t kEventKeyboardTaken = 0x40006;
constexpr uint32_t kEventKeyboardReleased = 0x40007;
constexpr uint32_t kEventInterfaceError = 0x40009;
constexpr uint32_t kEventUpdateProcessed = 0x4000F;
constexpr uint32_t kEventLButtonDownProcessed = 0x40011;
constexpr uint32_t kEventLButtonUpProcessed = 0x40012;
constexpr uint32_t kEventRButtonDownProcessed = 0x40013;
constexpr uint32_t kEventRButtonUpProcessed = 0x40014;
constexpr uint32_t kEventEscapeKeyProcessed = 0x40017;
constexpr uint32_t kEventEnterKeyProcessed = 0x40018;
// The modifier word of the input entry points.
constexpr uint32_t kInputShift = 0x04;
constexpr uint32_t kInputCtrl = 0x08;
constexpr uint32_t kInputAlt = 0x20;
// Keys the UI host knows by their character codes.
constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kEventWindowCreated = 0x40019;
constexpr uint32_t kEventWindowDestroyed = 0x4001A;
constexpr uint32_t kEventWindowHidden = 0x4001B;
constexpr uint32_t kEventWindowShown = 0x4001C;

// Posted for the direct children of the root when they are created, destroyed, hidden or shown.
class WindowDisplayEvent final : public Event
{
public:
    WindowDisplayEvent(uint32_t id, std::string windowName) : Event(id), m_name(std::move(windowName)) {}
    const std::string& GetWindowName() const { return m_name; }

private:
    std::string m_name;
};

// A window's own alpha running from start to end (type 0 once, 1 again and again, 2 there and
// back), after a delay; loops 0 runs for ever.
struct AlphaAnimation
{
    int32_t type = 0;
    float startAlpha = 0.0f;
    float endAlpha = 1.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    int32_t loops = 0;
    float elapsed = 0.0f;
};

// Window sets (LoadWindowSet): the interface mode.
constexpr int32_t kWindowSetLogin = 1;
constexpr int32_t kWindowSetInGame = 2;

class CorvelInterface final : public IWindowHost,
                              public IUiLogSink,
                              public EventScriptFactory,
                              public IUiRenderHost
{
public:
    static constexpr const char* kRootName = "Root";
    static constexpr const char* kInterfaceCoreFile = "Data\\Interface\\InterfaceCore\\InterfaceCore.lua";
    static constexpr size_t kMaxLogFLength = 4096;
    // Rounds of queued-event delivery in one update; what is queued beyond them waits a frame.
    static constexpr int kMaxQueuedEventRounds = 64;

    // The running interface, or null.
    static CorvelInterface* Get();

    // Becomes the running interface (one at a time). The log folder is where "logs/ui.log" goes
    // (the working folder when empty); the clock stamps the log entries.
    explicit CorvelInterface(std::filesystem::path logFolder = {}, UiWallClock clock = {});
    ~CorvelInterface() override;
    CorvelInterface(const CorvelInterface&) = delete;
    CorvelInterface& operator=(const CorvelInterface&) = delete;

    // Life cycle ---------------------------------------------------------------------------------
    // Opens the Lua host (messages to the UI log), registers the Lua families and constants (with
    // the UI mod manager's, making the manager when the services give none),
    // publishes the interface event names, makes the root window and installs the UI log as the
    // template readers' sink and this host as the event-script factory.
    bool Initialize(const InterfaceServices& services);
    // Runs InterfaceCore.lua and calls InterfaceCore.Initialize.
    bool LoadInterface();
    // Queued events, InterfaceCore.Update(dt), the mods, every window's OnUpdate, deferred
    // destructions, UPDATE_PROCESSED, then the layout pass.
    void Update(float elapsedSeconds);
    // Mods first, then every window, then the resources.
    void UnloadInterface();
    // Every window (a new root), the mods, the templates, the string tables, a fresh Lua state (bound
    // variables, registrations and known events kept), then LoadInterface. Asked while Lua runs, it waits for
    // the next Update.
    void ReloadInterface();
    bool IsReloadPending() const { return m_reloadPending; }
    // Sets the mode, writes SystemData.InterfaceMode and calls InterfaceCore.LoadWindowSet(n)
    // when the scripts define it.
    void LoadWindowSet(int32_t windowSet);
    int32_t GetMode() const { return m_mode; }
    // The mode and SystemData.InterfaceMode alone, without the scripts' window-set call.
    void SetMode(int32_t mode);

    LuaScriptHost* GetLuaHost() const { return m_lua.get(); }
    Window* GetRootWindow() const { return m_root.get(); }
    bool IsInterfaceLoaded() const { return m_interfaceLoaded; }

    // Windows ------------------------------------------------------------------------------------
    Window* FindWindow(std::string_view name) const { return m_registry.FindWindow(name); }
    // The top-level definition of that name under the root; an existing window of that name is
    // returned as it is. Null (and an error line) when there is no such definition.
    Window* CreateWindow(std::string_view name, bool show);
    Window* CreateWindowFromTemplate(std::string_view newName, std::string_view templateName,
                                     std::string_view parentName, bool show);
    // The same under a window of this interface already in hand, which saves looking its name up.
    Window* CreateWindowFromTemplate(std::string_view newName, std::string_view templateName, Window& parent,
                                     bool show);
    // Destroys the window and its descendants (OnShutdown, children first). Deferred: hidden now,
    // destroyed at the next Update. A window running a handler (or with a descendant that does) is
    // always deferred.
    void DestroyWindow(Window* window, bool deferred);
    bool IsDestroyPending(const Window& window) const;
    void SetShowing(std::string_view name, bool showing);
    bool IsShowing(std::string_view name) const;
    void ToggleShowing(std::string_view name);
    void TextureChanged(std::string_view textureName);
    bool LoadResources(std::string_view defaultDir, std::string_view overrideDir,
                       std::string_view templateFile);
    bool AreResourcesLoaded() const { return m_resourcesLoaded; }
    bool LoadStringTable(std::string_view name, std::string_view folder, std::string_view fileName,
                         std::string_view cacheFolder, std::string_view luaTablePath);

    // Input entry points (CorvelInterfaceInput.cpp). Positions are screen pixels, flags the
    // modifier word; each answers true when the UI consumed the input, that is when the window
    // under the mouse is not the root (for keys: when a window holds the focus).
    bool LButtonDown(uint32_t flags, float x, float y);
    bool LButtonUp(uint32_t flags, float x, float y);
    bool LButtonDblClk(uint32_t flags, float x, float y);
    bool RButtonDown(uint32_t flags, float x, float y);
    bool RButtonUp(uint32_t flags, float x, float y);
    bool MouseMove(float x, float y);
    bool MouseWheel(uint32_t flags, int32_t notches, float x, float y);
    // A typed character or navigation key (kind 1) with the modifier word.
    bool KeyDown(uint32_t key, uint32_t flags, int32_t kind);
    float GetMouseX() const { return m_mouseX; }
    float GetMouseY() const { return m_mouseY; }
    // The window holding the mouse between a press and its release, or null.
    Window* GetMouseCapture() const { return m_capture; }
    // Window under the mouse again (after windows hid, moved or went): OnMouseOverEnd and
    // OnMouseOver when it changed. The update runs it once a frame.
    void RefreshMouseOver();

    // The widget whose popup (a combo box's menu) is open, or null. A press that the widget's
    // PopupContains does not claim, or Escape, closes the popup (ClosePopup) before anything else
    // hears the input; Escape then goes no further.
    void SetOpenPopup(Window* owner) { m_openPopup = owner; }
    Window* GetOpenPopup() const { return m_openPopup; }

    // Keyboard focus: at most one window; gaining it posts 0x40006, losing it 0x40007.
    void AssignFocus(Window& window, bool focus);
    Window* GetFocusWindow() const { return m_focus; }
    void StartAlphaAnimation(Window& window, const AlphaAnimation& animation);
    void StopAlphaAnimation(Window& window);
    bool HasAlphaAnimation(const Window& window) const { return m_alphaAnimations.count(&window) != 0; }

    // Screen size in pixels: the root's size and SystemData.screenResolution.
    void SetScreenSize(float width, float height);
    float GetScreenWidth() const { return m_screenWidth; }
    float GetScreenHeight() const { return m_screenHeight; }

    // Drawing ------------------------------------------------------------------------------------
    // The render operation: after the world, inside the frame, into the render target in use
    // (the engine's current renderer); nothing while the windows are hidden.
    void Render() override;
    // Draws into the renderer's current target; false when nothing could be drawn.
    bool RenderInto(NiDX9Renderer& renderer);
    // The frame's draw list of the showing windows in drawing order, without drawing it.
    void BuildDrawList(DrawList& list);
    // The list and the UI renderer of the last Render (made on first use).
    DrawList& GetDrawList();
    Renderer& GetUiRenderer();

    // Fields -------------------------------------------------------------------------------------
    float GetUiScale() const { return m_uiScale; }
    void SetUiScale(float scale) { m_uiScale = scale; }
    float GetGenericGumpScale() const { return m_genericGumpScale; }
    void SetGenericGumpScale(float scale) { m_genericGumpScale = scale; }
    int32_t GetDefaultSticky() const override { return m_defaultSticky; }
    void SetDefaultSticky(int32_t sticky) { m_defaultSticky = sticky; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool GetTopLevelPassThrough() const { return m_topLevelPassThrough; }
    void SetTopLevelPassThrough(bool on) { m_topLevelPassThrough = on; }
    bool GetCheckForCircularDependencies() const { return m_checkCircular; }
    void SetCheckForCircularDependencies(bool on) { m_checkCircular = on; }
    IWindowOwner* GetCurrentMod() const { return m_currentMod; }
    void SetCurrentMod(IWindowOwner* mod) { m_currentMod = mod; }
    Window* GetWindowUnderMouse() const { return m_mouseOver; }
    void SetWindowUnderMouse(Window* window) { m_mouseOver = window; }
    // The window-id allocator's range.
    int32_t GetWindowIdFirst() const { return m_idFirst; }
    int32_t GetWindowIdLast() const { return m_idLast; }
    // Named window shaders: lists of window names ("QMSpriteUIShader" registered at start).
    void AddWindowShader(const std::string& name) { m_windowShaders.try_emplace(name); }
    const std::map<std::string, std::vector<std::string>>& GetWindowShaders() const
    {
        return m_windowShaders;
    }
    const std::string& GetErrorText() const { return m_errorText; }
    // Stores text + "\n" and posts 0x40009.
    void SetErrorText(std::string_view text);
    // True while a window's OnLButtonUp or OnLButtonDblClk handler runs (set by the input routing).
    bool IsInClickHandler() const { return m_clickHandlerDepth > 0; }
    void EnterClickHandler() { ++m_clickHandlerDepth; }
    void LeaveClickHandler() { --m_clickHandlerDepth; }

    // Logs ---------------------------------------------------------------------------------------
    TextLog& GetUiLog() { return *m_uiLog; }
    // Formats at most 4096 bytes (never splitting a UTF-8 sequence) into the UI log.
    void LogF(int32_t filter, const char* format, ...) __attribute__((format(printf, 3, 4)));
    TextLog* FindTextLog(std::string_view name) const;
    // An existing log of that name is returned as it is.
    TextLog& CreateTextLog(std::string_view name, int32_t entryLimit);
    void Write(int filterType, const std::string& text) override;
    IUiLogSink* GetUiLogSink() override { return this; }

    // Events -------------------------------------------------------------------------------------
    void AddKnownEvent(uint32_t eventId) { m_knownEvents.insert(eventId); }
    bool IsKnownEvent(uint32_t eventId) const { return m_knownEvents.count(eventId) != 0; }
    // False for an unknown id. Registering again replaces the function.
    bool RegisterEventHandler(Window& window, uint32_t eventId, std::string_view function);
    bool UnregisterEventHandler(Window& window, uint32_t eventId);
    bool HasEventHandler(const Window& window, uint32_t eventId) const;
    // Calls every handler of the event's id, each with the event's values, in its window's context.
    void DispatchEvent(Event& event);
    // Sends the id through the application's processor now.
    void BroadcastEvent(uint32_t eventId);
    // Delivered at the next Update (consecutive duplicates once).
    void QueueEvent(uint32_t eventId) { m_queuedEvents.push_back(eventId); }
    // Whether the id waits for the next Update.
    bool IsEventQueued(uint32_t eventId) const
    {
        return std::find(m_queuedEvents.begin(), m_queuedEvents.end(), eventId) != m_queuedEvents.end();
    }
    // The strings a handler's calls push (the dotted function name's parts and the window's name),
    // interned once and kept in the registry of the state that made them, so that a handler run
    // every frame hashes no names. Released with ReleaseHandlerNames.
    struct HandlerNames
    {
        // The state's serial (see m_luaStateSerial); 0 before the first call.
        uint64_t stateSerial = 0;
        std::vector<int> parts;
        // The first and last of the parts and their count, read every frame without reaching
        // into the vector.
        int firstPart = 0;
        int lastPart = 0;
        size_t partCount = 0;
        int windowName = 0;
    };
    // Runs a Lua function as the window's handler: SystemData.ActiveWindow.name is the window's
    // name meanwhile; a failure is posted to the UI log. False when it failed. With names, the
    // names are made on the first call in the current state and pushed from there after.
    bool CallWindowHandler(Window& window, const std::string& function, std::span<const LuaData> args,
                           HandlerNames* names = nullptr);
    // The same inside the update pass, where only the pass's own code runs between two handlers:
    // the previous SystemData.ActiveWindow.name is put back once the pass ends (or before anything
    // else can see it) rather than after each handler.
    bool CallUpdateHandler(Window& window, const std::string& function, std::span<const LuaData> args,
                           HandlerNames& names);
    // Lets go of the names' references while their state is still the current one.
    void ReleaseHandlerNames(HandlerNames& names);
    bool IsLuaRunning() const;
    // Whether the request being served comes from script code or a mod being loaded: the paths it
    // names are then checked against the interface's folders (ui/README.md rule 12.8).
    bool IsScriptAsking() const { return IsLuaRunning() || m_currentMod != nullptr; }

    // Window host and event-script factory -------------------------------------------------------
    WindowRegistry& GetWindowRegistry() override { return m_registry; }
    void OnWindowShowingChanged(Window& window, bool showing) override;
    void OnWindowDestroying(Window& window) override;
    std::unique_ptr<EventScript> CreateEventScript(const std::string& event, const std::string& function,
                                                   Window& window) override;
    // The creation record of a new window under the parent.
    WindowCreationInfo MakeCreationInfo(Window* parent);

private:
    class EventListener final : public BaseProcessorObj
    {
    public:
        explicit EventListener(CorvelInterface& owner) : m_owner(owner) {}
        void HandleEvent(Event& event) override { m_owner.DispatchEvent(event); }

    private:
        CorvelInterface& m_owner;
    };
    struct HandlerEntry
    {
        uint64_t serial;
        Window* window;
        std::string function;
    };

    void MakeRootWindow();
    void DestroyWindowNow(Window& window);
    void DestroyAllWindows();
    void DestroyDeferredWindows();
    void DeliverQueuedEvents();
    void PostDisplayEvent(uint32_t id, const Window& window);
    void AfterCreation(Window& window, bool show);
    // Null parent: the error line and no window.
    Window* CreateFromTemplateUnder(Window* parent, std::string_view newName, std::string_view templateName,
                                    bool show);
    void RemoveHandlers(Window& window);
    void PublishInterfaceEvents();
    void RegisterConstants();
    void UpdateAlphaAnimations(float elapsedSeconds);
    // A window's update (its OnUpdate); args hold the elapsed seconds as the handlers get them.
    // The pass goes parents before children, in attach order.
    void UpdateWindow(Window& window, float elapsedSeconds, std::span<const LuaData> args);
    // The updates of the window's children and theirs, in tree order.
    void UpdateChildWindows(Window& window, float elapsedSeconds, std::span<const LuaData> args);
    // Puts back the value an update-pass handler left in SystemData.ActiveWindow.name.
    void SettleHandlerContext();
    void EndUpdatePass();
    enum class HandlerOutcome
    {
        kRan,
        kFailed,
        kSkipped, // the function is a disabled mod's, or the call around it is being stopped
    };
    // Pushes the handler's function (nil when missing) and calls it; the error text on failure and
    // the owner the host blamed for it (a LuaScriptHost::OwnerId, 0 when nothing ran).
    HandlerOutcome CallHandlerFunction(lua_State* state, const std::string& function,
                                       std::span<const LuaData> args, const HandlerNames* names,
                                       Window& window, std::string& error, int& culprit);
    // Posted through the host's error counts, as the culprit's (else the window's mod's).
    void PostHandlerError(const Window& window, const std::string& function, const std::string& error,
                          int culprit);
    // Without a window the names hold the function's parts alone.
    void MakeHandlerNames(lua_State* state, const Window* window, std::string_view function,
                          HandlerNames& names);
    void PushContextNames(lua_State* state);
    // Calls a global function by its dotted name; false (posted) when it fails, and when it does
    // not exist only with mustExist.
    // With names, the name's parts are interned once per state and pushed from there after.
    bool CallGlobalFunction(const char* dottedName, std::span<const LuaData> args, bool mustExist,
                            HandlerNames* names = nullptr);
    void DispatchInterfaceEvent(uint32_t id);
    // Input routing helpers (CorvelInterfaceInput.cpp).
    Window& HitTest(float x, float y);
    void SetMouseOver(Window& hit);
    bool CallMouseHandler(Window* window, std::string_view event, uint32_t flags, float x, float y);
    void PressFocus(Window& hit);
    void ClosePopupOutside(Window& hit);
    void ArmMove(Window& hit, float x, float y);
    void FollowMove(float x, float y);
    void EndMove();
    void MoveFocusByTab(bool backward);

    static CorvelInterface* s_instance;

    InterfaceServices m_services;
    std::unique_ptr<LuaScriptHost> m_lua;
    WindowRegistry m_registry;
    std::unique_ptr<WindowDef> m_rootDef;
    std::unique_ptr<Window> m_root;
    EventListener m_listener{*this};
    UiWallClock m_clock;
    std::filesystem::path m_logFolder;
    std::unique_ptr<TextLog> m_uiLog;
    std::map<std::string, std::unique_ptr<TextLog>, std::less<>> m_textLogs;

    float m_uiScale = 1.0f;
    float m_genericGumpScale = 1.06f;
    int32_t m_defaultSticky = 0;
    bool m_hidden = false;
    bool m_topLevelPassThrough = false;
    bool m_checkCircular = false;
    IWindowOwner* m_currentMod = nullptr;
    Window* m_mouseOver = nullptr;
    Window* m_focus = nullptr;
    Window* m_openPopup = nullptr;
    std::map<const Window*, AlphaAnimation> m_alphaAnimations;
    int32_t m_idFirst = 100;
    int32_t m_idLast = 200;
    std::map<std::string, std::vector<std::string>> m_windowShaders;
    std::shared_ptr<InterfaceDrawing> m_drawing;
    std::string m_errorText;
    int32_t m_mode = 0;
    float m_screenWidth = 0.0f;
    float m_screenHeight = 0.0f;
    int m_clickHandlerDepth = 0;
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    uint32_t m_lastFlags = 0;
    bool m_mouseSeen = false;
    Window* m_capture = nullptr;
    // A left press on a movable window (or its movable ancestor) arms a move.
    Window* m_moveWindow = nullptr;
    bool m_moveStarted = false;
    float m_movePressX = 0.0f;
    float m_movePressY = 0.0f;
    float m_moveStartX = 0.0f;
    float m_moveStartY = 0.0f;
    bool m_initialized = false;
    // The host made the UI mod manager (no caller gave one) and deletes it.
    bool m_ownsModManager = false;
    bool m_interfaceLoaded = false;
    bool m_resourcesLoaded = false;
    bool m_reloadPending = false;
    bool m_creating = false;

    std::set<uint32_t> m_knownEvents;
    std::map<uint32_t, std::vector<HandlerEntry>> m_handlers;
    uint64_t m_nextHandlerSerial = 1;
    std::vector<uint32_t> m_queuedEvents;
    std::vector<Window*> m_deferredDestroy;
    int m_scriptDepth = 0;
    lua_State* m_contextState = nullptr;
    // Counts the states opened: a handler's names belong to the state of one serial.
    uint64_t m_luaStateSerial = 0;
    int m_contextNameRefs[3] = {0, 0, 0};
    // Windows whose handler is running, innermost last.
    std::vector<Window*> m_runningHandlers;
    // The update pass keeps five values on the Lua stack above m_passBase: the three context keys,
    // the ActiveWindow table a handler's name was written to and the value it held before.
    lua_State* m_passState = nullptr;
    // InterfaceCore.Update's name, called every frame.
    HandlerNames m_coreUpdateNames;
    int m_passBase = 0;
    bool m_contextPending = false;
    // The stack top the pass's last handler left, while only the pass's own steps ran since: the
    // next handler starts from it without asking the state.
    int m_passKnownTop = 0;
    bool m_passTopKnown = false;
};

// Registers the interface's Lua families (Interface, Window, TextLog) on the host.
void RegisterInterfaceLuaFunctions(LuaScriptHost& host);
} // namespace CorvUi
