// The UI host's program events: known ids, the handlers windows hold for them, delivery in the
// windows' context and the queue of events delivered at the next update.
#include "ui/core/CorvelInterface.h"

#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/Window.h"

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <string_view>

namespace CorvUi
{
bool CorvelInterface::RegisterEventHandler(Window& window, uint32_t eventId, std::string_view function)
{
    if (!IsKnownEvent(eventId))
        return false;
    std::vector<HandlerEntry>& entries = m_handlers[eventId];
    for (HandlerEntry& entry : entries)
    {
        if (entry.window == &window)
        {
            entry.function = std::string(function);
            return true;
        }
    }
    if (entries.empty() && m_services.events)
        m_services.events->AddHandler(this, eventId, &m_listener);
    entries.push_back(HandlerEntry{m_nextHandlerSerial++, &window, std::string(function)});
    return true;
}

bool CorvelInterface::UnregisterEventHandler(Window& window, uint32_t eventId)
{
    if (!IsKnownEvent(eventId))
        return false;
    const auto found = m_handlers.find(eventId);
    if (found == m_handlers.end())
        return true;
    std::vector<HandlerEntry>& entries = found->second;
    const size_t before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&window](const HandlerEntry& entry) { return entry.window == &window; }),
                  entries.end());
    if (before != 0 && entries.empty())
    {
        if (m_services.events)
            m_services.events->RemoveHandler(eventId, this);
        m_handlers.erase(found);
    }
    return true;
}

bool CorvelInterface::HasEventHandler(const Window& window, uint32_t eventId) const
{
    const auto found = m_handlers.find(eventId);
    if (found == m_handlers.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&window](const HandlerEntry& entry) { return entry.window == &window; });
}

void CorvelInterface::RemoveHandlers(Window& window)
{
    std::vector<uint32_t> ids;
    for (const auto& [id, entries] : m_handlers)
    {
        if (std::any_of(entries.begin(), entries.end(),
                        [&window](const HandlerEntry& entry) { return entry.window == &window; }))
            ids.push_back(id);
    }
    for (uint32_t id : ids)
    {
        // Through the id's known state: an id is never forgotten, so this always removes.
        UnregisterEventHandler(window, id);
    }
}

void CorvelInterface::DispatchEvent(Event& event)
{
    const auto found = m_handlers.find(event.GetId());
    if (found == m_handlers.end() || found->second.empty())
        return;
    std::vector<LuaData> args;
    if (const auto* scriptEvent = dynamic_cast<const LuaScriptEvent*>(&event))
    {
        for (int i = 0; i < scriptEvent->GetValueCount(); ++i)
            args.push_back(scriptEvent->GetValue(i));
    }
    // Handlers may register, unregister and destroy windows while this runs: each entry is looked
    // up again by its serial before it is called.
    std::vector<uint64_t> serials;
    serials.reserve(found->second.size());
    for (const HandlerEntry& entry : found->second)
        serials.push_back(entry.serial);
    const uint32_t id = event.GetId();
    for (uint64_t serial : serials)
    {
        const auto current = m_handlers.find(id);
        if (current == m_handlers.end())
            return;
        const auto entry =
            std::find_if(current->second.begin(), current->second.end(),
                         [serial](const HandlerEntry& candidate) { return candidate.serial == serial; });
        if (entry == current->second.end())
            continue;
        Window* window = entry->window;
        const std::string function = entry->function;
        CallWindowHandler(*window, function, args);
    }
}

void CorvelInterface::BroadcastEvent(uint32_t eventId)
{
    LuaScriptEvent event(eventId);
    if (m_services.events)
        m_services.events->Dispatch(static_cast<Event&>(event));
    else
        DispatchEvent(event);
}

