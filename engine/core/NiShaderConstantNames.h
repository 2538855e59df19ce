// The shader-constant vocabulary: the predefined mappings (values the renderer computes for every
// geometry) and the object mappings (values of a scene effect), each name to its number and back,
// their HLSL types, which object types an object mapping applies to, and the effect that supplies
// an object constant. Built once at engine start-up, read-only until shutdown.
#pragma once

#include "engine/core/NiFixedString.h"

#include <cstdint>

class NiDynamicEffect;
class NiDynamicEffectState;

class NiShaderConstantNames
{
public:
    static constexpr uint32_t kPredefinedCount = 138;
    static constexpr uint32_t kMaxPredefinedMapping = 117;
    static constexpr uint32_t kObjectCount = 30;
    // Longest name the look-ups take, without its zero byte.
    static constexpr uint32_t kMaxNameLength = 259;

    struct ObjectMappingInfo
    {
        uint32_t m_floats;
        uint32_t m_registers;
        uint32_t m_type;
    };

    // Builds the predefined table, then the object table and its mapping information.
    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();
    static uint32_t GetPredefinedCount();
    static uint32_t GetObjectCount();

    // A name ending in "_" and one digit: the text before the "_" and the digit as the row count.
    // Any other name is copied whole and the row count is left as it was. `baseName` holds
    // kMaxNameLength + 1 characters; a longer name is refused (false).
    static bool SplitRowSuffix(const char* name, char* baseName, uint32_t& rows);
    // The number of the first entry named like the base name; the row count as SplitRowSuffix.
    static bool LookupPredefined(const char* name, uint32_t& mapping, uint32_t& rows);
    // The first name of the number.
    static bool GetPredefinedName(uint32_t mapping, NiFixedString& name);
    // HLSL type number: 8 (three-register matrix) or 9 for the transforms by row count, fixed
    // types for the rest, 0 outside 1-117.
    static uint32_t GetPredefinedType(uint32_t mapping, uint32_t rows);
    // Looked up with a row count of 4; 0 for an unknown name and for "Invalid".
    static uint32_t GetPredefinedTypeByName(const char* name);

    static bool LookupObject(const char* name, uint32_t& mapping);
    static bool GetObjectName(uint32_t mapping, NiFixedString& name);
    // Null for a number without an entry.
    static const ObjectMappingInfo* GetObjectMappingInfo(uint32_t mapping);
    static bool IsObjectTypeValid(uint32_t mapping, uint32_t objectType);

    // The index-th switched-on effect of an object type: 1 any light; 2-4 lights of that effect
    // type, or when there are too few, counted anew among those of the effect type three higher;
    // 5-7 lights of exactly that effect type; 8 the environment map; 9 the projected shadows;
    // 10 the projected lights; 11 the fog map. Null otherwise.
    static NiDynamicEffect* FindEffect(const NiDynamicEffectState* state, uint32_t objectType,
                                       uint32_t index);
};
