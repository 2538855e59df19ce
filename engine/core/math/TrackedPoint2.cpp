// The tracked two-float value's store.
#include "engine/core/math/TrackedPoint2.h"

void TrackedPoint2::Set(float newX, float newY)
{
    // Float comparison on purpose: a NaN is never equal, the two zeros are.
    if (!changed)
        changed = !(x == newX) || !(y == newY);
    x = newX;
    y = newY;
}
