// Object-level collision helpers shared by picking and the collision queries: the ray test
// against a scene object's world bounding sphere.
#pragma once

class NiAVObject;
class NiPoint3;

// Whether the ray start + t * direction (t >= 0) meets the object's world bound. A start inside
// or on the sphere always meets it.
bool RayHitsWorldBound(const NiPoint3& start, const NiPoint3& direction, const NiAVObject& object);
