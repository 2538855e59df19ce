// The interface's render operation on the recording device: what reaches the draw list from the
// window tree (effective alpha and tint, hidden windows, clipping windows, named window shaders)
// and how many draws and scissor rectangles the device sees.
#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShaderFactory.h"
#include "render/shaderlib/UiShader.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/render/UiDrawList.h"
#include "ui/render/UiRenderer.h"

#include <gtest/gtest.h>

namespace
{
using CorvUi::DrawList;
using CorvUi::UiColor;
using CorvUi::UiRect;
using uidraw::PaintWindow;

class InterfaceDrawTest : public InterfaceTest::InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        m_first = uidraw::MakeTexture(8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
        m_second = uidraw::MakeTexture(8, 8, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
    }
    void TearDown() override
    {
        // The interface's geometry gives its buffers back to the renderer before it goes.
        InterfaceFixture::TearDown();
        m_renderer = nullptr;
        // Before a test that restarts the engine lets its allocator go.
        m_first = nullptr;
        m_second = nullptr;
    }

    // A window under the parent (the root when none) at (x, y), size w x h, painting with the
    // painter.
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
    PaintWindow::Painter Image(NiTexture* texture)
    {
        return [texture](DrawList& list, const UiRect& rect)
        {
            CorvUi::DrawTexture source;
            source.texture = texture;
            source.width = 8;
            source.height = 8;
            list.AddImage(source, rect, UiRect{0, 0, 8, 8}, UiColor());
        };
    }
    void Layout() { ui->GetRootWindow()->ProcessLayout(); }

    // Device draws of one UI frame on the recording device.
    size_t RecordedDraws()
    {
        if (m_renderer == nullptr)
            m_renderer = uidraw::MakeRenderer(false, 800, 600);
        EXPECT_NE(m_renderer, nullptr);
        if (m_renderer == nullptr)
            return 0;
        size_t draws = 0;
        EXPECT_TRUE(uidraw::DrawFrame(
            *m_renderer,
            [&]
            {
                uidraw::RecordedCalls().Clear();
                ui->Render();
                draws = uidraw::RecordedCalls().Count("DrawIndexedPrimitive") +
                        uidraw::RecordedCalls().Count("DrawPrimitive");
            },
            nullptr));
        return draws;
    }

    std::vector<std::shared_ptr<CorvUi::WindowDef>> m_defs;
    NiPointer<NiSourceTexture> m_first;
    NiPointer<NiSourceTexture> m_second;
    NiDX9RendererPtr m_renderer;
};

TEST_F(InterfaceDrawTest, TwoHundredQuadsOfOneTextureMakeOneDraw)
{
    for (int i = 0; i < 200; ++i)
        Add("Quad" + std::to_string(i), static_cast<float>(i % 20) * 40.0f,
            static_cast<float>(i / 20) * 40.0f, 32, 32, Image(m_first));
    Layout();
    EXPECT_EQ(RecordedDraws(), 1u);
    EXPECT_EQ(ui->GetUiRenderer().GetLastDrawCount(), 1u);
    EXPECT_EQ(ui->GetDrawList().GetVertices().size(), 800u);
}

// A texture change starts another draw; a later window of the first texture goes back into the
// first draw unless a window drawn between them shares pixels with it.
TEST_F(InterfaceDrawTest, AWindowJoinsAnEarlierDrawOfItsTextureWhenNothingBetweenCoversIt)
{
    Add("A", 0, 0, 32, 32, Image(m_first));
    Add("B", 40, 0, 32, 32, Image(m_first));
    Add("C", 80, 0, 32, 32, Image(m_second)); // columns 80 to 112
    PaintWindow& d = Add("D", 120, 0, 32, 32, Image(m_first));
    struct Case
    {
        const char* name;
        float x;
        size_t draws;
    };
    const Case cases[] = {
        {"apart", 120.0f, 2},
        {"touching C's edge", 112.0f, 2},
        {"overlapping C", 100.0f, 3},
        {"overlapping A and B only", 20.0f, 2},
    };
    for (const Case& c : cases)
    {
        d.SetOffsetFromParent(c.x, 0.0f);
        Layout();
        EXPECT_EQ(RecordedDraws(), c.draws) << c.name;
    }
}

// A 3-D scene in a window draws over a cleared depth between the windows before and after it:
// nothing after it moves into a draw before it, even far from it.
TEST_F(InterfaceDrawTest, NoWindowMovesIntoADrawBeforeAScene)
{
    NiPointer<NiCamera> camera = new NiCamera;
    NiPointer<NiNode> scene = new NiNode;
    Add("Before", 0, 0, 32, 32, Image(m_first));
    Add("Scene", 0, 100, 32, 32,
        [&](DrawList& list, const UiRect& rect) { list.AddScene(*camera, *scene, rect); });
    Add("After", 300, 300, 32, 32, Image(m_first));
    Layout();
    EXPECT_EQ(RecordedDraws(), 2u);
    EXPECT_EQ(uidraw::RecordedCalls().Count("Clear"), 1u) << "the scene's depth";
}

TEST_F(InterfaceDrawTest, AClipChangeSplitsTheBatchAndSetsTheScissor)
{
    PaintWindow& outside = Add("Outside", 0, 0, 32, 32, Image(m_first));
    PaintWindow& frame = Add("Frame", 100, 50, 64, 64, Image(m_first));
    frame.clips = true;
    Add("Inside", 10, 10, 100, 100, Image(m_first), &frame);
    (void)outside;
    Layout();
    EXPECT_EQ(RecordedDraws(), 2u);
    const std::vector<std::string> scissors = uidraw::RecordedCalls().Find("SetScissorRect");
    ASSERT_EQ(scissors.size(), 1u);
    EXPECT_EQ(scissors[0], "SetScissorRect(100, 50, 164, 114)");
}

TEST_F(InterfaceDrawTest, HiddenWindowsSubmitNothing)
{
    PaintWindow& parent = Add("Parent", 0, 0, 32, 32, Image(m_first));
    Add("Child", 40, 0, 32, 32, Image(m_second), &parent);
    Layout();
    EXPECT_EQ(RecordedDraws(), 2u);
    parent.SetShowing(false);
    EXPECT_EQ(RecordedDraws(), 0u);
    EXPECT_TRUE(ui->GetDrawList().GetVertices().empty());
    parent.SetShowing(true);
    ui->SetHidden(true);
    EXPECT_EQ(RecordedDraws(), 0u);
}

TEST_F(InterfaceDrawTest, EffectiveAlphaAndTintReachTheVertices)
{
    PaintWindow& parent = Add("Parent", 0, 0, 32, 32, nullptr);
    parent.SetAlpha(0.5f);
    parent.SetTintColor(255, 0, 255, 255);
    PaintWindow& child = Add(
        "Child", 0, 0, 32, 32,
        [](DrawList& list, const UiRect& rect) {
            list.AddColoredRect(rect, UiColor{1.0f, 1.0f, 0.5f, 1.0f});
        },
        &parent);
    child.SetAlpha(0.5f);
    Layout();
    DrawList list;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.GetVertices().size(), 4u);
    const UiColor& color = list.GetVertices()[0].color;
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    EXPECT_FLOAT_EQ(color.a, 0.25f);
}

