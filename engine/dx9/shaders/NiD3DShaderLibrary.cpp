// The base of the renderer's shader libraries and the description it offers to tools.
#include "engine/dx9/shaders/NiD3DShaderLibrary.h"

#include "engine/core/NiShaderLibraryInfo.h"

NiD3DShaderLibrary::NiD3DShaderLibrary(const char* name) : NiShaderLibrary(name) {}

NiD3DShaderLibrary::~NiD3DShaderLibrary()
{
    m_spLibraryDesc = nullptr;
    m_uiReserved = 0;
}

NiShaderLibraryInfo* NiD3DShaderLibrary::GetShaderLibraryDesc()
{
    return m_spLibraryDesc;
}

void NiD3DShaderLibrary::SetShaderLibraryDesc(NiShaderLibraryInfo* desc)
{
    if (desc != m_spLibraryDesc)
    {
        m_spLibraryDesc = desc;
    }
}
