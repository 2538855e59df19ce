// Builders of the labelled lines that engine objects give the debug viewer: each returns a new
// C string from NiMalloc, which the owner of the viewer array frees.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>

class NiBound;
class NiColor;
class NiColorA;
class NiMatrix3;
class NiPlane;
class NiPoint3;

char* NiGetViewerHeaderString(const char* label);
char* NiGetViewerString(const char* label, bool value);
char* NiGetViewerCharString(const char* label, char value);
char* NiGetViewerByteString(const char* label, uint8_t value);
char* NiGetViewerUpdateSkipString(int16_t value);
char* NiGetViewerString(const char* label, uint16_t value);
char* NiGetViewerString(const char* label, int32_t value);
char* NiGetViewerString(const char* label, uint32_t value);
char* NiGetViewerString(const char* label, long value);
char* NiGetViewerString(const char* label, unsigned long value);
char* NiGetViewerString(const char* label, float value);
char* NiGetViewerString(const char* label, double value);
char* NiGetViewerString(const char* label, const void* value);
// "%s = %s", or "%s = NULL" for a null value.
char* NiGetViewerString(const char* label, const char* value);
char* NiGetViewerString(const char* label, const NiBound& value);
char* NiGetViewerString(const char* label, const NiPoint3& value);
char* NiGetViewerString(const char* label, const NiMatrix3& value);
char* NiGetViewerString(const char* label, const NiColor& value);
char* NiGetViewerString(const char* label, const NiColorA& value);
// The label only sizes the line; it is not printed.
char* NiGetViewerString(const char* label, const NiPlane& value);

// Appends a built line to the array; a line that cannot be stored is freed. Null is ignored.
void NiAddViewerString(NiViewerStringsArray* strings, char* line);
