// The render step on the OpenGL device with a UI host installed: what the host draws in its
// Render call (screen elements, one coloured and one textured) lands in the frame the main loop
// displays, over the cleared back buffer.
#include "tests/app/ScopedFolderNames.h"
#include "tests/app/ShellTestFixture.h"

#include "app/engine/RendererGlue.h"
#include "app/shell/AppState.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/window/Window.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "ui/UiRenderHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using qm::test::Image;

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;

struct Rect
{
    float left, top, width, height;
};
constexpr Rect kColoured{0.1f, 0.1f, 0.25f, 0.5f};
constexpr Rect kTextured{0.5f, 0.25f, 0.25f, 0.25f};
constexpr uint8_t kColour[3] = {0x20, 0x60, 0xE0};
constexpr uint8_t kTexel[3] = {0xF0, 0xC0, 0x10};

// Unlit screen elements of one rectangle: the vertex colour is the emissive colour, and a
// texture, when given, modulates it.
NiScreenElements* MakeRectangle(NiDX9Renderer* renderer, const Rect& rect, const NiColorA& colour,
                                NiTexture* texture)
{
    auto* data = new NiScreenElementsData(true, 1, 1, 1);
    auto* elements = new NiScreenElements(data);
    const int32_t handle = data->Insert();
    data->SetRectangle(handle, rect.left, rect.top, rect.width, rect.height);
    data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
    data->SetColors(handle, colour);
    data->UpdateBound();
    auto* state = new NiPropertyState;
    auto* vertexColours = new NiVertexColorProperty;
    vertexColours->SetFlags(0x10);
    state->SetProperty(vertexColours);
    if (texture != nullptr)
    {
        auto* texturing = new NiTexturingProperty;
        texturing->SetBaseTexture(texture);
        texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
        state->SetProperty(texturing);
    }
    elements->SetPropertyState(state);
    elements->ApplyAndSetActiveMaterial(renderer->GetDefaultShaderMaterial());
    elements->Update(0.0f);
    return elements;
}

class ScreenElementsHost : public IUiRenderHost
{
public:
    void Build(NiDX9Renderer* renderer)
    {
        NiPixelDataPtr pixels = new NiPixelData(4, 4, NiPixelFormat::BGRA32, 1, 1);
        for (uint32_t i = 0; i < 16; ++i)
        {
            const uint8_t bgra[4] = {kTexel[2], kTexel[1], kTexel[0], 0xFF};
            std::memcpy(pixels->GetPixels() + 4 * i, bgra, 4);
        }
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        m_spTexture = NiSourceTexture::Create(pixels, prefs);
        m_spColoured = MakeRectangle(
            renderer, kColoured,
            NiColorA(kColour[0] / 255.0f, kColour[1] / 255.0f, kColour[2] / 255.0f, 1.0f), nullptr);
        m_spTextured = MakeRectangle(renderer, kTextured, NiColorA(1.0f, 1.0f, 1.0f, 1.0f), m_spTexture);
    }
    void Release()
    {
        m_spColoured = nullptr;
        m_spTextured = nullptr;
        m_spTexture = nullptr;
    }
    void Render() override
    {
        ++m_renders;
        NiDX9Renderer* renderer = GetGlueRenderer();
        // The host draws in screen space, as the interface does.
        renderer->SetScreenSpaceCameraData();
        m_spColoured->RenderImmediate(renderer);
        m_spTextured->RenderImmediate(renderer);
    }
    int Renders() const { return m_renders; }

private:
    NiPointer<NiScreenElements> m_spColoured;
    NiPointer<NiScreenElements> m_spTextured;
    NiPointer<NiSourceTexture> m_spTexture;
    int m_renders = 0;
};

// The frame the host should give: black, then the two rectangles in pixels.
Image ExpectedFrame()
{
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgba.assign(size_t{kWidth} * kHeight * 4, 0);
    auto fill = [&](const Rect& rect, const uint8_t* rgb)
    {
        const auto x0 = static_cast<uint32_t>(rect.left * kWidth);
        const auto y0 = static_cast<uint32_t>(rect.top * kHeight);
        const auto x1 = static_cast<uint32_t>((rect.left + rect.width) * kWidth);
        const auto y1 = static_cast<uint32_t>((rect.top + rect.height) * kHeight);
        for (uint32_t y = y0; y < y1; ++y)
        {
            for (uint32_t x = x0; x < x1; ++x)
            {
                uint8_t* pixel = &image.rgba[(size_t{y} * kWidth + x) * 4];
                pixel[0] = rgb[0];
                pixel[1] = rgb[1];
                pixel[2] = rgb[2];
            }
        }
    };
    for (size_t i = 3; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = 0xFF;
    }
    fill(kColoured, kColour);
    fill(kTextured, kTexel);
    return image;
}

class ScriptedState : public AppState
{
public:
    ScriptedState(int id, std::vector<std::function<void()>> steps) : AppState(id), m_steps(std::move(steps))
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

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_pass = 0;
};

class IdleState : public AppState
{
public:
    explicit IdleState(int id) : AppState(id) {}
};

class UiHostFrameOpenGlTest : public ShellTest
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        ShellTest::SetUp();
        NiDX9Renderer::SetDirect3DEntryPoint(&d3d::Direct3DCreate9);
    }
    void TearDown() override
    {
        ServiceSlot<IUiRenderHost>::Install(nullptr);
        ShellTest::TearDown();
    }

    static Image BackBuffer()
    {
        Image image;
        NiDX9Renderer* renderer = GetGlueRenderer();
        auto* device = renderer != nullptr ? dynamic_cast<d3d::GlDevice*>(renderer->GetD3DDevice()) : nullptr;
        d3d::Surface* back = nullptr;
        if (device != nullptr && device->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }
};

} // namespace

TEST_F(UiHostFrameOpenGlTest, TheHostsScreenElementsAreInTheDisplayedFrame)
{
    ScopedFolderNames names;
    const std::filesystem::path folder = m_root / "documents/QM/Client/Settings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "UserSettings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><UserSettings><Version "
           "Value=\"1.3\" /><Graphics><Windowed width=\"800\" height=\"600\" /></Graphics></UserSettings>";
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    ScreenElementsHost host;
    uint32_t shown = 0;
    std::vector<std::function<void()>> steps = {
        [&]
        {
            ASSERT_NE(GetGlueRenderer(), nullptr);
            GetGlueRenderer()->SetBackgroundColor(NiColorA(0.0f, 0.0f, 0.0f, 1.0f));
            host.Build(GetGlueRenderer());
            ServiceSlot<IUiRenderHost>::Install(&host);
            shown = GetDisplayedFrameCount();
        },
        [&]
        {
            EXPECT_EQ(host.Renders(), 1);
            EXPECT_EQ(GetDisplayedFrameCount(), shown + 1);
            EXPECT_TRUE(qm::test::ImagesMatch(ExpectedFrame(), BackBuffer()));
            ServiceSlot<IUiRenderHost>::Install(nullptr);
            host.Release();
        },
    };
    StateManager* states = app.GetStateManager();
    states->Add(std::make_unique<ClientStartUpState>());
    states->Add(std::make_unique<ScriptedState>(kLoginStateId, std::move(steps)));
    states->Add(std::make_unique<IdleState>(kShutdownStateId));
    states->Change(kClientStartUpStateId);
    ASSERT_EQ(app.GetWidth(), static_cast<int>(kWidth));
    EXPECT_EQ(app.Run(), 1);
    app.Shutdown();
}
