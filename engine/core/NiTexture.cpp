// Texture base type record.
#include "engine/core/NiTexture.h"

NiImplementRTTI(NiTexture, NiObjectNET);
