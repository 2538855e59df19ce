// Type record of skin instances.
#include "engine/core/NiSkinInstance.h"

NiImplementRTTI(NiSkinInstance, NiObject);
