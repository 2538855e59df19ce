#include "TextTestSupport.h"

#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/definitions/TextDefs.h"
#include "ui/text/Label.h"

#include <gtest/gtest.h>

namespace
{
using namespace InterfaceTest;

class LabelLua : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        fonts.Add("Mono", "DejaVu Sans Mono", "DejaVuSansMono.ttf", 16);
        fonts.Add("Sans", "DejaVu Sans", "DejaVuSans.ttf", 16);
        def = std::make_shared<CorvUi::LabelDef>();
        def->name = "Caption";
        def->font = "Mono";
        auto made = CorvUi::MakeWindow<CorvUi::Label>(*def, ui->MakeCreationInfo(ui->GetRootWindow()));
        ASSERT_NE(made, nullptr);
        label = static_cast<CorvUi::Label*>(ui->GetRootWindow()->AttachChild(std::move(made)));
        label->SetDimensions(300, 40);
        Define("Plain");
        ASSERT_NE(ui->CreateWindow("Plain", true), nullptr);
    }

    TextTest::FontTable fonts;
    std::shared_ptr<CorvUi::LabelDef> def;
    CorvUi::Label* label = nullptr;
};

TEST_F(LabelLua, TextColourFontAlignmentAndDimensions)
{
    ASSERT_EQ(ui->FindWindow("Caption"), label);
    ASSERT_TRUE(Run("LabelSetText('Caption', towstring('abc'))"));
    EXPECT_EQ(label->GetText(), u"abc");
    EXPECT_EQ(String("LabelGetText('Caption')"), "abc");

    ASSERT_TRUE(Run("LabelSetTextColor('Caption', 255, 51, 300)"));
    EXPECT_EQ(label->GetTextColor(), (CorvUi::UiColor{1.0f, 0.2f, 1.0f, 1.0f}));
    ASSERT_TRUE(Run("r, g, b = LabelGetTextColor('Caption')"));
    EXPECT_EQ(Number("g"), 51.0);
    EXPECT_EQ(Number("b"), 255.0);

    ASSERT_TRUE(Run("LabelSetTextAlign('Caption', 'bottomright')"));
    EXPECT_EQ(label->GetTextAlign(), CorvUi::TextAlign::kRightBottom);
    ASSERT_TRUE(Run("LabelSetTextAlign('Caption', 'middle')"));
    EXPECT_EQ(label->GetTextAlign(), CorvUi::TextAlign::kRightBottom);
    EXPECT_TRUE(LogContains("Error in function call 'LabelSetTextAlign': Argument 2 is out of range"));

    ASSERT_TRUE(Run("LabelSetFont('Caption', 'DejaVu Sans')"));
    EXPECT_EQ(label->GetFont(), fonts.FindFont("Sans"));
    ASSERT_TRUE(Run("LabelSetFont('Caption', 'Nothing')"));
    EXPECT_EQ(label->GetFont(), fonts.FindFont("Sans"));
    EXPECT_TRUE(LogContains("Error in function call 'LabelSetFont': Font Nothing does not exist"));

    ASSERT_TRUE(Run("LabelSetFont('Caption', 'Mono')"));
    ASSERT_TRUE(Run("w, h = LabelGetTextDimensions('Caption')"));
    const CorvUi::FreeTypeScreenFont* mono = fonts.FindFont("Mono");
    EXPECT_FLOAT_EQ(static_cast<float>(Number("w")), 3 * fonts.FindFont("Mono")->GetAdvance(U'a'));
    EXPECT_FLOAT_EQ(static_cast<float>(Number("h")), mono->GetLineHeight());
}

TEST_F(LabelLua, NamesKindsLocksAndArgumentsAreChecked)
{
    ASSERT_TRUE(Run("LabelSetText('Nobody', towstring('x'))"));
    EXPECT_TRUE(LogContains("Error in function call 'LabelSetText': Window Nobody does not exist"));
    ASSERT_TRUE(Run("LabelSetText('Plain', towstring('x'))"));
    EXPECT_TRUE(LogContains("Error in function call 'LabelSetText': Window Plain is not a Label"));
    label->SetLocked(true);
    ASSERT_TRUE(Run("LabelSetText('Caption', towstring('locked'))"));
    EXPECT_TRUE(LogContains("Error in function call 'LabelSetText': Window Caption is locked"));
    EXPECT_EQ(label->GetText(), u"");
    label->SetText(u"kept");
    EXPECT_EQ(String("LabelGetText('Caption')"), "kept"); // reading works on a locked label
    EXPECT_FALSE(Run("LabelSetTextColor('Caption', 1, 2)"));
    EXPECT_TRUE(LogContains("Invalid Parameters to:"));
}
} // namespace
