// The renderer base: frame states, the renderer lock around render-target group use, the guards
// on camera data and clears, the default material, the sorter and the pixel conversions.
#include "engine/core/NiRenderer.h"

#include "engine/core/Ni2DBuffer.h"
#include "engine/core/NiAccumulator.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/NiVisibleArray.h"
// Strips live with the scene objects; only the class layout is needed here.
#include "engine/core/NiTriStrips.h"

#include <algorithm>

NiImplementRTTI(NiRenderer, NiObject);

NiRenderer* NiRenderer::ms_pkRenderer = nullptr;
NiRenderer::ProgramCacheSettings NiRenderer::ms_kProgramCacheSettings;
NiRenderer::DiagnosticCallback NiRenderer::ms_pfnWarning = nullptr;

void NiRenderer::Warning(const char* text)
{
    if (ms_pfnWarning != nullptr)
    {
        ms_pfnWarning(text);
    }
}

NiRenderer::NiRenderer()
{
    ms_pkRenderer = this;
    m_spInitialDefaultMaterial = NiCreateStandardMaterial();
}

NiRenderer::~NiRenderer()
{
    if (ms_pkRenderer == this)
    {
        ms_pkRenderer = nullptr;
    }
    m_spSharedObject = nullptr;
    m_spCurrentDefaultMaterial = nullptr;
    m_spInitialDefaultMaterial = nullptr;
    m_spAccum = nullptr;
}

const NiPixelFormat* NiRenderer::GetDefaultDepthStencilFormat(const NiPixelFormat* frontBufferFormat) const
{
    return FindClosestDepthStencilFormat(frontBufferFormat, 32, 8);
}

bool NiRenderer::PrecacheGeometry(NiGeometry*, uint32_t, uint32_t)
{
    return false;
}

bool NiRenderer::SaveScreenShot(const char*, uint32_t)
{
    return false;
}

NiObject* NiRenderer::GetSharedObject() const
{
    return m_spSharedObject;
}

NiObject* NiRenderer::SetSharedObject(NiObject* object)
{
    if (object != nullptr)
    {
        m_spSharedObject = object;
    }
    return object;
}

bool NiRenderer::GetSharedObjectAllowed() const
{
    return true;
}

bool NiRenderer::CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache)
{
    const ProgramCacheSettings& settings = ms_kProgramCacheSettings;
    return CreateMaterialGPUProgramCaches(vertexCache, pixelCache, settings.m_directory, settings.m_autoSave,
                                          settings.m_writeDebugFile, settings.m_loadOnDemand,
                                          settings.m_locked);
}

bool NiRenderer::CreateMaterialGPUProgramCaches(const NiFixedString&, uint32_t, uint32_t,
                                                NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache, const char*, bool, bool, bool,
                                                bool)
{
    vertexCache = nullptr;
    pixelCache = nullptr;
    return false;
}

bool NiRenderer::CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t vertexVersion,
                                                uint32_t pixelVersion, NiGPUProgramCache*& vertexCache,
                                                NiGPUProgramCache*& pixelCache)
{
    const ProgramCacheSettings& settings = ms_kProgramCacheSettings;
    return CreateMaterialGPUProgramCaches(
        materialName, vertexVersion, pixelVersion, vertexCache, pixelCache, settings.m_directory,
        settings.m_autoSave, settings.m_writeDebugFile, settings.m_loadOnDemand, settings.m_locked);
}

void NiRenderer::BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState)
{
    m_pkBatchPropertyState = propertyState;
    m_pkBatchEffectState = effectState;
    m_bBatchRendering = true;
}

void NiRenderer::ApplyDefaultMaterial(NiGeometry* geometry)
{
    if (geometry != nullptr)
    {
        geometry->ApplyAndSetActiveMaterial(m_spCurrentDefaultMaterial, static_cast<uint32_t>(-1));
    }
}

