// A renderer for tests over the recording Direct3D 9 device: frames, clears, targets and camera
// data go to the device (and so into its call log), draws are recorded by kind and object, and
// every purge and renderer-data request is counted.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderer.h"
#include "platform/d3d9/RecordingDevice.h"

#include <optional>
#include <string>
#include <vector>

class TestRenderer : public NiRenderer
{
public:
    // Renderer data of a buffer: the device surface it stands for.
    class SurfaceData : public Ni2DBuffer::RendererData
    {
    public:
        SurfaceData(plat::d3d9::Surface* surface, const NiPixelFormat* format, uint32_t multisample);
        ~SurfaceData() override;
        plat::d3d9::Surface* GetSurface() const { return m_surface; }

    private:
        plat::d3d9::Surface* m_surface;
    };

    struct DrawRecord
    {
        std::string kind;
        const void* object;
        NiPropertyState* batchPropertyState;
    };

    struct CameraRecord
    {
        NiPoint3 location;
        NiPoint3 direction;
        NiPoint3 up;
        NiPoint3 right;
        NiFrustum frustum;
        NiRect<float> viewport;
    };

    // The pixel formats the renderer hands out: 32-bit colour and a 24-bit depth, 8-bit stencil.
    static const NiPixelFormat* ColorFormat();
    static const NiPixelFormat* DepthFormat();

    TestRenderer(uint32_t width = 640, uint32_t height = 480, uint32_t flags = 0);
    ~TestRenderer() override;

