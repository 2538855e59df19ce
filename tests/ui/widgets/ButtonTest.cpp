// The button widget: states and their pictures, clicks, toggle and disabled behaviour under
// injected mouse input, the inner label and the `Button` script family.
#include "ui/widgets/Button.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/text/TextTestSupport.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/Label.h"

#include <gtest/gtest.h>

namespace
{
using namespace InterfaceTest;
using CorvUi::Button;

constexpr const char* kButtonRecorder = R"(
Seen = {}
function Rec_Up() Seen[#Seen + 1] = 'up:' .. tostring(ButtonGetPressedFlag(SystemData.ActiveWindow.name)) end
function Rec_Down() Seen[#Seen + 1] = 'down' end
)";

std::shared_ptr<CorvUi::TexturePointDef> TexPoint(int x, int y, const char* texture = "")
{
    auto point = std::make_shared<CorvUi::TexturePointDef>();
    point->texture = texture;
    point->x.Set(x);
    point->y.Set(y);
    return point;
}

size_t ButtonSlot(CorvUi::ButtonDefState state)
{
    return static_cast<size_t>(state);
}

class ButtonTest : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        ui->SetTopLevelPassThrough(true);
        ASSERT_TRUE(Run(kButtonRecorder));
        fonts.Add("Mono", "DejaVu Sans Mono", "DejaVuSansMono.ttf", 16);
        sheet = uidraw::MakeTexture(64, 64, [](uint32_t, uint32_t) { return 0xFF102030u; });
        glow = uidraw::MakeTexture(32, 32, [](uint32_t, uint32_t) { return 0xFFFFFF00u; });
        resources.AddTexture("Sheet", sheet);
        resources.AddTexture("Glow", glow);
    }

    std::shared_ptr<CorvUi::ButtonDef> MakeDef(const std::string& name, int width = 40, int height = 16)
    {
        auto def = std::make_shared<CorvUi::ButtonDef>();
        def->name = name;
        def->size = WindowTest::MakeDef(name, width, height)->size;
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", 100, 100);
        AddHandlerDef(*def, "OnLButtonUp", "Rec_Up");
        AddHandlerDef(*def, "OnLButtonDown", "Rec_Down");
        return def;
    }

    Button& Add(const std::shared_ptr<CorvUi::ButtonDef>& def)
    {
        defs.push_back(def);
        CorvUi::WindowCreationInfo info = ui->MakeCreationInfo(ui->GetRootWindow());
        info.factory = &resources;
        auto made = CorvUi::MakeWindow<Button>(*def, info);
        Button& button = *made;
        ui->GetRootWindow()->AttachChild(std::move(made));
        ui->GetRootWindow()->ProcessLayout();
        return button;
    }

    std::string Seen() { return String("table.concat(Seen, ' ')"); }

    TextTest::FontTable fonts;
    CorvUi::ResourceFactory resources;
    NiPointer<NiSourceTexture> sheet;
    NiPointer<NiSourceTexture> glow;
    std::vector<std::shared_ptr<CorvUi::ButtonDef>> defs;
};

// Which state's picture each state shows, by which entries the definition gives.
TEST_F(ButtonTest, EachStateShowsItsOwnPictureOrFallsBack)
{
    auto def = MakeDef("Pictures");
    def->backgroundtexture = "Sheet";
    def->highlighttexture = "Glow";
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kNormal)] = TexPoint(0, 0);
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kPressed)] = TexPoint(0, 16);
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kNormalHighlit)] = TexPoint(8, 8);
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kDisabledPressed)] = TexPoint(0, 48);
    Button& button = Add(def);

    struct Case
    {
        Button::State state;
        Button::State shown;
    };
    const Case cases[] = {
        {Button::kNormal, Button::kNormal},          {Button::kPressed, Button::kPressed},
        {Button::kDisabled, Button::kNormal},        {Button::kNormalHighlit, Button::kNormalHighlit},
        {Button::kPressedHighlit, Button::kPressed}, {Button::kDisabledPressed, Button::kDisabledPressed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.BackgroundStateFor(c.state), c.shown) << c.state;
    EXPECT_EQ(button.GetBackground(Button::kNormalHighlit).texture, "Glow");
    EXPECT_EQ(button.GetBackground(Button::kDisabled).texture, "Sheet");

    // A texture set for a state makes that state's own picture.
    ASSERT_TRUE(button.SetTexture(Button::kDisabled, "Glow"));
    EXPECT_EQ(button.BackgroundStateFor(Button::kDisabled), Button::kDisabled);
    EXPECT_FALSE(button.SetTexture(6, "Glow"));
}

