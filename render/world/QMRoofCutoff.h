// The roof cut-off: when the player stands under a roof or a ceiling, everything from that height
// up is hidden so the player stays in view. One process-wide height (128: nothing is cut),
// recomputed on the main thread when the player's cell changes, and read without a lock by the
// culling and batch builds of any thread. Also the test that keeps surface-like sprites the
// player stands below out of the normal draw list.
#pragma once

#include <cstdint>

class IQMObject;
struct SpriteArtInfo;

namespace QMSceneGraph
{
constexpr int32_t kNoRoofCutoff = 128;
// Object and sprite art flags read by the roof tests.
constexpr uint64_t kRoofFlagRoof = 0x10000000ull;
constexpr uint64_t kRoofFlagSurface = 0x200ull;
constexpr uint64_t kRoofFlagBridge = 0x400ull;
constexpr uint64_t kRoofFlagHidden = 0x200000000ull;
// Objects with any of these never lower the cut on the player's own cell...
constexpr uint64_t kRoofIgnoredOnCell = 0x2020004ull;
// ...nor start a roof fill on the cell diagonally in front.
constexpr uint64_t kRoofIgnoredDiagonal = 0x2000204ull;
// Height differences the fill still joins.
constexpr int32_t kRoofJoinHeight = 6;

// Recomputes the cut-off around the player; true when it changed (the roof-changed value is then
// the difference new minus old).
bool ComputeRoofCutoff();
int32_t GetRoofCutoff();
int32_t GetRoofChanged();
// The roof pass has seen the change.
void ClearRoofChanged();
// Back to no cut-off and no change (start of a session).
void ResetRoofCutoff();

// Culling of effects and mobiles: at or above the cut-off, or covered at all five probes.
bool IsHiddenByRoof(int32_t x, int32_t y, int32_t z);
// Something at the cell from the minimum height up and below the cut-off that covers.
bool IsCoveredAt(int32_t x, int32_t y, int32_t minimumZ);
bool IsObjectVisible(const IQMObject& object);
bool IsSpriteVisible(const SpriteArtInfo* record);
// True for draw list 0, false for draw list 1.
bool IsSpriteInNormalList(int32_t z, uint64_t artFlags);
bool IsObjectInNormalList(const IQMObject& object);
} // namespace QMSceneGraph
