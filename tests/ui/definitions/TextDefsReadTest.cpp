// The text widget definitions read from template elements: attributes, children, defaults and
// merges.
#include "TemplateTestSupport.h"

#include "ui/definitions/TextDefs.h"

#include <memory>

namespace
{
using namespace CorvUi;

template <class D> std::shared_ptr<D> TextDefAs(const std::shared_ptr<WindowDef>& def)
{
    EXPECT_TRUE(def);
    EXPECT_EQ(def ? def->GetTag() : 0, D::kTag);
    return std::static_pointer_cast<D>(def);
}

TEST_F(TemplateReadTest, LabelAttributesAndChildren)
{
    const auto label = TextDefAs<LabelDef>(ReadWindow(
        R"(<Label name="Title" font="Body" textAutoFitMinScale="0.75" maxchars="40" textalign="rightcenter"
                  wordwrap="true" autoresize="TRUE" autoresizewidth="false" linespacing="-2" warnOnTextCropped="false"
                  ignoreFormattingTags="true">
             <Color r="10" g="20"/>
             <LinkColor b="30"/>
             <LinkHighlightColor r="1" g="2" b="3"/>
           </Label>)"));
    EXPECT_EQ(label->name, "Title");
    EXPECT_EQ(label->font, "Body");
    EXPECT_FLOAT_EQ(label->textAutoFitMinScale.value, 0.75f);
    EXPECT_EQ(label->maxchars.value, 40);
    EXPECT_EQ(label->textalign, "rightcenter");
    EXPECT_TRUE(label->wordwrap.value);
    EXPECT_TRUE(label->autoresize.value);
    EXPECT_TRUE(label->autoresizewidth.isSet);
    EXPECT_FALSE(label->autoresizewidth.value);
    EXPECT_EQ(label->linespacing.value, -2);
    EXPECT_FALSE(label->warnOnTextCropped.value);
    EXPECT_TRUE(label->ignoreFormattingTags.value);
    ASSERT_TRUE(label->color && label->linkColor && label->linkHighlightColor);
    EXPECT_EQ(label->color->r.value, 10);
    EXPECT_EQ(label->color->b.value, 255);
    EXPECT_EQ(label->linkColor->b.value, 30);
    EXPECT_EQ(label->linkHighlightColor->g.value, 2);
    EXPECT_EQ(m_registry.FindDefinition("Title"), label);

    const auto defaults = TextDefAs<LabelDef>(ReadWindow("<Label/>"));
    EXPECT_FLOAT_EQ(defaults->textAutoFitMinScale.value, 1.0f);
    EXPECT_EQ(defaults->maxchars.value, 255);
    EXPECT_FALSE(defaults->maxchars.isSet);
    EXPECT_FALSE(defaults->wordwrap.value);
    EXPECT_TRUE(defaults->warnOnTextCropped.value);
    EXPECT_FALSE(defaults->warnOnTextCropped.isSet);
    EXPECT_FALSE(defaults->ignoreFormattingTags.value);
    EXPECT_FALSE(defaults->color);

    // FixedFontLabel is read by the same rules into its own class.
    const auto fixed =
        TextDefAs<FixedFontLabelDef>(ReadWindow(R"(<FixedFontLabel font="Mono" maxchars="9"/>)"));
    EXPECT_EQ(fixed->font, "Mono");
    EXPECT_EQ(fixed->maxchars.value, 9);
}

TEST_F(TemplateReadTest, LogDisplayDefaultsAndItsScrollbarOffset)
{
    const auto log = TextDefAs<LogDisplayDef>(ReadWindow("<LogDisplay/>"));
    EXPECT_EQ(log->maxentries.value, 200);
    EXPECT_TRUE(log->autoHideScrollBar.value);
    EXPECT_FALSE(log->autoHideScrollBar.isSet);
    EXPECT_EQ(log->maxchars.value, 255);
    EXPECT_FLOAT_EQ(log->textFadeTime.value, 0.0f);
    EXPECT_FALSE(log->scrollbarOffsetX.isSet);

    const auto full = TextDefAs<LogDisplayDef>(ReadWindow(
        R"(<LogDisplay font="Chat" scrollbar="Bar" background="Back" maxentries="50" textFadeTime="2.5"
                       scrollbarPosition="left" autoHideScrollBar="false">
             <TexCoords x="9"><Background texture="T" x="1" y="2"/><Other/></TexCoords>
             <TextOffset x="3" y="4"/>
             <TextColor r="5"/>
             <ScrollbarOffset y="-7"><Child/></ScrollbarOffset>
           </LogDisplay>)"));
    EXPECT_EQ(full->font, "Chat");
    EXPECT_EQ(full->scrollbarPosition, "left");
    EXPECT_EQ(full->maxentries.value, 50);
    EXPECT_FLOAT_EQ(full->textFadeTime.value, 2.5f);
    EXPECT_FALSE(full->autoHideScrollBar.value);
    ASSERT_TRUE(full->backgroundTexturePoint);
    EXPECT_EQ(full->backgroundTexturePoint->x.value, 1);
    EXPECT_EQ(full->backgroundTexturePoint->y.value, 2);
    EXPECT_EQ(full->textOffset->y.value, 4);
    EXPECT_EQ(full->textColor->r.value, 5);
    EXPECT_FALSE(full->scrollbarOffsetX.isSet);
    EXPECT_TRUE(full->scrollbarOffsetY.isSet);
    EXPECT_EQ(full->scrollbarOffsetY.value, -7);
}

TEST_F(TemplateReadTest, EditBoxKeepsTheSecondBackgroundPoint)
{
    const auto edit = TextDefAs<EditBoxDef>(ReadWindow(
        R"(<EditBox maxchars="64" password="true" input="numbers" scrolling="vert" history="10" wordwrapwidth="120">
             <TexCoords><Background x="1" y="1"/><Background x="8" y="9"/></TexCoords>
             <TexCoords/>
           </EditBox>)"));
    EXPECT_EQ(edit->maxchars.value, 64);
    EXPECT_TRUE(edit->password.value);
    EXPECT_EQ(edit->input, "numbers");
    EXPECT_EQ(edit->scrolling, "vert");
    EXPECT_EQ(edit->history.value, 10);
    EXPECT_EQ(edit->wordwrapwidth.value, 120);
    ASSERT_TRUE(edit->backgroundTexturePoint);
    EXPECT_EQ(edit->backgroundTexturePoint->x.value, 8);
    EXPECT_EQ(edit->backgroundTexturePoint->y.value, 9);
    const auto plain = TextDefAs<EditBoxDef>(ReadWindow("<EditBox/>"));
    EXPECT_EQ(plain->maxchars.value, 255);
    EXPECT_FALSE(plain->password.value);
    EXPECT_FALSE(plain->backgroundTexturePoint);
}

TEST_F(TemplateReadTest, TextDefinitionsMergeFieldByField)
{
    auto base = TextDefAs<LabelDef>(ReadWindow(
        R"(<Label name="Base" font="Small" textalign="center" maxchars="12" ignoreFormattingTags="true">
             <LinkColor r="1"/><Color g="7"/><ScrollbarOffset x="1"/>
           </Label>)"));
    auto own =
        TextDefAs<LabelDef>(ReadWindow(R"(<Label name="Own" inherits="Base" font="Large" maxchars="99"/>)"));
    ASSERT_TRUE(MergeWindowDef(*own, *base));
    EXPECT_EQ(own->font, "Large");
    EXPECT_EQ(own->textalign, "center");
    EXPECT_EQ(own->maxchars.value, 99);
    EXPECT_TRUE(own->ignoreFormattingTags.value);
    EXPECT_EQ(own->linkColor, base->linkColor); // shared, not copied
    EXPECT_EQ(own->color, base->color);

    // A fixed-font label does not take a label template.
    auto fixed =
        TextDefAs<FixedFontLabelDef>(ReadWindow(R"(<FixedFontLabel name="Fixed" inherits="Base"/>)"));
    EXPECT_FALSE(MergeWindowDef(*fixed, *base));
    EXPECT_TRUE(fixed->textalign.empty());

    auto logBase = TextDefAs<LogDisplayDef>(ReadWindow(
        R"(<LogDisplay name="LogBase" maxentries="20"><ScrollbarOffset x="4" y="5"/></LogDisplay>)"));
    auto log = TextDefAs<LogDisplayDef>(
        ReadWindow(R"(<LogDisplay name="Log"><ScrollbarOffset y="9"/></LogDisplay>)"));
    ASSERT_TRUE(MergeWindowDef(*log, *logBase));
    EXPECT_EQ(log->maxentries.value, 20);
    EXPECT_EQ(log->scrollbarOffsetX.value, 4);
    EXPECT_EQ(log->scrollbarOffsetY.value, 9);
}

TEST_F(TemplateReadTest, HyperLinkWindowKeepsItsFields)
{
    const auto link = TextDefAs<HyperLinkWindowDef>(ReadWindow(
        R"(<HyperLinkWindow name="H" ignoreFormattingTags="true"><LinkColor g="3"/></HyperLinkWindow>)"));
    EXPECT_TRUE(link->ignoreFormattingTags.value);
    ASSERT_TRUE(link->linkColor);
    EXPECT_EQ(link->linkColor->g.value, 3);
    EXPECT_FALSE(link->linkHighlightColor);
}
} // namespace