void CorvelInterface::DeliverQueuedEvents()
{
    for (int round = 0; round < kMaxQueuedEventRounds && !m_queuedEvents.empty(); ++round)
    {
        const std::vector<uint32_t> events = std::move(m_queuedEvents);
        m_queuedEvents.clear();
        bool first = true;
        uint32_t previous = 0;
        for (uint32_t id : events)
        {
            if (!first && id == previous)
                continue;
            first = false;
            previous = id;
            BroadcastEvent(id);
        }
    }
    if (!m_queuedEvents.empty())
        LogF(kUiLogFilterError, "Queued interface events keep queueing more; %zu wait for the next update",
             m_queuedEvents.size());
}

namespace detail
{
// Pushes the value at a dotted global name ("Table.Field"); nil when a step is missing.
void PushDotted(lua_State* state, std::string_view name)
{
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    while (true)
    {
        const size_t dot = name.find('.');
        const std::string_view part = name.substr(0, dot);
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            lua_pushnil(state);
            return;
        }
        lua_pushlstring(state, part.data(), part.size());
        lua_rawget(state, -2);
        lua_remove(state, -2);
        if (dot == std::string_view::npos)
            return;
        name.remove_prefix(dot + 1);
    }
}

// Pushes the value at a dotted global name given as the registry references of its parts; nil
// when a step is missing.
void PushDottedRefs(lua_State* state, const std::vector<int>& parts)
{
    if (parts.empty())
    {
        lua_pushnil(state);
        return;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, parts.front());
    lua_rawget(state, LUA_GLOBALSINDEX);
    for (size_t i = 1; i < parts.size(); ++i)
    {
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            lua_pushnil(state);
            return;
        }
        lua_rawgeti(state, LUA_REGISTRYINDEX, parts[i]);
        lua_rawget(state, -2);
        lua_remove(state, -2);
    }
}
} // namespace detail

void CorvelInterface::ReleaseHandlerNames(HandlerNames& names)
{
    lua_State* const state = m_lua ? m_lua->GetState() : nullptr;
    // References of a state that was closed went with it.
    if (state != nullptr && names.stateSerial == m_luaStateSerial)
    {
        for (const int part : names.parts)
            luaL_unref(state, LUA_REGISTRYINDEX, part);
        luaL_unref(state, LUA_REGISTRYINDEX, names.windowName);
    }
    names.stateSerial = 0;
    names.parts.clear();
    names.partCount = 0;
}

bool CorvelInterface::CallGlobalFunction(const char* dottedName, std::span<const LuaData> args,
                                         bool mustExist, HandlerNames* names)
{
    lua_State* state = m_lua ? m_lua->GetState() : nullptr;
    if (state == nullptr)
        return false;
    const int top = lua_gettop(state);
    if (names != nullptr)
    {
        if (names->stateSerial != m_luaStateSerial)
            MakeHandlerNames(state, nullptr, dottedName, *names);
        detail::PushDottedRefs(state, names->parts);
    }
    else
    {
        detail::PushDotted(state, dottedName);
    }
    if (!lua_isfunction(state, -1) || !lua_checkstack(state, static_cast<int>(args.size()) + 1))
    {
        lua_settop(state, top);
        if (mustExist)
            m_lua->PostMessage(LuaScriptHost::kMessageError, "Error calling %s: function does not exist",
                               dottedName);
        return false;
    }
    for (const LuaData& arg : args)
        arg.Push(state);
    ++m_scriptDepth;
    std::string error;
    const LuaScriptHost::CallResult result =
        m_lua->ProtectedCall(state, static_cast<int>(args.size()), 0, &error);
    --m_scriptDepth;
    if (result == LuaScriptHost::CallResult::kFailed)
        m_lua->PostScriptError(m_lua->GetLastFailedOwner(), "Error calling %s: %s", dottedName,
                               error.c_str());
    lua_settop(state, top);
    return result == LuaScriptHost::CallResult::kDone;
}

