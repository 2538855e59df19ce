// Renderer creation: the adapter object and system description, the device kinds and their
// fallback, presentation parameters, capabilities and limits, texture defaults, the default
// render-target group, and the renderer's destruction.
#include "engine/dx9/NiDX9Renderer.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/NiDX9FormatValues.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "engine/dx9/NiDX9StaticData.h"
#include "engine/dx9/NiDX9SystemDesc.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9PersistentSrcTextureRendererData.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderFactory.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9ErrorShader.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9MaterialRecord.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiShadowManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3dx/ImageDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace d3d = plat::d3d9;
namespace fmt = NiDX9Formats;

NiImplementRTTI(NiDX9Renderer, NiRenderer);

namespace
{
constexpr uint32_t kSdkVersion = 32;
constexpr uint32_t kErrorTextSize = 256;
constexpr uint32_t kPresentIntervalTwo = 0x2;
constexpr uint32_t kPresentIntervalThree = 0x4;
constexpr uint32_t kPresentIntervalFour = 0x8;

// A material property going away drops its device record, through the renderer when one exists.
void PurgeMaterialRecord(NiMaterialProperty* material)
{
    if (NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer())
    {
        renderer->PurgeMaterial(material);
        return;
    }
    NiDX9MaterialRecord::Slot noSlot;
    NiDX9MaterialRecord::Release(material, noSlot);
}

// What creation installs process-wide (the engine's image decoders behind D3DX, the streamed
// texture data's loader) is held by every live renderer and undone when the last one goes. A
// decoder some other owner installed first is left to that owner.
std::mutex g_installMutex;
uint32_t g_installHolders = 0;
std::shared_ptr<plat::d3dx::ImageDecoder> g_installedDecoders;

void HoldProcessInstalls()
{
    const std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_installHolders++ == 0 && plat::d3dx::GetImageDecoder() == nullptr)
    {
        NiDX9ImageDecoders::Install();
        g_installedDecoders = plat::d3dx::GetImageDecoder();
    }
    // Streamed persistent texture data is made as this renderer's kind from now on.
    NiDX9PersistentSrcTextureRendererData::RegisterLoader();
}

void ReleaseProcessInstalls()
{
    const std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_installHolders == 0 || --g_installHolders != 0)
    {
        return;
    }
    if (g_installedDecoders != nullptr && plat::d3dx::GetImageDecoder() == g_installedDecoders)
    {
        plat::d3dx::SetImageDecoder(nullptr);
    }
    g_installedDecoders = nullptr;
    NiDX9PersistentSrcTextureRendererData::RestoreEngineLoader();
}

struct ModuleState
{
    NiCriticalSection m_creationLock;
    // The substitute library's entry point, the OpenGL adapter, until a test sets another.
    NiDX9Renderer::Direct3DCreateFunction m_libraryEntryPoint = &d3d::Direct3DCreate9;
    NiDX9Renderer::Direct3DCreateFunction m_direct3DCreate = nullptr;
    d3d::Direct3D* m_direct3D = nullptr;
    NiDX9SystemDesc* m_systemDesc = nullptr;
    char m_errorText[kErrorTextSize] = {};
};

ModuleState& Module()
{
    static ModuleState state;
    return state;
}

struct FrameBufferFormatEntry
{
    d3d::Format m_format;
    d3d::Format m_display;
};

// Indexed by the engine's frame-buffer format.
constexpr FrameBufferFormatEntry kFrameBufferFormats[NiDX9Renderer::FBFMT_NUM] = {
    {d3d::FMT_UNKNOWN, d3d::FMT_UNKNOWN},
    {d3d::FMT_R8G8B8, d3d::FMT_R8G8B8},
    {d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8},
    {d3d::FMT_X8R8G8B8, d3d::FMT_X8R8G8B8},
    {d3d::FMT_R5G6B5, d3d::FMT_R5G6B5},
    {d3d::FMT_X1R5G5B5, d3d::FMT_X1R5G5B5},
    {d3d::FMT_A1R5G5B5, d3d::FMT_X1R5G5B5},
    {d3d::FMT_A4R4G4B4, d3d::FMT_X4R4G4B4},
    {fmt::R3G3B2, fmt::R3G3B2},
    {d3d::FMT_A8, d3d::FMT_UNKNOWN},
    {fmt::A8R3G3B2, d3d::FMT_UNKNOWN},
    {d3d::FMT_X4R4G4B4, d3d::FMT_X4R4G4B4},
    {d3d::FMT_R16F, d3d::FMT_UNKNOWN},
    {d3d::FMT_G16R16F, d3d::FMT_UNKNOWN},
    {d3d::FMT_A16B16G16R16F, d3d::FMT_UNKNOWN},
    {d3d::FMT_R32F, d3d::FMT_UNKNOWN},
    {d3d::FMT_G32R32F, d3d::FMT_UNKNOWN},
    {d3d::FMT_A32B32G32R32F, d3d::FMT_UNKNOWN},
};

struct ErrorName
{
    uint32_t m_code;
    const char* m_name;
};

constexpr ErrorName kErrorNames[] = {
    {0x80004005u, "E_FAIL"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819u, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081Au, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081Bu, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081Cu, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081Du, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081Eu, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081Fu, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821u, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822u, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826u, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866u, "D3DERR_NOTFOUND"},
    {0x88760867u, "D3DERR_MOREDATA"},
    {0x88760868u, "D3DERR_DEVICELOST"},
    {0x88760869u, "D3DERR_DEVICENOTRESET"},
    {0x8876086Au, "D3DERR_NOTAVAILABLE"},
    {0x8876086Bu, "D3DERR_INVALIDDEVICE"},
    {0x8876086Cu, "D3DERR_INVALIDCALL"},
};

