// The Corvel base shader's initialisation and switches.
#include "render/shaderlib/CorvelBaseShader.h"

#include "engine/dx9/NiDX9Renderer.h"

NiImplementRTTI(CorvelBaseShader, NiD3DDefaultShader);

bool CorvelBaseShader::ms_bShadersEnabled = true;
bool CorvelBaseShader::ms_bCurrentGeometrySkinned = false;

CorvelBaseShader::CorvelBaseShader() = default;

CorvelBaseShader::~CorvelBaseShader() = default;

bool CorvelBaseShader::Initialize()
{
    // Bound to the current renderer only: none of the default shader's device set-up.
    return NiD3DShaderInterface::Initialize();
}

CachedShaderState* CorvelBaseShader::CreateCachedState(NiDX9Renderer*, NiGeometry*, CachedShaderState**)
{
    return nullptr;
}
