// The animated and resize images a button names per state: built from their templates as
// children sized to the button, exactly the one of the state drawn showing, with the pictures'
// fallbacks; missing templates and templates of another class give none.
#include "tests/ui/widgets/BarsTestSupport.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ImageWidgets.h"

#include <gtest/gtest.h>

namespace
{
using namespace BarsTest;
using CorvUi::Button;

std::string Group(const char* element, const std::string& entries)
{
    return std::string("<") + element + ">" + entries + "</" + element + ">";
}

std::string ButtonText(const char* name, int x, int y, const std::string& groups)
{
    return std::string("<Button name=\"") + name + "\">" + Size(40, 16) + TopLeftAt(x, y) + groups +
           "</Button>";
}

const std::string kImageTemplates =
    std::string("<AnimatedImage name=\"GlowAnim\" fps=\"4\">") + Size(8, 8) +
    "<AnimFrames><AnimFrame id=\"1\" x=\"0\" y=\"0\"/><AnimFrame id=\"2\" x=\"8\" y=\"0\"/>"
    "<AnimFrame id=\"3\" x=\"16\" y=\"0\"/></AnimFrames></AnimatedImage>"
    "<FullResizeImage name=\"FrameT\">" +
    Size(8, 8) + "</FullResizeImage><HorizontalResizeImage name=\"BarT\">" + Size(8, 8) +
    "</HorizontalResizeImage><DynamicImage name=\"PlainT\">" + Size(8, 8) + "</DynamicImage>";

class ButtonStateImagesTest : public BarsFixture
{
protected:
    void SetUp() override
    {
        BarsFixture::SetUp();
        LoadTemplates(
            kImageTemplates +
            ButtonText("Knight", 100, 100,
                       Group("ResizeImages",
                             R"(<Normal def="FrameT"/><Pressed def="BarT"/><Disabled def="Nowhere"/>)") +
                           Group("AnimatedImages",
                                 R"(<NormalHighlit def="GlowAnim"/><PressedHighlit def="GlowAnim"/>)"
                                 R"(<Pressed def="PlainT"/>)")) +
            ButtonText("Squire", 300, 100,
                       Group("ResizeImages", R"(<Normal def="Nowhere"/><Pressed def="FrameT"/>)") +
                           Group("AnimatedImages", R"(<Normal def="PlainT"/>)")));
    }

    // Puts the button in the state by the mouse, its pressed bit and its disabled flag.
    void Enter(Button& button, Button::State state)
    {
        const bool highlit = state == Button::kNormalHighlit || state == Button::kPressedHighlit;
        const bool pressed = state == Button::kPressed || state == Button::kPressedHighlit ||
                             state == Button::kDisabledPressed;
        const bool disabled = state == Button::kDisabled || state == Button::kDisabledPressed;
        const CorvUi::UiRect rect = button.GetScreenRect();
        if (highlit)
            ui->MouseMove(rect.left + 5.0f, rect.top + 5.0f);
        else
            ui->MouseMove(5.0f, 5.0f);
        button.SetPressed(pressed);
        button.SetDisabled(disabled);
        ASSERT_EQ(button.GetState(), state);
    }

