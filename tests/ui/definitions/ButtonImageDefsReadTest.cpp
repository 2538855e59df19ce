// Reading of the button, image and resize image elements: per-state and per-piece groups, their
// merges, and the texture-name check.
#include "tests/ui/definitions/TemplateTestSupport.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/TextDefs.h"

#include <gtest/gtest.h>

using namespace CorvUi;

namespace
{
template <class D> std::shared_ptr<D> As(const std::shared_ptr<WindowDef>& def)
{
    auto typed = std::dynamic_pointer_cast<D>(def);
    EXPECT_NE(typed, nullptr);
    return typed;
}

constexpr size_t Slot(ButtonDefState state)
{
    return static_cast<size_t>(state);
}
} // namespace

TEST_F(TemplateReadTest, ButtonDefaultsHaveClearFlags)
{
    auto button = As<ButtonDef>(ReadWindow(R"(<Button name="Plain"/>)"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->warnOnTextCropped.value);
    EXPECT_FALSE(button->warnOnTextCropped.isSet);
    EXPECT_TRUE(button->drawHighlightOverBackground.value);
    EXPECT_FALSE(button->drawHighlightOverBackground.isSet);
    EXPECT_FLOAT_EQ(button->texturescale.value, 1.0f);

    auto written = As<ButtonDef>(
        ReadWindow(R"(<Button name="Off" warnOnTextCropped="false" drawHighlightOverBackground="FALSE"/>)"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->warnOnTextCropped.isSet);
    EXPECT_FALSE(written->warnOnTextCropped.value);
    EXPECT_TRUE(written->drawHighlightOverBackground.isSet);
    EXPECT_FALSE(written->drawHighlightOverBackground.value);
}

TEST_F(TemplateReadTest, ButtonStateGroupsFillOnlyTheNamedStates)
{
    auto button = As<ButtonDef>(ReadWindow(R"(<Button name="Grouped">
        <TextColors><Pressed r="10" g="20" b="30"/><Sideways r="1"/></TextColors>
        <TexCoords><NormalHighlit texture="Sheet" x="4" y="8"/><Bogus x="1"/><NormalHighlit x="5" y="9"/></TexCoords>
        <TexSlices><DisabledPressed id="Dim"/></TexSlices>
        <TexSlices><Normal id="Up"/></TexSlices>
        <ResizeImages><PressedHighlit def="Frame"/></ResizeImages>
        <TextOffset x="3" y="-2"/>
      </Button>)"));
    ASSERT_TRUE(button);
    for (size_t slot = 0; slot < kButtonDefStateCount; ++slot)
        EXPECT_EQ(button->textColors[slot] != nullptr, slot == Slot(ButtonDefState::kPressed)) << slot;
    EXPECT_EQ(button->textColors[Slot(ButtonDefState::kPressed)]->g.value, 20);

    // A repeated state replaces the earlier entry; an unknown name stores nothing.
    const auto& highlit = button->texCoords[Slot(ButtonDefState::kNormalHighlit)];
    ASSERT_TRUE(highlit);
    EXPECT_EQ(highlit->texture, "");
    EXPECT_EQ(highlit->x.value, 5);
    for (size_t slot = 0; slot < kButtonDefStateCount; ++slot)
        EXPECT_EQ(button->texCoords[slot] != nullptr, slot == Slot(ButtonDefState::kNormalHighlit)) << slot;

    // A second group keeps the states it does not give.
    ASSERT_TRUE(button->texSlices[Slot(ButtonDefState::kDisabledPressed)]);
    EXPECT_EQ(button->texSlices[Slot(ButtonDefState::kDisabledPressed)]->id, "Dim");
    ASSERT_TRUE(button->texSlices[Slot(ButtonDefState::kNormal)]);
    EXPECT_EQ(button->texSlices[Slot(ButtonDefState::kNormal)]->id, "Up");
    ASSERT_TRUE(button->resizeImages[Slot(ButtonDefState::kPressedHighlit)]);
    EXPECT_EQ(button->resizeImages[Slot(ButtonDefState::kPressedHighlit)]->def, "Frame");
    ASSERT_TRUE(button->textOffset);
    EXPECT_EQ(button->textOffset->y.value, -2);
}

TEST_F(TemplateReadTest, ButtonInheritsTextureAndStateEntriesSeparately)
{
    auto file = ReadFile(R"(<Interface><Windows>
        <Button name="BaseButton" backgroundtexture="Sheet" font="Body">
          <TextColors><Normal r="1" g="2" b="3"/><Pressed r="4" g="5" b="6"/></TextColors>
          <TexCoords><Normal x="0" y="0"/><Pressed x="0" y="32"/></TexCoords>
        </Button>
        <Button name="OwnButton" inherits="BaseButton">
          <TextColors><Pressed r="7" g="8" b="9"/></TextColors>
          <TexCoords><Normal x="64" y="0"/></TexCoords>
        </Button>
      </Windows></Interface>)");
    ASSERT_TRUE(file && file->windows && file->windows->windows.size() == 2);
    auto base = As<ButtonDef>(file->windows->windows[0]);
    auto own = As<ButtonDef>(file->windows->windows[1]);
    ASSERT_TRUE(MergeWindowDef(*own, *base));
    EXPECT_EQ(own->backgroundtexture, "Sheet");
    EXPECT_EQ(own->font, "Body");
    EXPECT_EQ(own->texCoords[Slot(ButtonDefState::kNormal)]->x.value, 64);
    EXPECT_EQ(own->texCoords[Slot(ButtonDefState::kPressed)]->y.value, 32);
    EXPECT_EQ(own->textColors[Slot(ButtonDefState::kNormal)]->r.value, 1);
    EXPECT_EQ(own->textColors[Slot(ButtonDefState::kPressed)]->r.value, 7);
    EXPECT_EQ(own->textColors[Slot(ButtonDefState::kDisabled)], nullptr);
}

struct TextureCheckCase
{
    const char* xml;
    const char* expectedLine; // null: no line
};

class TextureCheckTest : public TemplateReadTest, public ::testing::WithParamInterface<TextureCheckCase>
{
};

TEST_P(TextureCheckTest, LogsMissingTexturesWithTheNameReadSoFar)
{
    const TextureCheckCase& c = GetParam();
    // A texture known before the element is read: a definition registered under its name.
    ReadWindow(R"(<Window name="Known"/>)");
    m_log.lines.clear();
    ReadWindow(c.xml);
    if (c.expectedLine == nullptr)
    {
        EXPECT_TRUE(m_log.lines.empty()) << c.xml << ": " << m_log.lines.front().second;
        return;
    }
    ASSERT_EQ(m_log.lines.size(), 1u) << c.xml;
    EXPECT_EQ(m_log.lines[0].first, kUiLogFilterError);
    EXPECT_EQ(m_log.lines[0].second, c.expectedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, TextureCheckTest,
    ::testing::Values(TextureCheckCase{R"(<Button name="B" backgroundtexture="Missing"/>)",
                                       R"(Error Loading XML Definition B: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<Button highlighttexture="Missing" name="B"/>)",
                                       R"(Error Loading XML Definition : Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<Button name="B" overlaytexture="Missing"/>)",
                                       R"(Error Loading XML Definition B: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<Button name="B" overlayhighlighttexture="Missing"/>)", nullptr},
                      TextureCheckCase{R"(<Button name="B" backgroundtexture="Known"/>)", nullptr},
                      TextureCheckCase{R"(<Button name="B" backgroundtexture=""/>)", nullptr},
                      TextureCheckCase{R"(<DynamicImage name="D" texture="Missing"/>)",
                                       R"(Error Loading XML Definition D: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<AnimatedImage name="A" texture="Missing"/>)",
                                       R"(Error Loading XML Definition A: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<CircleImage name="C" texture="Missing"/>)",
                                       R"(Error Loading XML Definition C: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<FullResizeImage name="F" texture="Missing"/>)",
                                       R"(Error Loading XML Definition F: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<HorizontalResizeImage name="H" texture="Missing"/>)",
                                       R"(Error Loading XML Definition H: Ui Texture "Missing" not found)"},
                      TextureCheckCase{R"(<RenderedImage name="R" texture="Missing"/>)", nullptr}));

TEST_F(TemplateReadTest, ImageDefaultsDifferBetweenClasses)
{
    auto dynamic = As<DynamicImageDef>(ReadWindow(R"(<DynamicImage name="D"/>)"));
    auto animated = As<AnimatedImageDef>(ReadWindow(R"(<AnimatedImage name="A"/>)"));
    auto circle = As<CircleImageDef>(ReadWindow(R"(<CircleImage name="C"/>)"));
    ASSERT_TRUE(dynamic && animated && circle);
    EXPECT_TRUE(dynamic->filtering.value);
    EXPECT_FALSE(animated->filtering.value);
    EXPECT_EQ(circle->numsegments.value, 16);
    EXPECT_FLOAT_EQ(circle->startangle.value, 0.0f);
    EXPECT_FLOAT_EQ(circle->fillangle.value, 360.0f);
    EXPECT_FLOAT_EQ(circle->textureScale.value, 1.0f);
    EXPECT_FALSE(circle->numsegments.isSet || circle->startangle.isSet || circle->fillangle.isSet ||
                 circle->textureScale.isSet);
}

TEST_F(TemplateReadTest, AnimatedFramesAndRenderedImageFields)
{
    auto animated = As<AnimatedImageDef>(ReadWindow(R"(<AnimatedImage name="A" fps="4">
        <AnimFrames><AnimFrame id="1" x="0" y="0"/><Other/><AnimFrame id="2" x="16" y="0"/><AnimFrame id="3" x="32" y="0"/></AnimFrames>
        <TexDims x="16" y="16"/></AnimatedImage>)"));
    ASSERT_TRUE(animated && animated->animFrames);
    ASSERT_EQ(animated->animFrames->frames.size(), 3u);
    EXPECT_EQ(animated->animFrames->frames[2]->x.value, 32);
    EXPECT_FLOAT_EQ(animated->fps.value, 4.0f);

    auto rendered = As<RenderedImageDef>(ReadWindow(R"(<RenderedImage name="R" updatemode="Manual">
        <BackgroundColor r="100" g="50" b="0"/><TextureResolution x="128" y="64"/></RenderedImage>)"));
    ASSERT_TRUE(rendered && rendered->backgroundColor && rendered->textureResolution);
    EXPECT_EQ(rendered->updatemode, "Manual");
    EXPECT_EQ(rendered->backgroundColor->g.value, 50);
    EXPECT_EQ(rendered->textureResolution->x.value, 128);
}

TEST_F(TemplateReadTest, ThreePieceSizesAreAttributesOfTheirOwnNames)
{
    auto vertical = As<VerticalResizeImageDef>(ReadWindow(
        R"(<VerticalResizeImage name="V"><Sizes middle="7"><Top x="1"/></Sizes></VerticalResizeImage>)"));
    ASSERT_TRUE(vertical);
    EXPECT_TRUE(vertical->sizes[1].isSet);
    EXPECT_EQ(vertical->sizes[1].value, 7);
    EXPECT_FALSE(vertical->sizes[0].isSet);
    EXPECT_FALSE(vertical->sizes[2].isSet);

    auto horizontal = As<HorizontalResizeImageDef>(ReadWindow(
        R"(<HorizontalResizeImage name="H" reverseFill="true"><Sizes top="3" bottom="4"/></HorizontalResizeImage>)"));
    ASSERT_TRUE(horizontal);
    EXPECT_TRUE(horizontal->reverseFill.value);
    for (const OptionalInt& size : horizontal->sizes)
        EXPECT_FALSE(size.isSet);

    auto file = ReadFile(R"(<Interface><Windows>
        <VerticalResizeImage name="BaseBar"><Sizes top="5" middle="1"/></VerticalResizeImage>
        <VerticalResizeImage name="OwnBar" inherits="BaseBar"><Sizes middle="9"/></VerticalResizeImage>
      </Windows></Interface>)");
    ASSERT_TRUE(file && file->windows && file->windows->windows.size() == 2);
    auto own = As<VerticalResizeImageDef>(file->windows->windows[1]);
    ASSERT_TRUE(MergeWindowDef(*own, *file->windows->windows[0]));
    EXPECT_EQ(own->sizes[0].value, 5);
    EXPECT_TRUE(own->sizes[0].isSet);
    EXPECT_EQ(own->sizes[1].value, 9);
}

TEST_F(TemplateReadTest, FullResizePiecesAndFrameOnlyText)
{
    auto full = As<FullResizeImageDef>(ReadWindow(R"(<FullResizeImage name="F" frameonly="TRUE">
        <Sizes><TopLeft x="4" y="4"/><BottomRight x="5" y="5"/></Sizes>
        <TexCoords><BottomRight x="1" y="1"/><BottomRight x="2" y="2"/></TexCoords>
        <TexSlices><TopLeft id="a"/><TopRight id="b"/><BottomLeft id="c"/><BottomRight id="d"/></TexSlices>
      </FullResizeImage>)"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->frameonly, "TRUE");
    ASSERT_TRUE(full->texCoords[8]);
    EXPECT_EQ(full->texCoords[8]->x.value, 2);
    EXPECT_EQ(full->sizes[2], nullptr);
    int slices = 0;
    for (const auto& slice : full->texSlices)
        slices += slice ? 1 : 0;
    EXPECT_EQ(slices, 4);
    EXPECT_EQ(full->texSlices[4], nullptr);
}
