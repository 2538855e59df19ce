// What the object handles ask of the world: the objects a filter kind collects from the object
// manager, in its order, and where a world point lies on the screen. The program's world answers
// unless a test installs another (ServiceSlot).
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <memory>
#include <vector>

class IQMObject;

namespace qm_gumps
{
// objectHandleFilter: 1 corpses, 2 non-player mobiles, 3 vendors, 4 mobiles, any other kind the
// dynamic objects.
class IGumpObjectHandleWorld
{
public:
    virtual ~IGumpObjectHandleWorld() = default;
    virtual void CollectObjects(uint32_t filterKind, std::vector<std::shared_ptr<IQMObject>>& objects) = 0;
    // True when the point lies inside the world viewport.
    virtual bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) = 0;
};
} // namespace qm_gumps

template <> qm_gumps::IGumpObjectHandleWorld& DefaultService<qm_gumps::IGumpObjectHandleWorld>();
