// Engine start and shutdown, renderer creation with its boxes, display-mode fitting, the render
// step and the adapter report, on the recording adapter.
#include "app/engine/EngineGlue.h"
#include "app/engine/DisplayModeControl.h"
#include "app/engine/RendererGlue.h"
#include "app/engine/SystemReport.h"
#include "app/settings/UserSettings.h"
#include "app/shell/LogSink.h"
#include "app/shell/QMApplication.h"
#include "effects/framework/EffectKind.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/materials/NiStandardMaterial.h"
#include "net/core/GameServerConnection.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3dx/ImageDecoder.h"
#include "platform/window/WindowTypes.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/app/ShellTestFixture.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/support/ManualClock.h"
#include "ui/UiRenderHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using dx9test::Factory;
using dx9test::Profile;

struct Box
{
    std::string text;
    std::string caption;
    uint32_t kind;
};

// Device creation of one device type fails; the others go through.
class TypeRefusingDirect3D : public d3d::RecordingDirect3D
{
public:
    TypeRefusingDirect3D(const d3d::AdapterProfile& profile, uint32_t refusedType)
        : RecordingDirect3D(profile), m_refusedType(refusedType)
    {
    }
    d3d::Result CreateDevice(uint32_t adapter, d3d::DeviceType type, void* window, uint32_t flags,
                             d3d::PresentParameters& parameters, d3d::Device** device) override
    {
        if (static_cast<uint32_t>(type) == m_refusedType || m_refusedType == ~0u)
        {
            *device = nullptr;
            return d3d::kErrorNotAvailable;
        }
        return RecordingDirect3D::CreateDevice(adapter, type, window, flags, parameters, device);
    }

private:
    uint32_t m_refusedType;
};

class RecordingSink : public LogSink
{
public:
    void Write(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

class EngineGlueTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Renderers made by earlier tests of the process leave the engine's decoders installed.
        plat::d3dx::SetImageDecoder(nullptr);
        Profile() = d3d::AdapterProfile::MakeDefault();
        Factory() = nullptr;
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::EntryPoint);
        RendererGlueHooks& hooks = GetRendererGlueHooks();
        hooks.messageBox = [this](const char* text, const char* caption, uint32_t kind)
        {
            boxes.push_back(Box{text, caption, kind});
            if (answers.empty())
            {
                return IDOK;
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        hooks.exitProcess = [this](int code) { exitCodes.push_back(code); };
        hooks.desktopSize = [this](int& width, int& height)
        {
            width = desktopWidth;
            height = desktopHeight;
        };
        ResetSystemReportValues();
    }

    void TearDown() override
    {
        ShutdownEngine();
        ResetRendererGlueHooks();
        ServiceSlot<IUiRenderHost>::Install(nullptr);
        ResetSystemReportValues();
        NiDX9Renderer::SetDirect3DEntryPoint(&d3d::Direct3DCreate9); // the library's own
        Factory() = nullptr;
        ShellTest::TearDown();
    }

    d3d::RecordingDevice& Device()
    {
        return *static_cast<d3d::RecordingDevice*>(GetGlueRenderer()->GetD3DDevice());
    }

    // The report's lines, from an application with the engine started but no renderer made.
    static void ReportWithoutRenderer(std::string& text)
    {
        RecordingSink info;
        RecordingSink errors;
        QMApplication app;
        ASSERT_TRUE(app.Init(""));
        app.SetLogSinks(&info, &errors);
        StartEngine();
        ReportSystemInfo();
        app.SetLogSinks(nullptr, nullptr);
        app.Shutdown();
        text.clear();
        for (const std::string& line : info.lines)
        {
            text += line;
        }
    }

    std::vector<Box> boxes;
    std::deque<int> answers;
    std::vector<int> exitCodes;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
};

TEST_F(EngineGlueTest, StartEngineInstallsTheAllocatorHooksAndTheModeListAndShutdownUndoesThem)
{
    StartEngine();
    ASSERT_TRUE(NiIsInitialized());
    // The second start keeps the allocator the first installed.
    ASSERT_NE(NiMemManager::Get(), nullptr);
    EXPECT_NE(dynamic_cast<QMLodestarAllocator*>(NiMemManager::Get()->GetAllocator()), nullptr);
    EXPECT_FALSE(NiSourceTexture::GetUsePreloading());
    EXPECT_EQ(NiObject::GetDefaultCopyType(), 1u);
    EXPECT_NE(ServiceSlot<IDisplayModeControl>::GetInstalled(), nullptr);
    EXPECT_NE(dynamic_cast<NiDX9ImageDecoders*>(plat::d3dx::GetImageDecoder().get()), nullptr)
        << "D3DX reads image files through the engine's readers";

    // The default adapter offers five sizes at 32 and 16 bits, all at least 800 x 600.
    std::vector<std::tuple<int, int, uint32_t>> modes;
    for (const DisplayMode& mode : GetDisplayModeList())
    {
        modes.emplace_back(mode.width, mode.height, mode.depthFlags);
    }
    const std::vector<std::tuple<int, int, uint32_t>> expected = {
        {800, 600, 3}, {1024, 768, 3}, {1280, 720, 3}, {1280, 800, 3}, {1920, 1080, 3}};
    EXPECT_EQ(modes, expected);

    ShutdownEngine();
    EXPECT_FALSE(NiIsInitialized());
    EXPECT_TRUE(GetDisplayModeList().empty());
    EXPECT_EQ(ServiceSlot<IDisplayModeControl>::GetInstalled(), nullptr);
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), nullptr);
}