// The creation lock, entered for a scope.
class CreationLock
{
public:
    CreationLock() { Module().m_creationLock.Lock(); }
    ~CreationLock() { Module().m_creationLock.Unlock(); }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;
};

// Leaves the creation lock for a scope and enters it again afterwards.
class CreationUnlock
{
public:
    CreationUnlock() { Module().m_creationLock.Unlock(); }
    ~CreationUnlock() { Module().m_creationLock.Lock(); }
    CreationUnlock(const CreationUnlock&) = delete;
    CreationUnlock& operator=(const CreationUnlock&) = delete;
};

uint32_t SelectPresentationInterval(uint32_t selector)
{
    switch (selector)
    {
    case 0:
        return d3d::PRESENT_INTERVAL_IMMEDIATE;
    case 1:
        return d3d::PRESENT_INTERVAL_ONE;
    case 2:
        return kPresentIntervalTwo;
    case 3:
        return kPresentIntervalThree;
    case 4:
        return kPresentIntervalFour;
    default:
        return d3d::PRESENT_INTERVAL_DEFAULT;
    }
}

d3d::SwapEffect SelectSwapEffect(uint32_t selector)
{
    switch (selector)
    {
    case 2:
        return d3d::SWAPEFFECT_FLIP;
    case 3:
        return d3d::SWAPEFFECT_COPY;
    default:
        return d3d::SWAPEFFECT_DISCARD;
    }
}

d3d::MultiSampleType MultiSampleFromMode(uint32_t frameBufferMode)
{
    if (frameBufferMode == NiDX9Renderer::FBMODE_DEFAULT || frameBufferMode == NiDX9Renderer::FBMODE_LOCKABLE)
    {
        return d3d::MULTISAMPLE_NONE;
    }
    if (frameBufferMode >> 31 != 0 && (frameBufferMode & 0x7FFF0000u) == 0)
    {
        return d3d::MULTISAMPLE_NONMASKABLE;
    }
    const uint32_t k = frameBufferMode >> 16;
    return k >= 1 && k <= 15 ? static_cast<d3d::MultiSampleType>(k + 1) : d3d::MULTISAMPLE_NONE;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Module state

void NiDX9Renderer::SetDirect3DEntryPoint(Direct3DCreateFunction entryPoint)
{
    CreationLock lock;
    Module().m_libraryEntryPoint = entryPoint;
}

bool NiDX9Renderer::LoadDirect3D()
{
    ModuleState& module = Module();
    if (module.m_direct3DCreate != nullptr)
    {
        return true;
    }
    module.m_direct3DCreate = module.m_libraryEntryPoint;
    return module.m_direct3DCreate != nullptr;
}

int32_t NiDX9Renderer::CreateDirect3D()
{
    CreationLock lock;
    ModuleState& module = Module();
    if (module.m_direct3D == nullptr && LoadDirect3D())
    {
        module.m_direct3D = module.m_direct3DCreate(kSdkVersion);
    }
    return module.m_direct3D != nullptr ? 0 : -1;
}

void NiDX9Renderer::ReleaseDirect3D()
{
    CreationLock lock;
    ModuleState& module = Module();
    if (module.m_direct3D != nullptr)
    {
        module.m_direct3D->Release();
        module.m_direct3D = nullptr;
    }
    delete module.m_systemDesc;
    module.m_systemDesc = nullptr;
    module.m_direct3DCreate = nullptr;
    NiDX9StaticData::ClearDisplayFormats();
}

d3d::Direct3D* NiDX9Renderer::GetDirect3D()
{
    return Module().m_direct3D;
}

const NiDX9SystemDesc* NiDX9Renderer::GetSystemDesc()
{
    CreationLock lock;
    ModuleState& module = Module();
    if (module.m_systemDesc == nullptr)
    {
        {
            CreationUnlock unlock;
            CreateDirect3D();
        }
        if (module.m_systemDesc == nullptr && module.m_direct3D != nullptr)
        {
            module.m_systemDesc = new NiDX9SystemDesc(*module.m_direct3D);
        }
    }
    return module.m_systemDesc;
}

const char* NiDX9Renderer::GetLastErrorString()
{
    return Module().m_errorText;
}

void NiDX9Renderer::SetErrorString(const char* text)
{
    std::snprintf(Module().m_errorText, kErrorTextSize, "%s", text);
}

const char* NiDX9Renderer::GetErrorName(int32_t result)
{
    for (const ErrorName& entry : kErrorNames)
    {
        if (entry.m_code == static_cast<uint32_t>(result))
        {
            return entry.m_name;
        }
    }
    return "UNKNOWN!";
}

d3d::Format NiDX9Renderer::GetD3DFormat(uint32_t frameBufferFormat)
{
    return frameBufferFormat < FBFMT_NUM ? kFrameBufferFormats[frameBufferFormat].m_format : d3d::FMT_UNKNOWN;
}

uint32_t NiDX9Renderer::GetFBFormat(d3d::Format format)
{
    for (uint32_t i = 1; i < FBFMT_NUM; ++i)
    {
        if (kFrameBufferFormats[i].m_format == format)
        {
            return i;
        }
    }
    return FBFMT_UNKNOWN;
}

d3d::Format NiDX9Renderer::GetCompatibleAdapterFormat(uint32_t frameBufferFormat)
{
    return frameBufferFormat < FBFMT_NUM ? kFrameBufferFormats[frameBufferFormat].m_display
                                         : d3d::FMT_UNKNOWN;
}

NiDX9Renderer* NiDX9Renderer::GetDX9Renderer()
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    return NiIsKindOf(&ms_RTTI, renderer) ? static_cast<NiDX9Renderer*>(renderer) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation

NiDX9Renderer::NiDX9Renderer()
{
    m_kCurrentFrustum = NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, false);
    // The textures made during creation (the clipping texture) already ask this renderer.
    ServiceSlot<NiTextureRendererServices>::Install(this);
}

