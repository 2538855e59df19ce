// The lit part of a cached generic shader state: refreshes the light constants of the state's
// register copies before each replay and says whether the geometry may be replayed this frame.
// The cached generic state owns it and deletes it through this base.
#pragma once

class NiDX9Renderer;
class NiGeometry;

class CachedLightingShaderState
{
public:
    CachedLightingShaderState() = default;
    // Virtual: every state is deleted through this base by its owner.
    virtual ~CachedLightingShaderState() = default;
    CachedLightingShaderState(const CachedLightingShaderState&) = delete;
    CachedLightingShaderState& operator=(const CachedLightingShaderState&) = delete;

    // False: the geometry is not drawn from its cached state this frame. The base writes nothing.
    virtual bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
};
