// The Direct3D side of the engine's 2-D and depth/stencil buffers: one class per kind of surface
// (texture level, caller's surface, the device's own back and depth buffers, additional swap
// chains and depth buffers), binding as render or depth target through a cache of the current
// targets, presenting, and releasing and re-acquiring surfaces around a device reset.
#pragma once

#include "engine/core/Ni2DBuffer.h"
#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiRTTI.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>

class NiDepthStencilBuffer;
class NiPixelFormat;

namespace plat::d3d9
{
class BaseTexture;
class CubeTexture;
class Device;
class Surface;
class SwapChain;
class Texture;
} // namespace plat::d3d9

class NiDX92DBufferData : public Ni2DBuffer::RendererData
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    bool IsKindOf(const NiRTTI* rtti) const;

    ~NiDX92DBufferData() override;

    virtual bool CanDisplayFrame() { return false; }
    virtual bool DisplayFrame() { return false; }
    virtual bool Shutdown();
    virtual bool Recreate(plat::d3d9::Device* device);
    virtual bool SetRenderTarget(plat::d3d9::Device* device, uint32_t index);
    virtual bool SetDepthTarget(plat::d3d9::Device* device);
    virtual void ReleaseReferences();

    plat::d3d9::Surface* GetSurface() const { return m_pkSurface; }

    // Multisample value: sample count in the high byte (1 none, 2-16, 255 non-maskable), quality
    // level in the low byte.
    static uint16_t EncodeMultisample(plat::d3d9::MultiSampleType type, uint32_t quality);
    static void DecodeMultisample(uint32_t value, plat::d3d9::MultiSampleType& type, uint32_t& quality);

    // The cache of the surfaces last bound as render targets 0-3 and as depth/stencil target; it
    // holds no references and only saves device calls.
    static plat::d3d9::Surface* GetCurrentRenderTarget(uint32_t index);
    static void ClearCurrentRenderTarget(uint32_t index);
    static plat::d3d9::Surface* GetCurrentDepthTarget();
    static void ClearCurrentDepthTarget();
    static void ClearTargetCache();
    // Filled from the renderer by the first implicit back-buffer data.
    static uint32_t GetRenderTargetLimit();
    static bool GetIndependentBitDepths();

protected:
    NiDX92DBufferData();

    // Pixel format and multisample value from the surface's description; false when the
    // description cannot be read.
    bool ReadSurfaceDescription(plat::d3d9::SurfaceDesc* desc = nullptr);
    // Attaches the data to the buffer at the address, or makes a buffer of that size there.
    void AttachToBuffer(Ni2DBuffer*& buffer, uint32_t width, uint32_t height, bool depthStencil);
    void ReleaseSurface();

    static void SetCurrentRenderTarget(uint32_t index, plat::d3d9::Surface* surface);
    static void SetCurrentDepthTarget(plat::d3d9::Surface* surface);
    static void SetRenderTargetLimit(uint32_t limit, bool independentBitDepths);

    plat::d3d9::Surface* m_pkSurface = nullptr;
    std::unique_ptr<NiPixelFormat> m_spOwnedFormat;
};

// Level 0 of a 2-D texture or of one face of a cube texture.
class NiDX9TextureBufferData : public NiDX92DBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    ~NiDX9TextureBufferData() override;
    static NiDX9TextureBufferData* Create(plat::d3d9::Texture* texture, Ni2DBuffer*& buffer);
    static NiDX9TextureBufferData* CreateCubeFace(plat::d3d9::CubeTexture* texture,
                                                  plat::d3d9::CubeMapFace face, Ni2DBuffer*& buffer);
    void ReleaseReferences() override;
    plat::d3d9::BaseTexture* GetTexture() const { return m_pkTexture; }

private:
    plat::d3d9::BaseTexture* m_pkTexture = nullptr;
};

// A colour surface the caller made; the data takes over the caller's reference.
class NiDX9Direct3DBufferData : public NiDX92DBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static NiDX9Direct3DBufferData* Create(plat::d3d9::Surface* surface, Ni2DBuffer*& buffer);
};

