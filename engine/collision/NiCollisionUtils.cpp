// The ray against a world bounding sphere, without a square root.
#include "engine/collision/NiCollisionUtils.h"

#include "engine/core/NiAVObject.h"

bool RayHitsWorldBound(const NiPoint3& start, const NiPoint3& direction, const NiAVObject& object)
{
    const NiBound& bound = object.GetWorldBound();
    const NiPoint3 offset = start - bound.GetCenter();
    const float radius = bound.GetRadius();
    const float c = offset * offset - radius * radius;
    if (c <= 0.0f)
    {
        return true;
    }
    const float b = direction * offset;
    if (b >= 0.0f)
    {
        return false;
    }
    return b * b >= (direction * direction) * c;
}
