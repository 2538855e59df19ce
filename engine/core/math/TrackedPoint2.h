// A two-float value (a 2-D offset or scale of a shader parameter or an animation) paired with a
// changed flag, so that its owner notices a change before it next applies the value. Only Set
// raises the flag; lowering it is the owner's business.
#pragma once

struct TrackedPoint2
{
    float x = 0.0f;
    float y = 0.0f;
    bool changed = false;

    // Stores the new value bit for bit and raises the flag when it differs from the stored one
    // (a NaN always differs; +0.0 and -0.0 do not). A raised flag stays raised.
    void Set(float newX, float newY);
};
