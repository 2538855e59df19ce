// The edit box built from its template and driven through the UI host's keyboard and mouse entry
// points: typing, caret keys over surrogate pairs, the length limit, the input filters, the
// selection and the clipboard, the history, "vert" wrapping and scrolling, the input method's
// composition and the script functions.
#include "tests/ui/widgets/TextEntryTestSupport.h"

#include "platform/input/TextInput.h"
#include "ui/core/CorvelInterface.h"
#include "ui/widgets/InputMethod.h"
#include "ui/widgets/Scrollbar.h"

#include <gtest/gtest.h>

namespace
{
using namespace TextEntryTest;
using CorvUi::TextEditBox;

constexpr uint32_t kShift = CorvUi::kInputShift;
constexpr uint32_t kCtrl = CorvUi::kInputCtrl;

// U+1F600 as its two units.
const std::u16string kPair = u"\U0001F600";

class TextEditBoxTest : public TextEntryFixture
{
};

TEST_F(TextEditBoxTest, TheDefinitionSetsTheBox)
{
    TextEditBox& box =
        MakeBox(R"(maxchars="12" password="true" input="numbers" history="3" scrolling="vert")");
    EXPECT_EQ(box.GetTypeId(), CorvUi::WindowType::kTextEditBox);
    EXPECT_EQ(box.GetMaxChars(), 12);
    EXPECT_TRUE(box.IsPassword());
    EXPECT_EQ(box.GetInputFilter(), TextEditBox::InputFilter::kNumbers);
    EXPECT_EQ(box.GetHistoryLimit(), 3);
    EXPECT_TRUE(box.IsVertical());
    TextEditBox& plain = MakeBox("", "Plain");
    EXPECT_EQ(plain.GetMaxChars(), 255);
    EXPECT_FALSE(plain.IsPassword());
    EXPECT_EQ(plain.GetInputFilter(), TextEditBox::InputFilter::kAny);
    EXPECT_FALSE(plain.IsVertical());
}

// One row of the key table: the box's attributes and starting text and caret, the keys, and the
// text and caret after them.
struct KeyCase
{
    const char* name;
    const char* attributes;
    std::u16string start;
    size_t caret;
    std::vector<std::pair<uint32_t, int32_t>> keys; // key, kind
    std::u16string text;
    size_t caretAfter;
};

TEST_F(TextEditBoxTest, KeyTable)
{
    const uint32_t left = TextEditBox::kKeyLeft;
    const uint32_t right = TextEditBox::kKeyRight;
    const uint32_t del = TextEditBox::kKeyDelete;
    const uint32_t bs = TextEditBox::kKeyBackspace;
    const std::vector<KeyCase> cases = {
        {"insert in the middle", "", u"ac", 1, {{'b', 0}}, u"abc", 2},
        {"backspace at the start", "", u"abc", 0, {{bs, 0}}, u"abc", 0},
        {"delete at the end", "", u"abc", 3, {{del, 1}}, u"abc", 3},
        {"backspace in the middle", "", u"abc", 2, {{bs, 0}}, u"ac", 1},
        {"delete in the middle", "", u"abc", 1, {{del, 1}}, u"ac", 1},
        {"left over a pair", "", u"a" + kPair + u"b", 3, {{left, 1}}, u"a" + kPair + u"b", 1},
        {"right over a pair", "", u"a" + kPair + u"b", 1, {{right, 1}}, u"a" + kPair + u"b", 3},
        {"backspace removes a pair", "", u"a" + kPair, 3, {{bs, 0}}, u"a", 1},
        {"delete removes a pair", "", kPair + u"b", 0, {{del, 1}}, u"b", 0},
        {"typed pair", "", u"", 0, {{0xD83D, 0}, {0xDE00, 0}}, kPair, 2},
        {"lone low half dropped", "", u"", 0, {{0xDE00, 0}, {'x', 0}}, u"x", 1},
        {"maxchars reached", R"(maxchars="3")", u"abc", 3, {{'d', 0}}, u"abc", 3},
        {"pair does not fit one unit", R"(maxchars="3")", u"ab", 2, {{0xD83D, 0}, {0xDE00, 0}}, u"ab", 2},
        {"numbers", R"(input="numbers")", u"", 0, {{'1', 0}, {'a', 0}, {' ', 0}, {'2', 0}}, u"12", 2},
        {"nospaces", R"(input="nospaces")", u"", 0, {{'a', 0}, {' ', 0}, {0x3000, 0}, {'-', 0}}, u"a-", 2},
        {"text",
         R"(input="text")",
         u"",
         0,
         {{'a', 0}, {'1', 0}, {' ', 0}, {'!', 0}, {0x00E9, 0}},
         u"a \u00e9",
         3},
        {"home and end",
         "",
         u"abc",
         1,
         {{TextEditBox::kKeyHome, 1}, {'x', 0}, {TextEditBox::kKeyEnd, 1}, {'y', 0}},
         u"xabcy",
         5},
        {"control characters ignored", "", u"", 0, {{2, 0}, {0x7F, 0}, {'a', 0}}, u"a", 1},
    };
    int index = 0;
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextEditBox& box = MakeBox(c.attributes, "Box" + std::to_string(index++));
        box.SetText(c.start);
        box.SetSelection(c.caret, c.caret);
        ui->AssignFocus(box, true);
        for (const auto& [key, kind] : c.keys)
            ui->KeyDown(key, 0, kind);
        EXPECT_EQ(box.GetText(), c.text);
        EXPECT_EQ(box.GetCaret(), c.caretAfter);
        EXPECT_FALSE(box.HasSelection());
    }
}

