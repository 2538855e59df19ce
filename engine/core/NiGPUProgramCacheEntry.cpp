// One program of a GPU program cache with its resource descriptors.
#include "engine/core/NiGPUProgramCacheEntry.h"

NiGPUProgramCacheEntry::NiGPUProgramCacheEntry() : m_kDescriptors(0, 4) {}

NiGPUProgramCacheEntry::~NiGPUProgramCacheEntry() = default;