void CorvelInterface::PushContextNames(lua_State* state)
{
    // The three keys of the context path, interned once per state and kept in the registry.
    if (m_contextState == state)
        return;
    static constexpr const char* kKeys[3] = {"SystemData", "ActiveWindow", "name"};
    for (int i = 0; i < 3; ++i)
    {
        lua_pushstring(state, kKeys[i]);
        m_contextNameRefs[i] = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    m_contextState = state;
}

void CorvelInterface::MakeHandlerNames(lua_State* state, const Window* window, std::string_view function,
                                       HandlerNames& names)
{
    // Made in this state: those of a closed state went with it.
    names.parts.clear();
    std::string_view rest = function;
    while (true)
    {
        const size_t dot = rest.find('.');
        const std::string_view part = rest.substr(0, dot);
        lua_pushlstring(state, part.data(), part.size());
        names.parts.push_back(luaL_ref(state, LUA_REGISTRYINDEX));
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    names.firstPart = names.parts.front();
    names.lastPart = names.parts.back();
    names.partCount = names.parts.size();
    names.windowName = LUA_NOREF;
    if (window != nullptr)
    {
        lua_pushlstring(state, window->GetName().data(), window->GetName().size());
        names.windowName = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    names.stateSerial = m_luaStateSerial;
}

namespace
{
// The mod a window's handlers are blamed on when the failing code is no mod's of its own.
LuaScriptHost::OwnerId WindowScriptOwner(const Window& window)
{
    const IWindowOwner* const owner = window.GetOwner();
    return owner != nullptr ? owner->GetScriptOwner() : 0;
}
} // namespace

CorvelInterface::HandlerOutcome
CorvelInterface::CallHandlerFunction(lua_State* state, const std::string& function,
                                     std::span<const LuaData> args, const HandlerNames* names, Window& window,
                                     std::string& error, LuaScriptHost::OwnerId& culprit)
{
    culprit = 0;
    if (names != nullptr)
        detail::PushDottedRefs(state, names->parts);
    else
        detail::PushDotted(state, function);
    if (!lua_isfunction(state, -1))
    {
        error = lua_isnil(state, -1) ? "function does not exist" : "value is not a function";
        lua_pop(state, 1);
        return HandlerOutcome::kFailed;
    }
    if (!lua_checkstack(state, static_cast<int>(args.size()) + 1))
    {
        error = "too many arguments";
        lua_pop(state, 1);
        return HandlerOutcome::kFailed;
    }
    for (const LuaData& arg : args)
        arg.Push(state);
    m_runningHandlers.push_back(&window);
    const LuaScriptHost::CallResult result =
        m_lua->ProtectedCall(state, static_cast<int>(args.size()), WindowScriptOwner(window), &error);
    m_runningHandlers.pop_back();
    switch (result)
    {
    case LuaScriptHost::CallResult::kDone:
        return HandlerOutcome::kRan;
    case LuaScriptHost::CallResult::kSkipped:
        return HandlerOutcome::kSkipped;
    case LuaScriptHost::CallResult::kFailed:
        break;
    }
    culprit = m_lua->GetLastFailedOwner();
    return HandlerOutcome::kFailed;
}

bool CorvelInterface::CallWindowHandler(Window& window, const std::string& function,
                                        std::span<const LuaData> args, HandlerNames* names)
{
    lua_State* state = m_lua ? m_lua->GetState() : nullptr;
    if (state == nullptr)
        return false;
    // Outside the update pass's own steps the context is always as the last handler found it.
    if (m_runningHandlers.empty())
        SettleHandlerContext();
    if (names != nullptr && names->stateSerial != m_luaStateSerial)
        MakeHandlerNames(state, &window, function, *names);
    const int top = lua_gettop(state);
    // Handlers run every frame, so the context and the function are reached through the Lua API
    // rather than by parsing variable paths on each call.
    PushContextNames(state);
    // [SystemData or nil] -> [ActiveWindow or nil]
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_contextNameRefs[0]);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_istable(state, -1))
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_contextNameRefs[1]);
        lua_rawget(state, -2);
        lua_remove(state, -2);
    }
    const bool hasContext = lua_istable(state, -1);
    if (hasContext)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_contextNameRefs[2]); // top + 2: "name"
        lua_pushvalue(state, -1);
        lua_rawget(state, top + 1); // top + 3: the previous value, restored afterwards
        lua_pushvalue(state, top + 2);
        if (names != nullptr)
            lua_rawgeti(state, LUA_REGISTRYINDEX, names->windowName);
        else
            lua_pushlstring(state, window.GetName().data(), window.GetName().size());
        lua_rawset(state, top + 1);
    }
    std::string error;
    LuaScriptHost::OwnerId culprit = 0;
    const HandlerOutcome outcome = CallHandlerFunction(state, function, args, names, window, error, culprit);
    if (hasContext)
    {
        lua_pushvalue(state, top + 2);
        lua_pushvalue(state, top + 3);
        lua_rawset(state, top + 1);
    }
    lua_settop(state, top);
    if (outcome == HandlerOutcome::kFailed)
        PostHandlerError(window, function, error, culprit);
    return outcome == HandlerOutcome::kRan;
}

