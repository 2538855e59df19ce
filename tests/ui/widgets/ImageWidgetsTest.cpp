// Animated, circle, rendered and resize images: frames over an injected clock, the circle
// sector, the background colour in percentages, and the pieces of the resize images.
#include "ui/widgets/ImageWidgets.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/UiDrawList.h"
#include "ui/widgets/ResizeImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace InterfaceTest;

std::shared_ptr<CorvUi::AbsPointDef> AbsPoint(int x, int y)
{
    auto point = std::make_shared<CorvUi::AbsPointDef>();
    point->x.Set(x);
    point->y.Set(y);
    return point;
}

class ImageWidgetsTest : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        sheet = uidraw::MakeTexture(64, 64, [](uint32_t, uint32_t) { return 0xFF808080u; });
        resources.AddTexture("Sheet", sheet);
    }

    template <class W, class D> W& Add(const std::shared_ptr<D>& def, int width, int height)
    {
        def->size = WindowTest::MakeDef(def->name, width, height)->size;
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", 100, 50);
        defs.push_back(def);
        CorvUi::WindowCreationInfo info = ui->MakeCreationInfo(ui->GetRootWindow());
        info.factory = &resources;
        auto made = CorvUi::MakeWindow<W>(*def, info);
        W& widget = *made;
        ui->GetRootWindow()->AttachChild(std::move(made));
        ui->GetRootWindow()->ProcessLayout();
        return widget;
    }

    static CorvUi::DrawList Drawn(CorvUi::Window& window)
    {
        CorvUi::DrawList list;
        window.Draw(list);
        return list;
    }

    static std::pair<float, float> XRange(const CorvUi::DrawList& list)
    {
        float low = 1e9f;
        float high = -1e9f;
        for (const CorvUi::DrawVertex& vertex : list.GetVertices())
        {
            low = std::min(low, vertex.x);
            high = std::max(high, vertex.x);
        }
        return {low, high};
    }

    CorvUi::ResourceFactory resources;
    NiPointer<NiSourceTexture> sheet;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
};

std::shared_ptr<CorvUi::AnimatedImageDef> ThreeFrames(const std::string& name)
{
    auto def = std::make_shared<CorvUi::AnimatedImageDef>();
    def->name = name;
    def->texture = "Sheet";
    def->fps.Set(4.0f);
    def->animFrames = std::make_shared<CorvUi::AnimFramesDef>();
    for (int i = 0; i < 3; ++i)
    {
        auto frame = std::make_shared<CorvUi::AnimFrameDef>();
        frame->id.Set(i + 1);
        frame->x.Set(i * 16);
        frame->y.Set(0);
        def->animFrames->frames.push_back(frame);
    }
    def->texDims = AbsPoint(16, 16);
    return def;
}

TEST_F(ImageWidgetsTest, AnimatedFramesFollowTheClock)
{
    auto& image = Add<CorvUi::AnimatedImage>(ThreeFrames("Spinner"), 16, 16);
    EXPECT_FLOAT_EQ(image.GetFrameTime(), 0.25f);
    image.StartAnimation(CorvUi::AnimatedImage::Playback::kLoop);
    image.Update(0.3f);
    EXPECT_EQ(image.GetFrameIndex(), 1u);
    const CorvUi::DrawList list = Drawn(image);
    ASSERT_EQ(list.GetVertices().size(), 4u);
    EXPECT_FLOAT_EQ(std::min({list.GetVertices()[0].u, list.GetVertices()[1].u, list.GetVertices()[2].u}),
                    0.25f);
    image.Update(0.5f);
    EXPECT_EQ(image.GetFrameIndex(), 0u); // 0.8 s: three steps, round to the start

    struct Case
    {
        CorvUi::AnimatedImage::Playback playback;
        std::vector<size_t> frames; // after each further 0.25 s
        bool playingAtEnd;
    };
    const Case cases[] = {
        {CorvUi::AnimatedImage::Playback::kOnce, {1, 2, 2, 2}, false},
        {CorvUi::AnimatedImage::Playback::kLoop, {1, 2, 0, 1}, true},
        {CorvUi::AnimatedImage::Playback::kPingPong, {1, 2, 1, 0}, true},
    };
    for (const Case& c : cases)
    {
        image.StartAnimation(c.playback);
        std::vector<size_t> seen;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            image.Update(0.25f);
            seen.push_back(image.GetFrameIndex());
        }
        EXPECT_EQ(seen, c.frames) << static_cast<int>(c.playback);
        EXPECT_EQ(image.IsPlaying(), c.playingAtEnd);
    }
    image.StopAnimation();
    image.Update(1.0f);
    EXPECT_FALSE(image.IsPlaying());
}

