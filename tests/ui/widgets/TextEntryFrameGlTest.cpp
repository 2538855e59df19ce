// Two edit boxes and a log display drawn by the interface's render operation on the OpenGL device
// (Mesa llvmpipe) and compared with their reference: a selection, a caret with an open
// composition, and a log of two colours. Where the selection, the caret, the underline and the
// colours land is checked from the frame itself too.
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/widgets/TextEntryTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "ui/core/TextLog.h"
#include "ui/definitions/ResourceFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace TextEntryTest;
using uidraw::Rgb;

constexpr uint32_t kEntryFrameWidth = 192;
constexpr uint32_t kEntryFrameHeight = 128;

bool Near(uint32_t rgb, uint32_t expected, int tolerance)
{
    for (int shift : {16, 8, 0})
    {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

class TextEntryFrameGlTest : public WidgetFrameFixture<TextEntryFixture>
{
protected:
    void SetUp() override
    {
        StartFrames(kEntryFrameWidth, kEntryFrameHeight);
        if (HasFatalFailure())
            return;
        AddSolids(resources->GetFactory(), std::vector<std::pair<const char*, uint32_t>>{
                                               {"Field", 0xFF202850u}, {"Panel", 0xFF303030u}});
    }

    // Pixels of a rectangle whose colour is near the given one.
    static int Count(const qm::test::Image& frame, int x0, int y0, int x1, int y1, uint32_t rgb,
                     int tolerance)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
                count += Near(Rgb(frame, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), rgb, tolerance)
                             ? 1
                             : 0;
        }
        return count;
    }
};

TEST_F(TextEntryFrameGlTest, ASelectionACaretWithACompositionAndATwoColourLog)
{
    const std::string field =
        R"( font="Sans" background="Field"><TexCoords><Background x="0" y="0"/></TexCoords>
        <TextOffset x="4" y="2"/><TextColor r="255" g="255" b="255"/>)";
    LoadTemplates(
        "<EditBox name=\"Selected\"" + field + BarsTest::Size(176, 20) + BarsTest::TopLeftAt(8, 6) +
        "</EditBox><EditBox name=\"Typing\"" + field + BarsTest::Size(176, 20) + BarsTest::TopLeftAt(8, 32) +
        "</EditBox>" +
        R"(<LogDisplay name="Chat" font="Sans" background="Panel"><TexCoords><Background x="0" y="0"/>
                     </TexCoords><TextOffset x="4" y="2"/><TextColor r="255" g="255" b="255"/>)" +
        BarsTest::Size(176, 62) + BarsTest::TopLeftAt(8, 60) + "</LogDisplay>");
    auto& selected = Create<CorvUi::TextEditBox>("Selected");
    auto& typing = Create<CorvUi::TextEditBox>("Typing");
    auto& chat = Create<CorvUi::TextLogDisplay>("Chat");
    selected.SetText(u"Hello world");
    selected.SetSelection(6, 11);
    ui->AssignFocus(typing, true);
    typing.SetText(u"Caret ");
    typing.SetComposition(u"a\u00f1o", 2);

    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    ASSERT_TRUE(chat.AddLog("Chat", false));
    ASSERT_TRUE(Run("LogDisplaySetFilterColor('Chat', 'Chat', 2, 255, 160, 0)"));
    log.AddEntry(1, u"Ada: well met");
    log.AddEntry(2, u"Guild: to the keep");
    log.AddEntry(1, u"Bo: on my way");
    ui->Update(0.0f);

    const qm::test::Image frame = Frame();
    // The selection band over "world", none over "Hello".
    const uint32_t band = 0x3355B1u;
    const auto& chars = selected.GetTextBlock().GetChars();
    const int worldLeft = 12 + static_cast<int>(chars[6].x);
    const int worldRight = 12 + static_cast<int>(chars[10].x + chars[10].advance);
    EXPECT_GT(Count(frame, worldLeft + 1, 8, worldRight - 1, 24, band, 12), 40);
    EXPECT_EQ(Count(frame, 12, 8, worldLeft - 2, 24, band, 12), 0);
    // No caret in the box without the focus: nothing white right of the text.
    EXPECT_EQ(Count(frame, worldRight + 2, 8, 180, 24, 0xFFFFFFu, 40), 0);
    // The composition at the typing box's caret: a dark band with its white underline below the
    // characters, and its own caret.
    uint32_t caretLine = 0;
    float caretX = 0.0f;
    typing.GetTextBlock().CaretPosition(typing.GetCaret(), caretLine, caretX);
    const int compositionLeft = 12 + static_cast<int>(caretX);
    const int underline = 34 + static_cast<int>(typing.GetTextBlock().GetAscender()) + 2;
    EXPECT_GT(Count(frame, compositionLeft, underline, compositionLeft + 20, underline + 1, 0xFFFFFFu, 40),
              15);
    EXPECT_GT(Count(frame, compositionLeft, 34, compositionLeft + 20, 50, 0x040608u, 10), 20);
    // The log: white and orange lines on the panel, orange only on the second line.
    const int lineHeight = static_cast<int>(chat.GetLineHeight());
    const int firstTop = 62 + 58 - 3 * lineHeight;
    EXPECT_GT(Count(frame, 12, firstTop, 180, firstTop + lineHeight, 0xFFFFFFu, 30), 10);
    EXPECT_GT(Count(frame, 12, firstTop + lineHeight, 180, firstTop + 2 * lineHeight, 0xFFA000u, 30), 10);
    EXPECT_EQ(Count(frame, 12, firstTop + 2 * lineHeight, 180, firstTop + 3 * lineHeight, 0xFFA000u, 30), 0);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "text_entry", frame));
}
} // namespace
