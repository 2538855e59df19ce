// The named event ids the UI scripts know: each is published as "SystemData.Events.<NAME>" and
// made a valid script event, so scripts can register handlers for it and broadcast it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

class LuaScriptHost;

namespace QMEventIds
{
struct NamedEvent
{
    const char* name;
    uint32_t id;
};

// The UI interface's own category.
constexpr uint16_t kInterfaceCategory = 4;

constexpr uint32_t MakeEventId(uint16_t category, uint16_t number)
{
    return (static_cast<uint32_t>(category) << 16) | number;
}

constexpr uint32_t MakeInterfaceEventId(uint16_t number)
{
    return MakeEventId(kInterfaceCategory, number);
}

// Every named event of the program, sorted by id.
std::span<const NamedEvent> GetNamedEvents();
// The id of a name, or 0 when the table has no such name.
uint32_t FindEventId(const char* name);

// Sets "SystemData.Events.<NAME>" to each id (as an unsigned 32-bit number) on the host and
// hands each id to addValidEvent (the UI interface's set of valid script events), when given.
void PublishEventIds(LuaScriptHost& host, const std::function<void(uint32_t)>& addValidEvent);
} // namespace QMEventIds