TEST_F(ButtonTest, DrawingTakesTheStateTexturesAndCoordinates)
{
    auto def = MakeDef("Drawn");
    def->backgroundtexture = "Sheet";
    def->highlighttexture = "Glow";
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kNormal)] = TexPoint(0, 0);
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kPressed)] = TexPoint(0, 16);
    def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kNormalHighlit)] = TexPoint(0, 0);
    Button& button = Add(def);

    auto draw = [&button]
    {
        CorvUi::DrawList list;
        button.Draw(list);
        return list;
    };
    CorvUi::DrawList normal = draw();
    ASSERT_EQ(normal.GetBatches().size(), 1u);
    EXPECT_EQ(normal.GetBatches()[0].texture.texture, sheet);
    ASSERT_EQ(normal.GetVertices().size(), 4u);
    EXPECT_FLOAT_EQ(normal.GetVertices()[0].x, 100.0f);
    EXPECT_FLOAT_EQ(normal.GetVertices()[0].v, 0.0f);

    button.SetPressed(true);
    CorvUi::DrawList pressed = draw();
    ASSERT_EQ(pressed.GetVertices().size(), 4u);
    EXPECT_FLOAT_EQ(pressed.GetVertices()[0].v, 16.0f / 64.0f);

    // Highlit: the normal background first, then the highlight over it.
    button.SetPressed(false);
    ui->MouseMove(110.0f, 105.0f);
    ASSERT_TRUE(button.IsHighlit());
    CorvUi::DrawList highlit = draw();
    ASSERT_EQ(highlit.GetBatches().size(), 2u);
    EXPECT_EQ(highlit.GetBatches()[0].texture.texture, sheet);
    EXPECT_EQ(highlit.GetBatches()[1].texture.texture, glow);

    auto other = MakeDef("Alone");
    other->backgroundtexture = "Sheet";
    other->highlighttexture = "Glow";
    other->texCoords = def->texCoords;
    other->drawHighlightOverBackground.Set(false);
    Button& alone = Add(other);
    ui->MouseMove(110.0f, 105.0f);
    ASSERT_TRUE(alone.IsHighlit());
    CorvUi::DrawList only;
    alone.Draw(only);
    ASSERT_EQ(only.GetBatches().size(), 1u);
    EXPECT_EQ(only.GetBatches()[0].texture.texture, glow);
}

TEST_F(ButtonTest, MirrorTexCoordsSwapsThePictureLeftToRight)
{
    for (const bool mirrored : {false, true})
    {
        auto def = MakeDef(mirrored ? "Mirrored" : "Plain");
        def->backgroundtexture = "Sheet";
        def->texCoords[ButtonSlot(CorvUi::ButtonDefState::kNormal)] = TexPoint(8, 0);
        def->mirrorTexCoords.Set(mirrored);
        Button& button = Add(def);
        CorvUi::DrawList list;
        button.Draw(list);
        ASSERT_EQ(list.GetVertices().size(), 4u) << mirrored;
        // Texels 8 to 48 of 64, drawn from x 100 to 140 either way.
        const auto& vertices = list.GetVertices();
        EXPECT_FLOAT_EQ(vertices[0].x, 100.0f);
        EXPECT_FLOAT_EQ(vertices[1].x, 140.0f);
        EXPECT_FLOAT_EQ(vertices[0].u, mirrored ? 48.0f / 64.0f : 8.0f / 64.0f) << mirrored;
        EXPECT_FLOAT_EQ(vertices[1].u, mirrored ? 8.0f / 64.0f : 48.0f / 64.0f) << mirrored;
        // The state of the list is left as it was found.
        EXPECT_FALSE(list.GetState().mirrored);
    }
}

TEST_F(ButtonTest, AClickIsAReleaseOverTheButtonAfterAPressOnIt)
{
    Button& button = Add(MakeDef("Clicker"));
    EXPECT_EQ(button.GetState(), Button::kNormal);
    ui->MouseMove(110.0f, 105.0f);
    EXPECT_EQ(button.GetState(), Button::kNormalHighlit);
    ui->LButtonDown(0, 110.0f, 105.0f);
    EXPECT_EQ(button.GetState(), Button::kPressedHighlit);
    ui->LButtonUp(0, 112.0f, 106.0f);
    EXPECT_EQ(Seen(), "down up:false");
    EXPECT_EQ(button.GetState(), Button::kNormalHighlit);

    // Released elsewhere: no click.
    ASSERT_TRUE(Run("Seen = {}"));
    ui->LButtonDown(0, 110.0f, 105.0f);
    ui->MouseMove(400.0f, 400.0f);
    EXPECT_EQ(button.GetState(), Button::kPressed);
    ui->LButtonUp(0, 400.0f, 400.0f);
    EXPECT_EQ(Seen(), "down");
    EXPECT_EQ(button.GetState(), Button::kNormal);
}

TEST_F(ButtonTest, AToggleButtonKeepsItsPressedStateBetweenClicks)
{
    Button& button = Add(MakeDef("Toggle"));
    button.SetStayDown(true);
    ui->LButtonDown(0, 110.0f, 105.0f);
    ui->LButtonUp(0, 110.0f, 105.0f);
    EXPECT_TRUE(button.IsPressed());
    ui->MouseMove(400.0f, 400.0f);
    EXPECT_EQ(button.GetState(), Button::kPressed);
    // A press released outside changes nothing.
    ui->LButtonDown(0, 110.0f, 105.0f);
    ui->LButtonUp(0, 400.0f, 400.0f);
    EXPECT_TRUE(button.IsPressed());
    ui->LButtonDown(0, 110.0f, 105.0f);
    ui->LButtonUp(0, 110.0f, 105.0f);
    EXPECT_FALSE(button.IsPressed());
    // The handler reads the state after the flip.
    EXPECT_EQ(Seen(), "down up:true down down up:false");
}