TEST_F(EngineGlueTest, AnImageDecoderInstalledByAnotherOwnerIsKeptThroughStartAndShutdown)
{
    NiDX9ImageDecoders::Install();
    const std::shared_ptr<plat::d3dx::ImageDecoder> theirs = plat::d3dx::GetImageDecoder();
    StartEngine();
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), theirs);
    ShutdownEngine();
    EXPECT_EQ(plat::d3dx::GetImageDecoder(), theirs);
    plat::d3dx::SetImageDecoder(nullptr);
}

TEST_F(EngineGlueTest, TheModeListKeepsOneSortedEntryPerSizeAndSkipsSmallAndOddDepths)
{
    DisplayModeList list;
    AddDisplayMode(list, 1280, 1024, 32);
    AddDisplayMode(list, 1024, 768, 16);
    AddDisplayMode(list, 640, 480, 32);   // too small
    AddDisplayMode(list, 1024, 768, 32);  // same size: a second bit
    AddDisplayMode(list, 1024, 600, 32);  // same width, lower height: sorts first
    AddDisplayMode(list, 1600, 1200, 24); // neither 16 nor 32 bits
    SortDisplayModeList(list);
    std::vector<std::tuple<int, int, uint32_t>> modes;
    for (const DisplayMode& mode : list)
    {
        modes.emplace_back(mode.width, mode.height, mode.depthFlags);
    }
    const std::vector<std::tuple<int, int, uint32_t>> expected = {
        {1024, 600, kDisplayModeDepth32},
        {1024, 768, kDisplayModeDepth16 | kDisplayModeDepth32},
        {1280, 1024, kDisplayModeDepth32}};
    EXPECT_EQ(modes, expected);
}

struct AdjustCase
{
    const char* name;
    int desktopWidth;
    int desktopHeight;
    bool fullScreen;
    uint32_t width, height, depth;
    uint32_t wantWidth, wantHeight, wantDepth;
    bool changed;
};

