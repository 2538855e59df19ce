// Interface frames drawn on the OpenGL device (Mesa llvmpipe) through the Corvel "UiShader" and
// compared with their references, with the pixels the scene determines checked exactly: windows
// in five layers (textured, sliced, nine-piece, tinted and half-transparent, a clipped region),
// a hued image through the named window shader "QMSpriteUIShader", and windows whose batches
// share draws drawn as each window alone would draw them, in order.
#include "engine/core/NiFile.h"
#include "engine/core/NiShaderFactory.h"
#include "files/fs/FileSystem.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/TextureManager.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"
#include "ui/render/UiRenderer.h"

#include <gtest/gtest.h>

namespace
{
using CorvUi::DrawList;
using CorvUi::UiColor;
using CorvUi::UiRect;
using uidraw::PaintWindow;
using uidraw::Rgb;

constexpr uint32_t kFrameWidth = 128;
constexpr uint32_t kFrameHeight = 96;
constexpr uint32_t kClearGrey = 0x1F1F1F; // the clear colour 0.125 of 255
constexpr uint32_t kTestHue = 38;

class InterfaceFrameGlTest : public InterfaceTest::InterfaceFixture
{
protected:
    void SetUp() override
    {
        // A fresh engine, so that this test's renderer makes its own shader factory.
        uidraw::RestartEngine();
        InterfaceFixture::SetUp();
        m_renderer = uidraw::MakeRenderer(true, kFrameWidth, kFrameHeight);
        ASSERT_NE(m_renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        uidraw::StartShaderLibraries();
    }
    void TearDown() override
    {
        if (m_renderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_renderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                    messages += message + "\n";
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        InterfaceFixture::TearDown();
        m_textures.clear();
        uidraw::StopShaderLibraries();
        m_renderer = nullptr;
        uidraw::RestartEngine(false);
    }

    PaintWindow& Add(const std::string& name, float x, float y, float w, float h,
                     PaintWindow::Painter painter, CorvUi::Window* parent = nullptr)
    {
        CorvUi::Window& under = parent ? *parent : *ui->GetRootWindow();
        m_defs.push_back(WindowTest::MakeDef(name, static_cast<int>(w), static_cast<int>(h)));
        auto window = CorvUi::MakeWindow<PaintWindow>(*m_defs.back(), ui->MakeCreationInfo(&under));
        window->painter = std::move(painter);
        window->SetOffsetFromParent(x, y);
        return static_cast<PaintWindow&>(*under.AttachChild(std::move(window)));
    }
    NiSourceTexture* Texture(uint32_t width, uint32_t height,
                             const std::function<uint32_t(uint32_t, uint32_t)>& texel)
    {
        m_textures.push_back(uidraw::MakeTexture(width, height, texel));
        return m_textures.back();
    }
    qm::test::Image Frame()
    {
        ui->GetRootWindow()->ProcessLayout();
        qm::test::Image frame;
        EXPECT_TRUE(uidraw::DrawFrame(
            *m_renderer, [&] { EXPECT_TRUE(ui->RenderInto(*m_renderer)); }, &frame));
        return frame;
    }
    static std::string Golden() { return qm::test::GoldenFolder("tests/ui/render/golden"); }

    NiDX9RendererPtr m_renderer;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> m_defs;
    std::vector<NiPointer<NiSourceTexture>> m_textures;
};

TEST_F(InterfaceFrameGlTest, WindowsInFiveLayersWithAClippedRegion)
{
    ASSERT_NE(NiShaderFactory::GetInstance()->RetrieveShader(CorvUi::Renderer::kShaderName, 0, false),
              nullptr);

    // Quadrants red, green, blue, white.
    NiSourceTexture* quadrants =
        Texture(2, 2,
                [](uint32_t x, uint32_t y)
                {
                    const uint32_t colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
                    return colors[y * 2 + x];
                });
    // Left half magenta, right half cyan; the slice is the right half.
    NiSourceTexture* halves =
        Texture(8, 4, [](uint32_t x, uint32_t) { return x < 4 ? 0xFFFF00FFu : 0xFF00FFFFu; });
    NiPointer<CorvUi::Texture> sliced = CorvUi::Texture::Create(halves);
    sliced->AddSlice(0x51CE, 4, 0, 4, 4);
    // A white frame 2 texels wide around an orange centre.
    NiSourceTexture* frameTexture = Texture(
        6, 6,
        [](uint32_t x, uint32_t y) { return x < 2 || y < 2 || x > 3 || y > 3 ? 0xFFFFFFFFu : 0xFFFF8000u; });

    // Attached top layer first: layers, not attach order, decide what lies above.
    PaintWindow& overlay =
        Add("Overlay", 24, 24, 32, 32,
            [](DrawList& list, const UiRect& rect) { list.AddColoredRect(rect, UiColor()); });
    overlay.SetLayer(4);
    overlay.SetTintColor(255, 0, 0, 255);
    overlay.SetAlpha(0.5f);
    PaintWindow& nine = Add("Nine", 72, 8, 48, 32,
                            [frameTexture](DrawList& list, const UiRect& rect)
                            {
                                CorvUi::DrawState state = list.GetState();
                                state.filtering = CorvUi::TextureFiltering::kNearest;
                                list.SetState(state);
                                CorvUi::DrawTexture source;
                                source.texture = frameTexture;
                                source.width = 6;
                                source.height = 6;
                                list.AddNinePiece(source, rect, UiRect{0, 0, 6, 6},
                                                  CorvUi::PieceEdges{2, 2, 2, 2}, 2.0f, UiColor());
                            });
    nine.SetLayer(3);
    PaintWindow& slice = Add("Slice", 48, 8, 16, 16,
                             [sliced](DrawList& list, const UiRect& rect)
                             { list.AddSlice(*sliced, 0x51CE, rect, UiColor()); });
    slice.SetLayer(2);
    PaintWindow& image = Add("Image", 8, 8, 32, 32,
                             [quadrants](DrawList& list, const UiRect& rect)
                             {
                                 CorvUi::DrawState state = list.GetState();
                                 state.filtering = CorvUi::TextureFiltering::kNearest;
                                 list.SetState(state);
                                 CorvUi::DrawTexture source;
                                 source.texture = quadrants;
                                 source.width = 2;
                                 source.height = 2;
                                 list.AddImage(source, rect, UiRect{0, 0, 2, 2}, UiColor());
                             });
    image.SetLayer(1);
    PaintWindow& backdrop = Add("Backdrop", 4, 4, 120, 88,
                                [](DrawList& list, const UiRect& rect) {
                                    list.AddColoredRect(rect, UiColor{0.0f, 0.0f, 0.375f, 1.0f});
                                });
    backdrop.SetLayer(0);
    // A clipping window whose yellow child reaches well outside it.
    PaintWindow& clip = Add("Clip", 8, 48, 32, 40,
                            [](DrawList& list, const UiRect& rect) {
                                list.AddColoredRect(rect, UiColor{0.25f, 0.25f, 0.25f, 1.0f});
                            });
    clip.clips = true;
    clip.SetLayer(1);
    Add(
        "Spill", -8, 8, 64, 24,
        [](DrawList& list, const UiRect& rect) {
            list.AddColoredRect(rect, UiColor{1.0f, 1.0f, 0.0f, 1.0f});
        },
        &clip);

    const qm::test::Image frame = Frame();
    ASSERT_EQ(frame.width, kFrameWidth);
    EXPECT_EQ(Rgb(frame, 1, 1), kClearGrey);
    EXPECT_EQ(Rgb(frame, 5, 5), 0x000060u);   // backdrop
    EXPECT_EQ(Rgb(frame, 10, 10), 0xFF0000u); // image, red quadrant
    EXPECT_EQ(Rgb(frame, 37, 10), 0x00FF00u); // green quadrant
    EXPECT_EQ(Rgb(frame, 10, 37), 0x0000FFu); // blue quadrant
    EXPECT_EQ(Rgb(frame, 50, 10), 0x00FFFFu); // the slice: the texture's cyan half only
    EXPECT_EQ(Rgb(frame, 63, 23), 0x00FFFFu);
    EXPECT_EQ(Rgb(frame, 73, 9), 0xFFFFFFu);   // nine-piece corner, 4 pixels wide at scale 2
    EXPECT_EQ(Rgb(frame, 76, 20), 0xFF8000u);  // centre
    EXPECT_EQ(Rgb(frame, 118, 38), 0xFFFFFFu); // far corner
    EXPECT_EQ(Rgb(frame, 96, 10), 0xFFFFFFu);  // top edge, stretched
    // The half-transparent red overlay over the white quadrant and over the backdrop.
    const uint32_t overWhite = Rgb(frame, 34, 34);
    EXPECT_NEAR(static_cast<int>(overWhite >> 16), 255, 2);
    EXPECT_NEAR(static_cast<int>((overWhite >> 8) & 0xFF), 128, 2);
    const uint32_t overBackdrop = Rgb(frame, 50, 50);
    EXPECT_NEAR(static_cast<int>(overBackdrop >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(overBackdrop & 0xFF), 48, 2);
    // The yellow child shows only inside its clipping parent (8..40 x 48..88).
    EXPECT_EQ(Rgb(frame, 8, 57), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 39, 79), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 7, 60), 0x000060u);
    EXPECT_EQ(Rgb(frame, 41, 60), 0x000060u);
    EXPECT_EQ(Rgb(frame, 20, 50), 0x404040u); // the parent above its child's top
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "interface_layers_clip", frame));
}

