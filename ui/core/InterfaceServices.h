// What the UI host needs from the layers around it, handed to CorvelInterface::Initialize: the
// application's event processor, the window factory and the UI mod manager (built above or
// beside the host), and where scripts are read from.
#pragma once

#include "script/LuaScriptEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class BaseProcessorObj;
class Event;

namespace CorvUi
{
class Window;
struct WindowCreationInfo;

// The application's event processor as the UI host uses it; the Lua host's variable change
// events go through it too.
class IUiEventBus : public ILuaEventDispatcher
{
public:
    virtual bool AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler) = 0;
    virtual bool RemoveHandler(uint32_t eventId, const void* subscriber) = 0;
    virtual void Dispatch(Event& event) = 0;
    void Dispatch(LuaScriptEvent& event) override { Dispatch(static_cast<Event&>(event)); }
};

// Builds windows from the loaded templates.
class IUiWindowFactory
{
public:
    virtual ~IUiWindowFactory() = default;
    // The top-level definition of that name built under info.parent; null when there is none.
    virtual std::unique_ptr<Window> CreateTopLevelWindow(std::string_view name,
                                                         const WindowCreationInfo& info) = 0;
    // A window named newName from the template, built under info.parent (anchors processed);
    // null when the template is unknown or the window refused itself.
    virtual std::unique_ptr<Window> CreateWindowFromTemplate(std::string_view newName,
                                                             std::string_view templateName,
                                                             const WindowCreationInfo& info) = 0;
    // Loads the templates of a folder pair; false on failure.
    virtual bool LoadResources(std::string_view defaultDir, std::string_view overrideDir,
                               std::string_view templateFile) = 0;
    virtual bool LoadStringTable(std::string_view name, std::string_view folder, std::string_view fileName,
                                 std::string_view cacheFolder, std::string_view luaTablePath) = 0;
    // Reloads (or rebuilds) the loaded string tables after an interface reload.
    virtual void ReloadStringTables() = 0;
    // Forgets every loaded resource (after the windows are gone).
    virtual void Clear() = 0;
};

// The UI mod manager as the host drives it each frame and at unload.
class IUiModManager
{
public:
    virtual ~IUiModManager() = default;
    virtual void Update(float elapsedSeconds) = 0;
    virtual void UnloadAll() = 0;
};

struct InterfaceServices
{
    IUiEventBus* events = nullptr;
    IUiWindowFactory* windowFactory = nullptr;
    IUiModManager* modManager = nullptr;
    // Reads a script file by its path (loose files first, then archives); empty: nothing loads.
    std::function<bool(const std::string& path, std::string& contents)> readFile;
};
} // namespace CorvUi