void NiRenderer::BatchRenderShape(NiTriShape* shape)
{
    if (shape == nullptr)
    {
        return;
    }
    const NiPropertyStatePtr propertyState = shape->GetPropertyState();
    const NiDynamicEffectStatePtr effectState = shape->GetEffectState();
    m_pkBatchPropertyState = propertyState;
    m_pkBatchEffectState = effectState;
    RenderTriShape(shape);
}

void NiRenderer::BatchRenderStrips(NiTriStrips* strips)
{
    if (strips == nullptr)
    {
        return;
    }
    const NiPropertyStatePtr propertyState = strips->GetPropertyState();
    const NiDynamicEffectStatePtr effectState = strips->GetEffectState();
    m_pkBatchPropertyState = propertyState;
    m_pkBatchEffectState = effectState;
    RenderTriStrips(strips);
}

bool NiRenderer::BeginFrame()
{
    if (m_eFrameState != FRAMESTATE_OUTSIDE_FRAME || !Do_BeginFrame())
    {
        return false;
    }
    m_eFrameState = FRAMESTATE_INSIDE_FRAME;
    return true;
}

bool NiRenderer::EndFrame()
{
    if (m_eFrameState != FRAMESTATE_INSIDE_FRAME)
    {
        return false;
    }
    // A failed end still closes the frame so that the next one can begin.
    const bool ended = Do_EndFrame();
    m_eFrameState = ended ? FRAMESTATE_WAITING_FOR_DISPLAY : FRAMESTATE_OUTSIDE_FRAME;
    return ended;
}

bool NiRenderer::DisplayFrame()
{
    if (m_eFrameState != FRAMESTATE_WAITING_FOR_DISPLAY)
    {
        return false;
    }
    const bool displayed = Do_DisplayFrame();
    m_eFrameState = FRAMESTATE_OUTSIDE_FRAME;
    if (displayed)
    {
        ++m_uiFrameCount;
    }
    return displayed;
}

bool NiRenderer::BeginOffScreenFrame()
{
    if (m_eFrameState != FRAMESTATE_OUTSIDE_FRAME || !Do_BeginFrame())
    {
        return false;
    }
    m_eFrameState = FRAMESTATE_INSIDE_OFFSCREEN_FRAME;
    return true;
}

bool NiRenderer::EndOffScreenFrame()
{
    if (m_eFrameState != FRAMESTATE_INSIDE_OFFSCREEN_FRAME)
    {
        return false;
    }
    const bool ended = Do_EndFrame();
    m_eFrameState = FRAMESTATE_OUTSIDE_FRAME;
    return ended;
}

bool NiRenderer::BeginInternalFrame()
{
    if (m_eFrameState == FRAMESTATE_INTERNAL_FRAME)
    {
        return false;
    }
    m_eSavedFrameState = m_eFrameState;
    m_eFrameState = FRAMESTATE_INTERNAL_FRAME;
    return true;
}

bool NiRenderer::EndInternalFrame()
{
    if (m_eFrameState != FRAMESTATE_INTERNAL_FRAME)
    {
        return false;
    }
    m_eFrameState = m_eSavedFrameState;
    return true;
}

bool NiRenderer::BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode)
{
    const bool inFrame = m_eFrameState == FRAMESTATE_INSIDE_FRAME ||
                         m_eFrameState == FRAMESTATE_INSIDE_OFFSCREEN_FRAME ||
                         m_eFrameState == FRAMESTATE_INTERNAL_FRAME;
    if (!inFrame || group == nullptr)
    {
        return false;
    }
    if (m_bRenderTargetGroupActive && m_eFrameState != FRAMESTATE_INTERNAL_FRAME)
    {
        return false;
    }
    m_kRendererLock.Lock();
    if (m_kRendererLock.GetCurrentLockCount() == 1)
    {
        LockRenderer();
    }
    if (!Do_BeginUsingRenderTargetGroup(group, clearMode))
    {
        LeaveRendererLock();
        return false;
    }
    m_bRenderTargetGroupActive = true;
    return true;
}

