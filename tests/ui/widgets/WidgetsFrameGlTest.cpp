// Buttons and images drawn by the interface's render operation on the OpenGL device (Mesa
// llvmpipe) and compared with their reference: a button in each of its six states, a nine-piece
// frame, a three-piece bar filled to 30 % from either end and a half circle. The colours at the
// middle of each button and the extent of each bar are checked from the frame itself too.
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/ResizeImage.h"

#include <gtest/gtest.h>

namespace
{
using CorvUi::Button;
using uidraw::Rgb;

constexpr uint32_t kWidgetFrameWidth = 192;
constexpr uint32_t kWidgetFrameHeight = 128;

// Bands of 16 rows, one per picture: red normal, green pressed, grey disabled, dark red disabled
// pressed; the highlight texture: yellow normal highlit, cyan pressed highlit.
constexpr uint32_t kSheetBands[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF808080u, 0xFF800000u};
constexpr uint32_t kGlowBands[] = {0xFFFFFF00u, 0xFF00FFFFu};

std::shared_ptr<CorvUi::AbsPointDef> Corner(int x, int y)
{
    auto point = std::make_shared<CorvUi::AbsPointDef>();
    point->x.Set(x);
    point->y.Set(y);
    return point;
}

class WidgetsFrameGlTest : public WidgetFrameFixture<InterfaceTest::InterfaceFixture>
{
protected:
    void SetUp() override
    {
        StartFrames(kWidgetFrameWidth, kWidgetFrameHeight);
        if (HasFatalFailure())
            return;
        m_resources = std::make_unique<CorvUi::ResourceFactory>();
        CorvUi::ResourceFactory& factory = *m_resources;
        AddTexture(factory, "Sheet", 16, 64, [](uint32_t, uint32_t y) { return kSheetBands[y / 16]; });
        AddTexture(factory, "Glow", 16, 32, [](uint32_t, uint32_t y) { return kGlowBands[y / 16]; });
        // A white 4-texel frame with blue corners around an orange middle.
        AddTexture(factory, "Frame", 12, 12,
                   [](uint32_t x, uint32_t y)
                   {
                       const bool edgeX = x < 4 || x >= 8;
                       const bool edgeY = y < 4 || y >= 8;
                       return edgeX && edgeY ? 0xFF0000FFu : edgeX || edgeY ? 0xFFFFFFFFu : 0xFFFF8000u;
                   });
        // A bar: magenta ends around a white middle.
        AddTexture(factory, "Bar", 16, 8,
                   [](uint32_t x, uint32_t) { return x < 4 || x >= 12 ? 0xFFFF00FFu : 0xFFFFFFFFu; });
        AddTexture(factory, "Disc", 8, 8, [](uint32_t, uint32_t) { return 0xFF40C040u; });
    }
    void ReleaseAfterInterface() override { m_resources.reset(); }

    template <class W, class D> W& Add(const std::shared_ptr<D>& def, float x, float y, int width, int height)
    {
        def->size = WindowTest::MakeDef(def->name, width, height)->size;
        m_defs.push_back(def);
        CorvUi::WindowCreationInfo info = ui->MakeCreationInfo(ui->GetRootWindow());
        info.factory = m_resources.get();
        auto made = CorvUi::MakeWindow<W>(*def, info);
        made->SetOffsetFromParent(x, y);
        return static_cast<W&>(*ui->GetRootWindow()->AttachChild(std::move(made)));
    }

    // Columns of the row whose pixel is the colour.
    static std::pair<int, int> Span(const qm::test::Image& frame, uint32_t y, uint32_t rgb)
    {
        int first = -1;
        int last = -1;
        // Right of the nine-piece frame.
        for (uint32_t x = 80; x < kWidgetFrameWidth; ++x)
        {
            if (Rgb(frame, x, y) == rgb)
            {
                first = first < 0 ? static_cast<int>(x) : first;
                last = static_cast<int>(x);
            }
        }
        return {first, last};
    }

