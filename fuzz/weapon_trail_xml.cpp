// Any bytes read as a weapon-trail file give a definition, never a crash.
#include "effects/framework/WeaponTrailDefinition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WeaponTrailDefinition definition;
    definition.Parse(reinterpret_cast<const char*>(data), size);
    return 0;
}
