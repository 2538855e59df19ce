// The shader attribute type tables.
#include "engine/core/NiShaderAttributeTables.h"

namespace
{
using namespace NiShaderAttributeTables;

uint32_t s_types[kTypeCount] = {};
uint8_t s_typeBytes[kTypeCount] = {};
uint32_t s_typesOfFlags[kTypeCount] = {};
uint16_t s_typeFlags[kTypeCount] = {};
bool s_typesFilled = false;
bool s_flagsFilled = false;
} // namespace

void NiShaderAttributeTables::InitAttributeTypeTables()
{
    for (uint32_t i = 0; i < kTypeCount; ++i)
    {
        s_types[i] = i;
        s_typeBytes[i] = static_cast<uint8_t>(i);
    }
    s_typesFilled = true;
}

void NiShaderAttributeTables::InitAttributeFlagTables()
{
    for (uint32_t i = 0; i < kTypeCount; ++i)
    {
        s_typesOfFlags[i] = i;
        s_typeFlags[i] = static_cast<uint16_t>(i * 256);
    }
    s_flagsFilled = true;
}

bool NiShaderAttributeTables::AreTypeTablesFilled()
{
    return s_typesFilled;
}

bool NiShaderAttributeTables::AreFlagTablesFilled()
{
    return s_flagsFilled;
}

uint32_t NiShaderAttributeTables::GetType(uint32_t type)
{
    return type < kTypeCount ? s_types[type] : 0;
}

uint8_t NiShaderAttributeTables::GetTypeByte(uint32_t type)
{
    return type < kTypeCount ? s_typeBytes[type] : 0;
}

uint32_t NiShaderAttributeTables::GetTypeOfFlags(uint32_t type)
{
    return type < kTypeCount ? s_typesOfFlags[type] : 0;
}

uint16_t NiShaderAttributeTables::GetTypeFlags(uint32_t type)
{
    return type < kTypeCount ? s_typeFlags[type] : 0;
}