TEST_F(EngineGlueTest, AdjustDisplayModeFitsRequestsToTheListTheDesktopAndFourByThree)
{
    GetDisplayModeList().clear();
    AddDisplayMode(GetDisplayModeList(), 800, 600, 32);
    AddDisplayMode(GetDisplayModeList(), 800, 600, 16);
    AddDisplayMode(GetDisplayModeList(), 1024, 768, 32);
    AddDisplayMode(GetDisplayModeList(), 1280, 1024, 16);
    SortDisplayModeList(GetDisplayModeList());
    const AdjustCase cases[] = {
        {"desktop 1280x800 windowed", 1280, 800, false, 1024, 768, 32, 1280, 800, 32, true},
        {"desktop 1280x800 full screen", 1280, 800, true, 1024, 768, 32, 1280, 800, 32, true},
        {"windowed 1024x1024", 1920, 1080, false, 1024, 1024, 32, 1024, 768, 32, true},
        {"windowed 800x700", 1920, 1080, false, 800, 700, 32, 800, 600, 32, true},
        {"windowed 800x650 stays", 1920, 1080, false, 800, 650, 32, 800, 650, 32, false},
        {"windowed 640x480", 1920, 1080, false, 640, 480, 32, 800, 600, 32, true},
        {"full screen 1000x700", 1920, 1080, true, 1000, 700, 32, 800, 600, 32, true},
        {"full screen exact 1024x768", 1920, 1080, true, 1024, 768, 32, 1024, 768, 32, false},
        {"full screen 16 bits offered at 32 only", 1920, 1080, true, 1024, 768, 16, 1024, 768, 32, true},
        {"full screen 32 bits offered at 16 only", 1920, 1080, true, 1280, 1024, 32, 1280, 1024, 16, true},
        {"full screen below every entry", 1920, 1080, true, 640, 480, 32, 800, 600, 32, true},
    };
    for (const AdjustCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        desktopWidth = c.desktopWidth;
        desktopHeight = c.desktopHeight;
        uint32_t width = c.width;
        uint32_t height = c.height;
        uint32_t depth = c.depth;
        EXPECT_EQ(AdjustRendererDisplayMode(width, height, depth, c.fullScreen, false), c.changed);
        EXPECT_EQ(width, c.wantWidth);
        EXPECT_EQ(height, c.wantHeight);
        EXPECT_EQ(depth, c.wantDepth);
    }
    // Windowed with the device limit and no renderer: the minimums only, and no change reported.
    uint32_t width = 640;
    uint32_t height = 5000;
    uint32_t depth = 32;
    EXPECT_FALSE(AdjustRendererDisplayMode(width, height, depth, false, true));
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 5000u);
    GetDisplayModeList().clear();
}

TEST_F(EngineGlueTest, FirstSetDisplayModeCreatesTheHardwareRendererWithoutBoxes)
{
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(1024, 768, 32, false));
    NiDX9Renderer* renderer = GetGlueRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(renderer->GetCreationParameters().m_deviceKind, uint32_t{NiDX9Renderer::DEVDESC_PURE});
    EXPECT_EQ(renderer->GetCreationParameters().m_useFlags & 0x2Cu, 0x28u);
    EXPECT_NE(renderer->GetSorter(), nullptr);
    EXPECT_EQ(renderer->GetDefaultRenderTargetGroup()->GetWidth(0), 1024u);
    EXPECT_EQ(renderer->GetDefaultRenderTargetGroup()->GetHeight(0), 768u);
    // The glue holds its own reference; a second call changes the mode.
    EXPECT_GE(renderer->GetRefCount(), 1u);
    EXPECT_TRUE(SetDisplayMode(800, 600, 32, false));
    EXPECT_EQ(GetGlueRenderer(), renderer);
    EXPECT_EQ(renderer->GetDefaultRenderTargetGroup()->GetWidth(0), 800u);
}

TEST_F(EngineGlueTest, TheRenderersDefaultMaterialIsTheStandardMaterialWithCachesInMemory)
{
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(1024, 768, 32, false));
    NiDX9Renderer* renderer = GetGlueRenderer();
    ASSERT_NE(renderer, nullptr);
    NiMaterial* material = renderer->GetInitialDefaultMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetRTTI(), &NiStandardMaterial::ms_RTTI);
    auto* standard = static_cast<NiStandardMaterial*>(material);
    for (const uint32_t kind : {NiFragmentMaterial::PROGRAM_VERTEX, NiFragmentMaterial::PROGRAM_PIXEL})
    {
        NiGPUProgramCache* cache = standard->GetProgramCache(kind);
        ASSERT_NE(cache, nullptr);
        // The session's programs are never written anywhere.
        EXPECT_FALSE(cache->GetWorkingDirectory().Exists());
    }
}

