// The record that the window factory hands to every window constructor with its definition, and
// the two links a window has upward: the UI mod that owns it and the UI host it belongs to. The
// host and the mod manager are built above this folder; they implement these interfaces.
#pragma once

#include <cstdint>

namespace CorvUi
{
class IUiLogSink;
class ResourceFactory;
class Window;
class WindowRegistry;

// The UI mod that owns a window: it keeps its windows by name so that it can save and restore
// their layouts.
class IWindowOwner
{
public:
    virtual ~IWindowOwner() = default;
    virtual void RegisterWindow(Window& window) = 0;
    virtual void UnregisterWindow(Window& window) = 0;
    // Applies the saved layout of the window; false when nothing was saved for it.
    virtual bool ApplyWindowSettings(Window& window) = 0;
    // The mod as an owner of script code in the UI's Lua host (0: none).
    virtual int GetScriptOwner() const { return 0; }
};

// What a window asks of the UI host.
class IWindowHost
{
public:
    virtual ~IWindowHost() = default;
    virtual WindowRegistry& GetWindowRegistry() = 0;
    // The sticky value of new windows whose template does not say `sticky` (1 once the UI runs).
    virtual int32_t GetDefaultSticky() const = 0;
    // Where the windows write their error lines; null uses the installed UI-log sink.
    virtual IUiLogSink* GetUiLogSink() { return nullptr; }
    // A window's own showing flag changed (display events of top-level windows, mouse-over).
    virtual void OnWindowShowingChanged(Window& /*window*/, bool /*showing*/) {}
    // A window is about to be destroyed (focus, capture and mouse-over must drop it).
    virtual void OnWindowDestroying(Window& /*window*/) {}
};

struct WindowCreationInfo
{
    IWindowOwner* ownerMod = nullptr;     // the mod being loaded when the window was made
    Window* parent = nullptr;             // the parent the factory builds under (may be null)
    ResourceFactory* factory = nullptr;   // the factory that builds it
    IWindowHost* interfaceHost = nullptr; // the UI host (null while no UI runs)
    bool registerWindow = false;          // register by name with the host and the owner mod
    float uiScale = 1.0f;                 // the UI scale when the window was made
};
} // namespace CorvUi