TEST_F(TextEditBoxTest, EveryChangeRaisesOnTextChangedWithTheText)
{
    TextEditBox& box = MakeBox("");
    ui->AssignFocus(box, true);
    Type(u"hi");
    Key(TextEditBox::kKeyBackspace);
    Key(TextEditBox::kKeyBackspace);
    Key(TextEditBox::kKeyBackspace); // nothing left: no change
    Nav(TextEditBox::kKeyLeft);      // caret moves change no text
    EXPECT_EQ(Changes(), (std::vector<std::string>{"h", "hi", "h", ""}));
}

TEST_F(TextEditBoxTest, EnterEscapeAndTabRaiseTheirEvents)
{
    TextEditBox& box = MakeBox("");
    MakeBox("", "Second");
    ui->AssignFocus(box, true);
    Type(u"x");
    Key(CorvUi::kKeyEnter);
    Key(CorvUi::kKeyEscape);
    Key(CorvUi::kKeyTab);
    EXPECT_EQ(Number("Enters"), 1);
    EXPECT_EQ(Number("Escapes"), 1);
    EXPECT_EQ(Number("Tabs"), 1);
    EXPECT_EQ(box.GetText(), u"x") << "Enter changes no text";
    EXPECT_EQ(CountDispatched(CorvUi::kEventEnterKeyProcessed), 1u);
}

TEST_F(TextEditBoxTest, ShiftWithArrowsSelectsAndTypingReplacesTheSelection)
{
    TextEditBox& box = MakeBox("");
    ui->AssignFocus(box, true);
    Type(u"hello");
    Nav(TextEditBox::kKeyLeft, kShift);
    Nav(TextEditBox::kKeyLeft, kShift);
    EXPECT_EQ(box.GetSelectedText(), u"lo");
    Nav(TextEditBox::kKeyHome, kShift);
    EXPECT_EQ(box.GetSelectedText(), u"hello");
    Nav(TextEditBox::kKeyRight, kShift);
    EXPECT_EQ(box.GetSelectedText(), u"ello");
    Type(u"J");
    EXPECT_EQ(box.GetText(), u"hJ");
    // A plain arrow ends a selection at its side.
    Nav(TextEditBox::kKeyHome, kShift);
    Nav(TextEditBox::kKeyRight);
    EXPECT_FALSE(box.HasSelection());
    EXPECT_EQ(box.GetCaret(), 2u);
}