bool NiRenderer::EndUsingRenderTargetGroup()
{
    if (!CanSetCameraData())
    {
        return false;
    }
    if (!Do_EndUsingRenderTargetGroup())
    {
        return false;
    }
    LeaveRendererLock();
    m_bRenderTargetGroupActive = false;
    return true;
}

void NiRenderer::EnterRendererLock()
{
    m_kRendererLock.Lock();
    if (m_kRendererLock.GetCurrentLockCount() == 1)
    {
        LockRenderer();
    }
}

void NiRenderer::LeaveRendererLock()
{
    if (m_kRendererLock.GetCurrentLockCount() == 1)
    {
        UnlockRenderer();
    }
    m_kRendererLock.Unlock();
}

bool NiRenderer::CanSetCameraData() const
{
    if (m_eFrameState == FRAMESTATE_INTERNAL_FRAME)
    {
        return true;
    }
    return (m_eFrameState == FRAMESTATE_INSIDE_FRAME || m_eFrameState == FRAMESTATE_INSIDE_OFFSCREEN_FRAME) &&
           m_bRenderTargetGroupActive;
}

void NiRenderer::SetCameraData(const NiCamera* camera)
{
    if (camera == nullptr || !CanSetCameraData())
    {
        return;
    }
    Do_SetCameraData(camera->GetWorldLocation(), camera->GetWorldDirection(), camera->GetWorldUpVector(),
                     camera->GetWorldRightVector(), camera->GetViewFrustum(), camera->GetViewPort());
}

void NiRenderer::SetCameraData(const NiPoint3& worldLocation, const NiPoint3& worldDirection,
                               const NiPoint3& worldUp, const NiPoint3& worldRight, const NiFrustum& frustum,
                               const NiRect<float>& viewport)
{
    if (CanSetCameraData())
    {
        Do_SetCameraData(worldLocation, worldDirection, worldUp, worldRight, frustum, viewport);
    }
}

void NiRenderer::GetCameraData(NiPoint3& worldLocation, NiPoint3& worldDirection, NiPoint3& worldUp,
                               NiPoint3& worldRight, NiFrustum& frustum, NiRect<float>& viewport)
{
    if (CanSetCameraData())
    {
        Do_GetCameraData(worldLocation, worldDirection, worldUp, worldRight, frustum, viewport);
    }
}

void NiRenderer::GetCameraData(NiCamera* camera)
{
    if (camera == nullptr || !CanSetCameraData())
    {
        return;
    }
    NiPoint3 location;
    NiPoint3 direction;
    NiPoint3 up;
    NiPoint3 right;
    NiFrustum frustum;
    NiRect<float> viewport;
    Do_GetCameraData(location, direction, up, right, frustum, viewport);

    const NiMatrix3 worldRotate(direction, up, right);
    NiNode* parent = camera->GetParent();
    if (parent != nullptr)
    {
        // Local values are the world ones taken into the parent's frame.
        const NiTransform& parentWorld = parent->GetWorldTransform();
        const NiMatrix3 parentInverse = parentWorld.m_Rotate.Transpose();
        const float inverseScale = parentWorld.m_fScale != 0.0f ? 1.0f / parentWorld.m_fScale : 0.0f;
        camera->SetRotate(parentInverse * worldRotate);
        camera->SetTranslate(parentInverse * (location - parentWorld.m_Translate) * inverseScale);
    }
    else
    {
        camera->SetRotate(worldRotate);
        camera->SetTranslate(location);
    }
    camera->SetViewFrustum(frustum);
    camera->SetViewPort(viewport);
}

void NiRenderer::SetScreenSpaceCameraData(const NiRect<float>* viewport)
{
    if (CanSetCameraData())
    {
        Do_SetScreenSpaceCameraData(viewport);
    }
}

