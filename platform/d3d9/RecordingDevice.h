// The recording back-end of the Direct3D 9 substitute: an adapter described by a profile and a
// device that keeps CPU copies of its resources, shadows every state and logs every call with its
// arguments, so that the renderer above it can be built and tested without a GPU.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plat::d3d9
{

struct RecordedCall
{
    std::string name;
    // The arguments as text, comma-separated; resources appear as "#<id>" and null as "null".
    std::string arguments;

    std::string ToString() const { return name + "(" + arguments + ")"; }
};

class CallLog
{
public:
    void Add(const char* name, std::string arguments);
    const std::vector<RecordedCall>& GetCalls() const { return m_calls; }
    size_t Count(const std::string& name) const;
    // The names of the calls, in order.
    std::vector<std::string> GetNames() const;
    // The calls of one name, as "name(arguments)" lines.
    std::vector<std::string> Find(const std::string& name) const;
    void Clear() { m_calls.clear(); }

private:
    std::vector<RecordedCall> m_calls;
};

// What the recording adapter reports: identity, modes, capabilities and supported formats.
struct AdapterProfile
{
    AdapterIdentifier identifier;
    DisplayMode desktopMode;
    std::vector<DisplayMode> modes;
    Caps caps;
    std::vector<Format> depthStencilFormats;
    std::vector<Format> textureFormats;
    std::vector<Format> renderTargetFormats;
    std::vector<MultiSampleType> multiSampleTypes;
    // The dedicated video memory the adapter reports; 0 for an adapter that does not say.
    uint64_t videoMemoryBytes = 0;

    // One adapter "Substitute Adapter", shader model 3, X8R8G8B8 and R5G6B5 modes, D24S8, D24X8,
    // D16 and D32 depth formats, no multisampling.
    static AdapterProfile MakeDefault();
};

struct RecordingState;

class RecordingDevice : public Device
{
public:
    RecordingDevice(std::shared_ptr<CallLog> log, const AdapterProfile& profile,
                    const PresentParameters& parameters);

    CallLog& GetLog() { return *m_log; }
    // What TestCooperativeLevel answers next (kOk, kErrorDeviceLost or kErrorDeviceNotReset).
    void SetCooperativeLevel(Result result) { m_cooperativeLevel = result; }
    // Default-pool resources alive besides the implicit back buffer and depth buffer; a reset is
    // refused while any exist, as the real device refuses it.
    uint32_t GetLiveDefaultPoolResources() const;
    bool IsInScene() const { return m_inScene; }
    uint32_t GetPresentCount() const { return m_presentCount; }
    const PresentParameters& GetPresentParameters() const { return m_parameters; }
    uint32_t GetShadowRenderState(uint32_t state) const
    {
        return state < kMaxRenderStates ? m_renderStates[state] : 0;
    }

    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters& parameters) override;
    Result GetDeviceCaps(Caps& caps) const override;
    Result SetSoftwareVertexProcessing(bool software) override;

    Result BeginScene() override;
    Result EndScene() override;
    Result Present(const Rect* source, const Rect* destination, void* window) override;
    Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil) override;
    Result SetViewport(const Viewport& viewport) override;
    Result GetViewport(Viewport& viewport) const override;
    Result SetScissorRect(const Rect& rect) override;
    Result GetScissorRect(Rect& rect) const override;
    Result SetClipPlane(uint32_t index, const float* plane) override;
    Result GetClipPlane(uint32_t index, float* plane) const override;
    Result SetTransform(uint32_t state, const Matrix& matrix) override;
    Result GetTransform(uint32_t state, Matrix& matrix) const override;

    Result SetRenderTarget(uint32_t index, Surface* surface) override;
    Result GetRenderTarget(uint32_t index, Surface** surface) override;
    Result SetDepthStencilSurface(Surface* surface) override;
    Result GetDepthStencilSurface(Surface** surface) override;
    Result CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain) override;
    Result GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface) override;
    Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                              uint32_t quality, bool lockable, Surface** surface) override;
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                     MultiSampleType multiSample, uint32_t quality, bool discard,
                                     Surface** surface) override;
    Result StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                       const Rect* destinationRect, TextureFilter filter) override;

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                         Pool pool, Texture** texture) override;
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             CubeTexture** texture) override;
    Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                               uint32_t usage, Format format, Pool pool, VolumeTexture** texture) override;
    Result UpdateTexture(BaseTexture* source, BaseTexture* destination) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              VertexBuffer** buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             IndexBuffer** buffer) override;
    Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) override;
    Result CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader) override;
    Result CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader) override;

    Result SetTexture(uint32_t stage, BaseTexture* texture) override;
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer) override;
    Result SetFVF(uint32_t fvf) override;
    Result SetVertexDeclaration(VertexDeclaration* declaration) override;
    Result SetVertexShader(VertexShader* shader) override;
    Result SetPixelShader(PixelShader* shader) override;
    Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetRenderState(uint32_t state, uint32_t value) override;
    Result GetRenderState(uint32_t state, uint32_t& value) const override;
    Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result SetMaterial(const Material& material) override;

    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;