TEST_F(TextEditBoxTest, CopyCutAndPasteGoThroughTheClipboard)
{
    TextEditBox& box = MakeBox("");
    ui->AssignFocus(box, true);
    Type(u"abc");
    Type(kPair);
    Key(TextEditBox::kKeySelectAll);
    EXPECT_EQ(box.GetSelectedText(), u"abc" + kPair);
    Key(TextEditBox::kKeyCopy);
    EXPECT_EQ(clipboard.text, "abc\xF0\x9F\x98\x80");
    Nav(TextEditBox::kKeyEnd);
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(box.GetText(), u"abc" + kPair + u"abc" + kPair);
    // Ctrl with the plain letter does the same as its control character.
    Nav(TextEditBox::kKeyHome);
    Nav(TextEditBox::kKeyRight, kShift);
    Key('x', kCtrl);
    EXPECT_EQ(clipboard.text, "a");
    EXPECT_EQ(box.GetText(), u"bc" + kPair + u"abc" + kPair);
    // Pasting more than fits keeps what fits, never half a pair.
    TextEditBox& small = MakeBox(R"(maxchars="4")", "Small");
    ui->AssignFocus(small, true);
    clipboard.text = "xyz\xF0\x9F\x98\x80tail";
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(small.GetText(), u"xyz");
    // A line break from the clipboard does not enter a one-line box.
    small.SetText(u"");
    clipboard.text = "a\r\nb";
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(small.GetText(), u"ab");
}

TEST_F(TextEditBoxTest, ThePasteIsCutToTheClipboardLimitAndFiltered)
{
    TextEditBox& box = MakeBox(R"(maxchars="2000" input="numbers")");
    ui->AssignFocus(box, true);
    clipboard.has = true;
    clipboard.text = std::string(1500, '7') + "x";
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(box.GetText().size(), TextEditBox::kClipboardUnits);
    box.SetText(u"");
    clipboard.text = "1a2 3";
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(box.GetText(), u"123");
}

TEST_F(TextEditBoxTest, APasswordBoxShowsStarsAndNeverCopiesOrCuts)
{
    TextEditBox& box = MakeBox(R"(password="true")");
    ui->AssignFocus(box, true);
    Type(u"se");
    Type(kPair);
    clipboard.has = true;
    clipboard.text = "before";
    Key(TextEditBox::kKeySelectAll);
    Key(TextEditBox::kKeyCopy);
    Key(TextEditBox::kKeyCut);
    EXPECT_EQ(clipboard.text, "before");
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_EQ(box.GetText(), u"se" + kPair);
    // Each character, a pair included, is one star.
    const auto& chars = box.GetTextBlock().GetChars();
    ASSERT_EQ(chars.size(), 3u);
    for (const auto& c : chars)
        EXPECT_EQ(c.code, U'*');
    // Pasting still works.
    Nav(TextEditBox::kKeyEnd);
    Key(TextEditBox::kKeyPaste);
    EXPECT_EQ(box.GetText(), u"se" + kPair + u"before");
}

TEST_F(TextEditBoxTest, HistoryTable)
{
    TextEditBox& box = MakeBox(R"(history="3")");
    ui->AssignFocus(box, true);
    for (const char16_t* entry : {u"one", u"two", u"three", u"four"})
    {
        box.SetText(entry);
        Key(CorvUi::kKeyEnter);
    }
    box.SetText(u"");
    Key(CorvUi::kKeyEnter); // an empty text is not kept
    ASSERT_EQ(box.GetHistory().size(), 3u);
    EXPECT_EQ(box.GetHistory().front(), u"two");

    struct Step
    {
        uint32_t key;
        std::u16string text;
    };
    const Step steps[] = {
        {TextEditBox::kKeyUp, u"four"},  {TextEditBox::kKeyUp, u"three"}, {TextEditBox::kKeyDown, u"four"},
        {TextEditBox::kKeyDown, u""},    {TextEditBox::kKeyDown, u""},    {TextEditBox::kKeyUp, u"four"},
        {TextEditBox::kKeyUp, u"three"}, {TextEditBox::kKeyUp, u"two"},   {TextEditBox::kKeyUp, u"two"},
    };
    for (const Step& step : steps)
    {
        Nav(step.key);
        EXPECT_EQ(box.GetText(), step.text);
        EXPECT_EQ(box.GetCaret(), box.GetText().size());
    }
    // Down while not stepping through the history keeps what is being written.
    Nav(TextEditBox::kKeyDown);
    Nav(TextEditBox::kKeyDown);
    Nav(TextEditBox::kKeyDown);
    Type(u"draft");
    Nav(TextEditBox::kKeyDown);
    EXPECT_EQ(box.GetText(), u"draft");
    ASSERT_TRUE(Run("H = TextEditBoxGetHistory('Box')"));
    EXPECT_EQ(Number("#H"), 3);
    EXPECT_EQ(Global("H[3]"), "four");
}