TEST_F(EngineGlueTest, VSyncBecomesThePresentationInterval)
{
    GetGraphicsSettings().enableVSync = true;
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    EXPECT_EQ(GetGlueRenderer()->GetCreationParameters().m_presentationInterval, 1u);
    GetGraphicsSettings().enableVSync = false;
}

TEST_F(EngineGlueTest, FailedHardwareCreationOffersSoftwareEmulationAndOkCreatesTheReferenceDevice)
{
    Factory() = [] { return new TypeRefusingDirect3D(Profile(), d3d::DEVTYPE_HAL); };
    StartEngine();
    answers = {IDOK};
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSoftwareFallbackText);
    EXPECT_EQ(boxes[0].caption, "WARNING!");
    EXPECT_EQ(boxes[0].kind, uint32_t{MB_OKCANCEL});
    EXPECT_TRUE(exitCodes.empty());
    ASSERT_NE(GetGlueRenderer(), nullptr);
    EXPECT_EQ(GetGlueRenderer()->GetCreationParameters().m_deviceKind, uint32_t{NiDX9Renderer::DEVDESC_REF});
}

TEST_F(EngineGlueTest, CancellingTheFallbackShowsTheErrorBoxAndExitsMinusOne)
{
    Factory() = [] { return new TypeRefusingDirect3D(Profile(), ~0u); };
    StartEngine();
    answers = {IDCANCEL};
    EXPECT_FALSE(SetDisplayMode(800, 600, 32, false));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kNoRendererText);
    EXPECT_EQ(boxes[1].caption, "Error: Shutting down");
    EXPECT_EQ(boxes[1].kind, uint32_t{MB_OK});
    EXPECT_EQ(exitCodes, std::vector<int>{-1});
    EXPECT_EQ(GetGlueRenderer(), nullptr);
}

TEST_F(EngineGlueTest, AnAdapterBelowTheMinimumCapabilitiesEndsTheProcess)
{
    Profile().caps.maxTextureWidth = 1024;
    StartEngine();
    SetDisplayMode(800, 600, 32, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kMinimumRequirementsText);
    EXPECT_EQ(boxes[0].caption, "Error: Shutting down");
    EXPECT_EQ(exitCodes, std::vector<int>{-1});
}

class CountingUi : public IUiRenderHost
{
public:
    void Render() override { ++renders; }
    int renders = 0;
};

struct FrameCase
{
    const char* name;
    d3d::Result cooperativeLevel;
    bool beginRefused; // a frame already begun
    int wantPresents;
    int wantUiRenders;
    std::vector<uint32_t> wantSleeps;
};

