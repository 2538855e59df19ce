// The mobile health-bar windows and the overhead names: when the scripts are told to open or
// close a mobile's health bar, when a health bar is destroyed, and when a mobile's or corpse's
// name window is created or removed. They keep no state: whether a window exists is asked each
// time, unless the caller keeps the object's windows (ObjectWindows). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm_actions
{
class ITargetingScripts;
class ITargetingWindows;
struct TargetingObject;

constexpr uint32_t kEventEnableHealthBar = 0x3000F;
constexpr uint32_t kEventDisableHealthBar = 0x30010;

// The name of one object's window: a prefix, the id's low 32 bits as a signed number and a suffix,
// held in place. Names are asked for on every target-list update of every listed mobile, so they
// are built without the heap.
class ObjectWindowName
{
public:
    ObjectWindowName(std::string_view prefix, uint64_t id, std::string_view suffix = {});
    std::string_view View() const { return {m_text, m_length}; }

private:
    char m_text[64];
    size_t m_length = 0;
};

// "MobileHealthBar_<id>" and "OverheadTextWindow_<id>".
ObjectWindowName HealthBarWindowName(uint64_t id);
ObjectWindowName OverheadNameWindowName(uint64_t id);

// Whether one object's health bar and name windows exist, kept by a caller that updates the
// object again and again: the interface is asked again only once some window was made or let go.
class ObjectWindows
{
public:
    // Asks the interface about both windows when its windows' version is no longer the one they were
    // last asked under; true when it asked.
    bool Refresh(ITargetingWindows& ui, uint64_t id, uint64_t windowsVersion)
    {
        return m_known && windowsVersion == m_windowsVersion ? false : Ask(ui, id, windowsVersion);
    }
    // As the last Refresh found them.
    bool HealthBarExists() const { return m_healthBarExists; }
    bool OverheadNameExists() const { return m_overheadExists; }

private:
    bool Ask(ITargetingWindows& ui, uint64_t id, uint64_t windowsVersion);

    uint64_t m_windowsVersion = 0;
    bool m_known = false;
    bool m_healthBarExists = false;
    bool m_overheadExists = false;
};

void EnableHealthBar(uint64_t id);
// The same for a caller that knows whether the health bar's window exists and whether the mobile
// is in the party.
void EnableHealthBar(ITargetingScripts& scripts, uint64_t id, bool windowExists, bool partyMember);
void DisableHealthBar(uint64_t id);
void CloseHealthBar(uint64_t id);
void UpdateOverheadName(uint64_t id);
// The same for an object already looked up, and also knowing whether its name window exists.
void UpdateOverheadName(const TargetingObject& object);
void UpdateOverheadName(ITargetingWindows& ui, const TargetingObject& object, bool windowExists);
void DestroyOverheadName(uint64_t id);
void RequestAllNames();
} // namespace qm_actions
