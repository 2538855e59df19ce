// The abstract renderer: the frame protocol, render-target group use under the renderer lock,
// camera data, batching, the default material and the sorter, and the conversions between
// window pixels and normalised coordinates. The device-specific work is the implementation's.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiRect.h"
#include "engine/core/NiTexture.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class Ni2DBuffer;
class NiAccumulator;
class NiAVObject;
class NiCamera;
class NiCullingProcess;
class NiDepthStencilBuffer;
class NiDynamicEffect;
class NiDynamicEffectState;
class NiGeometry;
class NiGeometryData;
class NiGPUProgramCache;
class NiLines;
class NiProperty;
class NiPalette;
class NiParticles;
class NiPixelData;
class NiPixelFormat;
class NiPropertyState;
class NiRenderedCubeMap;
class NiRenderedTexture;
class NiRenderTargetGroup;
class NiScreenElements;
class NiScreenTexture;
class NiShader;
class NiShaderDeclaration;
class NiSkinInstance;
class NiSkinPartition;
class NiSourceCubeMap;
class NiSourceTexture;
class NiDynamicTexture;
class NiTriShape;
class NiTriStrips;
class NiVisibleArray;

class NiRenderer : public NiObject
{
    NiDeclareRTTI;

public:
    // Frame states.
    enum FrameState : uint32_t
    {
        FRAMESTATE_OUTSIDE_FRAME = 0,
        FRAMESTATE_INSIDE_FRAME = 1,
        FRAMESTATE_INSIDE_OFFSCREEN_FRAME = 2,
        FRAMESTATE_WAITING_FOR_DISPLAY = 3,
        FRAMESTATE_INTERNAL_FRAME = 4
    };

    // Clear flags: colour, stencil, depth.
    static constexpr uint32_t CLEAR_BACKBUFFER = 0x1;
    static constexpr uint32_t CLEAR_STENCIL = 0x2;
    static constexpr uint32_t CLEAR_ZBUFFER = 0x4;
    static constexpr uint32_t CLEAR_ALL = CLEAR_BACKBUFFER | CLEAR_ZBUFFER | CLEAR_STENCIL;

    // Capability flags answered by GetFlags.
    static constexpr uint32_t CAPS_HARDWARESKINNING = 0x2;
    static constexpr uint32_t CAPS_NONPOW2_CONDITIONAL_TEXT = 0x4;
    static constexpr uint32_t CAPS_NONPOW2_TEXT = 0x8;

    // Corner of the back buffer that CreateScreenElementsForTexture measures its offset from.
    enum Corner
    {
        CORNER_TOP_LEFT = 0,
        CORNER_TOP_RIGHT = 1,
        CORNER_BOTTOM_LEFT = 2,
        CORNER_BOTTOM_RIGHT = 3
    };

    // Process-wide settings the defaults form of CreateMaterialGPUProgramCaches passes on; the
    // fragment materials' program-cache switches are these flags.
    struct ProgramCacheSettings
    {
        char m_directory[260] = {};
        bool m_autoSave = true;
        bool m_writeDebugFile = true;
        bool m_loadOnDemand = true;
        bool m_locked = false;
    };

    NiRenderer();
    ~NiRenderer() override;

    // The current renderer; null when none exists.
    static NiRenderer* GetRenderer() { return ms_pkRenderer; }

