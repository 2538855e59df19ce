// Base of the renderer's shader libraries: a named source of shaders for one renderer, with the
// description it offers to tools.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiShaderLibrary.h"

class NiDX9Renderer;
class NiShaderLibraryInfo;

class NiD3DShaderLibrary : public NiShaderLibrary
{
public:
    explicit NiD3DShaderLibrary(const char* name);
    ~NiD3DShaderLibrary() override;

    NiShaderLibraryInfo* GetShaderLibraryDesc() override;
    // The same description changes nothing; another replaces (and releases) the held one.
    void SetShaderLibraryDesc(NiShaderLibraryInfo* desc) override;
    virtual void SetRenderer(NiDX9Renderer* renderer) { m_pkRenderer = renderer; }
    NiDX9Renderer* GetRenderer() const { return m_pkRenderer; }

protected:
    NiDX9Renderer* m_pkRenderer = nullptr;
    uint32_t m_uiReserved = 0;
    NiPointer<NiShaderLibraryInfo> m_spLibraryDesc;
};

NiSmartPointer(NiD3DShaderLibrary);