    plat::d3d9::RecordingDevice& GetDevice() { return *m_device; }
    plat::d3d9::CallLog& GetLog() { return m_device->GetLog(); }
    const std::vector<DrawRecord>& GetDraws() const { return m_draws; }
    void ClearDraws() { m_draws.clear(); }
    const std::vector<CameraRecord>& GetCameraRecords() const { return m_cameras; }
    const std::vector<std::optional<NiRect<float>>>& GetScreenSpaceViewports() const { return m_screenSpace; }
    const std::vector<std::pair<uint32_t, NiColorA>>& GetClears() const { return m_clears; }
    // Source and destination of every FastCopy, in order.
    const std::vector<std::pair<const Ni2DBuffer*, const Ni2DBuffer*>>& GetFastCopies() const
    {
        return m_fastCopies;
    }
    uint32_t GetLockRendererCalls() const { return m_lockCalls; }
    uint32_t GetUnlockRendererCalls() const { return m_unlockCalls; }
    std::vector<std::string>& GetEvents() { return m_events; }
    void SetBeginFrameResult(bool result) { m_beginFrameResult = result; }
    bool IsDeviceLost() const override { return m_deviceLost; }
    void SetDeviceLost(bool lost) { m_deviceLost = lost; }
    // Every TakeScreenShot answers this picture (null when none is set).
    void SetScreenShot(NiPixelData* pixels) { m_spScreenShot = pixels; }
    void SetEndFrameResult(bool result) { m_endFrameResult = result; }
    void SetBeginGroupResult(bool result) { m_beginGroupResult = result; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetMaxBuffersPerGroup(uint32_t count) { m_maxBuffers = count; }
    void SetDepthCompatible(bool compatible) { m_depthCompatible = compatible; }
    void SetRenderedTextureResult(bool result) { m_renderedTextureResult = result; }
    const std::vector<uint32_t>& GetRenderedTextureOptions() const { return m_renderedTextureOptions; }
    // Makes the depth/stencil format search answer a colour format.
    void SetOfferColorAsDepth(bool offer) { m_offerColorAsDepth = offer; }
    // A colour buffer of the given size with device surface and renderer data.
    Ni2DBuffer* CreateColorBuffer(uint32_t width, uint32_t height,
                                  uint32_t multisample = Ni2DBuffer::MULTISAMPLE_NONE);

    const char* GetDriverInfo() const override { return "Substitute Adapter (recording)"; }
    uint32_t GetFlags() const override { return m_flags; }
    void SetDepthClear(float depth) override { m_depthClear = depth; }
    float GetDepthClear() const override { return m_depthClear; }
    void SetBackgroundColor(const NiColorA& color) override { m_background = color; }
    void SetBackgroundColor(const NiColor& color) override
    {
        m_background = NiColorA(color.r, color.g, color.b, 1.0f);
    }
    void GetBackgroundColor(NiColorA& color) const override { color = m_background; }
    void SetStencilClear(uint32_t stencil) override { m_stencilClear = stencil; }
    uint32_t GetStencilClear() const override { return m_stencilClear; }
    bool ValidateRenderTargetGroup(NiRenderTargetGroup* group) override;
    bool IsDepthBufferCompatible(Ni2DBuffer* buffer, NiDepthStencilBuffer* depthBuffer) override;
    NiRenderTargetGroup* GetDefaultRenderTargetGroup() const override { return m_spDefaultGroup; }
    NiRenderTargetGroup* GetCurrentRenderTargetGroup() const override
    {
        return m_groupStack.empty() ? nullptr : m_groupStack.back();
    }
    NiDepthStencilBuffer* GetDefaultDepthStencilBuffer() const override { return m_spDefaultDepth; }
    Ni2DBuffer* GetDefaultBackBuffer() override { return m_spBackBuffer; }
    const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs&) const override
    {
        return ColorFormat();
    }
    const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat* frontBufferFormat,
                                                       uint32_t depthBits,
                                                       uint32_t stencilBits) const override;
    uint32_t GetMaxBuffersPerRenderTargetGroup() const override { return m_maxBuffers; }
    bool GetIndependentBufferBitDepths() const override { return true; }
    void ResetDefaultMaterial() override {}
    bool SetDefaultProgramCacheDirectory(const char*) override { return true; }
    bool SetMipmapSkipLevel(uint16_t skip) override
    {
        m_mipmapSkip = skip;
        return true;
    }
    uint16_t GetMipmapSkipLevel() const override { return m_mipmapSkip; }
    NiShaderDeclaration* CreateShaderDeclaration(uint32_t, uint32_t) override { return nullptr; }
    void PurgeGeometryData(NiGeometryData* data) override { Event("PurgeGeometryData", data); }
    void PurgeMaterial(NiProperty* material) override { Event("PurgeMaterial", material); }
    void PurgeEffect(NiDynamicEffect* effect) override { Event("PurgeEffect", effect); }
    void PurgeScreenTextureRendererData(NiScreenTexture* texture) override
    {
        Event("PurgeScreenTexture", texture);
    }
    void PurgeSkinPartitionRendererData(NiSkinPartition* partition) override
    {
        Event("PurgeSkinPartition", partition);
    }
    void PurgeSkinInstance(NiSkinInstance* skin) override { Event("PurgeSkinInstance", skin); }
    bool PurgeTexture(NiTexture* texture) override
    {
        Event("PurgeTexture", texture);
        return true;
    }
    bool PurgeAllTextures(bool) override
    {
        Event("PurgeAllTextures", nullptr);
        return true;
    }
    NiPixelData* TakeScreenShot(const NiRect<uint32_t>*, const NiRenderTargetGroup*) override;
    bool FastCopy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
                  uint32_t destinationX, uint32_t destinationY) override;
    bool Copy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
              const NiRect<uint32_t>* destinationRect, uint32_t filter) override;
    bool GetLeftRightSwap() const override { return m_leftRightSwap; }
    bool SetLeftRightSwap(bool swap) override
    {
        m_leftRightSwap = swap;
        return true;
    }
    float GetMaxFogValue() const override { return m_maxFog; }
    void SetMaxFogValue(float value) override { m_maxFog = value > 0.0f ? value : 1.0f; }
    bool CreateSourceTextureRendererData(NiSourceTexture*) override { return false; }
    bool CreateRenderedTextureRendererData(NiRenderedTexture* texture, uint32_t option) override;
    bool CreateSourceCubeMapRendererData(NiSourceCubeMap*) override { return false; }
    bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap*) override { return false; }
    bool CreateDynamicTextureRendererData(NiDynamicTexture*) override { return false; }
    void NotifyPalette(NiPalette* palette) override { Event("NotifyPalette", palette); }
    bool CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                        uint32_t multisample) override;
    void RemoveRenderedCubeMapData(NiRenderedCubeMap*) override {}
    void RemoveRenderedTextureData(NiRenderedTexture* texture) override
    {
        Event("RemoveRenderedTextureData", texture);
    }
    void RemoveDynamicTextureData(NiDynamicTexture*) override {}
    void* LockDynamicTexture(NiDynamicTexture*, int32_t& pitch) override
    {
        pitch = 0;
        return nullptr;
    }
    bool UnLockDynamicTexture(NiDynamicTexture*) override { return false; }
    NiShader* CreateFragmentShader(void*) override { return nullptr; }
    bool CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache, NiGPUProgramCache*& pixelCache,
                                        const char* directory, bool, bool, bool, bool) override;
    using NiRenderer::CreateMaterialGPUProgramCaches;
    NiShader* CreateShadowWriteShader(void*) override { return nullptr; }
    void SetShadowCasterBackfaces(bool) override {}
    void LockRenderer() override { ++m_lockCalls; }
    void UnlockRenderer() override { ++m_unlockCalls; }
    bool Do_BeginFrame() override;
    bool Do_EndFrame() override;
    bool Do_DisplayFrame() override;
    void Do_ClearBuffer(const NiRect<float>* rect, uint32_t mode) override;
    void Do_SetCameraData(const NiPoint3& worldLocation, const NiPoint3& worldDirection,
                          const NiPoint3& worldUp, const NiPoint3& worldRight, const NiFrustum& frustum,
                          const NiRect<float>& viewport) override;
    void Do_SetScreenSpaceCameraData(const NiRect<float>* viewport) override;
    void Do_GetCameraData(NiPoint3& worldLocation, NiPoint3& worldDirection, NiPoint3& worldUp,
                          NiPoint3& worldRight, NiFrustum& frustum, NiRect<float>& viewport) override;
    bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode) override;
    bool Do_EndUsingRenderTargetGroup() override;
    void RenderTriShape(NiTriShape* shape) override { Draw("TriShape", shape); }
    void RenderTriStrips(NiTriStrips* strips) override { Draw("TriStrips", strips); }
    void RenderParticles(NiParticles* particles) override { Draw("Particles", particles); }
    void RenderLines(NiLines* lines) override { Draw("Lines", lines); }
    void RenderScreenTexture(NiScreenTexture* texture) override { Draw("ScreenTexture", texture); }

    // The last program-cache directory asked for.
    const std::string& GetProgramCacheDirectory() const { return m_programCacheDirectory; }

