// The log display built from its template over the UI host's text logs: the entry limit, filters
// and their colours, several logs, clearing, fading by the update's clock, scrolling that stays
// at the bottom unless the player scrolled up, the scrollbar, and the script functions.
#include "tests/ui/widgets/TextEntryTestSupport.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/TextLog.h"
#include "ui/widgets/Scrollbar.h"

#include <gtest/gtest.h>

namespace
{
using namespace TextEntryTest;
using CorvUi::TextLogDisplay;

class TextLogDisplayTest : public TextEntryFixture
{
protected:
    // A display of 200 x 100 at (0, 0) with the attributes given.
    TextLogDisplay& MakeDisplay(const std::string& attributes, const std::string& name = "Log",
                                const std::string& children = "")
    {
        LoadTemplates("<LogDisplay name=\"" + name + "\" font=\"Sans\" " + attributes + ">" +
                          BarsTest::Size(200, 100) + BarsTest::TopLeftAt(0, 0) + children + "</LogDisplay>",
                      name + ".xml");
        return Create<TextLogDisplay>(name);
    }
    std::vector<std::u16string> Texts(TextLogDisplay& display)
    {
        std::vector<std::u16string> out;
        for (const auto& entry : display.GetEntries())
            out.push_back(TextLogDisplay::EntryText(entry));
        return out;
    }
};

std::u16string Numbered(int i)
{
    std::u16string text = u"line ";
    for (char c : std::to_string(i))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

TEST_F(TextLogDisplayTest, KeepsTheLastMaxEntriesOfItsLog)
{
    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    TextLogDisplay& display = MakeDisplay(R"(maxentries="200")");
    ASSERT_TRUE(display.AddLog("Chat", false));
    for (int i = 1; i <= 250; ++i)
        log.AddEntry(1, Numbered(i));
    const auto texts = Texts(display);
    ASSERT_EQ(texts.size(), 200u);
    EXPECT_EQ(texts.front(), u"line 51");
    EXPECT_EQ(texts.back(), u"line 250");
    // Without the attribute a display keeps 200 too.
    TextLogDisplay& plain = MakeDisplay("", "Plain");
    ASSERT_TRUE(plain.AddLog("Chat", true));
    EXPECT_EQ(plain.GetEntries().size(), 200u);
    EXPECT_EQ(TextLogDisplay::EntryText(plain.GetEntries().front()), u"line 51");
}

TEST_F(TextLogDisplayTest, ExistingEntriesOnlyWhenAskedPrefixesAndMaxChars)
{
    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    log.SetFilterPrefix(2, u"[Guild]: ");
    log.AddEntry(1, u"old");
    TextLogDisplay& fresh = MakeDisplay(R"(maxchars="12")", "Fresh");
    TextLogDisplay& all = MakeDisplay("", "All");
    ASSERT_TRUE(fresh.AddLog("Chat", false));
    ASSERT_TRUE(all.AddLog("Chat", true));
    EXPECT_FALSE(all.AddLog("NoSuchLog", true));
    log.AddEntry(2, u"hello there");
    EXPECT_EQ(Texts(fresh), (std::vector<std::u16string>{u"[Guild]: hel"}));
    EXPECT_EQ(Texts(all), (std::vector<std::u16string>{u"old", u"[Guild]: hello there"}));
    // Clearing the log empties the display.
    log.Clear();
    EXPECT_TRUE(all.GetEntries().empty());
    log.AddEntry(1, u"after");
    EXPECT_EQ(Texts(all), (std::vector<std::u16string>{u"after"}));
}

TEST_F(TextLogDisplayTest, FiltersHideTheirLinesAndColourThem)
{
    CorvUi::TextLog& chat = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    CorvUi::TextLog& combat = ui->CreateTextLog("Combat", CorvUi::TextLog::kNoLimit);
    TextLogDisplay& display = MakeDisplay("", "Log", "<TextColor r=\"255\" g=\"255\" b=\"0\"/>");
    ASSERT_TRUE(display.AddLog("Chat", false));
    ASSERT_TRUE(display.AddLog("Combat", false));
    chat.AddEntry(1, u"say");
    combat.AddEntry(1, u"hit");
    chat.AddEntry(2, u"whisper");
    const float lineHeight = display.GetLineHeight();
    ASSERT_TRUE(Run(R"(
        LogDisplaySetFilterState('Log', 'Chat', 2, false)
        LogDisplaySetFilterColor('Log', 'Combat', 1, 255, 0, 0))"));
    const auto& entries = display.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(display.IsShown(entries[0]));
    EXPECT_TRUE(display.IsShown(entries[1]));
    EXPECT_FALSE(display.IsShown(entries[2]));
    // Only Chat's filter 2 is hidden: Combat's filter 2 is not.
    EXPECT_TRUE(display.GetFilterState("Combat", 2));
    EXPECT_EQ(display.GetEntryColor(entries[0]), (CorvUi::UiColor{1.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(display.GetEntryColor(entries[1]), (CorvUi::UiColor{1.0f, 0.0f, 0.0f, 1.0f}));
    // Hidden lines take no room: two lines fit the view, nothing to scroll.
    EXPECT_FLOAT_EQ(display.GetMaxScrollOffset(), std::max(0.0f, 2.0f * lineHeight - 100.0f));
    // Removing a log takes its lines away.
    ASSERT_TRUE(Run("LogDisplayRemoveLog('Log', 'Combat')"));
    EXPECT_EQ(Texts(display), (std::vector<std::u16string>{u"say", u"whisper"}));
}

TEST_F(TextLogDisplayTest, LinesFadeOverOneSecondAfterTheFadeTime)
{
    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    TextLogDisplay& display = MakeDisplay(R"(textFadeTime="5")");
    ASSERT_TRUE(display.AddLog("Chat", false));
    log.AddEntry(1, u"first");
    display.Update(0.0f);
    display.Update(4.0f);
    log.AddEntry(1, u"second");
    display.Update(1.5f); // first: 5.5 s, second: 1.5 s (it came at the last update)
    const auto& entries = display.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(display.GetEntryAlpha(entries[0]), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(display.GetEntryAlpha(entries[1]), 1.0f);
    display.Update(1.0f);
    EXPECT_FLOAT_EQ(display.GetEntryAlpha(entries[0]), 0.0f);
    // Without a fade time nothing fades.
    TextLogDisplay& steady = MakeDisplay("", "Steady");
    ASSERT_TRUE(steady.AddLog("Chat", true));
    steady.Update(100.0f);
    EXPECT_FLOAT_EQ(steady.GetEntryAlpha(steady.GetEntries().front()), 1.0f);
}

TEST_F(TextLogDisplayTest, TheViewFollowsNewLinesUnlessThePlayerScrolledUp)
{
    LoadTemplates("<Button name=\"ArrowT\">" + BarsTest::Size(10, 10) + "</Button>" +
                      "<VerticalResizeImage name=\"ThumbT\">" + BarsTest::Size(10, 12) +
                      "</VerticalResizeImage>" +
                      R"(<VerticalScrollbar name="BarT" up="ArrowT" down="ArrowT" thumb="ThumbT">)" +
                      BarsTest::Size(10, 40) + "</VerticalScrollbar>",
                  "bar.xml");
    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    TextLogDisplay& display = MakeDisplay(R"(scrollbar="BarT" scrollbarPosition="left")");
    CorvUi::Scrollbar* bar = display.GetScrollbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(display.AddLog("Chat", false));
    log.AddEntry(1, u"one");
    // Short content: the bar hides itself.
    EXPECT_FLOAT_EQ(display.GetMaxScrollOffset(), 0.0f);
    EXPECT_FALSE(bar->IsShowing());
    for (int i = 0; i < 20; ++i)
        log.AddEntry(1, Numbered(i));
    EXPECT_GT(display.GetMaxScrollOffset(), 0.0f);
    EXPECT_TRUE(bar->IsShowing());
    EXPECT_TRUE(display.IsScrolledToBottom());
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), display.GetMaxScrollOffset());
    // The bar sits on the left; the text starts right of it.
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(bar->GetScreenX(), 0.0f);
    EXPECT_FLOAT_EQ(display.GetTextArea().left, 10.0f);
    // The wheel scrolls up by lines; new lines no longer move the view.
    const float lineHeight = display.GetLineHeight();
    const float bottom = display.GetScrollOffset();
    EXPECT_TRUE(ui->MouseWheel(0, 2, 100.0f, 50.0f));
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), bottom - 2.0f * lineHeight);
    EXPECT_FALSE(display.IsScrolledToBottom());
    log.AddEntry(1, u"late");
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), bottom - 2.0f * lineHeight);
    EXPECT_FALSE(display.IsScrolledToBottom());
    // The scrollbar moved by the player scrolls the display at the next update.
    bar->StepLines(1.0f);
    ui->Update(0.0f);
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), bottom - lineHeight);
    ASSERT_TRUE(Run("LogDisplayScrollToBottom('Log') AtBottom = LogDisplayIsScrolledToBottom('Log')"));
    EXPECT_EQ(Global("AtBottom"), "true");
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), display.GetMaxScrollOffset());
    log.AddEntry(1, u"later");
    EXPECT_FLOAT_EQ(display.GetScrollOffset(), display.GetMaxScrollOffset());
}

TEST_F(TextLogDisplayTest, LongLinesWrapToTheDisplayWidth)
{
    CorvUi::TextLog& log = ui->CreateTextLog("Chat", CorvUi::TextLog::kNoLimit);
    TextLogDisplay& display = MakeDisplay("");
    ASSERT_TRUE(display.AddLog("Chat", false));
    log.AddEntry(1, u"the quick brown fox jumps over the lazy dog and keeps running far away");
    const auto& entries = display.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    const auto& lines = entries[0].block->GetLines();
    EXPECT_GT(lines.size(), 1u);
    for (const auto& line : lines)
        EXPECT_LE(line.width, 200.0f);
}

TEST_F(TextLogDisplayTest, ScriptErrors)
{
    MakeDisplay("");
    ASSERT_TRUE(Run("LogDisplayAddLog('Log', 'Missing', true)"));
    EXPECT_TRUE(LogContains("Error in function call 'LogDisplayAddLog': TextLog Missing does not exist"));
    ASSERT_TRUE(Run("LogDisplayScrollToBottom('Root')"));
    EXPECT_TRUE(
        LogContains("Error in function call 'LogDisplayScrollToBottom': Window Root is not a LogDisplay"));
}
} // namespace
