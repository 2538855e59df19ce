// What the gump manager's dialogs share to publish under WindowData and to raise their events:
// script-variable paths by dotted name on the script-variable host, readers of the bound
// variables the UI writes back, and the application's and the interface's event delivery.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstdint>
#include <vector>

namespace qm_gumps
{
// False (the path unusable) without a script-variable host.
bool GumpVariablePath(const char* dottedName, LuaVariablePath& path);

// Set-or-bind by dotted name.
void SetGumpInt(const char* dottedName, int32_t value);
void SetGumpNumberTable(const char* dottedName, const std::vector<double>& values);
void RemoveGumpVariable(const char* dottedName);
// A boolean member below a table's path.
void SetGumpMemberBoolean(LuaVariablePath& path, const char* member, bool value);

// Readers of bound variables of the expected kind; false (the output untouched) otherwise.
bool ReadGumpNumber(const char* dottedName, double& value);
bool ReadGumpBoolean(const char* dottedName, bool& value);
bool ReadGumpNumberTable(const char* dottedName, std::vector<double>& values);
// A number truncated toward zero to 32 bits; 0 when missing.
int32_t ReadGumpInt(const char* dottedName);

// The low 32 bits of a script number truncated toward zero (ids above 2^31 come from the scripts
// as unsigned numbers); NaN and numbers beyond 64 bits are 0.
uint32_t GumpNumberBits(double value);

// At once through the application's event processor.
void DispatchGumpEvent(uint32_t eventId);
// At the interface's next update.
void QueueGumpEvent(uint32_t eventId);
} // namespace qm_gumps
