// The four lookup tables that encode the 15 shader attribute types into the fields of a shader
// constant-map entry's flags word, filled at engine start-up.
#pragma once

#include <cstdint>

namespace NiShaderAttributeTables
{
constexpr uint32_t kTypeCount = 15;

// Type and type-byte tables (the type as a whole value; bits 0-7 of the flags word).
void InitAttributeTypeTables();
// Type-of-flags and type-flags tables (reading the type back; bits 8-15 of the flags word).
void InitAttributeFlagTables();
bool AreTypeTablesFilled();
bool AreFlagTablesFilled();

// The table entries; 0 for a type outside 0..14.
uint32_t GetType(uint32_t type);
uint8_t GetTypeByte(uint32_t type);
uint32_t GetTypeOfFlags(uint32_t type);
uint16_t GetTypeFlags(uint32_t type);
} // namespace NiShaderAttributeTables
