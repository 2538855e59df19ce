// Renderer creation, display modes and the render step.
#include "app/engine/RendererGlue.h"

#include "app/engine/DisplayModeControl.h"
#include "app/engine/EngineGlue.h"
#include "app/settings/UserSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "core/threads/Clock.h"
#include "engine/core/NiAlphaAccumulator.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "render/world/QMWorldScreenshot.h"
#include "render/world/QMWorldViewer.h"
#include "ui/UiRenderHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kWindowedFlags = NiDX9Renderer::USE_MULTITHREADED | NiDX9Renderer::USE_STENCIL; // 0x28
constexpr uint32_t kMinimumSimultaneousTextures = 2;
constexpr uint32_t kMinimumBlendStages = 4;
constexpr uint32_t kMinimumTextureSize = 2048;
constexpr uint32_t kPausedSleepMs = 20;

NiDX9Renderer* g_renderer = nullptr; // one reference held from creation to engine shutdown
uint32_t g_displayedFrames = 0;

RendererGlueHooks MakeRealHooks()
{
    RendererGlueHooks hooks;
    hooks.messageBox = [](const char* text, const char* caption, uint32_t kind)
    { return plat::MessageBox(0, text, caption, kind); };
    hooks.exitProcess = [](int code)
    {
        std::fflush(nullptr);
        std::_Exit(code); // threads of the half-started client must not run static destructors
    };
    hooks.desktopSize = [](int& width, int& height) { plat::GetScreenSize(width, height); };
    return hooks;
}

void* MainWindowPointer()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(GetMainWindow()));
}

uint32_t PresentationInterval()
{
    return GetGraphicsSettings().enableVSync ? 1u : 0u;
}

bool MeetsMinimumCaps(const d3d::Caps& caps)
{
    return caps.maxSimultaneousTextures >= kMinimumSimultaneousTextures &&
           caps.maxTextureBlendStages >= kMinimumBlendStages && caps.maxTextureWidth >= kMinimumTextureSize &&
           caps.maxTextureHeight >= kMinimumTextureSize;
}

// Shows the final box, logs the reason and ends the process; answers false when the exit hook
// returned.
bool GiveUp(const char* text, const char* reason)
{
    GetRendererGlueHooks().messageBox(text, kShuttingDownCaption, MB_OK);
    ErrorPrintf("Shutting down: %s\n", reason);
    GetRendererGlueHooks().exitProcess(kRendererExitCode);
    return false;
}

class RendererDisplayModeControl final : public IDisplayModeControl
{
public:
    bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen) override
    {
        return SetRendererDisplayMode(width, height, depth, fullScreen);
    }
    bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen,
                           bool limitToDevice) override
    {
        return AdjustRendererDisplayMode(width, height, depth, fullScreen, limitToDevice);
    }
};

RendererDisplayModeControl g_rendererModeControl;
} // namespace

RendererGlueHooks& GetRendererGlueHooks()
{
    static RendererGlueHooks hooks = MakeRealHooks();
    return hooks;
}

void ResetRendererGlueHooks()
{
    GetRendererGlueHooks() = MakeRealHooks();
}

NiDX9Renderer* GetGlueRenderer()
{
    return g_renderer;
}

void ReleaseRenderer()
{
    if (g_renderer != nullptr)
    {
        NiDX9Renderer* renderer = g_renderer;
        g_renderer = nullptr;
        renderer->DecRefCount();
    }
}

bool CreateRenderer()
{
    if (g_renderer != nullptr)
    {
        return true;
    }
    void* window = MainWindowPointer();
    NiDX9Renderer* renderer = NiDX9Renderer::Create(kWindowedFlags, window, window,
                                                    NiDX9Renderer::DEVDESC_PURE, PresentationInterval());
    if (renderer == nullptr)
    {
        ErrorPrintf("Hardware renderer creation failed: %s\n", NiDX9Renderer::GetLastErrorString());
        if (GetRendererGlueHooks().messageBox(kSoftwareFallbackText, kSoftwareFallbackCaption, MB_OKCANCEL) ==
            IDOK)
        {
            renderer = NiDX9Renderer::Create(kWindowedFlags, window, window, NiDX9Renderer::DEVDESC_REF,
                                             PresentationInterval());
        }
    }
    if (renderer == nullptr)
    {
        return GiveUp(kNoRendererText, "no renderer could be created");
    }
    renderer->IncRefCount();
    g_renderer = renderer;
    if (!MeetsMinimumCaps(renderer->GetDeviceCaps()))
    {
        return GiveUp(kMinimumRequirementsText, "the video card does not meet the minimum requirements");
    }
    return true;
}

bool ChangeRendererMode(uint32_t width, uint32_t height, bool fullScreen)
{
    NiDX9Renderer* renderer = g_renderer;
    if (renderer == nullptr)
    {
        return false;
    }
    const uint32_t flags = fullScreen ? (kWindowedFlags | NiDX9Renderer::USE_FULLSCREEN) : kWindowedFlags;
    if (NiRenderTargetGroup* group = renderer->GetDefaultRenderTargetGroup())
    {
        const int16_t currentWidth = static_cast<int16_t>(group->GetWidth(0));
        const int16_t currentHeight = static_cast<int16_t>(group->GetHeight(0));
        if (currentWidth != static_cast<int16_t>(width) || currentHeight != static_cast<int16_t>(height))
        {
            NiDX9Renderer::RecreateWithSize(renderer, width, height);
        }
    }
    const uint32_t status = NiDX9Renderer::RecreateWithMode(renderer, width, height, flags,
                                                            MainWindowPointer(), PresentationInterval());
    return status != NiDX9Renderer::RECREATESTATUS_FAILED;
}