TEST_F(TextEditBoxTest, AVertBoxWrapsScrollsToTheCaretAndTakesShiftEnterAsALineBreak)
{
    LoadTemplates("<Button name=\"ArrowT\">" + BarsTest::Size(10, 10) + "</Button>" +
                      "<VerticalResizeImage name=\"ThumbT\">" + BarsTest::Size(10, 12) +
                      "</VerticalResizeImage>" +
                      R"(<VerticalScrollbar name="BarT" up="ArrowT" down="ArrowT" thumb="ThumbT">)" +
                      BarsTest::Size(10, 40) + "</VerticalScrollbar>",
                  "bar.xml");
    LoadTemplates(R"(<EditBox name="Notes" font="Sans" scrolling="vert" scrollbar="BarT" maxchars="1000">)" +
                      BarsTest::Size(120, 40) + BarsTest::TopLeftAt(0, 0) + RecordingHandlers() +
                      "</EditBox>",
                  "notes.xml");
    auto& box = Create<TextEditBox>("Notes");
    ASSERT_NE(box.GetScrollbar(), nullptr);
    ui->AssignFocus(box, true);
    Type(u"alpha beta gamma delta epsilon zeta eta theta");
    const auto& lines = box.GetTextBlock().GetLines();
    ASSERT_GT(lines.size(), 2u);
    // Every line fits the 110 units left of the bar, and breaks come after blanks.
    for (const auto& line : lines)
        EXPECT_LE(line.width, 110.0f);
    EXPECT_EQ(box.GetText()[lines[1].start - 1], u' ');
    // The caret at the end is on the last line, which the view scrolled to.
    const float lineHeight = box.GetTextBlock().GetLineHeight();
    EXPECT_FLOAT_EQ(box.GetScrollOffset(), box.GetMaxScrollOffset());
    EXPECT_GT(box.GetScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetScrollbar()->GetPosition(), box.GetScrollOffset());
    // Up to the first line scrolls back to the top.
    for (size_t i = 0; i < lines.size(); ++i)
        Nav(TextEditBox::kKeyUp);
    EXPECT_EQ(box.GetScrollOffset(), 0.0f);
    EXPECT_LT(box.GetCaret(), lines[1].start);
    // The wheel scrolls by lines.
    EXPECT_TRUE(box.ScrollByWheel(-1));
    EXPECT_FLOAT_EQ(box.GetScrollOffset(), std::min(lineHeight, box.GetMaxScrollOffset()));
    // Shift+Enter breaks the line and raises nothing; Enter raises OnKeyEnter.
    Nav(TextEditBox::kKeyEnd);
    const size_t before = box.GetText().size();
    Key(CorvUi::kKeyEnter, kShift);
    EXPECT_EQ(box.GetText().size(), before + 1);
    EXPECT_EQ(Number("Enters"), 0);
    Key(CorvUi::kKeyEnter);
    EXPECT_EQ(Number("Enters"), 1);
}

TEST_F(TextEditBoxTest, APressPlacesTheCaretAndADragSelects)
{
    TextEditBox& box = MakeBox("");
    box.SetText(u"abcdef");
    const auto& chars = box.GetTextBlock().GetChars();
    const CorvUi::UiRect area = box.GetTextArea();
    const float y = area.top + 5.0f;
    // A press just right of the second character's middle puts the caret after it.
    const float xAfterB = area.left + chars[1].x + chars[1].advance * 0.75f;
    ui->LButtonDown(0, xAfterB, y);
    EXPECT_TRUE(box.HasFocus());
    EXPECT_EQ(box.GetCaret(), 2u);
    const float xAfterE = area.left + chars[4].x + chars[4].advance * 0.75f;
    ui->MouseMove(xAfterE, y);
    ui->LButtonUp(0, xAfterE, y);
    EXPECT_EQ(box.GetSelectedText(), u"cde");
    EXPECT_EQ(box.GetScreenX(), 10.0f) << "dragging the text moves no window";
}

TEST_F(TextEditBoxTest, FocusTogglesTextInputAndDispatchesTheKeyboardEventsOnce)
{
    TextEditBox& box = MakeBox("");
    plat::StopTextInput();
    ASSERT_FALSE(plat::IsTextInputActive());
    ui->AssignFocus(box, true);
    EXPECT_TRUE(plat::IsTextInputActive());
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardTaken), 1u);
    ui->AssignFocus(box, false);
    EXPECT_FALSE(plat::IsTextInputActive());
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardReleased), 1u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardTaken), 1u);
}

