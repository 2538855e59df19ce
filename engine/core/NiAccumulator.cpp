// The accumulator base's type record.
#include "engine/core/NiAccumulator.h"

NiImplementRTTI(NiAccumulator, NiObject);
