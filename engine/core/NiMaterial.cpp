// The standard material the renderer starts with.
#include "engine/core/NiMaterial.h"

NiMaterial* NiCreateStandardMaterial()
{
    return new NiMaterial("NiStandardMaterial");
}
