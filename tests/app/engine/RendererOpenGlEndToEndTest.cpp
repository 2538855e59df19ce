// The client's start-up and main loop on the OpenGL device, headless on Mesa's software
// rasteriser: the settings' window mode becomes the back buffer, a resize resets the device and
// the next frame has the new size, a loss skips frames until one reset lets them resume.
#include "tests/app/ScopedFolderNames.h"
#include "tests/app/ShellTestFixture.h"

#include "app/engine/RendererGlue.h"
#include "app/engine/SystemReport.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppState.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/window/Window.h"
#include "tests/support/ManualClock.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using qm::test::Image;

// Runs one step of the test's script in each main-loop pass, before that pass's render step.
class ScriptedLoginState : public AppState
{
public:
    explicit ScriptedLoginState(std::vector<std::function<void()>> steps)
        : AppState(kLoginStateId), m_steps(std::move(steps))
    {
    }
    void Update(uint32_t) override
    {
        if (m_pass < m_steps.size())
        {
            m_steps[m_pass]();
        }
        if (++m_pass == m_steps.size())
        {
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
    }
    size_t Passes() const { return m_pass; }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_pass = 0;
};

class EndToEndRecordingState : public AppState
{
public:
    explicit EndToEndRecordingState(int id) : AppState(id) {}
};

bool CountReset(bool beforeReset, void* data)
{
    if (!beforeReset)
    {
        ++*static_cast<int*>(data);
    }
    return true;
}

Image Filled(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(size_t{width} * height * 4);
    for (size_t i = 0; i < size_t{width} * height; ++i)
    {
        image.rgba.insert(image.rgba.end(), {red, green, blue, 0xFF});
    }
    return image;
}

class RendererOpenGlEndToEndTest : public ShellTest
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        ShellTest::SetUp();
        // Chosen explicitly: the OpenGL adapter.
        NiDX9Renderer::SetDirect3DEntryPoint(&d3d::Direct3DCreate9);
    }

    static d3d::GlDevice* Device()
    {
        NiDX9Renderer* renderer = GetGlueRenderer();
        return renderer != nullptr ? dynamic_cast<d3d::GlDevice*>(renderer->GetD3DDevice()) : nullptr;
    }

    // The back buffer as the last frame left it.
    static Image BackBuffer()
    {
        Image image;
        d3d::Surface* back = nullptr;
        if (Device() != nullptr && Device()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }
};

} // namespace

TEST_F(RendererOpenGlEndToEndTest, SettingsSizeTheBackBufferResizesResetAndALostDeviceRecovers)
{
    ScopedFolderNames names;
    ScopedManualClock clock;
    const std::filesystem::path folder = m_root / "documents/QM/Client/Settings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "UserSettings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><UserSettings><Version "
           "Value=\"1.3\" />"
           "<Graphics><Windowed width=\"800\" height=\"600\" /><Framerate max=\"50\" /></Graphics>"
           "</UserSettings>";
    QMApplication app;
    ASSERT_TRUE(app.Init(""));

    int resets = 0;
    uint32_t shown = 0;
    std::vector<uint32_t> shownPerPass;
    auto background = [](float red, float green, float blue)
    { GetGlueRenderer()->SetBackgroundColor(NiColorA(red, green, blue, 1.0f)); };
    std::vector<std::function<void()>> steps = {
        // 1: the start-up made the renderer in the settings' mode; no frame yet.
        [&]
        {
            ASSERT_NE(Device(), nullptr) << "the renderer runs on the OpenGL device";
            GetGlueRenderer()->AddResetNotificationFunc(&CountReset, &resets);
            shown = GetDisplayedFrameCount();
            background(0.0f, 1.0f, 0.0f);
        },
        // 2: the first frame is 800 x 600; then the window grows to 1024 x 768.
        [&]
        {
            EXPECT_EQ(GetDisplayedFrameCount(), shown + 1);
            EXPECT_TRUE(qm::test::ImagesMatch(Filled(800, 600, 0, 255, 0), BackBuffer(), {0, 0.0}));
            GetGraphicsSettings().windowed.width = 1024;
            GetGraphicsSettings().windowed.height = 768;
            app.ApplyDisplaySettings(false);
            EXPECT_GE(resets, 1) << "the new size resets the device";
            background(0.0f, 0.0f, 1.0f);
        },
        // 3: the next frame has the new size; then the device is lost.
        [&]
        {
            EXPECT_EQ(GetDisplayedFrameCount(), shown + 2);
            EXPECT_TRUE(qm::test::ImagesMatch(Filled(1024, 768, 0, 0, 255), BackBuffer(), {0, 0.0}));
            Device()->SetLostForTest(true);
            resets = 0;
        },
        // 4, 5: no frame while the device is lost.
        [&] { EXPECT_EQ(GetDisplayedFrameCount(), shown + 2); },
        [&]
        {
            EXPECT_EQ(GetDisplayedFrameCount(), shown + 2);
            EXPECT_EQ(resets, 0);
            Device()->SetLostForTest(false);
            background(1.0f, 0.0f, 0.0f);
        },
        // 6: one reset, and frames resume at the same size.
        [&]
        {
            EXPECT_EQ(resets, 1);
            EXPECT_EQ(GetDisplayedFrameCount(), shown + 3);
            EXPECT_TRUE(qm::test::ImagesMatch(Filled(1024, 768, 255, 0, 0), BackBuffer(), {0, 0.0}));
        },
        [&] { EXPECT_EQ(GetDisplayedFrameCount(), shown + 4); },
    };

    StateManager* states = app.GetStateManager();
    states->Add(std::make_unique<ClientStartUpState>());
    auto script = std::make_unique<ScriptedLoginState>(std::move(steps));
    ScriptedLoginState* login = script.get();
    states->Add(std::move(script));
    states->Add(std::make_unique<EndToEndRecordingState>(kShutdownStateId));
    states->Change(kClientStartUpStateId);
    ASSERT_EQ(states->GetCurrent()->GetId(), kLoginStateId);
    EXPECT_EQ(app.GetWidth(), 800);
    EXPECT_EQ(app.GetHeight(), 600);
    ASSERT_NE(Device(), nullptr);
    // The adapter report names Mesa's rasteriser, which says nothing of video memory.
    EXPECT_NE(GetSystemReportValues().adapterName.find("llvmpipe"), std::string::npos)
        << GetSystemReportValues().adapterName;
    EXPECT_EQ(GetSystemReportValues().videoMemoryBytes, 0u);
    NiRenderTargetGroup* group = GetGlueRenderer()->GetDefaultRenderTargetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetWidth(0), 800u);
    EXPECT_EQ(group->GetHeight(0), 600u);

    EXPECT_EQ(app.Run(), 1);
    // The close posted by the last step is pumped in the pass after it.
    EXPECT_EQ(login->Passes(), 8u);
    app.Shutdown();
}
