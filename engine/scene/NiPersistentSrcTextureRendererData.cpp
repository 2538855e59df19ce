// Type record of persistent texture data.
#include "engine/scene/NiPersistentSrcTextureRendererData.h"

NiImplementRTTI(NiPersistentSrcTextureRendererData, NiObject);
