// The engine's Direct3D 9 renderer: creation over the substitute's adapter object (device kinds,
// presentation parameters, capabilities and limits, texture defaults), the frame cycle with its
// present list, clears, camera data and render-target groups, device loss and reset, and every
// operation of the engine's renderer interface.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class NiDX92DBufferData;
class NiDX9AdapterDesc;
class NiDX9GeometryGroupManager;
class NiDX9IndexBufferManager;
class NiDX9VertexBufferManager;
class NiGeometryGroup;
class NiDX9DeviceDesc;
class NiD3DPixelShader;
class NiD3DVertexShader;
class NiDX9LightManager;
class NiDX9RenderState;
class NiDX9SystemDesc;
class NiDX9Direct3DTexture;
class NiDX9TextureManager;
class NiD3DDefaultShader;
class NiD3DShaderInterface;
class NiGeometryBufferData;
class NiTriBasedGeomData;
class NiShaderDeclaration;
class NiBound;
class NiTransform;
struct NiD3DSkinConstants;

namespace plat::d3d9
{
class BaseTexture;
class Device;
class Direct3D;
} // namespace plat::d3d9

// While current, the renderer also answers the engine textures' requests for renderer data.
class NiDX9Renderer : public NiRenderer, public NiTextureRendererServices
{
    NiDeclareRTTI;

public:
    // Use flags of Create and RecreateWithMode.
    static constexpr uint32_t USE_NOZBUFFER = 0x01;
    static constexpr uint32_t USE_FULLSCREEN = 0x04;
    static constexpr uint32_t USE_STENCIL = 0x08;
    static constexpr uint32_t USE_16BITBUFFERS = 0x10;
    static constexpr uint32_t USE_MULTITHREADED = 0x20;
    static constexpr uint32_t USE_FPU_PRESERVE = 0x40;

    // Device kinds: 0-3 hardware (pure, hardware, mixed, software vertex processing), 4-6 reference.
    enum DeviceKind : uint32_t
    {
        DEVDESC_PURE = 0,
        DEVDESC_HAL_HWVERTEX = 1,
        DEVDESC_HAL_MIXEDVERTEX = 2,
        DEVDESC_HAL_SWVERTEX = 3,
        DEVDESC_REF = 4,
        DEVDESC_REF_HWVERTEX = 5,
        DEVDESC_REF_MIXEDVERTEX = 6,
        DEVDESC_NUM = 7
    };

    // The engine's frame-buffer formats; 0 is unknown.
    enum FrameBufferFormat : uint32_t
    {
        FBFMT_UNKNOWN = 0,
        FBFMT_R8G8B8 = 1,
        FBFMT_A8R8G8B8 = 2,
        FBFMT_X8R8G8B8 = 3,
        FBFMT_R5G6B5 = 4,
        FBFMT_X1R5G5B5 = 5,
        FBFMT_A1R5G5B5 = 6,
        FBFMT_A4R4G4B4 = 7,
        FBFMT_R3G3B2 = 8,
        FBFMT_A8 = 9,
        FBFMT_A8R3G3B2 = 10,
        FBFMT_X4R4G4B4 = 11,
        FBFMT_R16F = 12,
        FBFMT_G16R16F = 13,
        FBFMT_A16B16G16R16F = 14,
        FBFMT_R32F = 15,
        FBFMT_G32R32F = 16,
        FBFMT_A32B32G32R32F = 17,
        FBFMT_NUM = 18
    };

    // Frame-buffer modes: 0 default, 1 lockable, other values ask for multisampling (the high
    // word k << 16 gives k + 1 samples, 0x8000 non-maskable; the low word is the quality).
    static constexpr uint32_t FBMODE_DEFAULT = 0;
    static constexpr uint32_t FBMODE_LOCKABLE = 1;
    static constexpr uint32_t FBMODE_MULTISAMPLES_NONMASKABLE = 0x80000000u;

    // Results of RecreateWithMode and RecreateWithSize.
    enum RecreateStatus : uint32_t
    {
        RECREATESTATUS_FAILED = 0,
        RECREATESTATUS_RESTORED = 1,
        RECREATESTATUS_OK = 2
    };