void CorvelInterface::PostHandlerError(const Window& window, const std::string& function,
                                       const std::string& error, LuaScriptHost::OwnerId culprit)
{
    // A handler that names no function is the window's (its mod's) fault; a failing one, the code's.
    const LuaScriptHost::OwnerId owner = culprit != 0 ? culprit : WindowScriptOwner(window);
    m_lua->PostScriptError(owner, "Error in handler %s of window %s: %s", function.c_str(),
                           window.GetName().c_str(), error.c_str());
}

namespace
{
// The update pass's values on the Lua stack, above its base.
constexpr int kPassSystemDataKey = 1;
constexpr int kPassActiveWindowKey = 2;
constexpr int kPassNameKey = 3;
constexpr int kPassTable = 4;
constexpr int kPassPrevious = 5;
// The host's error handler for the protected calls, pushed once for the pass rather than put
// below each handler's function.
constexpr int kPassErrorHandler = 6;
constexpr int kPassTop = kPassErrorHandler;
// Stack room one handler of the pass uses above those values: SystemData and ActiveWindow, while
// the context is recorded two more, or the function's last table and the function, then the
// arguments, and the two the host's protected call adds (its error handler, the owner lookup).
constexpr size_t kPassArgumentRoom = 4;
constexpr int kPassHandlerRoom = 6 + static_cast<int>(kPassArgumentRoom);
} // namespace

void CorvelInterface::SettleHandlerContext()
{
    if (!m_contextPending)
        return;
    m_contextPending = false;
    // The table the name went to, even when the scripts have replaced it since.
    lua_State* const state = m_passState;
    lua_pushvalue(state, m_passBase + kPassNameKey);
    lua_pushvalue(state, m_passBase + kPassPrevious);
    lua_rawset(state, m_passBase + kPassTable);
}

void CorvelInterface::EndUpdatePass()
{
    m_passTopKnown = false;
    if (m_passState == nullptr)
        return;
    SettleHandlerContext();
    if (m_lua && m_lua->GetState() == m_passState && lua_gettop(m_passState) >= m_passBase)
        lua_settop(m_passState, m_passBase);
    m_passState = nullptr;
}