void NiRenderer::ClearBuffer(const NiRect<float>* rect, uint32_t mode)
{
    if (CanSetCameraData())
    {
        Do_ClearBuffer(rect, mode);
    }
}

void NiRenderer::SetDefaultMaterial(NiMaterial* material)
{
    NiMaterial* wanted =
        material != nullptr ? material : static_cast<NiMaterial*>(m_spInitialDefaultMaterial);
    if (m_spCurrentDefaultMaterial != wanted)
    {
        m_spCurrentDefaultMaterial = wanted;
    }
}

NiAccumulator* NiRenderer::GetSorter() const
{
    return m_spAccum;
}

void NiRenderer::SetSorter(NiAccumulator* accumulator)
{
    m_spAccum = accumulator;
}

void NiRenderer::ForceInSafeZone(uint32_t& x, uint32_t& y)
{
    Ni2DBuffer* backBuffer = GetDefaultBackBuffer();
    if (backBuffer == nullptr)
    {
        return;
    }
    const float width = static_cast<float>(backBuffer->GetWidth());
    const float height = static_cast<float>(backBuffer->GetHeight());
    const auto clampTo = [](uint32_t value, float low, float high)
    {
        const float clamped = std::clamp(static_cast<float>(value), low, std::max(low, high));
        return static_cast<uint32_t>(clamped);
    };
    x = clampTo(x, m_kSafeZone.m_left * width, m_kSafeZone.m_right * width);
    y = clampTo(y, m_kSafeZone.m_top * height, m_kSafeZone.m_bottom * height);
}

void NiRenderer::ConvertFromNDCToPixels(float x, float y, uint32_t& pixelX, uint32_t& pixelY)
{
    Ni2DBuffer* backBuffer = GetDefaultBackBuffer();
    if (backBuffer == nullptr)
    {
        pixelX = 0;
        pixelY = 0;
        return;
    }
    pixelX = static_cast<uint32_t>(x * static_cast<float>(backBuffer->GetWidth()));
    pixelY = static_cast<uint32_t>(y * static_cast<float>(backBuffer->GetHeight()));
}

void NiRenderer::ConvertFromPixelsToNDC(uint32_t pixelX, uint32_t pixelY, float& x, float& y)
{
    Ni2DBuffer* backBuffer = GetDefaultBackBuffer();
    if (backBuffer == nullptr || backBuffer->GetWidth() == 0 || backBuffer->GetHeight() == 0)
    {
        x = 0.0f;
        y = 0.0f;
        return;
    }
    x = static_cast<float>(pixelX) / static_cast<float>(backBuffer->GetWidth());
    y = static_cast<float>(pixelY) / static_cast<float>(backBuffer->GetHeight());
}

bool NiRenderer::MapWindowPointToBufferPoint(uint32_t x, uint32_t y, float& u, float& v,
                                             const NiRenderTargetGroup* group)
{
    if (group == nullptr)
    {
        NiRenderer* renderer = GetRenderer();
        if (renderer == nullptr)
        {
            return false;
        }
        group = renderer->GetDefaultRenderTargetGroup();
        if (group == nullptr)
        {
            return false;
        }
    }
    const uint32_t width = group->GetWidth(0);
    const uint32_t height = group->GetHeight(0);
    if (width == 0 || height == 0)
    {
        return false;
    }
    u = static_cast<float>(x) / static_cast<float>(width);
    v = 1.0f - static_cast<float>(y) / static_cast<float>(height);
    return true;
}

