// The Direct3D 9 substitute's interfaces: the adapter object, the device, and the surfaces,
// textures, buffers, declarations, shaders and swap chains the device makes. Objects are
// reference-counted the COM way (a new object is held once by its creator; Release frees it).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <atomic>
#include <cstdint>

namespace plat::d3d9
{

class Unknown
{
public:
    Unknown() = default;
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    uint32_t AddRef() { return ++m_refCount; }
    uint32_t Release()
    {
        const uint32_t count = --m_refCount;
        if (count == 0)
        {
            delete this;
        }
        return count;
    }
    uint32_t GetRefCount() const { return m_refCount; }

protected:
    virtual ~Unknown() = default;

private:
    std::atomic<uint32_t> m_refCount{1};
};

class Surface : public Unknown
{
public:
    virtual Result GetDesc(SurfaceDesc& desc) const = 0;
    virtual Result LockRect(LockedRect& locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;
};

class BaseTexture : public Unknown
{
public:
    virtual ResourceType GetType() const = 0;
    virtual uint32_t GetLevelCount() const = 0;
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc& desc) const = 0;
};

class Texture : public BaseTexture
{
public:
    // The returned surface carries a reference for the caller.
    virtual Result GetSurfaceLevel(uint32_t level, Surface** surface) = 0;
    virtual Result LockRect(uint32_t level, LockedRect& locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
};

class CubeTexture : public BaseTexture
{
public:
    virtual Result GetCubeMapSurface(CubeMapFace face, uint32_t level, Surface** surface) = 0;
    virtual Result LockRect(CubeMapFace face, uint32_t level, LockedRect& locked, const Rect* rect,
                            uint32_t flags) = 0;
    virtual Result UnlockRect(CubeMapFace face, uint32_t level) = 0;
};

// One mip level of a volume texture.
class Volume : public Unknown
{
public:
    virtual Result GetDesc(VolumeDesc& desc) const = 0;
    virtual Result LockBox(LockedBox& locked, const Box* box, uint32_t flags) = 0;
    virtual Result UnlockBox() = 0;
};

class VolumeTexture : public BaseTexture
{
public:
    // The base form answers a level's width, height and format as a surface description.
    using BaseTexture::GetLevelDesc;
    virtual Result GetLevelDesc(uint32_t level, VolumeDesc& desc) const = 0;
    // The returned volume carries a reference for the caller.
    virtual Result GetVolumeLevel(uint32_t level, Volume** volume) = 0;
    virtual Result LockBox(uint32_t level, LockedBox& locked, const Box* box, uint32_t flags) = 0;
    virtual Result UnlockBox(uint32_t level) = 0;
};

class VertexBuffer : public Unknown
{
public:
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual Result GetDesc(BufferDesc& desc) const = 0;
};

class IndexBuffer : public Unknown
{
public:
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual Result GetDesc(BufferDesc& desc) const = 0;
};

class VertexDeclaration : public Unknown
{
public:
    // Copies the elements up to and including the end mark; answers the element count with it.
    virtual uint32_t GetElements(VertexElement* elements, uint32_t capacity) const = 0;
};

class VertexShader : public Unknown
{
public:
    virtual uint32_t GetFunctionSize() const = 0;
};

class PixelShader : public Unknown
{
public:
    virtual uint32_t GetFunctionSize() const = 0;
};

class SwapChain : public Unknown
{
public:
    virtual Result Present(const Rect* source, const Rect* destination, void* window, uint32_t flags) = 0;
    virtual Result GetBackBuffer(uint32_t index, Surface** surface) = 0;
    virtual Result GetPresentParameters(PresentParameters& parameters) const = 0;
};

class Device : public Unknown
{
public:
    // Life cycle.
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset(PresentParameters& parameters) = 0;
    virtual Result GetDeviceCaps(Caps& caps) const = 0;
    virtual Result SetSoftwareVertexProcessing(bool software) = 0;