    // The fourteen values Initialize stores, in GetCreationParameters order.
    struct CreationParameters
    {
        uint32_t m_width = 0;
        uint32_t m_height = 0;
        uint32_t m_useFlags = 0;
        void* m_deviceWindow = nullptr;
        void* m_focusWindow = nullptr;
        uint32_t m_adapter = 0;
        uint32_t m_deviceKind = 0;
        uint32_t m_frameBufferFormat = FBFMT_UNKNOWN;
        uint32_t m_depthStencilFormat = 0;
        uint32_t m_presentationInterval = 0;
        uint32_t m_swapEffect = 0;
        uint32_t m_frameBufferMode = FBMODE_DEFAULT;
        uint32_t m_backBufferCount = 1;
        uint32_t m_refreshRate = 0;
    };

    // Called with true before a device reset and false after it; false stops the reset.
    using ResetNotifyFunction = bool (*)(bool beforeReset, void* userData);
    // Called once when the device is first seen lost.
    using LostDeviceNotifyFunction = bool (*)(void* userData);
    // The substitute's entry point that makes the adapter object (SDK version 32).
    using Direct3DCreateFunction = plat::d3d9::Direct3D* (*)(uint32_t sdkVersion);

    ~NiDX9Renderer() override;

    // The renderer, or null; the reason of a failure is in GetLastErrorString.
    static NiDX9Renderer* Create(uint32_t useFlags, void* deviceWindow, void* focusWindow,
                                 uint32_t deviceKind, uint32_t presentationInterval);
    // The current renderer when it is this kind.
    static NiDX9Renderer* GetDX9Renderer();

    // Module state: the adapter object, the system description and the creation failure text.
    // The entry point is the one place the device's back-end is chosen: plat::d3d9::Direct3DCreate9
    // (the OpenGL adapter) until another is set, as tests set the recording adapter's.
    static void SetDirect3DEntryPoint(Direct3DCreateFunction entryPoint);
    static bool LoadDirect3D();
    // 0 when an adapter object exists afterwards, -1 otherwise.
    static int32_t CreateDirect3D();
    static void ReleaseDirect3D();
    static plat::d3d9::Direct3D* GetDirect3D();
    static const NiDX9SystemDesc* GetSystemDesc();
    static const char* GetLastErrorString();
    static const char* GetErrorName(int32_t result);

    // Frame-buffer format conversions and the display format used for each.
    static plat::d3d9::Format GetD3DFormat(uint32_t frameBufferFormat);
    static uint32_t GetFBFormat(plat::d3d9::Format format);
    static plat::d3d9::Format GetCompatibleAdapterFormat(uint32_t frameBufferFormat);

    void GetCreationParameters(uint32_t& width, uint32_t& height, uint32_t& useFlags, void*& deviceWindow,
                               void*& focusWindow, uint32_t& adapter, uint32_t& deviceKind,
                               uint32_t& frameBufferFormat, uint32_t& depthStencilFormat,
                               uint32_t& presentationInterval, uint32_t& swapEffect,
                               uint32_t& frameBufferMode, uint32_t& backBufferCount,
                               uint32_t& refreshRate) const;
    const CreationParameters& GetCreationParameters() const { return m_kCreation; }

    plat::d3d9::Device* GetD3DDevice() const { return m_pkD3DDevice; }
    const plat::d3d9::Caps& GetDeviceCaps() const { return m_kD3DCaps; }
    uint32_t GetAdapter() const { return m_uiAdapter; }
    plat::d3d9::DeviceType GetDeviceType() const { return m_eDevType; }
    uint32_t GetBehaviorFlags() const { return m_uiBehaviorFlags; }
    plat::d3d9::Format GetAdapterFormat() const { return m_eAdapterFormat; }
    const char* GetBehaviorString() const { return m_acBehavior; }
    const NiDX9AdapterDesc* GetAdapterDesc() const { return m_pkAdapterDesc; }
    const NiDX9DeviceDesc* GetDeviceDesc() const { return m_pkDeviceDesc; }
    bool IsSoftwareVertexProcessing() const { return m_bSWVertexCapable; }
    bool IsMixedVertexProcessing() const { return m_bMixedVertexCapable; }
    uint32_t GetMaxVertexBlendMatrices() const { return m_uiMaxVertexBlendMatrices; }
    uint32_t GetMaxStreams() const { return m_uiMaxStreams; }
    uint32_t GetPixelShaderVersion() const { return m_uiPixelShaderVersion; }
    uint32_t GetVertexShaderVersion() const { return m_uiVertexShaderVersion; }
    bool GetMipmapCubeMaps() const { return m_bMipmapCubeMaps; }
    bool GetDynamicTexturesCapable() const { return m_bDynamicTexturesCapable; }
    bool GetMRTPostPixelShaderBlending() const { return m_bMRTPostPixelShaderBlending; }
    uint32_t GetBackgroundColorPacked() const { return m_uiBackground; }
    // Whether a depth/stencil surface of the format works on this adapter and display format.
    bool IsDepthStencilFormatSupported(plat::d3d9::Format format) const;
    bool IsPostPixelShaderBlendingFormat(plat::d3d9::Format format) const;

