// The scenes of the particle effects: each file under "Data/Effects/" is read once, kept by its
// name, and every caller gets its own copy. Any thread; the cache has its own lock.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstddef>
#include <string>

class NiAVObject;

// A fresh copy of the first top-level object of "Data/Effects/" + name, updated at time 0; null
// when the name is refused or the file cannot be read as a scene (nothing is kept then).
NiPointer<NiAVObject> LoadEffectNif(const std::string& name);

void ClearEffectNifCache();
size_t GetEffectNifCacheSize();