TEST_F(InterfaceFrameGlTest, HuedImageThroughTheNamedSpriteShader)
{
    ScopedTempFolder folder;
    const std::string archive = folder.Path() + "/hues.qmp";
    ASSERT_TRUE(qm::test::WriteHueArchive(archive, {MakeHueRamp(kTestHue, 0x20, 0xFF, 0x20)}));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    NiFile::SetFileCreateFunc(&CreateEngineFile);
    NiFile::SetFileAccessFunc(&EngineFileExists);
    TextureManager textures;
    SetCurrentTextureManager(&textures);
    ui->AddWindowShader("QMSpriteUIShader");

    // Grey art: left column entry 64, right column entry 192.
    NiSourceTexture* art =
        Texture(2, 2, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF404040u : 0xFFC0C0C0u; });
    const auto artPainter = [art](DrawList& list, const UiRect& rect)
    {
        CorvUi::DrawState state = list.GetState();
        state.filtering = CorvUi::TextureFiltering::kNearest;
        list.SetState(state);
        CorvUi::DrawTexture source;
        source.texture = art;
        source.width = 2;
        source.height = 2;
        list.AddImage(source, rect, UiRect{0, 0, 2, 2}, UiColor());
    };
    Add("Plain", 8, 8, 32, 32, artPainter);
    PaintWindow& hued = Add("Hued", 48, 8, 32, 32, artPainter);
    hued.SetShader("QMSpriteUIShader", {static_cast<float>(kTestHue), 0.0f, 0.0f});

    const qm::test::Image frame = Frame();
    const auto ramp = [](uint32_t entry)
    { return MakeHueRamp(kTestHue, 0x20, 0xFF, 0x20).entries[entry] & 0xFFFFFFu; };
    EXPECT_EQ(Rgb(frame, 1, 1), kClearGrey);
    EXPECT_EQ(Rgb(frame, 12, 20), 0x404040u);
    EXPECT_EQ(Rgb(frame, 36, 20), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 52, 20), ramp(64));
    EXPECT_EQ(Rgb(frame, 76, 20), ramp(192));
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "interface_hued_image", frame));

    SetCurrentTextureManager(nullptr);
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);
    FileSystem::UnmountArchive(archive.c_str());
}

