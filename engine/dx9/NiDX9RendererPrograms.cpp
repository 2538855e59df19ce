// The renderer's side of releasing program device objects.
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"

void NiDX9Renderer::ReleaseVertexShader(NiD3DVertexShader* program)
{
    if (program == nullptr)
    {
        return;
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->ClearVertexShader(program->GetShaderHandle());
    }
    program->SetShaderHandle(nullptr);
}

void NiDX9Renderer::ReleasePixelShader(NiD3DPixelShader* program)
{
    if (program == nullptr)
    {
        return;
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->ClearPixelShader(program->GetShaderHandle());
    }
    program->SetShaderHandle(nullptr);
}
