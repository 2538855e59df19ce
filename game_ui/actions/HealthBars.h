// The mobile health-bar windows and the overhead names: when the scripts are told to open or
// close a mobile's health bar, when a health bar is destroyed, and when a mobile's or corpse's
// name window is created or removed. They keep no state: whether a window exists is asked each
// time. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm_actions
{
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

// Both names of one object, made once by a caller that keeps them while it updates the object
// again and again.
class ObjectWindowNames
{
public:
    explicit ObjectWindowNames(uint64_t id);
    std::string_view HealthBar() const { return {m_text, m_healthBarLength}; }
    std::string_view OverheadName() const { return {m_text + m_healthBarLength, m_overheadLength}; }

private:
    // The two names one after the other: at most 27 and 30 characters.
    char m_text[58];
    uint8_t m_healthBarLength = 0;
    uint8_t m_overheadLength = 0;
};

void EnableHealthBar(uint64_t id);
// The same with the health bar's window name already made.
void EnableHealthBar(uint64_t id, std::string_view healthBarWindow);
void DisableHealthBar(uint64_t id);
void CloseHealthBar(uint64_t id);
void UpdateOverheadName(uint64_t id);
// The same for an object already looked up, with or without its window name made.
void UpdateOverheadName(const TargetingObject& object);
void UpdateOverheadName(const TargetingObject& object, std::string_view overheadWindow);
void DestroyOverheadName(uint64_t id);
void RequestAllNames();
} // namespace qm_actions
