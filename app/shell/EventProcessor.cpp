// Event registration and synchronous dispatch.
#include "app/shell/EventProcessor.h"

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"

#include <unordered_set>

EventProcessor::~EventProcessor()
{
    for (auto& [id, entry] : m_entries)
    {
        if (entry.ownsHandler)
        {
            delete entry.handler;
        }
    }
    for (BaseProcessorObj* handler : m_retired)
    {
        delete handler;
    }
}

bool EventProcessor::AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler)
{
    return Add(subscriber, eventId, handler, false);
}

bool EventProcessor::AddOwnedHandler(const void* subscriber, uint32_t eventId,
                                     std::unique_ptr<BaseProcessorObj> handler)
{
    if (!Add(subscriber, eventId, handler.get(), true))
    {
        return false;
    }
    handler.release();
    return true;
}

bool EventProcessor::Add(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler, bool owns)
{
    if (eventId == 0 || subscriber == nullptr || handler == nullptr || HasHandler(eventId, subscriber))
    {
        return false;
    }
    m_entries.emplace(eventId, Entry{m_nextSerial++, subscriber, handler, owns});
    if (m_dispatchDepth > 0)
    {
        ++m_changeCounter;
    }
    return true;
}

bool EventProcessor::RemoveHandler(uint32_t eventId, const void* subscriber)
{
    auto [first, last] = m_entries.equal_range(eventId);
    for (auto it = first; it != last; ++it)
    {
        if (it->second.subscriber == subscriber)
        {
            if (it->second.ownsHandler)
            {
                ReleaseHandler(it->second.handler);
            }
            m_entries.erase(it);
            if (m_dispatchDepth > 0)
            {
                ++m_changeCounter;
            }
            return true;
        }
    }
    return false;
}

bool EventProcessor::HasHandler(uint32_t eventId, const void* subscriber) const
{
    auto [first, last] = m_entries.equal_range(eventId);
    for (auto it = first; it != last; ++it)
    {
        if (it->second.subscriber == subscriber)
        {
            return true;
        }
    }
    return false;
}

void EventProcessor::ReleaseHandler(BaseProcessorObj* handler)
{
    if (m_dispatchDepth > 0)
    {
        m_retired.push_back(handler);
    }
    else
    {
        delete handler;
    }
}

void EventProcessor::Dispatch(Event& event)
{
    ++m_dispatchDepth;
    const uint32_t id = event.GetId();
    uint64_t counter = m_changeCounter;
    std::unordered_set<uint64_t> visited;
    auto [it, last] = m_entries.equal_range(id);
    while (it != last)
    {
        if (!visited.insert(it->second.serial).second)
        {
            ++it;
            continue;
        }
        it->second.handler->HandleEvent(event);
        if (m_changeCounter != counter)
        {
            // Entries were added or removed: the iterators may be stale, so walk again from the
            // start and pass over what was already called.
            counter = m_changeCounter;
            std::tie(it, last) = m_entries.equal_range(id);
        }
        else
        {
            ++it;
        }
    }
    if (--m_dispatchDepth == 0)
    {
        m_changeCounter = 0;
        std::vector<BaseProcessorObj*> retired;
        retired.swap(m_retired);
        for (BaseProcessorObj* handler : retired)
        {
            delete handler;
        }
    }
}
