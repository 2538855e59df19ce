// Conversion of attribute texts in UI template files, shared by every template reader: whole
// numbers, reals and booleans, always in the "C" locale.
#pragma once

#include <cstdint>

namespace CorvUi
{
// Base 10: leading white space and one sign, then digits up to the first other character; no
// digits give 0; values beyond the 32-bit range give the nearest limit ("12abc" is 12).
int32_t ParseInteger(const char* text);
// A decimal real (sign, digits, decimal point, exponent) up to the first character that does
// not fit; nothing readable gives 0. Hexadecimal and "inf"/"nan" spellings are not numbers here.
float ParseReal(const char* text);
// True exactly for "true" in any letter case ("1" and "yes" are false).
bool ParseBool(const char* text);
} // namespace CorvUi