class NiDX9DepthStencilBufferData : public NiDX92DBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    ~NiDX9DepthStencilBufferData() override;
    bool SetDepthTarget(plat::d3d9::Device* device) override;

    // Whether the data's format has depth (or stencil) bits and the data holds a surface.
    static bool HasValidDepthBuffer(const NiDX9DepthStencilBufferData* data);
    static bool HasValidStencilBuffer(const NiDX9DepthStencilBufferData* data);
    // Unbinds the cached depth/stencil target; false only when the device refuses.
    static bool ClearDepthTarget(plat::d3d9::Device* device);

protected:
    NiDX9DepthStencilBufferData() = default;
};

// The device's own depth/stencil surface.
class NiDX9ImplicitDepthStencilBufferData : public NiDX9DepthStencilBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static NiDX9ImplicitDepthStencilBufferData* Create(plat::d3d9::Device* device, Ni2DBuffer*& buffer);
    bool Recreate(plat::d3d9::Device* device) override;
};

// A depth/stencil surface the caller made.
class NiDX9Direct3DDepthStencilBufferData : public NiDX9DepthStencilBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static NiDX9Direct3DDepthStencilBufferData* Create(plat::d3d9::Surface* surface, Ni2DBuffer*& buffer);
};

// A depth/stencil surface the renderer made for an engine depth/stencil buffer; every one is in a
// registry so that a device reset can release and remake them all.
class NiDX9AdditionalDepthStencilBufferData : public NiDX9DepthStencilBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    ~NiDX9AdditionalDepthStencilBufferData() override;
    // The buffer at the address must exist: its size is the surface's.
    static NiDX9AdditionalDepthStencilBufferData* Create(const NiPixelFormat* format,
                                                         plat::d3d9::Device* device, Ni2DBuffer*& buffer,
                                                         uint32_t multisample);
    bool Recreate(plat::d3d9::Device* device) override;

    static void ShutdownAll();
    static void RecreateAll(plat::d3d9::Device* device);
    static uint32_t GetRegisteredCount();

private:
    NiDX9AdditionalDepthStencilBufferData();
    bool CreateSurface(plat::d3d9::Device* device);

    plat::d3d9::Format m_eD3DFormat = plat::d3d9::FMT_UNKNOWN;
};

// Base of the buffers that can be presented.
class NiDX9OnscreenBufferData : public NiDX92DBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    bool CanDisplayFrame() override { return true; }
    const plat::d3d9::PresentParameters& GetPresentParams() const { return m_kPresentParams; }
    plat::d3d9::PresentParameters& GetPresentParams() { return m_kPresentParams; }

protected:
    NiDX9OnscreenBufferData() = default;

    plat::d3d9::PresentParameters m_kPresentParams;
};

// Back buffer 0 of the device's own swap chain.
class NiDX9ImplicitBufferData : public NiDX9OnscreenBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    ~NiDX9ImplicitBufferData() override;
    static NiDX9ImplicitBufferData*
    Create(plat::d3d9::Device* device, const plat::d3d9::PresentParameters& parameters, Ni2DBuffer*& buffer);
    bool DisplayFrame() override;
    bool Recreate(plat::d3d9::Device* device) override;
    void ReleaseReferences() override;

private:
    plat::d3d9::Device* m_pkDevice = nullptr;
};

// Back buffer 0 of an additional swap chain (a window of its own).
class NiDX9SwapChainBufferData : public NiDX9OnscreenBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    ~NiDX9SwapChainBufferData() override;
    static NiDX9SwapChainBufferData*
    Create(plat::d3d9::Device* device, const plat::d3d9::PresentParameters& parameters, Ni2DBuffer*& buffer);
    bool DisplayFrame() override;
    bool Recreate(plat::d3d9::Device* device) override;
    void ReleaseReferences() override;
    plat::d3d9::SwapChain* GetSwapChain() const { return m_pkSwapChain; }

private:
    plat::d3d9::SwapChain* m_pkSwapChain = nullptr;
};

// A depth/stencil surface made to match an additional swap chain.
class NiDX9SwapChainDepthStencilBufferData : public NiDX9DepthStencilBufferData
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static NiDX9SwapChainDepthStencilBufferData*
    Create(plat::d3d9::Device* device, NiDX9SwapChainBufferData* swapChainData, Ni2DBuffer*& buffer);
    bool Recreate(plat::d3d9::Device* device) override;

private:
    bool CreateSurface(plat::d3d9::Device* device);

    NiDX9SwapChainBufferData* m_pkSwapChainData = nullptr;
};
