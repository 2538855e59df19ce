// Windows attached to world objects: a window follows its object on the screen, placed each play
// frame above the object's anchor point (a mobile's overhead point), shown while that point lies
// in the world viewport and hidden outside it. An attachment ends when its object leaves the
// world, when its window is destroyed, on detach, and on an interface reload.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm_interface
{
// What the placement asks of the world objects and the world viewer.
class IAttachedWindowWorld
{
public:
    virtual ~IAttachedWindowWorld() = default;
    // The object's world position, or for a mobile's graphics its overhead point; false when the
    // object does not exist.
    virtual bool FindAnchorPoint(uint64_t objectId, NiPoint3& point, bool& mobile) = 0;
    // The screen pixel of the point; true when it lies inside the world viewport.
    virtual bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) = 0;
    // Forgets the mobile's cached overhead point.
    virtual void ClearOverheadPoint(uint64_t objectId) = 0;
};

struct AttachedWindowEntry
{
    std::string name;
    int32_t lastX = 0;
    int32_t lastY = 0;
};

// Appends an entry (the same window twice gives two) and places the window at once when the
// object exists. No check that the window exists: the targeting code's overhead windows come
// here directly.
void AttachWorldObjectWindow(uint64_t objectId, const std::string& windowName);
// Removes the first entry of that name; an emptied list is dropped.
void DetachWorldObjectWindow(uint64_t objectId, const std::string& windowName);
// The per-frame placement of every attached window, objects in id order.
void UpdateAttachedWindows();
void ClearAttachedWindows();
// The attachments of an object, in the order of attachment (empty when none).
std::vector<AttachedWindowEntry> GetAttachedWindows(uint64_t objectId);
size_t GetAttachedObjectCount();
} // namespace qm_interface

// The placement asks `GetService<qm_interface::IAttachedWindowWorld>()`: the world objects and the
// world viewer of the program unless a test installed another.
template <> qm_interface::IAttachedWindowWorld& DefaultService<qm_interface::IAttachedWindowWorld>();
