// Binds a shader to the Direct3D 9 renderer, and binds the whole shader system (passes, stages,
// state groups and programs) to a renderer.
#pragma once

#include "engine/core/NiRTTI.h"
#include "engine/core/NiShader.h"

class NiDX9Renderer;
class NiDX9RenderState;
namespace plat::d3d9
{
class Device;
}

class NiD3DShaderInterface : public NiShader
{
    NiDeclareRTTI;

public:
    NiD3DShaderInterface() = default;
    ~NiD3DShaderInterface() override;

    // The shader as a renderer shader, or null: by the engine's type records, which every draw
    // asks and which cost less than the language's cast through the shaders' deep hierarchy.
    static NiD3DShaderInterface* FromShader(NiShader* shader)
    {
        return NiRTTICast<NiD3DShaderInterface>(shader);
    }

    bool Initialize() override;

    // Slots 26-37.
    virtual NiShaderDeclaration* GetShaderDecl() const { return nullptr; }
    virtual void SetShaderDecl(NiShaderDeclaration*) {}
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    virtual void DestroyRendererData() {}
    virtual void RecreateRendererData() {}
    virtual bool GetVSPresentAllPasses() const { return false; }
    virtual bool GetVSPresentAnyPass() const { return false; }
    virtual bool GetPSPresentAllPasses() const { return false; }
    virtual bool GetPSPresentAnyPass() const { return false; }
    virtual bool IsDefaultImplementation() const { return m_bIsDefaultImplementation; }
    virtual void SetDefaultImplementation(bool isDefault) { m_bIsDefaultImplementation = isDefault; }

    void SetD3DRenderer(NiDX9Renderer* renderer);
    NiDX9Renderer* GetD3DRenderer() const { return m_pkD3DRenderer; }
    plat::d3d9::Device* GetD3DDevice() const { return m_pkD3DDevice; }
    NiDX9RenderState* GetD3DRenderState() const { return m_pkD3DRenderState; }

    // The shader system's module state: pools (made with the library's static data), the name of
    // the per-geometry constant record and the texture-coordinate callbacks.
    static void CreatePools();
    static void InitStaticNames();
    static void ShutdownStaticData();
    // Binds the passes, stages, state groups and programs to the renderer and resets the
    // render-state manager; null unbinds everything.
    static void SetRenderer(NiDX9Renderer* renderer);
    static void ReleaseRenderer() { SetRenderer(nullptr); }
    static NiDX9Renderer* GetRenderer() { return ms_pkRenderer; }
    static const NiFixedString& GetSCMDataName();

protected:
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkD3DRenderer = nullptr;
    NiDX9RenderState* m_pkD3DRenderState = nullptr;
    bool m_bIsDefaultImplementation = false;

    static NiDX9Renderer* ms_pkRenderer;
};

NiSmartPointer(NiD3DShaderInterface);
