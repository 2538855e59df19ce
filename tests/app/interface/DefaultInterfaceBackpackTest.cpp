// The default interface's backpack window lists what the shard put in the player's backpack.
#include "DefaultInterfaceFixture.h"

namespace defaultui
{
namespace
{
bool NamesAnItem(const std::u16string& text)
{
    return text.rfind(u"Item 0x", 0) == 0 && text.size() == 11;
}

TEST_F(DefaultInterfaceTest, TheBackpackWindowListsTheShardsBackpackItems)
{
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarBackpack"); }, [] { Click("MenuBarBackpack"); }});
    // The scripted world's two items have no property lists, so the window names them by type.
    steps.push_back({"the backpack's items",
                     []
                     {
                         return Showing("BackpackWindow") && Showing("BackpackWindowItem1") &&
                                Showing("BackpackWindowItem2") &&
                                NamesAnItem(LabelText("BackpackWindowItem1")) &&
                                NamesAnItem(LabelText("BackpackWindowItem2")) &&
                                LabelText("BackpackWindowItem1") != LabelText("BackpackWindowItem2") &&
                                LabelText("BackpackWindowEmpty").empty();
                     },
                     [] { Click("BackpackWindowClose"); }});
    steps.push_back({"the backpack closed", [] { return !Showing("BackpackWindow"); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