TEST_F(TextEditBoxTest, ACompositionIsShownApartFromTheTextAndItsCommitLandsOnceInOrder)
{
    TextEditBox& box = MakeBox("");
    ui->AssignFocus(box, true);
    Type(u"ab");
    Nav(TextEditBox::kKeyLeft);
    box.SetComposition(u"\u306b\u307b", 1);
    EXPECT_TRUE(box.IsComposing());
    EXPECT_EQ(box.GetText(), u"ab");
    // Navigation keys and Backspace belong to the input method while it composes.
    Nav(TextEditBox::kKeyLeft);
    Key(TextEditBox::kKeyBackspace);
    EXPECT_EQ(box.GetCaret(), 1u);
    EXPECT_EQ(box.GetText(), u"ab");
    // The committed characters arrive as typed ones; the composition closes.
    Type(u"\u65e5");
    Type(u"\U00020B9F");
    EXPECT_FALSE(box.IsComposing());
    EXPECT_EQ(box.GetText(), u"a\u65e5\U00020B9Fb");
    EXPECT_EQ(Changes().size(), 4u) << "each committed character once";
    // Escape closes an open composition only.
    box.SetComposition(u"x", 1);
    Key(CorvUi::kKeyEscape);
    EXPECT_FALSE(box.IsComposing());
    EXPECT_EQ(Number("Escapes"), 0);
    // Losing the focus drops it too.
    box.SetComposition(u"y", 1);
    ui->AssignFocus(box, false);
    EXPECT_FALSE(box.IsComposing());
}

TEST_F(TextEditBoxTest, TheMainWindowsInputMethodHookGivesTheCompositionToTheFocusedBox)
{
    TextEditBox& box = MakeBox("");
    LResult result = 7;
    uint8_t handled = 0;
    plat::SetTextComposition("k\xC3\xA4", 1);
    // No focused box: the composition goes nowhere, the message is still the hook's.
    CorvUi::InputMethodWindowHook(1, plat::WM_IME_COMPOSITION, 1, 0, &result, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(box.IsComposing());
    ui->AssignFocus(box, true);
    CorvUi::InputMethodWindowHook(1, plat::WM_IME_COMPOSITION, 1, 0, &result, &handled);
    EXPECT_EQ(box.GetComposition(), u"k\u00e4");
    // Other messages pass.
    CorvUi::InputMethodWindowHook(1, 0x0102, 'x', 0, &result, &handled);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(box.GetText(), u"");
}

TEST_F(TextEditBoxTest, ScriptFunctions)
{
    TextEditBox& box = MakeBox(R"(maxchars="5")");
    ASSERT_TRUE(Run(R"(
        TextEditBoxSetText('Box', towstring('abcdefgh'))
        T1 = TextEditBoxGetText('Box')
        TextEditBoxSetMaxChars('Box', 8)
        TextEditBoxInsertText('Box', towstring('XYZW'))
        T2 = TextEditBoxGetText('Box')
        TextEditBoxSelectAll('Box')
        TextEditBoxInsertText('Box', towstring('q'))
        T3 = TextEditBoxGetText('Box')
        TextEditBoxSetTextColor('Box', 255, 0, 510))"));
    EXPECT_EQ(Global("T1"), "abcde");
    EXPECT_EQ(Global("T2"), "abcdeXYZ");
    EXPECT_EQ(Global("T3"), "q");
    EXPECT_EQ(box.GetTextColor(), (CorvUi::UiColor{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"abcde", "abcdeXYZ", "q"}));
    // Shrinking the limit cuts the text.
    ASSERT_TRUE(Run("TextEditBoxSetMaxChars('Box', 0)"));
    EXPECT_EQ(box.GetText(), u"");
    // Errors of rules 11.4 and 11.5.
    ASSERT_TRUE(Run("TextEditBoxSetText('Nowhere', towstring('x'))"));
    EXPECT_TRUE(LogContains("Error in function call 'TextEditBoxSetText': Window Nowhere does not exist"));
    ASSERT_TRUE(Run("TextEditBoxGetText('Root')"));
    EXPECT_TRUE(LogContains("Error in function call 'TextEditBoxGetText': Window Root is not a TextEditBox"));
}
} // namespace
