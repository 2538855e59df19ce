// Name look-ups of the constant maps over the engine's shader-constant name tables: predefined
// mapping names with their optional row suffix ("World_3"), the attribute type of each mapping,
// the object mapping names with their register count and type, and the dynamic effect an object
// entry reads (here the projected lists count texture effects only).
#pragma once

#include <cstdint>

class NiDynamicEffect;
class NiDynamicEffectState;

namespace NiD3DShaderConstantNames
{
constexpr uint32_t kMaxPredefinedMapping = 117;
constexpr uint32_t kObjectMappingCount = 30;

// The mapping of a predefined name (case-sensitive, first match), with the row count of a "_N"
// suffix; rows is left unchanged without one. False for an unknown name or one of 260 characters
// or more.
bool LookupPredefined(const char* name, uint32_t& mapping, uint32_t& rows);
// The attribute type of a predefined mapping for a row count; 0 outside 1-117.
uint32_t GetPredefinedType(uint32_t mapping, uint32_t rows);

struct ObjectRow
{
    // The engine table's shared name: valid while the engine runs.
    const char* name;
    uint32_t registers;
    uint32_t type;
};
// False for an unknown name; the match is exact.
bool LookupObject(const char* name, uint32_t& mapping);
// Row 0 for a number out of range.
ObjectRow GetObjectRow(uint32_t mapping);

// The index-th switched-on effect of an object type: 1 any light, 2-4 lights of that effect type
// (or of the shadow-casting type three above when too few), 5-7 lights of exactly that type,
// 8 the environment map, 9 the projected shadows, 10 the projected lights, 11 the fog map.
NiDynamicEffect* FindEffect(const NiDynamicEffectState* state, uint32_t objectType, uint32_t index);
} // namespace NiD3DShaderConstantNames