TEST_F(InterfaceDrawTest, NamedWindowShadersOfTheTableCarryTheirConstants)
{
    ui->AddWindowShader("QMSpriteUIShader");
    PaintWindow& hued = Add("Hued", 0, 0, 32, 32, Image(m_first));
    hued.SetShader("QMSpriteUIShader", {38.0f, 5.0f, 2.0f});
    PaintWindow& unknown = Add("Unknown", 40, 0, 32, 32, Image(m_first));
    unknown.SetShader("NoSuchShader", {1.0f, 2.0f, 3.0f});
    Layout();
    DrawList list;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.GetBatches().size(), 2u);
    EXPECT_EQ(list.GetShaderName(list.GetBatches()[0].shader), "QMSpriteUIShader");
    EXPECT_EQ(list.GetBatches()[0].constants, (std::array<float, 3>{38.0f, 5.0f, 2.0f}));
    // A name outside the table draws with the interface's own shader.
    EXPECT_EQ(list.GetBatches()[1].shader, 0);
    EXPECT_EQ(list.GetBatches()[1].constants, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}
// The Corvel shader on the recording device: the target's size reaches "screenParams".
class InterfaceUiShaderTest : public InterfaceDrawTest
{
protected:
    void SetUp() override
    {
        uidraw::RestartEngine();
        InterfaceDrawTest::SetUp();
    }
    void TearDown() override
    {
        InterfaceDrawTest::TearDown();
        uidraw::StopShaderLibraries();
        uidraw::RestartEngine(false);
    }
};

TEST_F(InterfaceUiShaderTest, AnEightHundredBySixHundredTargetGivesItsScreenParams)
{
    m_renderer = uidraw::MakeRenderer(false, 800, 600);
    ASSERT_NE(m_renderer, nullptr);
    uidraw::StartShaderLibraries();
    Add("A", 0, 0, 32, 32, Image(m_first));
    Layout();
    EXPECT_EQ(RecordedDraws(), 1u);
    auto* shader = dynamic_cast<UiShader*>(
        NiShaderFactory::GetInstance()->RetrieveShader(CorvUi::Renderer::kShaderName, 0, false));
    ASSERT_NE(shader, nullptr);
    const float* params = shader->GetScreenParams();
    ASSERT_NE(params, nullptr);
    EXPECT_FLOAT_EQ(params[0], 0.0025f);
    EXPECT_NEAR(params[1], 0.0033333f, 1e-6f);
    EXPECT_FLOAT_EQ(params[2], 0.00125f);
    EXPECT_NEAR(params[3], 0.0016667f, 1e-6f);
}
} // namespace