    std::unique_ptr<CorvUi::ResourceFactory> m_resources;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> m_defs;
};

TEST_F(WidgetsFrameGlTest, ButtonStatesResizeImagesAndAHalfCircle)
{
    auto point = [](int y)
    {
        auto texPoint = std::make_shared<CorvUi::TexturePointDef>();
        texPoint->x.Set(0);
        texPoint->y.Set(y);
        return texPoint;
    };
    using S = CorvUi::ButtonDefState;
    const Button::State states[] = {Button::kNormal,         Button::kPressed,
                                    Button::kDisabled,       Button::kNormalHighlit,
                                    Button::kPressedHighlit, Button::kDisabledPressed};
    for (int i = 0; i < 6; ++i)
    {
        auto def = std::make_shared<CorvUi::ButtonDef>();
        def->name = "State" + std::to_string(i);
        def->backgroundtexture = "Sheet";
        def->highlighttexture = "Glow";
        def->texCoords[static_cast<size_t>(S::kNormal)] = point(0);
        def->texCoords[static_cast<size_t>(S::kPressed)] = point(16);
        def->texCoords[static_cast<size_t>(S::kDisabled)] = point(32);
        def->texCoords[static_cast<size_t>(S::kDisabledPressed)] = point(48);
        def->texCoords[static_cast<size_t>(S::kNormalHighlit)] = point(0);
        def->texCoords[static_cast<size_t>(S::kPressedHighlit)] = point(16);
        auto& button = Add<Button>(def, 8.0f + 30.0f * static_cast<float>(i), 8.0f, 24, 16);
        const Button::State state = states[i];
        button.SetPressed(state == Button::kPressed || state == Button::kPressedHighlit ||
                          state == Button::kDisabledPressed);
        button.SetDisabled(state == Button::kDisabled || state == Button::kDisabledPressed);
        button.OnMouseOverChanged(state == Button::kNormalHighlit || state == Button::kPressedHighlit);
        ASSERT_EQ(button.GetState(), state);
    }

    auto frame9 = std::make_shared<CorvUi::FullResizeImageDef>();
    frame9->name = "Nine";
    frame9->texture = "Frame";
    frame9->sizes = {Corner(4, 4), Corner(4, 4), Corner(4, 4)};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            frame9->texCoords[row * 3 + column] = Corner(column * 4, row * 4);
    }
    Add<CorvUi::FullResizeImage>(frame9, 8.0f, 40.0f, 64, 40);

    auto bar = [&](const char* name, bool reverse, float y)
    {
        auto def = std::make_shared<CorvUi::HorizontalResizeImageDef>();
        def->name = name;
        def->texture = "Bar";
        def->sizes[0].Set(4);
        def->sizes[1].Set(8);
        def->sizes[2].Set(4);
        def->texCoords = {Corner(0, 0), Corner(4, 0), Corner(12, 0)};
        if (reverse)
            def->reverseFill.Set(true);
        Add<CorvUi::HorizontalResizeImage>(def, 88.0f, y, 100, 8).SetFillFraction(0.3f);
    };
    bar("Forward", false, 40.0f);
    bar("Reverse", true, 56.0f);

    auto disc = std::make_shared<CorvUi::CircleImageDef>();
    disc->name = "Half";
    disc->texture = "Disc";
    disc->fillangle.Set(180.0f);
    disc->numsegments.Set(32);
    Add<CorvUi::CircleImage>(disc, 88.0f, 72.0f, 48, 48);

    const qm::test::Image frame = Frame();
    const uint32_t expected[] = {0xFF0000, 0x00FF00, 0x808080, 0xFFFF00, 0x00FFFF, 0x800000};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Rgb(frame, 20 + 30 * i, 16), expected[i]) << "state " << i;
    // 30 of 100 pixels, from the left and from the right.
    const auto forward = Span(frame, 44, 0xFFFFFF);
    const auto reverse = Span(frame, 60, 0xFFFFFF);
    EXPECT_EQ(Span(frame, 44, 0xFF00FF).first, 88);
    EXPECT_LE(forward.second, 88 + 30);
    EXPECT_GE(reverse.first, 188 - 30);
    EXPECT_EQ(Span(frame, 60, 0xFF00FF).second, 187);
    // The half circle lies right of its centre.
    EXPECT_EQ(Rgb(frame, 124, 96), 0x40C040u);
    EXPECT_NE(Rgb(frame, 100, 96), 0x40C040u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "buttons_images", frame));
}
} // namespace