NiDX9Renderer* NiDX9Renderer::Create(uint32_t useFlags, void* deviceWindow, void* focusWindow,
                                     uint32_t deviceKind, uint32_t presentationInterval)
{
    if (CreateDirect3D() != 0)
    {
        SetErrorString("Creation failed: Could not initialize DirectX9");
        return nullptr;
    }
    auto* renderer = new NiDX9Renderer;
    bool initialized = false;
    {
        CreationLock lock;
        initialized =
            renderer->Initialize(useFlags, deviceWindow, focusWindow, deviceKind, presentationInterval);
    }
    if (!initialized)
    {
        const NiDX9RendererPtr discard = renderer;
        return nullptr;
    }
    // Image files loaded straight into textures are decoded by the engine's readers.
    HoldProcessInstalls();
    renderer->m_bHoldsProcessInstalls = true;
    return renderer;
}

bool NiDX9Renderer::SelectDeviceKind(uint32_t deviceKind)
{
    m_uiBehaviorFlags &= ~0xF0u;
    switch (deviceKind)
    {
    case DEVDESC_PURE:
        m_eDevType = d3d::DEVTYPE_HAL;
        m_uiBehaviorFlags |= d3d::CREATE_HARDWARE_VERTEXPROCESSING | d3d::CREATE_PUREDEVICE;
        return true;
    case DEVDESC_HAL_HWVERTEX:
        m_eDevType = d3d::DEVTYPE_HAL;
        m_uiBehaviorFlags |= d3d::CREATE_HARDWARE_VERTEXPROCESSING;
        return true;
    case DEVDESC_HAL_MIXEDVERTEX:
        m_eDevType = d3d::DEVTYPE_HAL;
        m_uiBehaviorFlags |= d3d::CREATE_MIXED_VERTEXPROCESSING;
        return true;
    case DEVDESC_HAL_SWVERTEX:
        m_eDevType = d3d::DEVTYPE_HAL;
        m_uiBehaviorFlags |= d3d::CREATE_SOFTWARE_VERTEXPROCESSING;
        return true;
    case DEVDESC_REF:
        m_eDevType = d3d::DEVTYPE_REF;
        m_uiBehaviorFlags |= d3d::CREATE_SOFTWARE_VERTEXPROCESSING;
        return true;
    case DEVDESC_REF_HWVERTEX:
        m_eDevType = d3d::DEVTYPE_REF;
        m_uiBehaviorFlags |= d3d::CREATE_HARDWARE_VERTEXPROCESSING;
        return true;
    case DEVDESC_REF_MIXEDVERTEX:
        m_eDevType = d3d::DEVTYPE_REF;
        m_uiBehaviorFlags |= d3d::CREATE_MIXED_VERTEXPROCESSING;
        return true;
    default:
        return false;
    }
}

