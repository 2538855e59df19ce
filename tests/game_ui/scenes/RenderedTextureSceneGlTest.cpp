// Rendered texture scenes on the OpenGL device (Mesa llvmpipe): the target registered under its
// name once and pointed at a new texture on every activation, a render without a node clearing
// to the clear colour with the renderer's background colour put back, the handler and the
// texture gone with the scene; and the portrait scene's camera and blank picture.
#include "UITextureTestSupport.h"

#include "core/events/Event.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/scenes/PortraitScene.h"
#include "game_ui/scenes/RenderedTextureScene.h"
#include "tests/support/render/RenderedTextureImage.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/render/UiRenderer.h"

#include <cmath>

namespace UITextureTest
{
namespace
{
using namespace qm_scenes;

class ApplicationEvents final : public qm_interface::IInterfaceApplication
{
public:
    explicit ApplicationEvents(CorvUi::IUiEventBus& bus) : m_bus(bus) {}
    CorvUi::IUiEventBus* GetEventBus() override { return &m_bus; }

private:
    CorvUi::IUiEventBus& m_bus;
};

// A scene that only counts its updates.
class CountingScene final : public RenderedTextureScene
{
public:
    void Initialize() override {}
    void Update() override { ++updates; }
    void Clear(const NiColorA& color) { SetClearColor(color); }
    int updates = 0;
};

class RenderedScenes : public UITextureFixture
{
protected:
    void SetUp() override
    {
        UITextureFixture::SetUp();
        uidraw::RestartEngine();
        renderer = uidraw::MakeRenderer(true, 64, 64);
        ASSERT_NE(renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
    }
    void TearDown() override
    {
        UITextureFixture::TearDown();
        renderer = nullptr;
        uidraw::RestartEngine(false);
    }

    static qm::test::Image ReadTarget(const RenderedTextureScene& scene)
    {
        return qm::test::ReadRenderedTexture(scene.GetTexture());
    }

    // Paints a scene's target red from outside, so that a later render is seen to clear it.
    void PaintRed(const RenderedTextureScene& scene)
    {
        NiColorA saved;
        renderer->GetBackgroundColor(saved);
        renderer->SetBackgroundColor(NiColorA(1.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(renderer->BeginOffScreenFrame());
        ASSERT_TRUE(renderer->BeginUsingRenderTargetGroup(scene.GetTargetGroup(), NiRenderer::CLEAR_ALL));
        renderer->EndUsingRenderTargetGroup();
        ASSERT_TRUE(renderer->EndOffScreenFrame());
        renderer->SetBackgroundColor(saved);
        ASSERT_TRUE(AllPixels(ReadTarget(scene), 0xFF0000u));
    }

    static bool AllPixels(const qm::test::Image& image, uint32_t rgb)
    {
        if (image.width == 0)
            return false;
        for (uint32_t y = 0; y < image.height; ++y)
        {
            for (uint32_t x = 0; x < image.width; ++x)
            {
                if (uidraw::Rgb(image, x, y) != rgb)
                    return false;
            }
        }
        return true;
    }

    InterfaceTest::TestBus bus;
    ApplicationEvents application{bus};
    ScopedService<qm_interface::IInterfaceApplication> installedApplication{&application};
    NiDX9RendererPtr renderer;
};

TEST_F(RenderedScenes, ASceneGoneBeforeItsTargetOnlyRemovesItsHandler)
{
    {
        CountingScene scene;
        EXPECT_EQ(bus.SubscriberCount(kApplicationActivatedEvent), 1u);
        EXPECT_FALSE(scene.IsRegistered());
        EXPECT_NE(scene.GetCamera(), nullptr);
        EXPECT_NE(scene.GetUiRenderer(), nullptr);
        // Until the target exists an activation changes nothing.
        Event activated(kApplicationActivatedEvent);
        bus.Dispatch(activated);
        EXPECT_EQ(scene.updates, 1);
        EXPECT_EQ(scene.GetTexture(), nullptr);
    }
    EXPECT_EQ(bus.SubscriberCount(kApplicationActivatedEvent), 0u);
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(RenderedScenes, EachActivationRebuildsTheTargetUnderTheOneName)
{
    CountingScene scene;
    ASSERT_TRUE(scene.CreateRenderTarget("scene_texture", 32, 16));
    EXPECT_TRUE(scene.IsRegistered());
    ASSERT_NE(scene.GetTargetGroup(), nullptr);
    NiRenderedTexture* const first = scene.GetTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 32u);
    EXPECT_EQ(first->GetHeight(), 16u);
    EXPECT_EQ(publisher.Texture("scene_texture"), first);

    Event activated(kApplicationActivatedEvent);
    bus.Dispatch(activated);
    bus.Dispatch(activated);
    EXPECT_EQ(scene.updates, 2);
    EXPECT_EQ(publisher.calls,
              (std::vector<std::string>{"add scene_texture", "set scene_texture", "set scene_texture"}));
    EXPECT_EQ(publisher.textures.size(), 1u);
    EXPECT_EQ(publisher.Texture("scene_texture"), scene.GetTexture());
    EXPECT_EQ(scene.GetTexture()->GetWidth(), 32u);
    EXPECT_NE(scene.GetTargetGroup(), nullptr);
    // Other events are not the scene's.
    Event other(0x2001F);
    bus.Dispatch(other);
    EXPECT_EQ(scene.updates, 2);
}

TEST_F(RenderedScenes, ASecondTargetReplacesTheRegisteredTexture)
{
    CountingScene scene;
    ASSERT_TRUE(scene.CreateRenderTarget("scene_texture", 32, 32));
    ASSERT_TRUE(scene.CreateRenderTarget("scene_texture", 64, 64));
    EXPECT_EQ(publisher.calls, (std::vector<std::string>{"add scene_texture", "set scene_texture"}));
    EXPECT_EQ(publisher.Texture("scene_texture")->GetWidth(), 64u);
}

TEST_F(RenderedScenes, ARenderWithoutANodeClearsToTheClearColourAndPutsTheBackgroundBack)
{
    CountingScene scene;
    ASSERT_TRUE(scene.CreateRenderTarget("scene_texture", 16, 16));
    scene.Clear(NiColorA(0.0f, 1.0f, 0.0f, 1.0f));
    renderer->SetBackgroundColor(NiColorA(0.25f, 0.5f, 0.75f, 1.0f));
    NiColorA background;
    renderer->GetBackgroundColor(background);
    scene.RenderScene(nullptr);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME) << "its own frame, closed";
    NiColorA after;
    renderer->GetBackgroundColor(after);
    EXPECT_EQ(after, background);
    EXPECT_TRUE(AllPixels(ReadTarget(scene), 0x00FF00u));

    // Inside an open frame it draws into it and leaves it open.
    ASSERT_TRUE(renderer->BeginFrame());
    scene.Clear(NiColorA(1.0f, 0.0f, 0.0f, 1.0f));
    scene.RenderScene(nullptr);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_INSIDE_FRAME);
    ASSERT_TRUE(renderer->EndFrame());
    ASSERT_TRUE(renderer->DisplayFrame());
    EXPECT_TRUE(AllPixels(ReadTarget(scene), 0xFF0000u));
}

TEST_F(RenderedScenes, TheTextureGoesWithTheScene)
{
    {
        CountingScene scene;
        ASSERT_TRUE(scene.CreateRenderTarget("scene_texture", 16, 16));
    }
    EXPECT_EQ(publisher.calls, (std::vector<std::string>{"add scene_texture", "remove scene_texture"}));
    EXPECT_EQ(bus.SubscriberCount(kApplicationActivatedEvent), 0u);
}

TEST_F(RenderedScenes, WithoutARendererNothingIsRegistered)
{
    renderer = nullptr;
    uidraw::RestartEngine();
    CountingScene scene;
    EXPECT_FALSE(scene.CreateRenderTarget("scene_texture", 16, 16));
    EXPECT_EQ(scene.GetTextureName(), "scene_texture");
    EXPECT_EQ(scene.GetWidth(), 16u);
    scene.Refresh();
    scene.RenderScene(nullptr);
    EXPECT_FALSE(scene.IsRegistered());
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(RenderedScenes, ThePortraitLooksDownThroughItsFixedCameraAndShowsTheClearColour)
{
    PortraitScene portrait("portrait_texture");
    EXPECT_EQ(publisher.calls, std::vector<std::string>{"add portrait_texture"});
    ASSERT_NE(portrait.GetTexture(), nullptr);
    EXPECT_EQ(portrait.GetTexture()->GetWidth(), 128u);
    EXPECT_EQ(portrait.GetTexture()->GetHeight(), 128u);
    PaintRed(portrait);
    portrait.Initialize();

    const NiCamera& camera = *portrait.GetCamera();
    EXPECT_EQ(camera.GetViewFrustum(), NiFrustum(-0.8f, 0.8f, 0.6f, -0.6f, 2.0f, 50.0f, true));
    EXPECT_EQ(camera.GetViewPort().m_left, 0.0f);
    EXPECT_EQ(camera.GetViewPort().m_right, 1.0f);
    EXPECT_EQ(camera.GetViewPort().m_top, 1.0f);
    EXPECT_EQ(camera.GetViewPort().m_bottom, 0.0f);
    // Rz(-0.05) Rx(-pi/4) Rz(-pi/2), each written by its rows.
    const auto rz = [](double a)
    {
        return std::array<std::array<double, 3>, 3>{
            {{std::cos(a), std::sin(a), 0.0}, {-std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}}};
    };
    const auto rx = [](double a)
    {
        return std::array<std::array<double, 3>, 3>{
            {{1.0, 0.0, 0.0}, {0.0, std::cos(a), std::sin(a)}, {0.0, -std::sin(a), std::cos(a)}}};
    };
    const auto times = [](const auto& a, const auto& b)
    {
        std::array<std::array<double, 3>, 3> product{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    product[r][c] += a[r][k] * b[k][c];
        return product;
    };
    const double pi = std::acos(-1.0);
    const auto expected = times(times(rz(-0.05), rx(-pi / 4.0)), rz(-pi / 2.0));
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_NEAR(camera.GetRotate().GetEntry(r, c), expected[r][c], 1e-6) << r << "," << c;
    // No world viewer: the view vector is zero.
    EXPECT_EQ(camera.GetTranslate(), NiPoint3(-0.3f, 0.0f, 0.2f));
    EXPECT_EQ(portrait.GetClearColor(), NiColorA(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(AllPixels(ReadTarget(portrait), 0x000000u));

    PaintRed(portrait);
    portrait.Update();
    EXPECT_TRUE(AllPixels(ReadTarget(portrait), 0x000000u));
    Event activated(kApplicationActivatedEvent);
    bus.Dispatch(activated);
    EXPECT_EQ(publisher.calls, (std::vector<std::string>{"add portrait_texture", "set portrait_texture"}));
    EXPECT_TRUE(AllPixels(ReadTarget(portrait), 0x000000u)) << "the new target drawn again";
}
} // namespace
} // namespace UITextureTest