TEST_F(ButtonTest, ADisabledButtonRaisesNoMouseEventsAndDrawsItsDisabledStates)
{
    Button& button = Add(MakeDef("Off"));
    button.SetDisabled(true);
    ui->MouseMove(110.0f, 105.0f);
    EXPECT_EQ(button.GetState(), Button::kDisabled);
    ui->LButtonDown(0, 110.0f, 105.0f);
    ui->LButtonUp(0, 110.0f, 105.0f);
    EXPECT_EQ(Seen(), "");
    button.SetPressed(true);
    EXPECT_EQ(button.GetState(), Button::kDisabledPressed);
}

TEST_F(ButtonTest, TheInnerLabelExistsOnlyWithAKnownFont)
{
    auto unknown = MakeDef("NoFont");
    unknown->font = "Missing";
    EXPECT_EQ(Add(unknown).GetLabel(), nullptr);
    EXPECT_EQ(Add(MakeDef("Bare")).GetLabel(), nullptr);

    auto def = MakeDef("Worded", 200, 30);
    def->font = "Mono";
    auto normal = std::make_shared<CorvUi::ColorDef>();
    normal->r.Set(255);
    normal->g.Set(0);
    normal->b.Set(0);
    def->textColors[ButtonSlot(CorvUi::ButtonDefState::kNormal)] = normal;
    Button& button = Add(def);
    CorvUi::Label* label = button.GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetTextAlign(), CorvUi::TextAlign::kCenter);
    EXPECT_EQ(label->GetTextColor(), (CorvUi::UiColor{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(label->GetHandleInput());
    button.SetText(u"Go");
    EXPECT_EQ(button.GetText(), u"Go");
    // The label takes no input: the button still gets the clicks over its text.
    ui->LButtonDown(0, 200.0f, 115.0f);
    ui->LButtonUp(0, 200.0f, 115.0f);
    EXPECT_EQ(Seen(), "down up:false");
    // A state colour follows the state.
    button.SetTextColor(Button::kPressed, 0.0f, 0.0f, 1.0f);
    button.SetPressed(true);
    ui->MouseMove(400.0f, 400.0f);
    EXPECT_EQ(label->GetTextColor(), (CorvUi::UiColor{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(ButtonTest, TextThatDoesNotFitIsReportedWhenAsked)
{
    const std::u16string longText = u"A text far too long for so small a button";
    auto def = MakeDef("Narrow", 20, 16);
    def->font = "Mono";
    Add(def).SetText(longText);
    EXPECT_TRUE(LogContains("Text is cut off in Button Narrow."));

    auto quiet = MakeDef("Quiet", 20, 16);
    quiet->font = "Mono";
    quiet->warnOnTextCropped.Set(false);
    Add(quiet).SetText(longText);
    EXPECT_FALSE(LogContains("Text is cut off in Button Quiet."));
}

TEST_F(ButtonTest, ScriptFamily)
{
    auto def = MakeDef("Scripted", 200, 30);
    def->font = "Mono";
    Button& button = Add(def);
    ASSERT_TRUE(Run("ButtonSetText('Scripted', towstring('Hello'))"));
    EXPECT_EQ(String("ButtonGetText('Scripted')"), "Hello");
    ASSERT_TRUE(Run("ButtonSetPressedFlag('Scripted', true)"));
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(String("ButtonGetPressedFlag('Scripted')"), "true");
    ASSERT_TRUE(Run("ButtonSetDisabledFlag('Scripted', true)"));
    EXPECT_EQ(String("ButtonGetDisabledFlag('Scripted')"), "true");
    ASSERT_TRUE(Run("ButtonSetStayDownFlag('Scripted', true)"));
    EXPECT_TRUE(button.IsStayDown());
    ASSERT_TRUE(Run("ButtonSetTexture('Scripted', 1, 'Glow')"));
    EXPECT_EQ(button.GetBackground(Button::kPressed).texture, "Glow");
    ASSERT_TRUE(Run("ButtonSetTexture('Scripted', 6, 'Glow')"));
    EXPECT_TRUE(LogContains("Error in function call 'ButtonSetTexture': Argument 2 is out of range"));
    ASSERT_TRUE(Run("ButtonSetTextColor('Scripted', 5, 255, 51, 0)"));
    EXPECT_EQ(button.GetTextColor(Button::kDisabledPressed), (CorvUi::UiColor{1.0f, 0.2f, 0.0f, 1.0f}));

    Define("Plain");
    ASSERT_NE(ui->CreateWindow("Plain", true), nullptr);
    ASSERT_TRUE(Run("ButtonSetPressedFlag('Plain', true)"));
    EXPECT_TRUE(LogContains("Error in function call 'ButtonSetPressedFlag': Window Plain is not a Button"));
    ASSERT_TRUE(Run("ButtonGetText('Nowhere')"));
    EXPECT_TRUE(LogContains("Error in function call 'ButtonGetText': Window Nowhere does not exist"));
}
} // namespace