private:
    void Event(const char* name, const void* object);
    void Draw(const char* kind, const void* object);
    // Pixel size of the current target's first buffer (the back buffer when none is current).
    void GetTargetSize(uint32_t& width, uint32_t& height) const;

    plat::d3d9::RecordingDirect3D* m_direct3D = nullptr;
    plat::d3d9::RecordingDevice* m_device = nullptr;
    Ni2DBufferPtr m_spBackBuffer;
    NiDepthStencilBufferPtr m_spDefaultDepth;
    NiRenderTargetGroupPtr m_spDefaultGroup;
    // Groups in use, innermost last; nested use happens in internal frames.
    std::vector<NiRenderTargetGroup*> m_groupStack;
    uint32_t m_flags = 0;
    uint32_t m_maxBuffers = 4;
    bool m_depthCompatible = true;
    bool m_offerColorAsDepth = false;
    bool m_renderedTextureResult = true;
    std::vector<uint32_t> m_renderedTextureOptions;
    float m_depthClear = 1.0f;
    NiColorA m_background{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_stencilClear = 0;
    uint16_t m_mipmapSkip = 0;
    bool m_leftRightSwap = false;
    float m_maxFog = 1.0f;
    bool m_beginFrameResult = true;
    bool m_deviceLost = false;
    NiPointer<NiPixelData> m_spScreenShot;
    bool m_endFrameResult = true;
    bool m_beginGroupResult = true;
    uint32_t m_lockCalls = 0;
    uint32_t m_unlockCalls = 0;
    std::vector<DrawRecord> m_draws;
    std::vector<CameraRecord> m_cameras;
    std::vector<std::optional<NiRect<float>>> m_screenSpace;
    std::vector<std::pair<uint32_t, NiColorA>> m_clears;
    std::vector<std::string> m_events;
    std::vector<std::pair<const Ni2DBuffer*, const Ni2DBuffer*>> m_fastCopies;
    CameraRecord m_lastCamera;
    std::string m_programCacheDirectory;
};