bool NiDX9Renderer::Initialize(uint32_t useFlags, void* deviceWindow, void* focusWindow, uint32_t deviceKind,
                               uint32_t presentationInterval)
{
    // 1. Creation parameters as first asked for.
    m_kCreation = CreationParameters{};
    m_kCreation.m_width = 1024;
    m_kCreation.m_height = 1024;
    m_kCreation.m_useFlags = useFlags;
    m_kCreation.m_deviceWindow = deviceWindow;
    m_kCreation.m_focusWindow = focusWindow;
    m_kCreation.m_adapter = 0;
    m_kCreation.m_deviceKind = deviceKind;
    m_kCreation.m_presentationInterval = presentationInterval;
    m_kCreation.m_frameBufferMode = FBMODE_LOCKABLE;
    m_kCreation.m_backBufferCount = 1;
    m_pvDeviceWindow = deviceWindow;
    m_pvFocusWindow = focusWindow;

    // 2. The system description, built outside the lock.
    const NiDX9SystemDesc* systemDesc = nullptr;
    {
        CreationUnlock unlock;
        systemDesc = GetSystemDesc();
    }
    d3d::Direct3D* direct3D = GetDirect3D();

    // 3-5. Adapter, device kind and behaviour.
    m_uiAdapter = 0;
    if (!SelectDeviceKind(deviceKind))
    {
        SetErrorString("Creation failed: Invalid 3D device type");
        return false;
    }
    if ((useFlags & USE_FPU_PRESERVE) != 0)
    {
        m_uiBehaviorFlags |= d3d::CREATE_FPU_PRESERVE;
    }
    if ((useFlags & USE_MULTITHREADED) != 0)
    {
        m_uiBehaviorFlags |= d3d::CREATE_MULTITHREADED;
    }
    m_pkAdapterDesc = systemDesc != nullptr ? systemDesc->GetAdapter(m_uiAdapter) : nullptr;
    if (m_pkAdapterDesc == nullptr || direct3D == nullptr)
    {
        SetErrorString("Creation failed: Invalid Adapter");
        return false;
    }
    m_pkDeviceDesc = m_pkAdapterDesc->GetDevice(m_eDevType);
    if (m_pkDeviceDesc == nullptr || !m_pkDeviceDesc->IsValid())
    {
        SetErrorString("Creation failed: Invalid 3D device type");
        return false;
    }

    // 6. Device loop: the hardware kinds fall back in order; the reference kinds only when asked.
    d3d::PresentParameters parameters;
    d3d::Device* device = nullptr;
    bool created = false;
    uint32_t kind = deviceKind;
    while (!created)
    {
        m_pkDeviceDesc = m_pkAdapterDesc->GetDevice(m_eDevType);
        if (m_pkDeviceDesc == nullptr || !m_pkDeviceDesc->IsValid())
        {
            SetErrorString("Creation failed: Requested device not valid");
        }
        else if (InitializePresentParams(deviceWindow, 1024, 1024, useFlags, FBFMT_UNKNOWN, 0,
                                         m_kCreation.m_backBufferCount, 0, 0, presentationInterval,
                                         FBMODE_LOCKABLE, parameters))
        {
            const uint32_t backBufferCount = parameters.backBufferCount;
            created = d3d::Succeeded(direct3D->CreateDevice(m_uiAdapter, m_eDevType, focusWindow,
                                                            m_uiBehaviorFlags, parameters, &device));
            if (!created && parameters.backBufferCount != backBufferCount)
            {
                created = d3d::Succeeded(direct3D->CreateDevice(m_uiAdapter, m_eDevType, focusWindow,
                                                                m_uiBehaviorFlags, parameters, &device));
            }
        }
        if (created)
        {
            break;
        }
        if (kind == DEVDESC_REF)
        {
            SetErrorString("Creation failed: Could not create reference device");
            return false;
        }
        ++kind;
        if (kind == DEVDESC_REF || !SelectDeviceKind(kind))
        {
            return false;
        }
    }

    // 7. A device must exist.
    if (device == nullptr)
    {
        SetErrorString("Creation failed: Could not create hardware device");
        return false;
    }
    m_pkD3DDevice = device;

    // 8-9. Capabilities and limits.
    m_bMixedVertexCapable = (m_uiBehaviorFlags & d3d::CREATE_MIXED_VERTEXPROCESSING) != 0;
    m_bSWVertexCapable = (m_uiBehaviorFlags & d3d::CREATE_HARDWARE_VERTEXPROCESSING) == 0;
    if (!InitializeDeviceCaps())
    {
        return false;
    }
    BuildBehaviorString();

    // 10. The device's own back buffer and depth/stencil surface make the default group.
    Ni2DBuffer* backBuffer = nullptr;
    NiDX9ImplicitBufferData* backData =
        NiDX9ImplicitBufferData::Create(m_pkD3DDevice, parameters, backBuffer);
    if (backData == nullptr)
    {
        return false;
    }
    const Ni2DBufferPtr backBufferHold = backBuffer;
    Ni2DBuffer* depthBuffer = nullptr;
    NiDX9ImplicitDepthStencilBufferData::Create(m_pkD3DDevice, depthBuffer);
    const Ni2DBufferPtr depthBufferHold = depthBuffer;
    m_spDefaultRenderTargetGroup = NiRenderTargetGroup::Create(this, 1);
    if (m_spDefaultRenderTargetGroup == nullptr)
    {
        return false;
    }
    m_spDefaultRenderTargetGroup->AttachBuffer(backBuffer, 0);
    if (depthBuffer != nullptr)
    {
        m_spDefaultRenderTargetGroup->AttachDepthStencilBuffer(
            static_cast<NiDepthStencilBuffer*>(depthBuffer));
    }
    m_kOnscreenRTGroups.emplace_back(deviceWindow, m_spDefaultRenderTargetGroup);

    // 11. The display format that matches the back buffer.
    const NiPixelFormat* backFormat = backBuffer->GetPixelFormat();
    const d3d::Format backD3DFormat =
        backFormat != nullptr ? NiDX9TextureData::GetD3DFormat(*backFormat) : d3d::FMT_UNKNOWN;
    m_eAdapterFormat = GetCompatibleAdapterFormat(GetFBFormat(backD3DFormat));

    // 12. Texture-format tables, default and clipping textures.
    if (!InitializeTextureDefaults())
    {
        return false;
    }

    // 13. The render-state manager. The shadow manager hears whether shader-based shadows are
    // possible.
    m_pkRenderState = NiDX9RenderState::Create(this, m_kD3DCaps);
    if (m_pkRenderState == nullptr)
    {
        return false;
    }
    m_pkRenderState->IncRefCount();
    NiMaterialProperty::SetPurgeCallback(&PurgeMaterialRecord);
    if (NiShadowManager::GetShadowManager() != nullptr)
    {
        NiShadowManager::SetShaderModelSupport((m_uiVertexShaderVersion >> 8) & 0xFF,
                                               (m_uiPixelShaderVersion >> 8) & 0xFF);
    }

    // 14. The shader system binds to this renderer (which resets the render-state manager), and
    // the renderer's shader factory becomes current and makes its shaders for this renderer.
    NiD3DShaderInterface::SetRenderer(this);
    if (NiD3DShaderFactory* factory = NiD3DShaderFactory::Create())
    {
        factory->SetRenderer(this);
    }
    NiD3DShaderConstantMap::SetSkinConstantSource(&SkinConstantSource);
    // 15. The default shader and the material that draws with it.
    m_pkDefaultShader = new NiD3DDefaultShader;
    m_pkDefaultShader->IncRefCount();
    m_pkDefaultShader->Initialize();
    m_spDefaultShaderMaterial = NiSingleShaderMaterial::Create(m_pkDefaultShader, true);
    // 16. The light manager.
    m_pkLightManager = new NiDX9LightManager(m_pkD3DDevice, m_pkRenderState);

    // 16. Vertex and index buffer managers, the geometry-group manager with its static (shared)
    // and dynamic groups.
    m_pkVBManager = new NiDX9VertexBufferManager(m_pkD3DDevice, m_kD3DCaps.maxTextureBlendStages);
    m_pkVBManager->IncRefCount();
    m_pkIBManager = new NiDX9IndexBufferManager(m_pkD3DDevice);
    m_pkIBManager->IncRefCount();
    m_pkTextureManager = new NiDX9TextureManager(m_pkD3DDevice, this);
    m_pkTextureManager->IncRefCount();
    m_pkGeometryGroupManager = new NiDX9GeometryGroupManager(m_pkD3DDevice, m_pkVBManager);
    m_pkGeometryGroupManager->SetHardwareSkinning((GetFlags() & CAPS_HARDWARESKINNING) != 0);
    m_pkGeometryGroupManager->SetTextureSetLimit(m_kD3DCaps.maxTextureBlendStages);
    m_pkStaticGroup = m_pkGeometryGroupManager->CreateGroup(NiGeometryGroup::SHARED);
    m_pkDynamicGroup = m_pkGeometryGroupManager->CreateGroup(NiGeometryGroup::DYNAMIC);

    // 17. Default camera on the default group.
    m_pkCurrentRenderTargetGroup = m_spDefaultRenderTargetGroup;
    Do_SetCameraData(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f),
                     NiPoint3(0.0f, 0.0f, 1.0f),
                     NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, false, 0.0f, 1.0f),
                     NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    m_pkCurrentRenderTargetGroup = nullptr;
    m_pkCurrentOnscreenRTGroup = nullptr;

    // 18. Devices below shader model 2 draw by default with the default shader's material.
    if (((m_uiPixelShaderVersion >> 8) & 0xFF) < 2 || ((m_uiVertexShaderVersion >> 8) & 0xFF) < 2)
    {
        if (m_spDefaultShaderMaterial != nullptr)
        {
            SetInitialDefaultMaterial(m_spDefaultShaderMaterial);
        }
    }
    else
    {
        // A standard default material gets its program caches from this renderer, and so do the
        // shadow manager's shadow-write materials when it runs.
        NiInstallStandardMaterialProgramCaches(GetInitialDefaultMaterial());
        for (uint32_t light = 0; light < 3; ++light)
        {
            NiInstallStandardMaterialProgramCaches(NiShadowManager::GetShadowWriteMaterial(light));
        }
    }
    ResetDefaultMaterial();

    // 19. The error shader.
    NiD3DShaderInterfacePtr errorShader = new NiDX9ErrorShader;
    errorShader->Initialize();
    SetErrorShader(errorShader);
    return true;
}

