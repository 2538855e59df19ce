// A window's handler for one of its events, made by the event-script factory from a template's
// `EventHandler` (event name, Lua function name). The UI host installs the factory that binds the
// scripts to its Lua host; until then windows are built without handlers.
#pragma once

#include "script/LuaData.h"

#include <memory>
#include <span>
#include <string>

namespace CorvUi
{
class Window;

class EventScript
{
public:
    virtual ~EventScript() = default;
    virtual const std::string& GetEventName() const = 0;
    // Runs the handler with the event's arguments; false when nothing ran.
    virtual bool Call(std::span<const LuaData> args) = 0;
    // The object that calls this script itself in its update pass, or null: the pass knows its
    // own scripts by this without asking each one its type.
    const void* GetUpdatePassOwner() const { return m_updatePassOwner; }

protected:
    const void* m_updatePassOwner = nullptr;
};

class EventScriptFactory
{
public:
    virtual ~EventScriptFactory() = default;
    // A new script that calls `function` for `event` of `window`, or null.
    virtual std::unique_ptr<EventScript> CreateEventScript(const std::string& event,
                                                           const std::string& function, Window& window) = 0;

    // The installed factory (not owned), or null.
    static EventScriptFactory* Get();
    static void Set(EventScriptFactory* factory);
};
} // namespace CorvUi
