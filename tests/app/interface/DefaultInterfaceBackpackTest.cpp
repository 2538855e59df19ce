// The default interface's backpack window lists what the shard put in the player's backpack.
#include "DefaultInterfaceFixture.h"

#include "core/text/StringEdit.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedWorld.h"

namespace defaultui
{
namespace
{
// An item is named by its type until its property list comes, then by the list's name in
// capitals; the shard has a list for the spare shirt, none for the pouch.
bool NamesAnItem(const std::u16string& text)
{
    std::u16string shirt = ScriptedPropertyLines(scripted_world::kBackpackContent).front().args;
    CapitalizeWords(shirt);
    return (text.rfind(u"Item 0x", 0) == 0 && text.size() == 11) || text == shirt;
}

TEST_F(DefaultInterfaceTest, TheBackpackWindowListsTheShardsBackpackItems)
{
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarBackpack"); }, [] { Click("MenuBarBackpack"); }});
    // The scripted world's two items, each named by its type or its property list.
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