    // Frame.
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Present(const Rect* source, const Rect* destination, void* window) = 0;
    virtual Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                         uint32_t stencil) = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;
    virtual Result GetViewport(Viewport& viewport) const = 0;
    // The rectangle that drawing and clears are cut to while RS_SCISSORTESTENABLE is on;
    // the whole render target after creation and after a reset.
    virtual Result SetScissorRect(const Rect& rect) = 0;
    virtual Result GetScissorRect(Rect& rect) const = 0;
    // User clip plane i (a, b, c, d: points with ax + by + cz + dw < 0 are cut while bit i of
    // RS_CLIPPLANEENABLE is on), in world space for the fixed-function pipeline and in clip space
    // for vertex programs; i below the caps' maxUserClipPlanes.
    virtual Result SetClipPlane(uint32_t index, const float* plane) = 0;
    virtual Result GetClipPlane(uint32_t index, float* plane) const = 0;
    virtual Result SetTransform(uint32_t state, const Matrix& matrix) = 0;
    virtual Result GetTransform(uint32_t state, Matrix& matrix) const = 0;

    // Targets.
    virtual Result SetRenderTarget(uint32_t index, Surface* surface) = 0;
    virtual Result GetRenderTarget(uint32_t index, Surface** surface) = 0;
    virtual Result SetDepthStencilSurface(Surface* surface) = 0;
    virtual Result GetDepthStencilSurface(Surface** surface) = 0;
    virtual Result CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain) = 0;
    virtual Result GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface) = 0;
    virtual Result CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                      MultiSampleType multiSample, uint32_t quality, bool lockable,
                                      Surface** surface) = 0;
    virtual Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                             MultiSampleType multiSample, uint32_t quality, bool discard,
                                             Surface** surface) = 0;
    virtual Result StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                               const Rect* destinationRect, TextureFilter filter) = 0;

    // Resources.
    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 Format format, Pool pool, Texture** texture) = 0;
    virtual Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                     CubeTexture** texture) = 0;
    virtual Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                       uint32_t usage, Format format, Pool pool, VolumeTexture** texture) = 0;
    virtual Result UpdateTexture(BaseTexture* source, BaseTexture* destination) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                      VertexBuffer** buffer) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** buffer) = 0;
    virtual Result CreateVertexDeclaration(const VertexElement* elements,
                                           VertexDeclaration** declaration) = 0;
    virtual Result CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader) = 0;
    virtual Result CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader) = 0;

    // Binding and states.
    virtual Result SetTexture(uint32_t stage, BaseTexture* texture) = 0;
    virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                   uint32_t stride) = 0;
    virtual Result SetIndices(IndexBuffer* buffer) = 0;
    virtual Result SetFVF(uint32_t fvf) = 0;
    virtual Result SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result SetVertexShader(VertexShader* shader) = 0;
    virtual Result SetPixelShader(PixelShader* shader) = 0;
    virtual Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) = 0;
    virtual Result SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual Result GetRenderState(uint32_t state, uint32_t& value) const = 0;
    virtual Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
    virtual Result SetLight(uint32_t index, const Light& light) = 0;
    virtual Result LightEnable(uint32_t index, bool enable) = 0;
    virtual Result SetMaterial(const Material& material) = 0;

    // Draws.
    virtual Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t vertexCount, uint32_t startIndex,
                                        uint32_t primitiveCount) = 0;
    virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
};

// The adapter object: enumeration, format checks and device creation.
class Direct3D : public Unknown
{
public:
    virtual uint32_t GetAdapterCount() const = 0;
    virtual Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                        AdapterIdentifier& identifier) const = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const = 0;
    virtual Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode,
                                    DisplayMode& displayMode) const = 0;
    virtual Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) const = 0;
    virtual Result CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                                   Format backBufferFormat, bool windowed) const = 0;
    virtual Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                                     ResourceType resourceType, Format format) const = 0;
    virtual Result CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed,
                                              MultiSampleType multiSample, uint32_t* qualityLevels) const = 0;
    virtual Result CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                          Format renderTargetFormat, Format depthStencilFormat) const = 0;
    virtual Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps& caps) const = 0;
    virtual Result CreateDevice(uint32_t adapter, DeviceType type, void* focusWindow, uint32_t behaviourFlags,
                                PresentParameters& parameters, Device** device) = 0;
    // The dedicated video memory of an adapter, for the system report; false (and 0) when its
    // driver does not say, as an adapter object that does not know answers.
    virtual bool GetAdapterVideoMemory(uint32_t, uint64_t& bytes) const
    {
        bytes = 0;
        return false;
    }
};

} // namespace plat::d3d9