bool NiRenderer::ComputeScreenRectForTexture(uint32_t width, uint32_t height, uint32_t offsetX,
                                             uint32_t offsetY, Corner corner, bool inSafeZone,
                                             NiRect<uint32_t>& pixels)
{
    Ni2DBuffer* backBuffer = GetDefaultBackBuffer();
    if (backBuffer == nullptr)
    {
        return false;
    }
    const uint32_t bufferWidth = backBuffer->GetWidth();
    const uint32_t bufferHeight = backBuffer->GetHeight();
    const bool fromRight = corner == CORNER_TOP_RIGHT || corner == CORNER_BOTTOM_RIGHT;
    const bool fromBottom = corner == CORNER_BOTTOM_LEFT || corner == CORNER_BOTTOM_RIGHT;
    // Offsets beyond the buffer pin the rectangle to the far edge rather than wrapping.
    uint32_t left = fromRight ? bufferWidth - std::min(bufferWidth, offsetX + width) : offsetX;
    uint32_t top = fromBottom ? bufferHeight - std::min(bufferHeight, offsetY + height) : offsetY;
    if (inSafeZone)
    {
        uint32_t right = left + width;
        uint32_t bottom = top + height;
        ForceInSafeZone(left, top);
        ForceInSafeZone(right, bottom);
        left = std::min(left, right >= width ? right - width : 0u);
        top = std::min(top, bottom >= height ? bottom - height : 0u);
    }
    pixels = NiRect<uint32_t>(left, left + width, top, top + height);
    return true;
}

NiScreenElements* NiRenderer::CreateScreenElementsForTexture(uint32_t width, uint32_t height,
                                                             uint32_t offsetX, uint32_t offsetY,
                                                             Corner corner, bool inSafeZone)
{
    NiRect<uint32_t> pixels;
    if (!ComputeScreenRectForTexture(width, height, offsetX, offsetY, corner, inSafeZone, pixels))
    {
        return nullptr;
    }
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    ConvertFromPixelsToNDC(pixels.m_left, pixels.m_top, left, top);
    ConvertFromPixelsToNDC(pixels.m_right, pixels.m_bottom, right, bottom);
    auto* data = new NiScreenElementsData(true, 1, 1, 1);
    auto* elements = new NiScreenElements(data);
    const int32_t handle = data->Insert();
    data->SetRectangle(handle, left, top, right - left, bottom - top);
    data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
    data->SetColors(handle, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    data->UpdateBound();
    return elements;
}

void NiRenderer::PurgeAllRendererData(NiAVObject* scene)
{
    PurgeAllTextures(true);
    if (scene != nullptr)
    {
        scene->PurgeRendererData(this);
    }
}

void NiRenderer::RemoveGeometryData(NiGeometryData* data)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeGeometryData(data);
    }
}

void NiRenderer::RemoveMaterial(NiProperty* materialProperty)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeMaterial(materialProperty);
    }
}

void NiRenderer::RemoveEffect(NiDynamicEffect* effect)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeEffect(effect);
    }
}

void NiRenderer::RemoveScreenTextureRendererData(NiScreenTexture* texture)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeScreenTextureRendererData(texture);
    }
}

void NiRenderer::RemoveSkinPartitionRendererData(NiSkinPartition* partition)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeSkinPartitionRendererData(partition);
    }
}

void NiRenderer::RemoveSkinInstance(NiSkinInstance* skin)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->PurgeSkinInstance(skin);
    }
}

void NiRenderer::RemovePalette(NiPalette* palette)
{
    if (ms_pkRenderer != nullptr)
    {
        ms_pkRenderer->NotifyPalette(palette);
    }
}

void NiRenderer::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRenderer"));
}

uint32_t NiDrawScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& cullingProcess,
                     NiVisibleArray* visibleArray)
{
    NiVisibleArray* array = visibleArray != nullptr ? visibleArray : cullingProcess.GetVisibleSet();
    if (array == nullptr)
    {
        return 0;
    }
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer != nullptr && camera != nullptr && scene != nullptr)
    {
        renderer->SetCameraData(camera);
        array->RemoveAll();
        cullingProcess.Cull(camera, scene, array);
    }
    NiDrawVisibleArray(camera, *array);
    return array->GetCount();
}