// Rows of windows that alternate two textures and plain colour, half transparent: in the first
// row nothing overlaps, so the windows of one texture share a draw; in the second each plain
// strip covers the images on both sides of it. Every pixel must come out as when each window is
// drawn by itself, one after the other.
TEST_F(InterfaceFrameGlTest, WindowsSharingDrawsKeepTheOrderOfEveryPixel)
{
    NiSourceTexture* stripes =
        Texture(4, 4, [](uint32_t x, uint32_t) { return x % 2 == 0 ? 0xC0FF4000u : 0xFF2080FFu; });
    NiSourceTexture* dots =
        Texture(2, 2, [](uint32_t x, uint32_t y) { return x == y ? 0xFFFFFF00u : 0x8000FF00u; });
    const auto image = [](NiSourceTexture* texture, uint32_t size)
    {
        return [texture, size](DrawList& list, const UiRect& rect)
        {
            CorvUi::DrawTexture source;
            source.texture = texture;
            source.width = size;
            source.height = size;
            list.AddImage(source, rect, UiRect{0, 0, static_cast<float>(size), static_cast<float>(size)},
                          UiColor());
        };
    };
    const auto plain = [](DrawList& list, const UiRect& rect) {
        list.AddColoredRect(rect, UiColor{0.2f, 0.9f, 0.6f, 1.0f});
    };
    std::vector<PaintWindow*> windows;
    for (int k = 0; k < 6; ++k)
    {
        const auto x = static_cast<float>(4 + 20 * k);
        windows.push_back(&Add("Back" + std::to_string(k), x, 8, 16, 16, image(stripes, 4)));
        windows.push_back(&Add("Label" + std::to_string(k), x + 4, 12, 8, 8, image(dots, 2)));
    }
    for (int k = 0; k < 6; ++k)
    {
        const auto x = static_cast<float>(4 + 20 * k);
        windows.push_back(&Add("Tile" + std::to_string(k), x, 40, 16, 16, image(stripes, 4)));
        windows.push_back(&Add("Strip" + std::to_string(k), x + 10, 36, 12, 24, plain));
    }
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->SetAlpha(i % 2 == 0 ? 0.75f : 0.5f);

    const qm::test::Image together = Frame();
    const uint32_t draws = ui->GetUiRenderer().GetLastDrawCount();
    EXPECT_LT(draws, windows.size());

    for (PaintWindow* window : windows)
        window->SetShowing(false);
    ui->GetRootWindow()->ProcessLayout();
    qm::test::Image alone;
    ASSERT_TRUE(uidraw::DrawFrame(
        *m_renderer,
        [&]
        {
            for (PaintWindow* window : windows)
            {
                window->SetShowing(true);
                ui->GetRootWindow()->ProcessLayout();
                EXPECT_TRUE(ui->RenderInto(*m_renderer));
                EXPECT_EQ(ui->GetUiRenderer().GetLastDrawCount(), 1u);
                window->SetShowing(false);
            }
        },
        &alone));
    ASSERT_EQ(together.rgba.size(), alone.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < together.rgba.size(); ++i)
        differing += together.rgba[i] != alone.rgba[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << draws << " draws";
    // The strips lie over the images on both sides of them.
    EXPECT_NE(Rgb(together, 25, 45), Rgb(together, 17, 45));
}
} // namespace