bool CorvelInterface::CallUpdateHandler(Window& window, const std::string& function,
                                        std::span<const LuaData> args, HandlerNames& names)
{
    lua_State* state = m_lua ? m_lua->GetState() : nullptr;
    // Only the pass itself, between handlers, may leave the context unsettled.
    if (state == nullptr || !m_runningHandlers.empty() || args.size() > kPassArgumentRoom)
        return CallWindowHandler(window, function, args, &names);
    int top = m_passTopKnown && m_passState == state ? m_passKnownTop : lua_gettop(state);
    m_passTopKnown = false;
    if (m_passState != nullptr && (m_passState != state || top < m_passBase + kPassTop))
    {
        // Not the stack the pass started on: nothing of it can be trusted.
        m_contextPending = false;
        m_passState = nullptr;
    }
    if (m_passState == nullptr)
    {
        // The room every handler of the pass needs, reserved once.
        if (!lua_checkstack(state, kPassTop + kPassHandlerRoom))
            return CallWindowHandler(window, function, args, &names);
        PushContextNames(state);
        m_passState = state;
        m_passBase = top;
        for (int i = 0; i < 3; ++i)
            lua_rawgeti(state, LUA_REGISTRYINDEX, m_contextNameRefs[i]);
        lua_pushnil(state);
        lua_pushnil(state);
        m_lua->PushErrorHandler(state);
        m_contextPending = false;
        top = m_passBase + kPassTop;
    }
    // Something left values above the pass's own: the reserved room starts higher.
    else if (top != m_passBase + kPassTop && !lua_checkstack(state, kPassHandlerRoom))
        return CallWindowHandler(window, function, args, &names);
    if (names.stateSerial != m_luaStateSerial)
        MakeHandlerNames(state, &window, function, names);
    // Everything looked up below stays on the stack until the handler has run; one settop clears it.
    // The tables are looked up for every handler, as a script may have replaced them.
    lua_pushvalue(state, m_passBase + kPassSystemDataKey);
    lua_rawget(state, LUA_GLOBALSINDEX);
    bool named = false;
    if (lua_type(state, -1) == LUA_TTABLE)
    {
        lua_pushvalue(state, m_passBase + kPassActiveWindowKey);
        lua_rawget(state, -2);
        // Within the pass nothing but its handlers ran since the last one: when the table is the
        // one written to last, the value to put back is still the one found then.
        const bool same = m_contextPending && lua_rawequal(state, -1, m_passBase + kPassTable);
        if (same || lua_type(state, -1) == LUA_TTABLE)
        {
            if (!same)
            {
                SettleHandlerContext();
                lua_pushvalue(state, -1);
                lua_replace(state, m_passBase + kPassTable);
                lua_pushvalue(state, m_passBase + kPassNameKey);
                lua_rawget(state, -2);
                lua_replace(state, m_passBase + kPassPrevious);
                m_contextPending = true;
            }
            lua_pushvalue(state, m_passBase + kPassNameKey);
            lua_rawgeti(state, LUA_REGISTRYINDEX, names.windowName);
            lua_rawset(state, -3);
            named = true;
        }
    }
    if (!named)
        SettleHandlerContext();
    // The function: the table of each step replaced by the next value, but for the last step,
    // whose table stays below the function.
    const size_t partCount = names.partCount;
    if (partCount == 0)
    {
        lua_pushnil(state);
    }
    else
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, names.firstPart);
        lua_rawget(state, LUA_GLOBALSINDEX);
    }
    for (size_t i = 1; i < partCount; ++i)
    {
        if (lua_type(state, -1) != LUA_TTABLE)
        {
            lua_pushnil(state);
            break;
        }
        if (i > 1)
            lua_replace(state, -2);
        lua_rawgeti(state, LUA_REGISTRYINDEX, i + 1 == partCount ? names.lastPart : names.parts[i]);
        lua_rawget(state, -2);
    }
    std::string message;
    LuaScriptHost::OwnerId culprit = 0;
    const int kind = lua_type(state, -1);
    if (kind == LUA_TFUNCTION)
    {
        for (const LuaData& arg : args)
        {
            // The pass's one argument, the elapsed time, without the general push's dispatch.
            if (arg.GetType() == LuaData::kNumber)
                lua_pushnumber(state, arg.GetNumber());
            else
                arg.Push(state);
        }
        m_runningHandlers.push_back(&window);
        const LuaScriptHost::CallResult result =
            m_lua->ProtectedCall(state, static_cast<int>(args.size()), WindowScriptOwner(window), &message,
                                 m_passBase + kPassErrorHandler);
        m_runningHandlers.pop_back();
        if (result != LuaScriptHost::CallResult::kFailed)
        {
            lua_settop(state, top);
            m_passKnownTop = top;
            m_passTopKnown = true;
            return result == LuaScriptHost::CallResult::kDone;
        }
        culprit = m_lua->GetLastFailedOwner();
    }
    else
    {
        message = kind == LUA_TNIL ? "function does not exist" : "value is not a function";
    }
    lua_settop(state, top);
    SettleHandlerContext();
    PostHandlerError(window, function, message, culprit);
    return false;
}
} // namespace CorvUi