    // Texture defaults: tables 0-1 for 2-D textures, 2-3 for cube textures.
    static constexpr uint32_t kTextureTables = 4;
    const NiDX9TextureData::FormatTable& GetTextureFormatTable(uint32_t table) const
    {
        return m_aapkTextureFormats[table % kTextureTables];
    }
    const NiPixelFormat* GetDefaultTextureFormat(uint32_t table) const
    {
        return m_apkDefaultTextureFormat[table % kTextureTables];
    }
    NiPixelData* GetDefaultTextureData(uint32_t table) const
    {
        return m_aspDefaultTextureData[table % kTextureTables];
    }
    NiSourceTexture* GetClipperTexture() const { return m_spClipperImage; }

    // Device loss and reset.
    bool IsDeviceLost() const override { return m_bDeviceLost; }
    uint32_t GetResetCount() const { return m_uiResetCounter; }
    static bool LostDeviceRestore(NiDX9Renderer* renderer);
    static bool Recreate(NiDX9Renderer* renderer);
    static uint32_t RecreateWithMode(NiDX9Renderer* renderer, uint32_t width, uint32_t height,
                                     uint32_t useFlags, void* deviceWindow, uint32_t presentationInterval);
    static uint32_t RecreateWithSize(NiDX9Renderer* renderer, uint32_t width, uint32_t height);
    uint32_t AddResetNotificationFunc(ResetNotifyFunction function, void* userData);
    bool RemoveResetNotificationFunc(uint32_t index);
    uint32_t AddLostDeviceNotificationFunc(LostDeviceNotifyFunction function, void* userData);
    bool RemoveLostDeviceNotificationFunc(uint32_t index);
    void RemoveAllNotificationFuncs();
    // The presentation parameters the device runs with (held by the default back buffer's data).
    const plat::d3d9::PresentParameters* GetPresentParams() const;

    // Windows of their own.
    bool CreateWindowedFramebuffer(void* window, uint32_t useFlags, uint32_t frameBufferFormat,
                                   uint32_t depthStencilFormat, uint32_t backBufferCount, uint32_t swapEffect,
                                   uint32_t refreshRate, uint32_t presentationInterval,
                                   uint32_t frameBufferMode);
    void DestroyWindowedFramebuffer(void* window);
    NiRenderTargetGroup* GetSwapChainRenderTargetGroup(void* window) const;
    NiRenderTargetGroup* GetCurrentOnscreenRenderTargetGroup() const { return m_pkCurrentOnscreenRTGroup; }

    // Camera state as the device has it.
    const plat::d3d9::Matrix& GetViewMatrix() const { return m_kD3DView; }
    const plat::d3d9::Matrix& GetProjectionMatrix() const { return m_kD3DProj; }
    const plat::d3d9::Matrix& GetInverseViewMatrix() const { return m_kInvView; }
    const plat::d3d9::Viewport& GetViewport() const { return m_kD3DPort; }
    const NiFrustum& GetScreenSpaceFrustum() const { return m_kScreenSpaceFrustum; }
    float GetNearDepth() const { return m_fNearDepth; }
    float GetDepthRange() const { return m_fDepthRange; }
    const NiPoint3& GetCameraRight() const { return m_kCamRight; }
    const NiPoint3& GetCameraUp() const { return m_kCamUp; }
    uint32_t GetPresentListCount() const { return static_cast<uint32_t>(m_kBuffersToPresent.size()); }

    // Buffer managers and geometry groups (null until Initialize makes them).
    NiDX9VertexBufferManager* GetVBManager() const { return m_pkVBManager; }
    NiDX9IndexBufferManager* GetIBManager() const { return m_pkIBManager; }
    NiDX9GeometryGroupManager* GetGeometryGroupManager() const { return m_pkGeometryGroupManager; }
    NiGeometryGroup* GetStaticGeometryGroup() const { return m_pkStaticGroup; }
    NiGeometryGroup* GetDynamicGeometryGroup() const { return m_pkDynamicGroup; }