TEST_F(EngineGlueTest, RenderFrameDrawsPresentsAndPausesOnlyWhileTheDeviceCannotBeReset)
{
    ScopedManualClock clock;
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    CountingUi ui;
    ServiceSlot<IUiRenderHost>::Install(&ui);
    // No window of the test holds the keyboard focus: every drawn frame first sleeps 20 ms.
    const FrameCase cases[] = {
        {"ordinary frame", d3d::kOk, false, 1, 1, {20}},
        {"device lost", d3d::kErrorDeviceLost, false, 0, 0, {20}},
        {"device can be reset", d3d::kErrorDeviceNotReset, false, 1, 1, {20}},
        {"frame already begun", d3d::kOk, true, 0, 0, {20}},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiDX9Renderer* renderer = GetGlueRenderer();
        Device().SetCooperativeLevel(c.cooperativeLevel);
        if (c.beginRefused)
        {
            ASSERT_TRUE(renderer->BeginFrame());
        }
        const uint32_t presents = Device().GetPresentCount();
        const uint32_t frames = GetDisplayedFrameCount();
        ui.renders = 0;
        const size_t sleepsBefore = clock->Sleeps().size();
        RenderFrame();
        const std::vector<uint32_t> sleeps(clock->Sleeps().begin() + static_cast<ptrdiff_t>(sleepsBefore),
                                           clock->Sleeps().end());
        EXPECT_EQ(Device().GetPresentCount() - presents, static_cast<uint32_t>(c.wantPresents));
        EXPECT_EQ(GetDisplayedFrameCount() - frames, static_cast<uint32_t>(c.wantPresents));
        EXPECT_EQ(ui.renders, c.wantUiRenders);
        EXPECT_EQ(sleeps, c.wantSleeps);
        if (c.beginRefused)
        {
            EXPECT_EQ(renderer->GetFrameState(), uint32_t{NiRenderer::FRAMESTATE_INSIDE_FRAME});
            renderer->EndFrame();
            renderer->DisplayFrame();
        }
        EXPECT_EQ(renderer->GetFrameState(), uint32_t{NiRenderer::FRAMESTATE_OUTSIDE_FRAME});
        Device().SetCooperativeLevel(d3d::kOk);
    }
}

TEST_F(EngineGlueTest, ALostDeviceThatCanBeResetIsResetByTheNextFrameInsteadOfFreezing)
{
    ScopedManualClock clock;
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    NiDX9Renderer* renderer = GetGlueRenderer();
    // The renderer sees the loss itself and marks the device lost.
    Device().SetCooperativeLevel(d3d::kErrorDeviceLost);
    EXPECT_FALSE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->IsDeviceLost());
    RenderFrame(); // still lost: skipped
    EXPECT_TRUE(renderer->IsDeviceLost());

    Device().SetCooperativeLevel(d3d::kErrorDeviceNotReset);
    const uint32_t presents = Device().GetPresentCount();
    RenderFrame();
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_EQ(Device().GetPresentCount(), presents + 1);
}

// A post-process effect that notes the chain's calls and, as the world's effects do, leaves the
// group it draws into in use.
class NotingPostProcessEffect final : public PostProcessEffect
{
public:
    explicit NotingPostProcessEffect(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Initialize() override
    {
        PostProcessEffect::Initialize();
        return CreateRenderTarget(m_width, m_height, NiTexture::FormatPrefs(), m_target, 1);
    }
    NiRenderTargetGroup* GetRenderTarget() override
    {
        m_calls.push_back("GetRenderTarget");
        return m_target.group;
    }
    NiTexture* GetRenderTexture() override { return m_target.textures[0]; }
    void Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*) override
    {
        NiRenderer* renderer = NiRenderer::GetRenderer();
        m_calls.push_back(destination == renderer->GetDefaultRenderTargetGroup() ? "Render into back buffer"
                                                                                 : "Render");
        renderer->BeginUsingRenderTargetGroup(destination, NiRenderer::CLEAR_BACKBUFFER);
    }
    void ReleaseResources() override { ReleaseRenderTarget(m_target); }
    void CreateDebugQuads() override {}

private:
    std::vector<std::string>& m_calls;
    RenderTargetRecord m_target;
};

// The effects manager as the render step finds it; the interface's draw is noted in the same list
// as the chain's calls to show where it falls.
class NotingWorldEffects final : public IWorldViewerEffects, public IUiRenderHost
{
public:
    EffectsManager* GetEffectsManager() override { return manager.get(); }
    void Render() override
    {
        NiRenderer* renderer = NiRenderer::GetRenderer();
        calls.push_back(renderer != nullptr && renderer->IsRenderTargetGroupActive() ? "UI in target" : "UI");
    }
    std::vector<std::string> calls;
    std::unique_ptr<EffectsManager> manager;
};