protected:
    ~RecordingDevice() override;

private:
    void CreateImplicitSurfaces();
    void ReleaseImplicitSurfaces();
    // Whether the device may draw and change state now (not lost).
    bool IsLost() const { return m_cooperativeLevel != kOk; }

    std::shared_ptr<CallLog> m_log;
    std::shared_ptr<RecordingState> m_state;
    AdapterProfile m_profile;
    PresentParameters m_parameters;
    Result m_cooperativeLevel = kOk;
    bool m_inScene = false;
    uint32_t m_presentCount = 0;
    Surface* m_backBuffer = nullptr;
    Surface* m_autoDepthStencil = nullptr;
    Surface* m_renderTargets[kMaxRenderTargets] = {};
    Surface* m_depthStencil = nullptr;
    Viewport m_viewport;
    Rect m_scissor{};
    float m_clipPlanes[kMaxClipPlanes][4] = {};
    Matrix m_transforms[512];
    uint32_t m_renderStates[kMaxRenderStates] = {};
};

class RecordingDirect3D : public Direct3D
{
public:
    explicit RecordingDirect3D(const AdapterProfile& profile = AdapterProfile::MakeDefault());

    CallLog& GetLog() { return *m_log; }
    std::shared_ptr<CallLog> GetSharedLog() const { return m_log; }
    // Makes the next CreateDevice calls fail with the result (kOk lets them succeed again).
    void SetCreateDeviceResult(Result result) { m_createDeviceResult = result; }

    uint32_t GetAdapterCount() const override;
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                AdapterIdentifier& identifier) const override;
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const override;
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode,
                            DisplayMode& displayMode) const override;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) const override;
    Result CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat, Format backBufferFormat,
                           bool windowed) const override;
    Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                             ResourceType resourceType, Format format) const override;
    Result CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed,
                                      MultiSampleType multiSample, uint32_t* qualityLevels) const override;
    Result CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                  Format renderTargetFormat, Format depthStencilFormat) const override;
    Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps& caps) const override;
    Result CreateDevice(uint32_t adapter, DeviceType type, void* focusWindow, uint32_t behaviourFlags,
                        PresentParameters& parameters, Device** device) override;
    // The profile's video memory (none in the default profile).
    bool GetAdapterVideoMemory(uint32_t adapter, uint64_t& bytes) const override;

private:
    std::shared_ptr<CallLog> m_log;
    AdapterProfile m_profile;
    Result m_createDeviceResult = kOk;
};

// The substitute's entry point: an adapter object over the recording back-end. Only SDK version
// 32 is accepted; any other gives null.
Direct3D* CreateRecordingDirect3D(uint32_t sdkVersion,
                                  const AdapterProfile& profile = AdapterProfile::MakeDefault());

} // namespace plat::d3d9