    // The names of the button's state images that show.
    static std::string Showing(const Button& button)
    {
        std::string names;
        for (const auto& child : button.GetChildren())
        {
            if (child->IsShowing())
                names += (names.empty() ? "" : " ") + child->GetName();
        }
        return names;
    }
};

TEST_F(ButtonStateImagesTest, OneChildPerNamedTemplateOfTheRightClassSizedToTheButton)
{
    Button& knight = Create<Button>("Knight");
    // Nowhere is no template and PlainT no animated image: neither makes a child. Both
    // highlit states name GlowAnim and share its child.
    ASSERT_EQ(knight.GetChildren().size(), 3u);
    CorvUi::Window* frame = Find("KnightResizeImageNormal");
    CorvUi::Window* bar = Find("KnightResizeImagePressed");
    CorvUi::Window* glow = Find("KnightAnimatedImageNormalHighlit");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(frame->GetTypeId(), CorvUi::WindowType::kFullResizeImage);
    EXPECT_EQ(bar->GetTypeId(), CorvUi::WindowType::kHorizontalResizeImage);
    EXPECT_EQ(glow->GetTypeId(), CorvUi::WindowType::kAnimatedImage);
    EXPECT_EQ(knight.GetResizeImage(Button::kNormal), frame);
    EXPECT_EQ(knight.GetResizeImage(Button::kDisabled), nullptr);
    EXPECT_EQ(knight.GetAnimatedImage(Button::kPressed), nullptr);
    EXPECT_EQ(knight.GetAnimatedImage(Button::kPressedHighlit), glow);

    const CorvUi::UiRect rect = knight.GetScreenRect();
    for (CorvUi::Window* image : {frame, bar, glow})
    {
        const CorvUi::UiRect placed = image->GetScreenRect();
        EXPECT_FLOAT_EQ(placed.left, rect.left) << image->GetName();
        EXPECT_FLOAT_EQ(placed.top, rect.top) << image->GetName();
        EXPECT_FLOAT_EQ(placed.right, rect.right) << image->GetName();
        EXPECT_FLOAT_EQ(placed.bottom, rect.bottom) << image->GetName();
        EXPECT_FALSE(image->GetHandleInput()) << image->GetName();
    }

    // A resized button takes its images along.
    knight.SetDimensions(60.0f, 24.0f);
    ui->GetRootWindow()->ProcessLayout();
    for (CorvUi::Window* image : {frame, bar, glow})
    {
        EXPECT_FLOAT_EQ(image->GetWidth(), 60.0f) << image->GetName();
        EXPECT_FLOAT_EQ(image->GetHeight(), 24.0f) << image->GetName();
    }
}

TEST_F(ButtonStateImagesTest, EachStateShowsExactlyItsImagesOrThoseOfItsFallback)
{
    Button& knight = Create<Button>("Knight");
    Button& squire = Create<Button>("Squire");
    struct Case
    {
        Button::State state;
        const char* knight;
        const char* squire;
    };
    // Disabled names a missing template, so it falls back to Normal like a state naming none.
    const Case cases[] = {
        {Button::kNormal, "KnightResizeImageNormal", ""},
        {Button::kNormalHighlit, "KnightResizeImageNormal KnightAnimatedImageNormalHighlit", ""},
        {Button::kPressed, "KnightResizeImagePressed", "SquireResizeImagePressed"},
        {Button::kPressedHighlit, "KnightResizeImagePressed KnightAnimatedImageNormalHighlit",
         "SquireResizeImagePressed"},
        {Button::kDisabled, "KnightResizeImageNormal", ""},
        {Button::kDisabledPressed, "KnightResizeImageNormal", ""},
        {Button::kNormal, "KnightResizeImageNormal", ""},
    };
    for (const Case& c : cases)
    {
        Enter(knight, c.state);
        EXPECT_EQ(Showing(knight), c.knight) << c.state;
        Enter(squire, c.state);
        EXPECT_EQ(Showing(squire), c.squire) << c.state;
    }
    EXPECT_EQ(knight.ResizeImageStateFor(Button::kDisabledPressed), Button::kNormal);
    EXPECT_EQ(knight.ResizeImageStateFor(Button::kPressedHighlit), Button::kPressed);
    EXPECT_EQ(knight.AnimatedImageStateFor(Button::kPressedHighlit), Button::kPressedHighlit);
    EXPECT_EQ(squire.ResizeImageStateFor(Button::kNormal), Button::kNormal);
}

TEST_F(ButtonStateImagesTest, AClickSwitchesTheImagesAndTheAnimationPlaysWhileShown)
{
    Button& knight = Create<Button>("Knight");
    auto* glow = dynamic_cast<CorvUi::AnimatedImage*>(knight.GetAnimatedImage(Button::kNormalHighlit));
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->IsShowing());

    ui->MouseMove(110.0f, 105.0f);
    ASSERT_TRUE(glow->IsShowing());
    EXPECT_TRUE(glow->IsPlaying());
    // Four frames a second: after 0.3 s the second frame, after 0.6 s the third.
    ui->Update(0.3f);
    EXPECT_EQ(glow->GetFrameIndex(), 1u);

    // Held down over the button: pressed highlit shares the image, which plays on.
    ui->LButtonDown(0, 110.0f, 105.0f);
    EXPECT_EQ(knight.GetState(), Button::kPressedHighlit);
    EXPECT_EQ(Showing(knight), "KnightResizeImagePressed KnightAnimatedImageNormalHighlit");
    ui->Update(0.3f);
    EXPECT_EQ(glow->GetFrameIndex(), 2u);
    ui->LButtonUp(0, 110.0f, 105.0f);
    EXPECT_EQ(Showing(knight), "KnightResizeImageNormal KnightAnimatedImageNormalHighlit");

    // Out of view and back: it starts again from its first frame.
    ui->MouseMove(5.0f, 5.0f);
    EXPECT_EQ(Showing(knight), "KnightResizeImageNormal");
    ui->MouseMove(110.0f, 105.0f);
    EXPECT_EQ(glow->GetFrameIndex(), 0u);
    EXPECT_TRUE(glow->IsPlaying());
}

TEST_F(ButtonStateImagesTest, AnImageDestroyedByAScriptIsForgotten)
{
    Button& knight = Create<Button>("Knight");
    ASSERT_TRUE(Run("DestroyWindow('KnightResizeImageNormal')"));
    EXPECT_EQ(Find("KnightResizeImageNormal"), nullptr);
    EXPECT_EQ(knight.GetResizeImage(Button::kNormal), nullptr);
    // Normal now shows no resize image; pressing still shows the pressed one.
    Enter(knight, Button::kPressed);
    EXPECT_EQ(Showing(knight), "KnightResizeImagePressed");
    Enter(knight, Button::kNormal);
    EXPECT_EQ(Showing(knight), "");
}
} // namespace