TEST_F(ImageWidgetsTest, RenderedImageColourIsInPercentages)
{
    auto given = std::make_shared<CorvUi::RenderedImageDef>();
    given->name = "Given";
    given->backgroundColor = std::make_shared<CorvUi::ColorDef>();
    given->backgroundColor->r.Set(100);
    given->backgroundColor->g.Set(50);
    given->backgroundColor->b.Set(0);
    given->updatemode = "Manual";
    auto& image = Add<CorvUi::RenderedImage>(given, 32, 32);
    EXPECT_EQ(image.GetBackgroundColor(), (CorvUi::UiColor{1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_FALSE(image.IsManualUpdate());
    EXPECT_EQ(image.GetResolutionWidth(), 256);
    EXPECT_EQ(image.GetResolutionHeight(), 256);

    auto partial = std::make_shared<CorvUi::RenderedImageDef>();
    partial->name = "Partial";
    partial->updatemode = "manual";
    partial->backgroundColor = std::make_shared<CorvUi::ColorDef>();
    partial->backgroundColor->r.Set(0);
    partial->textureResolution = AbsPoint(128, 64);
    auto& other = Add<CorvUi::RenderedImage>(partial, 32, 32);
    EXPECT_FLOAT_EQ(other.GetBackgroundColor().g, 2.55f);
    EXPECT_TRUE(other.IsManualUpdate());
    EXPECT_EQ(other.GetResolutionHeight(), 64);

    auto none = std::make_shared<CorvUi::RenderedImageDef>();
    none->name = "None";
    EXPECT_EQ(Add<CorvUi::RenderedImage>(none, 8, 8).GetBackgroundColor(),
              (CorvUi::UiColor{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(ImageWidgetsTest, AHalfCircleFromTheTopCoversTheRightHalf)
{
    auto def = std::make_shared<CorvUi::CircleImageDef>();
    def->name = "Dial";
    def->texture = "Sheet";
    def->fillangle.Set(180.0f);
    def->numsegments.Set(8);
    auto& circle = Add<CorvUi::CircleImage>(def, 40, 40);
    const CorvUi::DrawList list = Drawn(circle);
    EXPECT_EQ(list.GetVertices().size(), 10u);
    const auto [low, high] = XRange(list);
    EXPECT_NEAR(low, 120.0f, 0.01f); // the centre
    EXPECT_NEAR(high, 140.0f, 0.01f);
    circle.SetFillParams(180.0f, 180.0f);
    const auto [leftLow, leftHigh] = XRange(Drawn(circle));
    EXPECT_NEAR(leftLow, 100.0f, 0.01f);
    EXPECT_NEAR(leftHigh, 120.0f, 0.01f);
}

std::shared_ptr<CorvUi::FullResizeImageDef> NinePieces(const std::string& name)
{
    auto def = std::make_shared<CorvUi::FullResizeImageDef>();
    def->name = name;
    def->texture = "Sheet";
    def->sizes = {AbsPoint(8, 8), AbsPoint(8, 8), AbsPoint(16, 16)};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            def->texCoords[row * 3 + column] = AbsPoint(column == 0   ? 0
                                                        : column == 1 ? 8
                                                                      : 24,
                                                        row == 0   ? 0
                                                        : row == 1 ? 8
                                                                   : 24);
    }
    return def;
}

TEST_F(ImageWidgetsTest, NinePiecesKeepTheirCornersAndFrameOnlyLeavesTheMiddleOut)
{
    auto& full = Add<CorvUi::FullResizeImage>(NinePieces("Frame"), 100, 60);
    const CorvUi::DrawList list = Drawn(full);
    ASSERT_EQ(list.GetVertices().size(), 36u);
    // The first piece is the top-left corner at its own size.
    const auto& corner = list.GetVertices();
    EXPECT_FLOAT_EQ(std::max({corner[0].x, corner[1].x, corner[2].x, corner[3].x}), 108.0f);
    EXPECT_EQ(XRange(list), (std::pair<float, float>{100.0f, 200.0f}));

    auto frameOnly = NinePieces("FrameOnly");
    frameOnly->frameonly = "TRUE";
    auto& hollow = Add<CorvUi::FullResizeImage>(frameOnly, 100, 60);
    EXPECT_TRUE(hollow.IsFrameOnly());
    EXPECT_EQ(Drawn(hollow).GetVertices().size(), 32u);

    auto numeric = NinePieces("Numeric");
    numeric->frameonly = "1";
    EXPECT_FALSE(Add<CorvUi::FullResizeImage>(numeric, 100, 60).IsFrameOnly());
}

TEST_F(ImageWidgetsTest, AThreePieceBarFillsFromItsFirstOrLastEnd)
{
    auto make = [](const std::string& name, bool reverse)
    {
        auto def = std::make_shared<CorvUi::HorizontalResizeImageDef>();
        def->name = name;
        def->texture = "Sheet";
        def->sizes[0].Set(4);
        def->sizes[1].Set(8);
        def->sizes[2].Set(4);
        def->texCoords = {AbsPoint(0, 0), AbsPoint(4, 0), AbsPoint(12, 0)};
        if (reverse)
            def->reverseFill.Set(true);
        return def;
    };
    auto& forward = Add<CorvUi::HorizontalResizeImage>(make("Forward", false), 100, 10);
    forward.SetFillFraction(0.3f);
    const CorvUi::DrawList list = Drawn(forward);
    EXPECT_EQ(list.GetVertices().size(), 12u);
    const auto [low, high] = XRange(list);
    EXPECT_FLOAT_EQ(low, 100.0f);
    EXPECT_NEAR(high, 130.0f, 0.001f);

    auto& reverse = Add<CorvUi::HorizontalResizeImage>(make("Reverse", true), 100, 10);
    reverse.SetFillFraction(0.3f);
    const auto [reverseLow, reverseHigh] = XRange(Drawn(reverse));
    EXPECT_NEAR(reverseLow, 170.0f, 0.001f);
    EXPECT_FLOAT_EQ(reverseHigh, 200.0f);

    reverse.SetFillFraction(0.0f);
    EXPECT_TRUE(Drawn(reverse).GetVertices().empty());
}
} // namespace

namespace
{
TEST_F(ImageWidgetsTest, AnimatedAndCircleScriptFamilies)
{
    auto def = ThreeFrames("Scripted");
    defs.push_back(def);
    CorvUi::WindowCreationInfo info = ui->MakeCreationInfo(ui->GetRootWindow());
    info.registerWindow = true;
    auto made = CorvUi::MakeWindow<CorvUi::AnimatedImage>(*def, info);
    auto& image = static_cast<CorvUi::AnimatedImage&>(*ui->GetRootWindow()->AttachChild(std::move(made)));
    ASSERT_EQ(ui->FindWindow("Scripted"), &image);
    ASSERT_TRUE(Run("AnimatedImageStartAnimation('Scripted', Window.AnimationType.PING_PONG)"));
    EXPECT_TRUE(image.IsPlaying());
    ASSERT_TRUE(Run("AnimatedImageStopAnimation('Scripted')"));
    EXPECT_FALSE(image.IsPlaying());
    ASSERT_TRUE(Run("AnimatedImageStartAnimation('Scripted', 3)"));
    EXPECT_FALSE(image.IsPlaying());
    EXPECT_TRUE(
        LogContains("Error in function call 'AnimatedImageStartAnimation': Argument 2 is out of range"));
    ASSERT_TRUE(Run("CircleImageSetFillParams('Scripted', 0, 90)"));
    EXPECT_TRUE(LogContains(
        "Error in function call 'CircleImageSetFillParams': Window Scripted is not a CircleImage"));
}
} // namespace
