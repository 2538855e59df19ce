// The root of the cached lighting states.
#include "render/lighting_states/CachedLightingShaderState.h"

bool CachedLightingShaderState::Update(NiDX9Renderer*, NiGeometry*)
{
    return true;
}