bool SetRendererDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen)
{
    bool result = true;
    if (g_renderer == nullptr)
    {
        if (!CreateRenderer() || g_renderer == nullptr)
        {
            return false;
        }
        AdjustRendererDisplayMode(width, height, depth, fullScreen, true);
        ChangeRendererMode(width, height, fullScreen);
        g_renderer->SetSorter(new NiAlphaAccumulator());
    }
    else
    {
        AdjustRendererDisplayMode(width, height, depth, fullScreen, true);
        result = ChangeRendererMode(width, height, fullScreen);
    }
    g_renderer->SetBackgroundColor(NiColorA(0.0f, 0.0f, 0.0f, 1.0f));
    return result;
}

bool AdjustRendererDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen,
                               bool limitToDevice)
{
    const uint32_t oldWidth = width;
    const uint32_t oldHeight = height;
    const uint32_t oldDepth = depth;
    width = std::max<uint32_t>(width, 800);
    height = std::max<uint32_t>(height, 600);

    int desktopWidth = 0;
    int desktopHeight = 0;
    GetRendererGlueHooks().desktopSize(desktopWidth, desktopHeight);

    if (fullScreen)
    {
        const DisplayMode* chosen = nullptr;
        for (const DisplayMode& entry : GetDisplayModeList())
        {
            const uint32_t entryWidth = static_cast<uint32_t>(entry.width);
            const uint32_t entryHeight = static_cast<uint32_t>(entry.height);
            if (entryWidth == width && entryHeight == height)
            {
                chosen = &entry;
                break;
            }
            if (entryWidth > width && entryHeight > height)
            {
                break;
            }
            if (entryWidth <= width && entryHeight <= height)
            {
                chosen = &entry;
            }
        }
        if (chosen != nullptr)
        {
            width = static_cast<uint32_t>(chosen->width);
            height = static_cast<uint32_t>(chosen->height);
            if (depth == 16 && (chosen->depthFlags & kDisplayModeDepth16) == 0)
            {
                depth = 32;
            }
            else if (depth == 32 && (chosen->depthFlags & kDisplayModeDepth32) == 0)
            {
                depth = 16;
            }
        }
    }
    else
    {
        if (limitToDevice)
        {
            if (g_renderer == nullptr)
            {
                return false;
            }
            const d3d::Caps& caps = g_renderer->GetDeviceCaps();
            width = std::min(width, caps.maxTextureWidth);
            height = std::min(height, caps.maxTextureHeight);
        }
        const float ratio = static_cast<float>(height * 4) / static_cast<float>(width * 3);
        if (ratio > 1.1f)
        {
            height = static_cast<uint32_t>(std::ceil(static_cast<float>(width * 3) * 0.25f));
        }
    }

    if (desktopWidth == 1280 && desktopHeight == 800)
    {
        width = 1280;
        height = 800;
    }
    return width != oldWidth || height != oldHeight || depth != oldDepth;
}

void InstallRendererDisplayModeControl()
{
    ServiceSlot<IDisplayModeControl>::Install(&g_rendererModeControl);
}

void RemoveRendererDisplayModeControl()
{
    ServiceSlot<IDisplayModeControl>::Remove(&g_rendererModeControl);
}

void RenderFrame()
{
    NiDX9Renderer* renderer = g_renderer;
    if (renderer == nullptr)
    {
        return;
    }
    // Only a device that cannot be reset yet, or a minimised window, pauses drawing: a device the
    // renderer marked lost but that can now be reset goes on to the begin-frame, which resets it.
    d3d::Device* device = renderer->GetD3DDevice();
    const bool deviceLost = device != nullptr && device->TestCooperativeLevel() == d3d::kErrorDeviceLost;
    const WindowHandle window = GetMainWindow();
    if (deviceLost || (window != 0 && plat::IsMinimised(window)))
    {
        GetService<IClock>().SleepMs(kPausedSleepMs);
        return;
    }
    if (plat::GetForegroundWindow() == 0)
    {
        GetService<IClock>().SleepMs(kPausedSleepMs);
    }

    if (renderer->GetFrameState() != NiRenderer::FRAMESTATE_OUTSIDE_FRAME || !renderer->BeginFrame())
    {
        return;
    }

    // The world goes through the post-process chain while the effects manager has one and it is
    // enabled, else straight into the cleared back buffer; a world that could not be drawn skips
    // the frame's drawing.
    bool drawn = true;
    if (QMWorldViewer* viewer = QMWorldViewer::GetInstance())
    {
        drawn = DrawWorldIntoFrame(renderer, *viewer);
    }
    else
    {
        BeginDefaultRenderTarget(renderer);
    }
    if (IUiRenderHost* ui = ServiceSlot<IUiRenderHost>::GetInstalled(); ui != nullptr && drawn)
    {
        ui->Render();
    }
    if (renderer->IsRenderTargetGroupActive())
    {
        renderer->EndUsingRenderTargetGroup();
    }

    if (renderer->GetFrameState() == NiRenderer::FRAMESTATE_INSIDE_FRAME)
    {
        renderer->EndFrame();
    }
    if (renderer->GetFrameState() == NiRenderer::FRAMESTATE_WAITING_FOR_DISPLAY)
    {
        if (renderer->DisplayFrame())
        {
            ++g_displayedFrames;
        }
    }
}

uint32_t GetDisplayedFrameCount()
{
    return g_displayedFrames;
}
