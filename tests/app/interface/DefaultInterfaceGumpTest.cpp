// The default interface's generic gumps: the shard's gump step opens a dialog of every common
// kind; the player ticks, chooses, types, turns the page and presses the reply button, and the
// shard gets the one reply with that button, the switches and the text. The server's close sends
// nothing; the in-place gump keeps one window and goes with a right click. A long HTML text
// scrolls with its bar.
#include "DefaultInterfaceFixture.h"

#include "game_ui/gumps/GGumpItem.h"
#include "game_ui/gumps/GenericGump.h"
#include "tools/shardlib/GumpMessageBuilders.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/TextEditBox.h"

namespace defaultui
{
namespace
{
using namespace scripted_gumps;

// The client's gump replies (0xB1) in the order the shard got them.
std::vector<std::vector<uint8_t>> GumpReplies(const TestShard& shard)
{
    std::vector<std::vector<uint8_t>> replies;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == 0xB1)
            replies.push_back(record.bytes);
    }
    return replies;
}

const qm_gumps::GenericGump* Dialog()
{
    return qm_gumps::FindGenericGumpByGumpId(kGenericGump);
}

// The window of the dialog's item at a path of indexes (top level, then children).
std::string ItemWindow(std::initializer_list<size_t> path)
{
    const qm_gumps::GenericGump* gump = Dialog();
    if (gump == nullptr)
        return {};
    const std::vector<std::unique_ptr<qm_gumps::GGumpItem>>* items = &gump->GetItems();
    const qm_gumps::GGumpItem* item = nullptr;
    for (const size_t index : path)
    {
        if (index >= items->size())
            return {};
        item = (*items)[index].get();
        items = &item->GetChildren();
    }
    return item != nullptr ? item->GetWindowName() : std::string();
}

bool Pressed(const std::string& name)
{
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const auto* button = dynamic_cast<const CorvUi::Button*>(ui != nullptr ? ui->FindWindow(name) : nullptr);
    return button != nullptr && button->IsPressed();
}

// The in-place gump's text, after its background.
std::u16string InPlaceText()
{
    const qm_gumps::GenericGump* gump = qm_gumps::FindGenericGumpByGumpId(kInPlaceGump);
    if (gump == nullptr || gump->GetItems().size() < 2)
        return {};
    const auto* label = dynamic_cast<const CorvUi::Label*>(gump->GetItems()[1]->GetWindow());
    return label != nullptr ? label->GetText() : std::u16string();
}

std::u16string EntryText(const std::string& name)
{
    const auto* box =
        dynamic_cast<const CorvUi::TextEditBox*>(CorvUi::CorvelInterface::Get()->FindWindow(name));
    return box != nullptr ? box->GetText() : std::u16string(u"<no edit box>");
}

size_t OpenOfId(uint32_t gumpId)
{
    size_t count = 0;
    for (const auto& gump : qm_gumps::GetOpenGenericGumps())
        count += gump->GetGumpId() == gumpId ? 1 : 0;
    return count;
}