TEST_F(EngineGlueTest, RenderFrameDrawsTheWorldThroughThePostProcessChainWhileItIsEnabled)
{
    ScopedManualClock clock;
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    NotingWorldEffects effects;
    ScopedService<IWorldViewerEffects> effectsSlot{&effects};
    ServiceSlot<IUiRenderHost>::Install(&effects);
    ASSERT_NE(CreateWorldViewer(), nullptr);

    // No effects manager: the back buffer.
    RenderFrame();
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"UI in target"}));

    // A chain without effects begins the back buffer itself.
    effects.manager = std::make_unique<EffectsManager>();
    ASSERT_TRUE(effects.manager->Initialize());
    effects.calls.clear();
    RenderFrame();
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"UI in target"}));

    auto* effect = new NotingPostProcessEffect(effects.calls);
    ASSERT_TRUE(effect->Initialize());
    effect->Start(0.0f, false);
    effects.manager->GetPostProcessEffectsManager()->AddEffect(effect);
    effects.calls.clear();
    RenderFrame();
    EXPECT_EQ(effects.calls,
              (std::vector<std::string>{"GetRenderTarget", "Render into back buffer", "UI in target"}));
    EXPECT_EQ(GetGlueRenderer()->GetFrameState(), uint32_t{NiRenderer::FRAMESTATE_OUTSIDE_FRAME});

    // Disabled, the chain is passed by.
    effects.manager->SetVisible(kPostProcessEffects, false);
    effects.calls.clear();
    RenderFrame();
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"UI in target"}));
    ServiceSlot<IUiRenderHost>::Install(nullptr);
    DestroyWorldViewer();
    DestroyGameServerConnection();
}

TEST_F(EngineGlueTest, RenderFrameWithoutARendererDoesNothing)
{
    ScopedManualClock clock;
    StartEngine();
    const uint32_t frames = GetDisplayedFrameCount();
    RenderFrame();
    EXPECT_EQ(GetDisplayedFrameCount(), frames);
    EXPECT_TRUE(clock->Sleeps().empty());
}

TEST_F(EngineGlueTest, ReportSystemInfoWritesTheAdapterLinesAndKeepsTheValues)
{
    Profile().identifier.driverVersion = (uint64_t{0x0006000E} << 32) | 0x000A1234;
    Profile().identifier.vendorId = 0x10DE;
    Profile().identifier.deviceId = 0x1C82;
    Profile().identifier.whqlLevel = 1;
    Profile().caps.pixelShaderVersion = 0xFFFF0300;
    Profile().caps.vertexShaderVersion = 0xFFFE0201;
    Profile().caps.maxVertexShaderConst = 256;
    RecordingSink info;
    RecordingSink errors;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    app.SetLogSinks(&info, &errors);
    SetVideoMemoryQuery(
        [](uint64_t& bytes)
        {
            bytes = uint64_t{384} << 20;
            return true;
        });
    StartEngine();
    ASSERT_TRUE(SetDisplayMode(800, 600, 32, false));
    ReportSystemInfo();
    ReportSystemInfo(); // harmless twice
    SetVideoMemoryQuery(nullptr);
    app.SetLogSinks(nullptr, nullptr);
    app.Shutdown();

    std::string text;
    for (const std::string& line : info.lines)
    {
        text += line;
    }
    const std::string once = "OS Version: " + GetOSVersionText() +
                             "\nAdapter: [Substitute Adapter]\nDriver Version 6.14.10.4660\n"
                             "WHQL Certified: Yes\nVendorID: 10de (1c82)\nVideo Memory: 384mb\n";
    EXPECT_NE(text.find(once + once), std::string::npos) << text;
    EXPECT_EQ(GetOSVersionText().rfind("Linux ", 0), 0u);

    const SystemReportValues& values = GetSystemReportValues();
    EXPECT_EQ(values.adapterName, "Substitute Adapter");
    EXPECT_EQ(values.vendorFlags, kVendorFlagPreferred);
    EXPECT_EQ(values.videoMemoryBytes, uint64_t{384} << 20);
    EXPECT_EQ(values.pixelShaderMajor, 3u);
    EXPECT_EQ(values.pixelShaderMinor, 0u);
    EXPECT_EQ(values.vertexShaderMajor, 2u);
    EXPECT_EQ(values.vertexShaderMinor, 1u);
    EXPECT_EQ(values.maxVertexShaderConstants, 256u);
}