bool NiDX9Renderer::InitializePresentParams(void* deviceWindow, uint32_t width, uint32_t height,
                                            uint32_t useFlags, uint32_t frameBufferFormat,
                                            uint32_t depthStencilFormat, uint32_t backBufferCount,
                                            uint32_t swapEffect, uint32_t refreshRate,
                                            uint32_t presentationInterval, uint32_t frameBufferMode,
                                            d3d::PresentParameters& parameters) const
{
    const bool windowed = (useFlags & USE_FULLSCREEN) == 0;
    const uint32_t wantedBits = (useFlags & USE_16BITBUFFERS) != 0 ? 16 : 32;
    if (m_pkDeviceDesc == nullptr || m_pkAdapterDesc == nullptr)
    {
        return false;
    }
    if (frameBufferFormat == FBFMT_UNKNOWN)
    {
        frameBufferFormat = m_pkDeviceDesc->FindFrameBufferFormat(wantedBits, windowed);
        if (frameBufferFormat == FBFMT_UNKNOWN)
        {
            SetErrorString("Creation failed: Could not find desired framebuffer format");
            return false;
        }
    }
    const d3d::Format backFormat = GetD3DFormat(frameBufferFormat);
    const d3d::Format displayFormat = GetCompatibleAdapterFormat(frameBufferFormat);
    d3d::Format depthFormat = static_cast<d3d::Format>(depthStencilFormat);
    if (depthFormat == d3d::FMT_UNKNOWN)
    {
        const uint32_t stencilRequest = (useFlags & USE_STENCIL) != 0 ? 8 : 0;
        depthFormat =
            m_pkDeviceDesc->FindDepthStencilFormat(stencilRequest, displayFormat, backFormat, wantedBits);
        if (depthFormat == d3d::FMT_UNKNOWN)
        {
            SetErrorString("Creation failed: Could not find desired depth/stencil format");
            return false;
        }
    }

    parameters = d3d::PresentParameters{};
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = backFormat;
    parameters.multiSampleType = MultiSampleFromMode(frameBufferMode);
    const bool multisampled = parameters.multiSampleType != d3d::MULTISAMPLE_NONE;
    parameters.multiSampleQuality = multisampled ? (frameBufferMode & 0xFFFF) : 0;
    parameters.swapEffect = multisampled ? d3d::SWAPEFFECT_DISCARD : SelectSwapEffect(swapEffect);
    parameters.deviceWindow = deviceWindow;
    parameters.windowed = windowed;
    parameters.enableAutoDepthStencil = (useFlags & USE_NOZBUFFER) == 0;
    parameters.autoDepthStencilFormat = depthFormat;
    parameters.flags = frameBufferMode == FBMODE_LOCKABLE ? d3d::PRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    parameters.fullScreenRefreshRate = refreshRate;
    parameters.presentationInterval = SelectPresentationInterval(presentationInterval);
    parameters.backBufferCount = backBufferCount;

    // A multisampling request the device cannot meet is dropped.
    d3d::Direct3D* direct3D = GetDirect3D();
    uint32_t qualityLevels = 0;
    if (direct3D == nullptr ||
        !d3d::Succeeded(direct3D->CheckDeviceMultiSampleType(m_uiAdapter, m_eDevType, backFormat, windowed,
                                                             parameters.multiSampleType, &qualityLevels)))
    {
        parameters.multiSampleType = d3d::MULTISAMPLE_NONE;
    }
    else if (parameters.multiSampleQuality >= qualityLevels)
    {
        parameters.multiSampleQuality = qualityLevels > 0 ? qualityLevels - 1 : 0;
    }

    parameters.backBufferCount =
        parameters.backBufferCount == 0 ? 1 : std::min(parameters.backBufferCount, 3u);

    if (windowed)
    {
        parameters.fullScreenRefreshRate = 0;
    }
    else
    {
        uint32_t rate = parameters.fullScreenRefreshRate;
        if (m_pkAdapterDesc->FindMode(displayFormat, width, height, rate) == nullptr)
        {
            SetErrorString("Creation failed: Could not match desired fullscreen mode");
            return false;
        }
        parameters.fullScreenRefreshRate = rate;
    }

    uint32_t& interval = parameters.presentationInterval;
    if (windowed)
    {
        if (interval != d3d::PRESENT_INTERVAL_DEFAULT && interval != d3d::PRESENT_INTERVAL_ONE &&
            interval != d3d::PRESENT_INTERVAL_IMMEDIATE)
        {
            interval = d3d::PRESENT_INTERVAL_IMMEDIATE;
        }
    }
    else if ((interval & m_pkDeviceDesc->GetCaps().presentationIntervals) == 0)
    {
        interval = d3d::PRESENT_INTERVAL_ONE;
    }
    return true;
}

