// The renderer binding of shader declarations.
#include "engine/dx9/resources/NiD3DVertexDeclarationBase.h"

#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/D3D9Interfaces.h"

NiImplementRTTI(NiD3DVertexDeclarationBase, NiShaderDeclaration);

NiD3DVertexDeclarationBase::~NiD3DVertexDeclarationBase()
{
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
        m_pkDevice = nullptr;
    }
}

void NiD3DVertexDeclarationBase::SetRenderer(NiDX9Renderer* renderer)
{
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
        m_pkDevice = nullptr;
    }
    m_pkRenderer = renderer;
    m_pkVBManager = renderer != nullptr ? renderer->GetVBManager() : nullptr;
    m_pkDevice = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->AddRef();
    }
}