TEST_F(EngineGlueTest, TheVideoMemoryIsWhatTheAdapterObjectAnswers)
{
    // No query installed: the report asks the adapter object through its interface.
    Profile().videoMemoryBytes = uint64_t{768} << 20;
    std::string text;
    ReportWithoutRenderer(text);
    EXPECT_NE(text.find("Video Memory: 768mb\n"), std::string::npos) << text;
    EXPECT_EQ(GetSystemReportValues().videoMemoryBytes, uint64_t{768} << 20);
}

TEST_F(EngineGlueTest, WithoutAVideoMemoryAnswerTheLineIsMissingAndTheMemoryZero)
{
    std::string text;
    ReportWithoutRenderer(text);
    EXPECT_NE(text.find("VendorID: "), std::string::npos);
    EXPECT_EQ(text.find("Video Memory"), std::string::npos);
    EXPECT_EQ(GetSystemReportValues().videoMemoryBytes, 0u);
    EXPECT_EQ(GetSystemReportValues().vendorFlags, 0u);
    // No renderer: no shader versions.
    EXPECT_EQ(GetSystemReportValues().pixelShaderMajor, 0u);
}

TEST_F(EngineGlueTest, CreateEngineFileMakesDiskFilesOrFilesOfTheFileSystem)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm-engine-file-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        std::ofstream("Cache.bin", std::ios::binary) << "ABCD";
    }
    StartEngine();

    NiFile* disk = CreateEngineFile("Written.bin", NiFile::WRITE_ONLY, 0x8000, true);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(dynamic_cast<QMNdlFile*>(disk), nullptr);
    EXPECT_TRUE(static_cast<bool>(*disk));
    EXPECT_EQ(disk->Write("xy", 2), 2u);
    delete disk;
    EXPECT_TRUE(std::filesystem::exists(folder / "Written.bin"));

    // Engine files come from the archives; loose files only while the loose-file switch is on.
    NiFile* archivesOnly = CreateEngineFile("cache.BIN", NiFile::READ_ONLY, 0x8000, false);
    ASSERT_NE(dynamic_cast<QMNdlFile*>(archivesOnly), nullptr);
    EXPECT_FALSE(static_cast<bool>(*archivesOnly));
    delete archivesOnly;
    UseLooseFilesFirst::Set(true);
    NiFile* packaged = CreateEngineFile("cache.BIN", NiFile::WRITE_ONLY, 0x8000, false);
    UseLooseFilesFirst::Set(false);
    ASSERT_NE(dynamic_cast<QMNdlFile*>(packaged), nullptr);
    ASSERT_TRUE(static_cast<bool>(*packaged));
    char bytes[8] = {};
    EXPECT_EQ(packaged->Read(bytes, 8), 4u); // read whatever the mode
    EXPECT_STREQ(bytes, "ABCD");
    EXPECT_EQ(packaged->Write("z", 1), 0u);
    delete packaged;

    NiFile* missing = CreateEngineFile("Missing.bin", NiFile::READ_ONLY, 0x8000, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(static_cast<bool>(*missing));
    delete missing;

    // The engine's hooks are the glue's: the access test asks the archives, or opens a disk file.
    NiFile* hooked = NiFile::GetFile("Cache.bin", NiFile::READ_ONLY);
    EXPECT_NE(dynamic_cast<QMNdlFile*>(hooked), nullptr);
    delete hooked;
    EXPECT_FALSE(NiFile::Access("Cache.bin", NiFile::READ_ONLY));
    EXPECT_TRUE(NiFile::Access("Cache.bin", NiFile::READ_ONLY, true));
    EXPECT_FALSE(NiFile::Access("Missing.bin", NiFile::READ_ONLY, true));

    ShutdownEngine();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
} // namespace
