// The synchronous publish-and-subscribe hub: handlers register for 32-bit event ids, and
// Dispatch calls every handler of an event's id at once, on the calling thread. Handlers may
// add and remove handlers (themselves included) and post nested events while being called.
#pragma once

#include "script/LuaScriptEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BaseProcessorObj;
class Event;

// The script host hands its change events to the application's processor through the
// dispatcher interface.
class EventProcessor : public ILuaEventDispatcher
{
public:
    EventProcessor() = default;
    virtual ~EventProcessor();
    EventProcessor(const EventProcessor&) = delete;
    EventProcessor& operator=(const EventProcessor&) = delete;

    // Registers a handler that the subscriber keeps owning. False for event id 0, a null
    // subscriber or handler, or when the subscriber already holds that id.
    bool AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler);
    // The same, with the processor owning the handler: it is deleted when its entry goes.
    bool AddOwnedHandler(const void* subscriber, uint32_t eventId, std::unique_ptr<BaseProcessorObj> handler);
    // Removes the first entry of that id with that subscriber; false when there is none.
    bool RemoveHandler(uint32_t eventId, const void* subscriber);
    bool HasHandler(uint32_t eventId, const void* subscriber) const;
    // Calls every handler of the event's id, each at most once, entries added meanwhile included.
    void Dispatch(Event& event);
    void Dispatch(LuaScriptEvent& event) override { Dispatch(static_cast<Event&>(event)); }

    // Adds and removes made during the dispatch in progress (0 when none is running).
    uint64_t GetChangeCounter() const { return m_changeCounter; }
    int GetDispatchDepth() const { return m_dispatchDepth; }

private:
    struct Entry
    {
        uint64_t serial;
        const void* subscriber;
        BaseProcessorObj* handler;
        bool ownsHandler;
    };

    bool Add(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler, bool owns);
    void ReleaseHandler(BaseProcessorObj* handler);

    std::multimap<uint32_t, Entry> m_entries;
    uint64_t m_nextSerial = 1;
    int m_dispatchDepth = 0;
    uint64_t m_changeCounter = 0;
    // Owned handlers removed while a dispatch runs; deleted when the outermost one returns,
    // because the removed handler may be the one running.
    std::vector<BaseProcessorObj*> m_retired;
};
