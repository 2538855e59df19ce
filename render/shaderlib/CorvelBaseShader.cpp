// The studio base shader's initialisation and switches.
#include "render/shaderlib/CorvelBaseShader.h"

#include "engine/dx9/NiDX9Renderer.h"

NiImplementRTTI(CorvelBaseShader, NiD3DDefaultShader);

bool CorvelBaseShader::ms_bShadersEnabled = true;
bool CorvelBaseShader::ms_bCurrentGeometrySkinned = false;

CorvelBaseShader::CorvelBaseShader() = default;

CorvelBaseShader::~CorvelBaseShader() = default;

bool CorvelBaseShader::Initialize()
{
    NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer();
    if (renderer == nullptr)
    {
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    return true;
}

CachedShaderState* CorvelBaseShader::CreateCachedState(NiDX9Renderer*, NiGeometry*, CachedShaderState**)
{
    return nullptr;
}
