// Shared pieces of the UI drawing tests: a window that paints what the test tells it through the
// draw list, small engine textures, and a renderer made over the back-end the test chooses (the
// recording device or OpenGL on llvmpipe), with one frame drawn around a callback.
#pragma once

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/RecordingDevice.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"
#include "ui/core/Window.h"
#include "ui/render/UiDrawList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace uidraw
{
namespace d3d = plat::d3d9;

// A window whose drawing is a callback over the list and its own screen rectangle.
class PaintWindow : public CorvUi::Window
{
public:
    using Painter = std::function<void(CorvUi::DrawList&, const CorvUi::UiRect&)>;
    PaintWindow(const CorvUi::WindowDef& def, const CorvUi::WindowCreationInfo& info) : Window(def, info) {}
    void Draw(CorvUi::DrawList& list) override
    {
        if (painter)
            painter(list, GetScreenRect());
    }
    bool ClipsChildren() const override { return clips; }
    Painter painter;
    bool clips = false;
};

using qm::test::MakeTexture;

inline d3d::Direct3D* RecordingEntryPoint(uint32_t sdkVersion)
{
    return sdkVersion == 32 ? d3d::CreateRecordingDirect3D(sdkVersion, d3d::AdapterProfile::MakeDefault())
                            : nullptr;
}

inline d3d::Direct3D* OpenGlEntryPoint(uint32_t sdkVersion)
{
    if (sdkVersion != 32)
        return nullptr;
    d3d::GlContextOptions options;
    options.debug = true;
    std::string error;
    return d3d::GlDirect3D::Create(options, error);
}

inline int s_window = 0;

// A renderer of the given size over the chosen back-end (the engine runs for the whole suite).
inline NiDX9RendererPtr MakeRenderer(bool openGl, uint32_t width, uint32_t height)
{
    if (openGl)
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    NiDX9Renderer::SetDirect3DEntryPoint(openGl ? &OpenGlEntryPoint : &RecordingEntryPoint);
    NiDX9RendererPtr renderer =
        NiDX9Renderer::Create(0x28, openGl ? nullptr : &s_window, openGl ? nullptr : &s_window, 0, 1);
    if (renderer == nullptr)
        return nullptr;
    if (NiDX9Renderer::RecreateWithSize(renderer, width, height) != NiDX9Renderer::RECREATESTATUS_OK)
        return nullptr;
    renderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
    return renderer;
}

// One frame into the default target (cleared), the callback drawing inside it; the back buffer
// read back when asked.
inline bool DrawFrame(NiDX9Renderer& renderer, const std::function<void()>& draw, qm::test::Image* frame)
{
    if (!renderer.BeginFrame())
        return false;
    if (!renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        return false;
    draw();
    renderer.EndUsingRenderTargetGroup();
    if (!renderer.EndFrame())
        return false;
    bool read = true;
    if (frame != nullptr)
    {
        d3d::Surface* back = nullptr;
        read = renderer.GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk &&
               qm::test::ReadSurface(back, *frame);
        if (back != nullptr)
            back->Release();
    }
    return renderer.DisplayFrame() && read;
}

// A fresh engine, so that a test's renderer makes its own shader factory; with textures on, the
// image converter is installed and preloading is off, as the client runs them.
inline void RestartEngine(bool textures = true)
{
    NiShutdown();
    NiInit(nullptr);
    NiImageConverterBase::SetImageConverter(textures ? new NiImageConverter : nullptr);
    NiSourceTexture::SetUsePreloading(!textures);
}

inline ShaderDirectorySearch& ShaderFiles()
{
    static ShaderDirectorySearch files({qm::test::GoldenFolder("data/shaders")});
    return files;
}

// The Corvel shader library as the client makes it, over the checked-in shader sources.
inline bool CreateStudioLibrary(const char*, NiRenderer* renderer, int, const char* const*,
                                NiShaderLibrary*& library)
{
    auto* dx9 = dynamic_cast<NiDX9Renderer*>(renderer);
    if (dx9 == nullptr)
        return false;
    auto* made = new CorvelShaderLibrary({});
    made->SetShaderFiles(&ShaderFiles());
    made->SetRenderer(dx9);
    library = made;
    return true;
}

// The Corvel and the game's shader libraries over data/shaders, registered with the shader
// factory of the current renderer as the client's start-up does.
inline void StartShaderLibraries()
{
    static StudioLibraryFunction studio(&CreateStudioLibrary);
    ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
    ServiceSlot<IStudioShaderLibraryMaker>::Install(&studio);
    CorvelShaderLibrary::SetForceFlag(false);
    RegisterCorvelShaders();
    InitShaderLibraries();
}

inline void StopShaderLibraries()
{
    ServiceSlot<IShaderLibraryHost>::Install(nullptr);
    ServiceSlot<IStudioShaderLibraryMaker>::Install(nullptr);
}

inline d3d::CallLog& RecordedCalls()
{
    return static_cast<d3d::RecordingDirect3D*>(NiDX9Renderer::GetDirect3D())->GetLog();
}

// The pixel at a column and row as 0xRRGGBB.
inline uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
} // namespace uidraw
