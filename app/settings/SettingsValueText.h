// How the settings files spell their values: booleans of two kinds, integers read as the C runtime
// reads them into a 32-bit long, floats and whole numbers. Always in the "C" locale.
#pragma once

#include <cstdint>

// False for "false" in any letter case or exactly "0"; true for any other text.
bool ParseBoolAttribute(const char* text);
// ParseBoolText ("true", "yes", "1" / "false", "no", "0") is the XML value helper of
// files/assets/XmlValues.h.
// Leading digits as strtol reads them into a 32-bit long (clamped); 0 when there are none.
int32_t ParseLongText(const char* text);
// As strtoul into a 32-bit unsigned long: a '-' negates modulo 2^32, overflow gives all bits set.
uint32_t ParseULongText(const char* text, int base);
// As atof, except that a result that is not a number gives 0.
double ParseFloatText(const char* text);
// The whole text is one finite number; false (value untouched) otherwise.
bool ParseFullNumber(const char* text, double& value);
// The whole text is decimal digits with a value up to limit; false (value untouched) otherwise.
bool ParseFullIndex(const char* text, uint32_t limit, uint32_t& value);
