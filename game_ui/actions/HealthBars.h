// The mobile health-bar windows and the overhead names: when the scripts are told to open or
// close a mobile's health bar, when a health bar is destroyed, and when a mobile's or corpse's
// name window is created or removed. They keep no state: whether a window exists is asked each
// time. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qm_actions
{
struct TargetingObject;

constexpr uint32_t kEventEnableHealthBar = 0x3000F;
constexpr uint32_t kEventDisableHealthBar = 0x30010;

// "MobileHealthBar_<id>" and "OverheadTextWindow_<id>", the id's low 32 bits as a signed number.
std::string HealthBarWindowName(uint64_t id);
std::string OverheadNameWindowName(uint64_t id);

void EnableHealthBar(uint64_t id);
void DisableHealthBar(uint64_t id);
void CloseHealthBar(uint64_t id);
void UpdateOverheadName(uint64_t id);
// The same for an object already looked up.
void UpdateOverheadName(const TargetingObject& object);
void DestroyOverheadName(uint64_t id);
void RequestAllNames();
} // namespace qm_actions