bool NiDX9Renderer::InitializeDeviceCaps()
{
    if (m_pkD3DDevice == nullptr || !d3d::Succeeded(m_pkD3DDevice->GetDeviceCaps(m_kD3DCaps)))
    {
        SetErrorString("Creation failed: Could not query device caps");
        return false;
    }
    if (m_kD3DCaps.maxTextureBlendStages < 2 || m_kD3DCaps.maxSimultaneousTextures < 2)
    {
        SetErrorString("Creation failed: Device does not support single-pass multi-texture");
        return false;
    }
    m_uiRendFlags = 0;
    if ((m_kD3DCaps.textureCaps & d3d::PTEXTURECAPS_POW2) == 0)
    {
        m_uiRendFlags |= CAPS_NONPOW2_TEXT;
    }
    else if ((m_kD3DCaps.textureCaps & d3d::PTEXTURECAPS_NONPOW2CONDITIONAL) != 0)
    {
        m_uiRendFlags |= CAPS_NONPOW2_CONDITIONAL_TEXT;
    }
    m_uiMaxVertexBlendMatrices =
        m_bSWVertexCapable && !m_bMixedVertexCapable ? 4 : m_kD3DCaps.maxVertexBlendMatrices;
    if (m_uiMaxVertexBlendMatrices >= 4)
    {
        m_uiRendFlags |= CAPS_HARDWARESKINNING;
    }
    m_uiMaxStreams = m_kD3DCaps.maxStreams;
    m_uiVertexShaderVersion = m_kD3DCaps.vertexShaderVersion;
    m_uiPixelShaderVersion = m_kD3DCaps.pixelShaderVersion;
    constexpr uint32_t kMipCubeMap = d3d::PTEXTURECAPS_MIPCUBEMAP;
    constexpr uint32_t kIndependentBitDepths = 0x20000;
    constexpr uint32_t kPostPixelShaderBlending = 0x80000;
    m_bMipmapCubeMaps = (m_kD3DCaps.textureCaps & kMipCubeMap) != 0;
    m_bDynamicTexturesCapable = (m_kD3DCaps.caps2 & d3d::CAPS2_DYNAMICTEXTURES) != 0;
    m_bIndependentBitDepths = (m_kD3DCaps.primitiveMiscCaps & kIndependentBitDepths) != 0;
    m_bMRTPostPixelShaderBlending = (m_kD3DCaps.primitiveMiscCaps & kPostPixelShaderBlending) != 0;
    m_uiMaxNumRenderTargets = m_kD3DCaps.numSimultaneousRTs;
    // Stage and sampler counts of the state caches.
    const uint32_t samplers = ((m_uiPixelShaderVersion >> 8) & 0xFF) >= 2 ? NiDX9RenderState::kTextureStages
                                                                          : m_kD3DCaps.maxTextureBlendStages;
    NiDX9RenderState::SetStageCounts(m_kD3DCaps.maxTextureBlendStages, samplers,
                                     m_kD3DCaps.maxSimultaneousTextures);
    // Projected texture-transform flags and the stages' clamp and filter tables.
    NiD3DTextureStage::SetProjectedTextureFlags((m_kD3DCaps.textureCaps & d3d::PTEXTURECAPS_PROJECTED) != 0
                                                    ? (d3d::TTFF_COUNT3 | d3d::TTFF_PROJECTED)
                                                    : d3d::TTFF_COUNT2);
    NiD3DTextureStage::SetClampTable(0, d3d::TADDRESS_CLAMP, d3d::TADDRESS_CLAMP);
    NiD3DTextureStage::SetClampTable(1, d3d::TADDRESS_CLAMP, d3d::TADDRESS_WRAP);
    NiD3DTextureStage::SetClampTable(2, d3d::TADDRESS_WRAP, d3d::TADDRESS_CLAMP);
    NiD3DTextureStage::SetClampTable(3, d3d::TADDRESS_WRAP, d3d::TADDRESS_WRAP);
    NiD3DTextureStage::SetFilterTable(0, d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_NONE);
    NiD3DTextureStage::SetFilterTable(1, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_NONE);
    NiD3DTextureStage::SetFilterTable(2, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR);
    NiD3DTextureStage::SetFilterTable(3, d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_POINT);
    NiD3DTextureStage::SetFilterTable(4, d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_LINEAR);
    NiD3DTextureStage::SetFilterTable(5, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_POINT);
    return true;
}

void NiDX9Renderer::BuildBehaviorString()
{
    m_acBehavior[0] = '\0';
    const auto append = [this](const char* text)
    { std::strncat(m_acBehavior, text, sizeof(m_acBehavior) - std::strlen(m_acBehavior) - 1); };
    if ((m_uiBehaviorFlags & d3d::CREATE_PUREDEVICE) != 0)
    {
        append("PURE");
    }
    if ((m_uiBehaviorFlags & d3d::CREATE_MULTITHREADED) != 0)
    {
        append(" MT");
    }
    if ((m_uiBehaviorFlags & d3d::CREATE_HARDWARE_VERTEXPROCESSING) != 0)
    {
        append(" HWVP");
    }
    if ((m_uiBehaviorFlags & d3d::CREATE_MIXED_VERTEXPROCESSING) != 0)
    {
        append(" MIXVP");
    }
    if ((m_uiBehaviorFlags & d3d::CREATE_SOFTWARE_VERTEXPROCESSING) != 0)
    {
        append(" SWVP");
    }
}