TEST_F(DefaultInterfaceTest, AGenericGumpFromTheShardIsAnsweredWithItsButtonSwitchesAndText)
{
    config.gumpStep = true;
    StartShard();
    std::string gumpWindow;
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect shown;
    size_t inPlaceWindows = 0;
    size_t repliesBefore = 0;
    CorvUi::UiRect inPlaceShown;
    CorvUi::UiRect statusShown;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the dialog shown, the in-place gump updated and the vendor search closed",
         [&]
         {
             return Dialog() != nullptr && Showing(Dialog()->GetWindowName()) && InPlaceText() == u"two" &&
                    qm_gumps::FindGenericGumpByGumpId(kVendorSearchGump) == nullptr;
         },
         [&]
         {
             gumpWindow = Dialog()->GetWindowName();
             inPlaceWindows = OpenOfId(kInPlaceGump);
             repliesBefore = GumpReplies(*shard).size();
             inPlaceShown =
                 Find(qm_gumps::FindGenericGumpByGumpId(kInPlaceGump)->GetWindowName())->GetScreenRect();
             statusShown = Find("StatusWindow")->GetScreenRect();
             Click(ItemWindow({3}));
         }});
    steps.push_back({"the box ticked", [&] { return Pressed(ItemWindow({3})); },
                     [&] {
                         Click(ItemWindow({4, 1}));
                     }});
    steps.push_back({"the second radio chosen",
                     [&] {
                         return Pressed(ItemWindow({4, 1})) && !Pressed(ItemWindow({4, 0}));
                     },
                     [&] { Click(ItemWindow({5})); }});
    steps.push_back({"the text entry", [] { return true; }, [] { Type("Orin"); }});
    // Drawn with the typed name: the text on its field and the buttons' pictures.
    steps.push_back({"the name typed", [&] { return EntryText(ItemWindow({5})) == u"Orin"; },
                     [&]
                     {
                         read = ReadFrame(frame);
                         // Inside the window's edges, which round onto the world behind it.
                         shown = Find(gumpWindow)->GetScreenRect();
                         shown.left += 4.0f;
                         shown.top += 4.0f;
                         shown.right -= 4.0f;
                         shown.bottom -= 4.0f;
                         Click(ItemWindow({6}));
                     }});
    steps.push_back({"page two", [&] { return Dialog()->GetCurrentPage() == 2 && Showing(ItemWindow({8})); },
                     [&] { Click(ItemWindow({7})); }});
    steps.push_back({"the reply at the shard and the dialog gone",
                     [&] { return Dialog() == nullptr && GumpReplies(*shard).size() > repliesBefore; },
                     []
                     {
                         Click(
                             qm_gumps::FindGenericGumpByGumpId(kInPlaceGump)->GetItems()[1]->GetWindowName(),
                             SDL_BUTTON_RIGHT);
                     }});
    steps.push_back({"the in-place gump gone by a right click",
                     [&]
                     {
                         return qm_gumps::FindGenericGumpByGumpId(kInPlaceGump) == nullptr &&
                                GumpReplies(*shard).size() > repliesBefore + 1;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;

    EXPECT_EQ(inPlaceWindows, 1u) << "the second 9232 updated the first";
    EXPECT_TRUE(inPlaceShown.right <= statusShown.left || inPlaceShown.left >= statusShown.right ||
                inPlaceShown.bottom <= statusShown.top || inPlaceShown.top >= statusShown.bottom)
        << "the in-place gump keeps clear of the status bar";
    EXPECT_EQ(repliesBefore, 0u) << "the server's close of the vendor search sent nothing";
    const std::vector<uint8_t> expected = {0xB1, 0x00,          0x2B,                      // id, length 43
                                           0x40, 0x00,          0x01, 0x01,                // serial
                                           0x00, 0x00,          0x13, 0x88,                // gump 5000
                                           0x00, 0x00,          0x00, kGenericReplyButton, // button
                                           0x00, 0x00,          0x00, 0x02,                // two switches
                                           0x00, 0x00,          0x00, 101,
                                           0x00, 0x00,          0x00, 202,  //
                                           0x00, 0x00,          0x00, 0x01, // one entry
                                           0x00, kGenericEntry, 0x00, 0x04, // id 7, 4 units
                                           0x00, 'O',           0x00, 'r',
                                           0x00, 'i',           0x00, 'n'};
    const auto replies = GumpReplies(*shard);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], expected);
    // The right click closes the in-place gump with button 0, no switches and no text.
    EXPECT_EQ(replies[1],
              (std::vector<uint8_t>{0xB1, 0x00, 0x17, 0x40, 0x00, 0x01, 0x01, 0x00, 0x00, 0x24, 0x10, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(read);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "generic_gump",
                                        CropTo(frame, shown)));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
TEST_F(DefaultInterfaceTest, ALongHtmlTextInAGumpScrollsWithItsBarsArrowAndTheWheel)
{
    StartShard();
    constexpr uint32_t kNoticeGump = 5100;
    std::u16string notice;
    for (int line = 1; line <= 40; ++line)
        notice += u"Notice line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u"<br>";
    std::string text;
    const auto scroll = [&] { return CorvUi::AsScrollWindow(Find(text)); };
    float lineOne = 0.0f;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the world", [] { return true; },
                     [&]
                     {
                         // A gump as the server sends it: a scrolled HTML text of forty lines.
                         const std::string layout = "{page 0}{resizepic 0 0 9200 260 160}"
                                                    "{htmlgump 20 20 220 120 0 0 1}";
                         qm_gumps::GenericGump* gump = qm_gumps::GenericGump::Open(
                             300, 150, std::vector<uint8_t>(layout.begin(), layout.end()), {notice}, 1,
                             kGenericSerial, kNoticeGump);
                         text = gump->GetItems()[1]->GetWindowName();
                     }});
    steps.push_back({"the text with its bar",
                     [&]
                     {
                         return Showing(text) && Showing(text + "Scrollbar") &&
                                Showing(text + "ScrollbarDownButton") && scroll()->GetMaxOffset() > 0.0f;
                     },
                     [&]
                     {
                         lineOne = Find(text + "Child")->GetScreenY();
                         Click(text + "ScrollbarDownButton");
                     }});
    steps.push_back({"one line down", [&] { return scroll()->GetOffset() == 14.0f; },
                     [&]
                     {
                         const CorvUi::UiRect area = Find(text)->GetScreenRect();
                         MoveMouse(static_cast<int>(area.left) + 30, static_cast<int>(area.top) + 30);
                         Wheel(-1);
                     }});
    float lineThree = 0.0f;
    steps.push_back({"a second line down by the wheel",
                     [&]
                     {
                         lineThree = Find(text + "Child")->GetScreenY();
                         return scroll()->GetOffset() == 28.0f;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_LT(lineThree, lineOne) << "the text moved up";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