    // Slot 40 of the interface: whether the texture preparer has the texture ready.
    bool IsTextureReady(NiTexture* texture) const;
    NiDX9TextureManager* GetTextureManager() const { return m_pkTextureManager; }
    // Wraps a Direct3D texture made elsewhere as an engine texture (null for null).
    NiDX9Direct3DTexture* CreateD3DTextureWrapper(plat::d3d9::BaseTexture* texture);
    // Points a wrapper at another Direct3D texture; false when the texture is no wrapper.
    bool RecreateD3DTextureWrapper(NiTexture* wrapper, plat::d3d9::BaseTexture* texture);
    // The textures whose renderer data lives in the default pool.
    const std::vector<NiRenderedTexture*>& GetRenderedTextures() const { return m_kRenderedTextures; }
    const std::vector<NiRenderedCubeMap*>& GetRenderedCubeMaps() const { return m_kRenderedCubeMaps; }
    const std::vector<NiDynamicTexture*>& GetDynamicTextures() const { return m_kDynamicTextures; }

    // The engine textures' requests (the interface's own slots answer the others).
    uint32_t GetRendererDataWidth(const NiTextureRendererData* data) const override;
    uint32_t GetRendererDataHeight(const NiTextureRendererData* data) const override;
    void DeleteRendererData(NiTextureRendererData* data) override;

    NiDX9RenderState* GetRenderState() const { return m_pkRenderState; }
    // The fixed-function shader made at creation and the material that draws with it.
    NiD3DDefaultShader* GetDefaultShader() const { return m_pkDefaultShader; }
    NiMaterial* GetDefaultShaderMaterial() const { return m_spDefaultShaderMaterial; }
    // The D3D shaders told about device loss and reset; the newest first.
    void RegisterD3DShader(NiD3DShaderInterface* shader);
    // Releases the shader's device objects (unless `keepDeviceObjects`) and its binding.
    void ReleaseD3DShader(NiD3DShaderInterface* shader, bool keepDeviceObjects = false);
    void ReleaseAllD3DShaders();
    const std::vector<NiD3DShaderInterface*>& GetD3DShaders() const { return m_kD3DShaders; }
    NiDX9LightManager* GetLightManager() const { return m_pkLightManager; }

    // Unbinds the program's device object when it is the current one and releases it.
    void ReleaseVertexShader(NiD3DVertexShader* program);
    void ReleasePixelShader(NiD3DPixelShader* program);