const char* NiDX9Renderer::GetDriverInfo() const
{
    m_acDriverDesc[0] = '\0';
    if (m_pkAdapterDesc == nullptr || !m_pkAdapterDesc->HasIdentifier())
    {
        return m_acDriverDesc;
    }
    const char* type = "???";
    switch (m_eDevType)
    {
    case d3d::DEVTYPE_HAL:
        type = "HAL";
        break;
    case d3d::DEVTYPE_REF:
        type = "REF";
        break;
    case d3d::DEVTYPE_SW:
        type = "SW";
        break;
    }
    std::snprintf(m_acDriverDesc, sizeof(m_acDriverDesc), "%.400s (%s-%s)",
                  m_pkAdapterDesc->GetIdentifier().description, type, m_acBehavior);
    return m_acDriverDesc;
}

void NiDX9Renderer::GetCreationParameters(uint32_t& width, uint32_t& height, uint32_t& useFlags,
                                          void*& deviceWindow, void*& focusWindow, uint32_t& adapter,
                                          uint32_t& deviceKind, uint32_t& frameBufferFormat,
                                          uint32_t& depthStencilFormat, uint32_t& presentationInterval,
                                          uint32_t& swapEffect, uint32_t& frameBufferMode,
                                          uint32_t& backBufferCount, uint32_t& refreshRate) const
{
    width = m_kCreation.m_width;
    height = m_kCreation.m_height;
    useFlags = m_kCreation.m_useFlags;
    deviceWindow = m_kCreation.m_deviceWindow;
    focusWindow = m_kCreation.m_focusWindow;
    adapter = m_kCreation.m_adapter;
    deviceKind = m_kCreation.m_deviceKind;
    frameBufferFormat = m_kCreation.m_frameBufferFormat;
    depthStencilFormat = m_kCreation.m_depthStencilFormat;
    presentationInterval = m_kCreation.m_presentationInterval;
    swapEffect = m_kCreation.m_swapEffect;
    frameBufferMode = m_kCreation.m_frameBufferMode;
    backBufferCount = m_kCreation.m_backBufferCount;
    refreshRate = m_kCreation.m_refreshRate;
}

bool NiDX9Renderer::IsDepthStencilFormatSupported(d3d::Format format) const
{
    d3d::Direct3D* direct3D = GetDirect3D();
    return direct3D != nullptr &&
           d3d::Succeeded(direct3D->CheckDeviceFormat(m_uiAdapter, m_eDevType, m_eAdapterFormat,
                                                      d3d::USAGE_DEPTHSTENCIL, d3d::RTYPE_SURFACE, format));
}

bool NiDX9Renderer::IsPostPixelShaderBlendingFormat(d3d::Format format) const
{
    constexpr uint32_t kQueryPostPixelShaderBlending = 0x80000;
    d3d::Direct3D* direct3D = GetDirect3D();
    return direct3D != nullptr && d3d::Succeeded(direct3D->CheckDeviceFormat(
                                      m_uiAdapter, m_eDevType, m_eAdapterFormat,
                                      kQueryPostPixelShaderBlending, d3d::RTYPE_TEXTURE, format));
}

// ---------------------------------------------------------------------------------------------
// Texture defaults

namespace
{
// One descriptor per table slot, shared by every renderer.
const NiPixelFormat* TableDescriptor(uint32_t index)
{
    static NiPixelFormat descriptors[NiDX9TextureData::kFormatTableSize];
    static const bool filled = []
    {
        for (uint32_t i = 0; i < NiDX9TextureData::kFormatTableSize; ++i)
        {
            NiDX9TextureData::CopyPixelFormat(descriptors[i], NiDX9TextureData::GetTableFormat(i));
        }
        return true;
    }();
    (void)filled;
    return &descriptors[index];
}

// Fills a 2x1 buffer whose first texel has every bit clear and the second every bit set.
void FillClipperTexels(NiPixelData& pixels)
{
    uint8_t* bytes = pixels.GetPixels();
    const uint32_t stride = pixels.GetPixelStride();
    std::memset(bytes, 0x00, stride);
    std::memset(bytes + stride, 0xFF, stride);
}
} // namespace

bool NiDX9Renderer::InitializeTextureDefaults()
{
    ReleaseTextureDefaults();
    d3d::Direct3D* direct3D = GetDirect3D();
    if (direct3D == nullptr)
    {
        return false;
    }
    for (uint32_t table = 0; table < kTextureTables; ++table)
    {
        const d3d::ResourceType type = table < 2 ? d3d::RTYPE_TEXTURE : d3d::RTYPE_CUBETEXTURE;
        for (uint32_t index = 0; index < NiDX9TextureData::kFormatTableSize; ++index)
        {
            const d3d::Format format = NiDX9TextureData::GetTableFormat(index);
            if (format != d3d::FMT_UNKNOWN &&
                direct3D->CheckDeviceFormat(m_uiAdapter, m_eDevType, m_eAdapterFormat, 0, type, format) ==
                    d3d::kOk)
            {
                m_aapkTextureFormats[table][index] = TableDescriptor(index);
            }
        }
        for (const uint32_t index : {1u, 0u, 2u, 4u, 3u, 5u})
        {
            if (m_aapkTextureFormats[table][index] != nullptr)
            {
                m_apkDefaultTextureFormat[table] = m_aapkTextureFormats[table][index];
                break;
            }
        }
        if (m_apkDefaultTextureFormat[table] != nullptr)
        {
            m_aspDefaultTextureData[table] = new NiPixelData(4, 4, *m_apkDefaultTextureFormat[table]);
            NiPixelData& pixels = *m_aspDefaultTextureData[table];
            std::memset(pixels.GetPixels(), 0xFF, pixels.GetSizeInBytes());
        }
    }
    if (m_apkDefaultTextureFormat[0] == nullptr)
    {
        return false;
    }
    // Error images are made in the format every device here takes (images cached in another
    // format are dropped).
    NiPlaceholderImages::SetPlaceholderFormat(*m_apkDefaultTextureFormat[0]);
    NiPixelDataPtr clipper = new NiPixelData(2, 1, *m_apkDefaultTextureFormat[0]);
    FillClipperTexels(*clipper);
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::PIX_DEFAULT;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::NONE;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    m_spClipperImage = NiSourceTexture::Create(clipper, prefs);
    return true;
}