    // Operations the implementation supplies, in slot order.
    virtual const char* GetDriverInfo() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetDepthClear(float depth) = 0;
    virtual float GetDepthClear() const = 0;
    virtual void SetBackgroundColor(const NiColorA& color) = 0;
    virtual void SetBackgroundColor(const NiColor& color) = 0;
    virtual void GetBackgroundColor(NiColorA& color) const = 0;
    virtual void SetStencilClear(uint32_t stencil) = 0;
    virtual uint32_t GetStencilClear() const = 0;
    virtual bool ValidateRenderTargetGroup(NiRenderTargetGroup* group) = 0;
    virtual bool IsDepthBufferCompatible(Ni2DBuffer* buffer, NiDepthStencilBuffer* depthBuffer) = 0;
    virtual NiRenderTargetGroup* GetDefaultRenderTargetGroup() const = 0;
    virtual NiRenderTargetGroup* GetCurrentRenderTargetGroup() const = 0;
    virtual NiDepthStencilBuffer* GetDefaultDepthStencilBuffer() const = 0;
    virtual Ni2DBuffer* GetDefaultBackBuffer() = 0;
    virtual const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs) const = 0;
    virtual const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat* frontBufferFormat,
                                                               uint32_t depthBits,
                                                               uint32_t stencilBits) const = 0;
    virtual const NiPixelFormat* GetDefaultDepthStencilFormat(const NiPixelFormat* frontBufferFormat) const;
    virtual uint32_t GetMaxBuffersPerRenderTargetGroup() const = 0;
    virtual bool GetIndependentBufferBitDepths() const = 0;
    virtual void ResetDefaultMaterial() = 0;
    virtual void ApplyDefaultMaterial(NiGeometry* geometry);
    virtual bool SetDefaultProgramCacheDirectory(const char* directory) = 0;
    virtual bool SetMipmapSkipLevel(uint16_t skip) = 0;
    virtual uint16_t GetMipmapSkipLevel() const = 0;
    virtual bool PrecacheGeometry(NiGeometry* geometry, uint32_t bytesToPrecache, uint32_t bytes);
    virtual NiShaderDeclaration* CreateShaderDeclaration(uint32_t entryCount, uint32_t streamCount) = 0;
    virtual void PurgeGeometryData(NiGeometryData* data) = 0;
    virtual void PurgeMaterial(NiProperty* materialProperty) = 0;
    virtual void PurgeEffect(NiDynamicEffect* effect) = 0;
    virtual void PurgeScreenTextureRendererData(NiScreenTexture* texture) = 0;
    virtual void PurgeSkinPartitionRendererData(NiSkinPartition* partition) = 0;
    virtual void PurgeSkinInstance(NiSkinInstance* skin) = 0;
    virtual bool PurgeTexture(NiTexture* texture) = 0;
    virtual bool PurgeAllTextures(bool purgeLocked) = 0;
    virtual NiPixelData* TakeScreenShot(const NiRect<uint32_t>* screenRect,
                                        const NiRenderTargetGroup* group) = 0;
    virtual bool SaveScreenShot(const char* fileName, uint32_t format);
    virtual bool FastCopy(const Ni2DBuffer* source, Ni2DBuffer* destination,
                          const NiRect<uint32_t>* sourceRect, uint32_t destinationX,
                          uint32_t destinationY) = 0;
    virtual bool Copy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
                      const NiRect<uint32_t>* destinationRect, uint32_t filter) = 0;
    virtual bool GetLeftRightSwap() const = 0;
    virtual bool SetLeftRightSwap(bool swap) = 0;
    virtual float GetMaxFogValue() const = 0;
    virtual void SetMaxFogValue(float value) = 0;
    virtual NiObject* GetSharedObject() const;
    virtual NiObject* SetSharedObject(NiObject* object);
    virtual bool GetSharedObjectAllowed() const;
    virtual bool CreateSourceTextureRendererData(NiSourceTexture* texture) = 0;
    virtual bool CreateRenderedTextureRendererData(NiRenderedTexture* texture, uint32_t option) = 0;
    virtual bool CreateSourceCubeMapRendererData(NiSourceCubeMap* cubeMap) = 0;
    virtual bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap* cubeMap) = 0;
    virtual bool CreateDynamicTextureRendererData(NiDynamicTexture* texture) = 0;
    virtual void NotifyPalette(NiPalette* palette) = 0;
    virtual bool CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                                uint32_t multisample) = 0;
    virtual void RemoveRenderedCubeMapData(NiRenderedCubeMap* cubeMap) = 0;
    virtual void RemoveRenderedTextureData(NiRenderedTexture* texture) = 0;
    virtual void RemoveDynamicTextureData(NiDynamicTexture* texture) = 0;
    virtual void* LockDynamicTexture(NiDynamicTexture* texture, int32_t& pitch) = 0;
    virtual bool UnLockDynamicTexture(NiDynamicTexture* texture) = 0;
    virtual NiShader* CreateFragmentShader(void* description) = 0;
    virtual bool CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache, const char* directory,
                                                bool autoSave, bool writeDebugFile, bool loadOnDemand,
                                                bool locked) = 0;
    virtual bool CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache);
    // The program caches of one material: the material's name names the cache files and each
    // cache keeps the version word of its program kind. New caches come back unreferenced for
    // the material to hold. The base makes none.
    virtual bool CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t vertexVersion,
                                                uint32_t pixelVersion, NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache, const char* directory,
                                                bool autoSave, bool writeDebugFile, bool loadOnDemand,
                                                bool locked);
    // The same with the process-wide cache settings.
    bool CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t vertexVersion,
                                        uint32_t pixelVersion, NiGPUProgramCache*& vertexCache,
                                        NiGPUProgramCache*& pixelCache);
    virtual NiShader* CreateShadowWriteShader(void* description) = 0;
    virtual void SetShadowCasterBackfaces(bool backfaces) = 0;
    virtual void LockRenderer() {}
    virtual void UnlockRenderer() {}
    virtual bool Do_BeginFrame() = 0;
    virtual bool Do_EndFrame() = 0;
    virtual bool Do_DisplayFrame() = 0;
    virtual void Do_ClearBuffer(const NiRect<float>* rect, uint32_t mode) = 0;
    virtual void Do_SetCameraData(const NiPoint3& worldLocation, const NiPoint3& worldDirection,
                                  const NiPoint3& worldUp, const NiPoint3& worldRight,
                                  const NiFrustum& frustum, const NiRect<float>& viewport) = 0;
    virtual void Do_SetScreenSpaceCameraData(const NiRect<float>* viewport) = 0;
    virtual void Do_GetCameraData(NiPoint3& worldLocation, NiPoint3& worldDirection, NiPoint3& worldUp,
                                  NiPoint3& worldRight, NiFrustum& frustum, NiRect<float>& viewport) = 0;
    virtual bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode) = 0;
    virtual bool Do_EndUsingRenderTargetGroup() = 0;
    virtual void BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState);
    virtual void EndBatch() {}
    virtual void BatchRenderShape(NiTriShape* shape);
    virtual void BatchRenderStrips(NiTriStrips* strips);
    virtual void RenderTriShape(NiTriShape* shape) = 0;
    virtual void RenderTriStrips(NiTriStrips* strips) = 0;
    virtual void RenderParticles(NiParticles* particles) = 0;
    virtual void RenderLines(NiLines* lines) = 0;
    virtual void RenderScreenTexture(NiScreenTexture* texture) = 0;

    // Frames.
    bool BeginFrame();
    bool EndFrame();
    bool DisplayFrame();
    bool BeginOffScreenFrame();
    bool EndOffScreenFrame();
    bool BeginInternalFrame();
    bool EndInternalFrame();
    uint32_t GetFrameState() const { return m_eFrameState; }
    // Whether the device is lost and nothing can be drawn until it is reset.
    virtual bool IsDeviceLost() const { return false; }
    uint32_t GetFrameID() const { return m_uiFrameCount; }

    // Render-target groups; the renderer lock is held from a successful begin to its end.
    bool BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode);
    bool EndUsingRenderTargetGroup();
    bool IsRenderTargetGroupActive() const { return m_bRenderTargetGroupActive; }
    uint32_t GetRendererLockDepth() const { return m_kRendererLock.GetCurrentLockCount(); }
    uint64_t GetRendererLockOwner() const { return m_kRendererLock.GetOwningThreadID(); }
    NiCriticalSection& GetTextureDataLock() { return m_kTextureDataLock; }
    NiCriticalSection& GetProgramLock() { return m_kProgramLock; }
    // The renderer lock outside a render-target group (precaching from other threads); the
    // first entry and the last exit call the lock hooks.
    void EnterRendererLock();
    void LeaveRendererLock();
    // Between BeginBatch and the end of the batch.
    bool GetBatchRendering() const { return m_bBatchRendering; }

    // Camera data and clears: only in a frame with a group in use, or in an internal frame.
    void SetCameraData(const NiCamera* camera);
    void SetCameraData(const NiPoint3& worldLocation, const NiPoint3& worldDirection, const NiPoint3& worldUp,
                       const NiPoint3& worldRight, const NiFrustum& frustum, const NiRect<float>& viewport);
    void GetCameraData(NiCamera* camera);
    void GetCameraData(NiPoint3& worldLocation, NiPoint3& worldDirection, NiPoint3& worldUp,
                       NiPoint3& worldRight, NiFrustum& frustum, NiRect<float>& viewport);
    void SetScreenSpaceCameraData(const NiRect<float>* viewport = nullptr);
    void ClearBuffer(const NiRect<float>* rect, uint32_t mode);
    // Whether camera data and clears reach the implementation now.
    bool CanSetCameraData() const;

    // Default material: null restores the initial one.
    void SetDefaultMaterial(NiMaterial* material);
    NiMaterial* GetDefaultMaterial() const { return m_spCurrentDefaultMaterial; }
    NiMaterial* GetInitialDefaultMaterial() const { return m_spInitialDefaultMaterial; }

    NiAccumulator* GetSorter() const;
    void SetSorter(NiAccumulator* accumulator);

    // Safe zone as fractions of the default back buffer.
    void SetSafeZone(const NiRect<float>& zone) { m_kSafeZone = zone; }
    const NiRect<float>& GetSafeZone() const { return m_kSafeZone; }
    void ForceInSafeZone(uint32_t& x, uint32_t& y);
    void ConvertFromNDCToPixels(float x, float y, uint32_t& pixelX, uint32_t& pixelY);
    void ConvertFromPixelsToNDC(uint32_t pixelX, uint32_t pixelY, float& x, float& y);
    static bool MapWindowPointToBufferPoint(uint32_t x, uint32_t y, float& u, float& v,
                                            const NiRenderTargetGroup* group = nullptr);

    // The pixel rectangle CreateScreenElementsForTexture lays out: pixel size at a pixel offset from
    // a corner, pulled into the safe zone when asked.
    bool ComputeScreenRectForTexture(uint32_t width, uint32_t height, uint32_t offsetX, uint32_t offsetY,
                                     Corner corner, bool inSafeZone, NiRect<uint32_t>& pixels);
    // A one-rectangle overlay over that pixel rectangle, in fractions of the back buffer, with
    // texture coordinates (0, 0) to (1, 1) and white vertex colours; null without a back buffer.
    // The caller takes the first reference.
    NiScreenElements* CreateScreenElementsForTexture(uint32_t width, uint32_t height, uint32_t offsetX,
                                                     uint32_t offsetY, Corner corner, bool inSafeZone);

    void PurgeAllRendererData(NiAVObject* scene);

    static ProgramCacheSettings& GetProgramCacheSettings() { return ms_kProgramCacheSettings; }

    // Diagnostics: the hooks are empty unless a callback is installed.
    using DiagnosticCallback = void (*)(const char* text);
    static void SetWarningCallback(DiagnosticCallback callback) { ms_pfnWarning = callback; }
    static void Warning(const char* text);

    // Purge forwarders to the current renderer; nothing without one.
    static void RemoveGeometryData(NiGeometryData* data);
    static void RemoveMaterial(NiProperty* materialProperty);
    static void RemoveEffect(NiDynamicEffect* effect);
    static void RemoveScreenTextureRendererData(NiScreenTexture* texture);
    static void RemoveSkinPartitionRendererData(NiSkinPartition* partition);
    static void RemoveSkinInstance(NiSkinInstance* skin);
    static void RemovePalette(NiPalette* palette);

    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    // The renderer may replace the engine's initial default material at creation.
    void SetInitialDefaultMaterial(NiMaterial* material) { m_spInitialDefaultMaterial = material; }
    NiPropertyState* m_pkBatchPropertyState = nullptr;
    NiDynamicEffectState* m_pkBatchEffectState = nullptr;
    void SetBatchRendering(bool batching) { m_bBatchRendering = batching; }

private:
    static NiRenderer* ms_pkRenderer;
    static ProgramCacheSettings ms_kProgramCacheSettings;
    static DiagnosticCallback ms_pfnWarning;

    NiPointer<NiAccumulator> m_spAccum;
    NiMaterialPtr m_spInitialDefaultMaterial;
    NiMaterialPtr m_spCurrentDefaultMaterial;
    NiObjectPtr m_spSharedObject;
    NiRect<float> m_kSafeZone{0.0f, 0.0f, 0.0f, 0.0f};
    NiCriticalSection m_kRendererLock;
    NiCriticalSection m_kTextureDataLock;
    NiCriticalSection m_kProgramLock;
    bool m_bRenderTargetGroupActive = false;
    uint32_t m_eFrameState = FRAMESTATE_OUTSIDE_FRAME;
    uint32_t m_eSavedFrameState = FRAMESTATE_OUTSIDE_FRAME;
    uint32_t m_uiFrameCount = 0;
    bool m_bBatchRendering = false;
};

NiSmartPointer(NiRenderer);

// Culls a scene with a camera into a visible array (the culling process's own when null) and
// draws it; answers the number of objects drawn.
uint32_t NiDrawScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& cullingProcess,
                     NiVisibleArray* visibleArray = nullptr);