    // The engine renderer interface.
    const char* GetDriverInfo() const override;
    uint32_t GetFlags() const override { return m_uiRendFlags; }
    void SetDepthClear(float depth) override { m_fZClear = depth; }
    float GetDepthClear() const override { return m_fZClear; }
    void SetBackgroundColor(const NiColorA& color) override;
    void SetBackgroundColor(const NiColor& color) override;
    void GetBackgroundColor(NiColorA& color) const override;
    void SetStencilClear(uint32_t stencil) override { m_uiStencilClear = stencil; }
    uint32_t GetStencilClear() const override { return m_uiStencilClear; }
    bool ValidateRenderTargetGroup(NiRenderTargetGroup* group) override;
    bool IsDepthBufferCompatible(Ni2DBuffer* buffer, NiDepthStencilBuffer* depthBuffer) override;
    NiRenderTargetGroup* GetDefaultRenderTargetGroup() const override { return m_spDefaultRenderTargetGroup; }
    NiRenderTargetGroup* GetCurrentRenderTargetGroup() const override { return m_pkCurrentRenderTargetGroup; }
    NiDepthStencilBuffer* GetDefaultDepthStencilBuffer() const override;
    Ni2DBuffer* GetDefaultBackBuffer() override;
    const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs) const override;
    const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat* frontBufferFormat,
                                                       uint32_t depthBits,
                                                       uint32_t stencilBits) const override;
    uint32_t GetMaxBuffersPerRenderTargetGroup() const override { return m_uiMaxNumRenderTargets; }
    bool GetIndependentBufferBitDepths() const override { return m_bIndependentBitDepths; }
    void ResetDefaultMaterial() override;
    bool SetDefaultProgramCacheDirectory(const char* directory) override;
    bool SetMipmapSkipLevel(uint16_t skip) override;
    uint16_t GetMipmapSkipLevel() const override;
    bool PrecacheGeometry(NiGeometry* geometry, uint32_t bytesToPrecache, uint32_t bytes) override;
    NiShaderDeclaration* CreateShaderDeclaration(uint32_t entryCount, uint32_t streamCount) override;
    void PurgeGeometryData(NiGeometryData* data) override;
    void PurgeMaterial(NiProperty* materialProperty) override;
    void PurgeEffect(NiDynamicEffect* effect) override;
    void PurgeScreenTextureRendererData(NiScreenTexture* texture) override;
    void PurgeSkinPartitionRendererData(NiSkinPartition* partition) override;
    void PurgeSkinInstance(NiSkinInstance* skin) override;
    bool PurgeTexture(NiTexture* texture) override;
    bool PurgeAllTextures(bool purgeLocked) override;
    NiPixelData* TakeScreenShot(const NiRect<uint32_t>* screenRect,
                                const NiRenderTargetGroup* group) override;
    bool SaveScreenShot(const char* fileName, uint32_t format) override;
    bool FastCopy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
                  uint32_t destinationX, uint32_t destinationY) override;
    bool Copy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
              const NiRect<uint32_t>* destinationRect, uint32_t filter) override;
    bool GetLeftRightSwap() const override;
    bool SetLeftRightSwap(bool swap) override;
    float GetMaxFogValue() const override;
    void SetMaxFogValue(float value) override;
    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override;
    bool CreateRenderedTextureRendererData(NiRenderedTexture* texture, uint32_t option) override;
    bool CreateSourceCubeMapRendererData(NiSourceCubeMap* cubeMap) override;
    bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap* cubeMap) override;
    bool CreateDynamicTextureRendererData(NiDynamicTexture* texture) override;
    void NotifyPalette(NiPalette* palette) override;
    bool CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                        uint32_t multisample) override;
    void RemoveRenderedCubeMapData(NiRenderedCubeMap* cubeMap) override;
    void RemoveRenderedTextureData(NiRenderedTexture* texture) override;
    void RemoveDynamicTextureData(NiDynamicTexture* texture) override;
    void* LockDynamicTexture(NiDynamicTexture* texture, int32_t& pitch) override;
    bool UnLockDynamicTexture(NiDynamicTexture* texture) override;
    // Slots 76 and 79: `description` is the material's NiFragmentDescriptor; null makes none.
    NiShader* CreateFragmentShader(void* description) override;
    bool CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache, NiGPUProgramCache*& pixelCache,
                                        const char* directory, bool autoSave, bool writeDebugFile,
                                        bool loadOnDemand, bool locked) override;
    // Slot 77 for one material (Direct3D profiles of the device; vs_3_0 beside a pixel profile
    // other than ps_3_0 becomes vs_2_a); the form above, which names no material, makes none.
    bool CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t vertexVersion,
                                        uint32_t pixelVersion, NiGPUProgramCache*& vertexCache,
                                        NiGPUProgramCache*& pixelCache, const char* directory, bool autoSave,
                                        bool writeDebugFile, bool loadOnDemand, bool locked) override;
    using NiRenderer::CreateMaterialGPUProgramCaches;
    NiShader* CreateShadowWriteShader(void* description) override;
    void SetShadowCasterBackfaces(bool backfaces) override;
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
    void BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState) override;
    void EndBatch() override;
    void BatchRenderShape(NiTriShape* shape) override;
    void BatchRenderStrips(NiTriStrips* strips) override;
    void RenderTriShape(NiTriShape* shape) override;
    void RenderTriStrips(NiTriStrips* strips) override;
    void RenderParticles(NiParticles* particles) override;
    void RenderLines(NiLines* lines) override;
    void RenderScreenTexture(NiScreenTexture* texture) override;

    // Module-wide settings of the interface.
    static bool GetDrawModeCulling();

    // Drawing helpers offered to the shaders.
    // The world matrix of an engine transform (applied as D3DTS_WORLD when asked); the camera's
    // right and up follow into model space.
    void SetModelTransform(const NiTransform& world, bool applyNow);
    const NiPoint3& GetModelCameraRight() const { return m_kModelCamRight; }
    const NiPoint3& GetModelCameraUp() const { return m_kModelCamUp; }
    // The partition's first four bone matrices as world matrices 0-3; false (nothing sent) when
    // a bone index lies outside the skin's bone matrices.
    bool SetSkinnedModelTransforms(const NiTransform& world, const NiSkinInstance* skin,
                                   const NiSkinPartition::Partition* partition);
    // Fills the skin's bone matrices (n = 3 or 4 registers per bone) at most once per frame;
    // false when the skin's bones are incomplete.
    bool CalculateBoneMatrices(const NiSkinInstance* skin, const NiTransform& world, bool transpose,
                               uint32_t registersPerBone, bool skinSpace);
    static void ConvertToD3DMatrix(const NiTransform& transform, plat::d3d9::Matrix& matrix);
    static void ConvertToTransposedD3DMatrix(const NiTransform& transform, plat::d3d9::Matrix& matrix);
    // The skin's bone palette and root matrix for the shader constants; false without them.
    bool GetSkinConstants(const NiSkinInstance* skin, NiD3DSkinConstants& constants);
    // The constant maps' source of skin values: the current renderer's.
    static bool SkinConstantSource(NiSkinInstance* skin, const void* partition,
                                   NiD3DSkinConstants& constants);
    // How many times bone matrices were computed (diagnostics).
    uint32_t GetBoneMatrixComputations() const { return m_uiBoneMatrixComputations; }
    // The vertex-buffer manager's frame counter the skin last packed at; stores the new one.
    bool UpdateSkinPackCounter(const NiSkinInstance* skin, uint32_t counter);
    // Whether the skinned geometry is drawn with hardware skinning under the shader (the
    // geometry's active shader when null).
    bool IsHardwareSkinned(NiD3DShaderInterface* shader, NiGeometry* geometry);
    // Writes the index buffer, triangle and strip counts of the buffer data from the geometry data
    // (or the partition) when they changed.
    bool PackIndices(NiGeometryBufferData* buffer, NiGeometryData* data,
                     const NiSkinPartition::Partition* partition, bool force);

    // The shader for geometry without a usable one (made at creation).
    NiD3DShaderInterface* GetErrorShader() const;
    // Ignores null.
    void SetErrorShader(NiD3DShaderInterface* shader);

    // Precache requests waiting for the next frame.
    uint32_t GetPrecacheRequestCount() const;
    // Writes every queued request (run at the start of every frame).
    void PerformPrecache();
    // Vertex-buffer range locks made by the last PerformPrecache.
    uint32_t GetLastPrecacheLockCount() const { return m_uiLastPrecacheLocks; }

    // Points per draw call of a particle draw: their 16-bit quad indices must not wrap.
    static constexpr uint32_t kMaxPointsPerDraw = 16384;