void NiDX9Renderer::ReleaseTextureDefaults()
{
    for (uint32_t table = 0; table < kTextureTables; ++table)
    {
        for (const NiPixelFormat*& entry : m_aapkTextureFormats[table])
        {
            entry = nullptr;
        }
        m_apkDefaultTextureFormat[table] = nullptr;
        m_aspDefaultTextureData[table] = nullptr;
    }
    m_spClipperImage = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Destruction

NiDX9Renderer::~NiDX9Renderer()
{
    ReleaseBatch();
    {
        NiCriticalSectionGuard guard(m_kPrecacheLock);
        m_kPrecacheQueue.clear();
    }
    {
        NiCriticalSectionGuard guard(m_kSkinLock);
        m_kSkinRecords.clear();
    }
    if (NiD3DShaderFactory* factory = NiD3DShaderFactory::GetD3DShaderFactory())
    {
        if (factory->GetRenderer() == this)
        {
            factory->SetRenderer(nullptr);
        }
    }
    ReleaseAllD3DShaders();
    if (m_spErrorShader != nullptr)
    {
        m_spErrorShader->SetD3DRenderer(nullptr);
        m_spErrorShader = nullptr;
    }
    m_spScreenTextureState = nullptr;
    m_spDefaultShaderMaterial = nullptr;
    if (m_pkDefaultShader != nullptr)
    {
        m_pkDefaultShader->SetD3DRenderer(nullptr);
        m_pkDefaultShader->DecRefCount();
        m_pkDefaultShader = nullptr;
    }
    if (NiD3DShaderInterface::GetRenderer() == this)
    {
        NiD3DShaderInterface::ReleaseRenderer();
    }
    // Streams and the index buffer are unbound by the buffer managers once they exist.
    if (m_pkRenderState != nullptr)
    {
        const uint32_t stages = std::min(m_kD3DCaps.maxTextureBlendStages, NiDX9RenderState::kTextureStages);
        for (uint32_t stage = 0; stage < stages; ++stage)
        {
            m_pkRenderState->SetTexture(stage, nullptr);
        }
    }
    ReleaseTextureDefaults();
    // Every texture's record goes while the device and this renderer still answer for it.
    NiDX9TextureData::PurgeAllTextureData();
    m_kBuffersToPresent.clear();
    m_pkCurrentRenderTargetGroup = nullptr;
    m_pkCurrentOnscreenRTGroup = nullptr;
    m_kOnscreenRTGroups.clear();
    m_spDefaultRenderTargetGroup = nullptr;
    m_kDepthStencilFormats.clear();
    // Groups give their vertex buffers back before the managers and the device go.
    delete m_pkGeometryGroupManager;
    m_pkGeometryGroupManager = nullptr;
    m_pkStaticGroup = nullptr;
    m_pkDynamicGroup = nullptr;
    if (m_pkIBManager != nullptr)
    {
        m_pkIBManager->DecRefCount();
        m_pkIBManager = nullptr;
    }
    if (m_pkVBManager != nullptr)
    {
        m_pkVBManager->DecRefCount();
        m_pkVBManager = nullptr;
    }
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->DecRefCount();
        m_pkRenderState = nullptr;
    }
    delete m_pkLightManager;
    m_pkLightManager = nullptr;
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
        m_pkD3DDevice = nullptr;
    }
    if (m_pkTextureManager != nullptr)
    {
        m_pkTextureManager->DecRefCount();
        m_pkTextureManager = nullptr;
    }
    // The next device starts with its own targets bound.
    NiDX92DBufferData::ClearTargetCache();
    RemoveAllNotificationFuncs();
    if (m_bHoldsProcessInstalls)
    {
        ReleaseProcessInstalls();
        m_bHoldsProcessInstalls = false;
    }
    // Error images were made for this renderer's format.
    NiPlaceholderImages::ReleasePlaceholderImages();
    ServiceSlot<NiTextureRendererServices>::Remove(this);
}

// ---------------------------------------------------------------------------------------------
// D3D shaders told about device loss and reset

void NiDX9Renderer::RegisterD3DShader(NiD3DShaderInterface* shader)
{
    if (shader == nullptr ||
        std::find(m_kD3DShaders.begin(), m_kD3DShaders.end(), shader) != m_kD3DShaders.end())
    {
        return;
    }
    m_kD3DShaders.insert(m_kD3DShaders.begin(), shader);
}

void NiDX9Renderer::ReleaseD3DShader(NiD3DShaderInterface* shader, bool keepDeviceObjects)
{
    const auto found = std::find(m_kD3DShaders.begin(), m_kD3DShaders.end(), shader);
    if (found == m_kD3DShaders.end())
    {
        return;
    }
    m_kD3DShaders.erase(found);
    if (!keepDeviceObjects)
    {
        shader->DestroyRendererData();
    }
    shader->SetD3DRenderer(nullptr);
}

void NiDX9Renderer::ReleaseAllD3DShaders()
{
    while (!m_kD3DShaders.empty())
    {
        ReleaseD3DShader(m_kD3DShaders.front());
    }
}
