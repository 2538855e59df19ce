// What the modifiers and colliders placed by a scene object share: comparing, naming and cloning
// the object, and its transform into the particle system's space.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/math/NiTransform.h"
#include "engine/particles/NiParticleSystem.h"

namespace psysref
{
// Both absent, or both present and equal.
template <class T> bool SameObject(T* a, T* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return a->IsEqual(b);
}

inline const char* NameOrNone(NiAVObject* object)
{
    return object != nullptr ? static_cast<const char*>(object->GetName()) : "None";
}

// The clone the process made of `source`, or `source` itself when it made none.
template <class T> T* CloneOrSame(const NiCloningProcess& cloning, T* source)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    NiObject* clone = cloning.FindClone(source);
    return clone != nullptr ? static_cast<T*>(clone) : source;
}

// Identity when there is no system or no object.
inline NiTransform ObjectToSystem(NiParticleSystem* system, NiAVObject* object)
{
    return NiParticleSystem::ComputeObjectToSystemTransform(system, object);
}
} // namespace psysref