private:
    NiDX9Renderer();

    // PrecacheGeometry's work once it holds the renderer lock.
    bool PrecacheGeometryLocked(NiGeometry* geometry, NiTriBasedGeomData* data, uint32_t value0,
                                uint32_t value1);

    bool Initialize(uint32_t useFlags, void* deviceWindow, void* focusWindow, uint32_t deviceKind,
                    uint32_t presentationInterval);
    bool SelectDeviceKind(uint32_t deviceKind);
    bool InitializePresentParams(void* deviceWindow, uint32_t width, uint32_t height, uint32_t useFlags,
                                 uint32_t frameBufferFormat, uint32_t depthStencilFormat,
                                 uint32_t backBufferCount, uint32_t swapEffect, uint32_t refreshRate,
                                 uint32_t presentationInterval, uint32_t frameBufferMode,
                                 plat::d3d9::PresentParameters& parameters) const;
    bool InitializeDeviceCaps();
    bool InitializeTextureDefaults();
    void ReleaseTextureDefaults();
    void BuildBehaviorString();
    // The group's first buffer size (the default group's when none is current).
    void GetCurrentTargetSize(uint32_t& width, uint32_t& height) const;
    NiDX92DBufferData* GetDefaultBackBufferData() const;
    void ReleaseDefaultPoolResources();
    bool RebuildDefaultPoolResources();
    static void SetErrorString(const char* text);

    // Drawing.
    struct BatchNode
    {
        NiGeometry* m_pkGeometry = nullptr;
        NiSkinPartition::Partition* m_pkPartition = nullptr;
        NiGeometryBufferData* m_pkBuffer = nullptr;
        BatchNode* m_pkNext = nullptr;
    };
    // Data and skin are not held: their destruction purges their requests.
    struct PrecacheRequest
    {
        NiGeometryData* m_pkData = nullptr;
        NiSkinInstance* m_pkSkin = nullptr;
        NiSkinPartition::Partition* m_pkPartition = nullptr;
        NiPointer<NiShaderDeclaration> m_spDeclaration;
        uint32_t m_uiValue0 = 0;
        uint32_t m_uiValue1 = 0;
        NiGeometryBufferData* m_pkBuffer = nullptr;
        uint32_t m_uiStream = 0;
    };
    struct SkinRecord
    {
        std::vector<float> m_kBones;
        uint32_t m_uiBones = 0;
        uint32_t m_uiRegisters = 0;
        uint32_t m_uiFrame = 0xFFFFFFFFu;
        bool m_bFilled = false;
        bool m_bHasRoot = false;
        plat::d3d9::Matrix m_kRoot{};
        uint32_t m_uiPackCounter = 0xFFFFFFFFu;
    };
    NiD3DShaderInterface* ChooseShader(NiGeometry* geometry, NiMaterial* fallbackMaterial,
                                       bool errorFallback);
    void DrawPrimitive(NiD3DShaderInterface* shader, NiGeometry* geometry, const NiTransform& world,
                       const NiBound& worldBound, NiGeometryBufferData* buffer,
                       const NiPropertyState* propertyState, const NiDynamicEffectState* effectState);
    void DrawSkinnedPrimitive(NiD3DShaderInterface* shader, NiGeometry* geometry, NiSkinInstance* skin);
    // One DrawIndexedPrimitive per strip or the list's active range, or one DrawPrimitive.
    void IssueDraws(const NiGeometryBufferData* buffer, NiGeometry* geometry, bool activeRange);
    void RenderTriBased(NiGeometry* geometry);
    void AddToBatch(NiGeometry* geometry);
    void ReleaseBatch();
    void PurgePrecacheRequests(NiGeometryData* data, const NiSkinPartition* partition,
                               const NiSkinInstance* skin);
    SkinRecord* FindSkinRecord(const NiSkinInstance* skin, bool create);

    // Device and its description.
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    plat::d3d9::Caps m_kD3DCaps{};
    void* m_pvDeviceWindow = nullptr;
    void* m_pvFocusWindow = nullptr;
    uint32_t m_uiAdapter = 0;
    plat::d3d9::DeviceType m_eDevType = plat::d3d9::DEVTYPE_HAL;
    uint32_t m_uiBehaviorFlags = 0;
    plat::d3d9::Format m_eAdapterFormat = plat::d3d9::FMT_UNKNOWN;
    bool m_bSWVertexCapable = false;
    bool m_bMixedVertexCapable = false;
    const NiDX9AdapterDesc* m_pkAdapterDesc = nullptr;
    const NiDX9DeviceDesc* m_pkDeviceDesc = nullptr;
    CreationParameters m_kCreation;

    // Clears and flags.
    uint32_t m_uiBackground = 0xFF808080u;
    float m_fZClear = 1.0f;
    uint32_t m_uiStencilClear = 0;
    uint32_t m_uiRendFlags = 0;
    mutable char m_acDriverDesc[512] = {};
    char m_acBehavior[32] = {};

    // Limits from the capabilities.
    uint32_t m_uiMaxVertexBlendMatrices = 0;
    uint32_t m_uiMaxStreams = 0;
    uint32_t m_uiPixelShaderVersion = 0;
    uint32_t m_uiVertexShaderVersion = 0;
    uint32_t m_uiMaxNumRenderTargets = 0;
    bool m_bIndependentBitDepths = false;
    bool m_bMipmapCubeMaps = false;
    bool m_bDynamicTexturesCapable = false;
    bool m_bMRTPostPixelShaderBlending = false;

    // Texture defaults.
    NiDX9TextureData::FormatTable m_aapkTextureFormats[kTextureTables] = {};
    const NiPixelFormat* m_apkDefaultTextureFormat[kTextureTables] = {};
    NiPixelDataPtr m_aspDefaultTextureData[kTextureTables];
    NiSourceTexturePtr m_spClipperImage;
    // Engine pixel formats made for depth/stencil formats, by Direct3D format.
    mutable std::vector<std::pair<plat::d3d9::Format, std::unique_ptr<NiPixelFormat>>> m_kDepthStencilFormats;

    // Render-target groups and presenting.
    NiRenderTargetGroupPtr m_spDefaultRenderTargetGroup;
    NiRenderTargetGroup* m_pkCurrentRenderTargetGroup = nullptr;
    NiRenderTargetGroup* m_pkCurrentOnscreenRTGroup = nullptr;
    std::vector<std::pair<void*, NiRenderTargetGroupPtr>> m_kOnscreenRTGroups;
    std::vector<NiPointer<NiDX92DBufferData>> m_kBuffersToPresent;
    // The present list's storage between frames, so that listing buffers allocates nothing.
    std::vector<NiPointer<NiDX92DBufferData>> m_kPresentStorage;

    // Camera.
    plat::d3d9::Matrix m_kD3DView{};
    plat::d3d9::Matrix m_kD3DProj{};
    plat::d3d9::Matrix m_kInvView{};
    NiPoint3 m_kCamRight{1.0f, 0.0f, 0.0f};
    NiPoint3 m_kCamUp{0.0f, 1.0f, 0.0f};
    NiPoint3 m_kModelCamRight{1.0f, 0.0f, 0.0f};
    NiPoint3 m_kModelCamUp{0.0f, 1.0f, 0.0f};
    float m_fNearDepth = 0.1f;
    float m_fDepthRange = 0.9f;
    NiFrustum m_kCurrentFrustum;
    NiRect<float> m_kCurrentViewPort{0.0f, 1.0f, 1.0f, 0.0f};
    NiFrustum m_kScreenSpaceFrustum;
    plat::d3d9::Viewport m_kD3DPort{0, 0, 1, 1, 0.0f, 1.0f};

    // The device-state cache (holding the shader-constant cache) and the fixed-function lights.
    NiDX9RenderState* m_pkRenderState = nullptr;
    NiDX9LightManager* m_pkLightManager = nullptr;
    NiDX9TextureManager* m_pkTextureManager = nullptr;
    NiD3DDefaultShader* m_pkDefaultShader = nullptr;
    NiMaterialPtr m_spDefaultShaderMaterial;
    std::vector<NiD3DShaderInterface*> m_kD3DShaders;

    // Created successfully: holds the process-wide installs of creation until destroyed.
    bool m_bHoldsProcessInstalls = false;

    // Loss and reset.
    bool m_bDeviceLost = false;
    uint32_t m_uiResetCounter = 0;
    std::vector<std::pair<ResetNotifyFunction, void*>> m_kResetNotifyFuncs;
    std::vector<std::pair<LostDeviceNotifyFunction, void*>> m_kLostDeviceNotifyFuncs;

    // Buffer managers and geometry groups.
    NiDX9VertexBufferManager* m_pkVBManager = nullptr;
    NiDX9IndexBufferManager* m_pkIBManager = nullptr;
    NiDX9GeometryGroupManager* m_pkGeometryGroupManager = nullptr;
    NiGeometryGroup* m_pkStaticGroup = nullptr;
    NiGeometryGroup* m_pkDynamicGroup = nullptr;

    // Textures whose renderer data lives in the default pool.
    std::vector<NiRenderedTexture*> m_kRenderedTextures;
    std::vector<NiRenderedCubeMap*> m_kRenderedCubeMaps;
    std::vector<NiDynamicTexture*> m_kDynamicTextures;

    // Drawing state.
    NiPointer<NiD3DShaderInterface> m_spErrorShader;
    NiPointer<NiD3DShaderInterface> m_spBatchShader;
    BatchNode* m_pkBatchHead = nullptr;
    BatchNode* m_pkBatchTail = nullptr;
    NiCriticalSection m_kPrecacheLock;
    std::vector<std::pair<uint32_t, std::vector<PrecacheRequest>>> m_kPrecacheQueue;
    uint32_t m_uiLastPrecacheLocks = 0;
    NiCriticalSection m_kSkinLock;
    std::unordered_map<const NiSkinInstance*, SkinRecord> m_kSkinRecords;
    uint32_t m_uiBoneMatrixComputations = 0;
    NiPointer<NiPropertyState> m_spScreenTextureState;
    std::vector<NiPoint2> m_kScreenPositions;
    std::vector<NiColorA> m_kScreenColors;
    std::vector<NiPoint2> m_kScreenTextures;
    std::vector<uint16_t> m_kScreenIndices;
};

NiSmartPointer(NiDX9Renderer);
