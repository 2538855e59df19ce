// The UI host's program events: known ids, the handlers windows hold for them, delivery in the
// windows' context and the queue of events delivered at the next update.
#include "ui/core/CorvelInterface.h"

#include "ui/core/Window.h"
#include "ui/script/LuaScriptEvent.h"
#include "ui/script/LuaScriptHost.h"
#include "ui/script/LuaVariablePath.h"

#include <algorithm>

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

bool CorvelInterface::CallWindowHandler(Window& window, const std::string& function,
                                        std::span<const LuaData> args)
{
    if (!m_lua || !m_lua->GetState())
        return false;
    LuaVariablePath path;
    const bool hasPath = m_lua->MakeVariablePath(0, path, "SystemData.ActiveWindow.name");
    std::string previous;
    if (hasPath)
    {
        m_lua->ReadString(path, previous);
        m_lua->SetString(path, window.GetName());
    }
    m_runningHandlers.push_back(&window);
    std::string error;
    const bool ran = m_lua->CallFunction(function.c_str(), args, &error);
    m_runningHandlers.pop_back();
    if (hasPath)
        m_lua->SetString(path, previous);
    if (!ran)
    {
        m_lua->PostMessage(LuaScriptHost::kMessageError, "Error in handler %s of window %s: %s",
                           function.c_str(), window.GetName().c_str(), error.c_str());
    }
    return ran;
}
} // namespace CorvUi
