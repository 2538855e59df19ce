// The default interface's backpack window lists what the shard put in the player's backpack, each
// item with its picture; the window as drawn is compared with its reference.
#include "DefaultInterfaceFixture.h"

#include "core/text/StringEdit.h"
#include "game_ui/interface/GameInterface.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/widgets/DynamicImage.h"

namespace defaultui
{
namespace
{
// The spare shirt's name as its property list gives it, in capitals.
std::u16string ShirtName()
{
    std::u16string shirt = ScriptedPropertyLines(scripted_world::kBackpackContent).front().args;
    CapitalizeWords(shirt);
    return shirt;
}

std::string IconTexture(const std::string& name)
{
    const auto* icon = dynamic_cast<const CorvUi::DynamicImage*>(
        CorvUi::CorvelInterface::Get() != nullptr ? CorvUi::CorvelInterface::Get()->FindWindow(name)
                                                  : nullptr);
    return icon != nullptr ? icon->GetTextureName() : std::string();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DefaultInterfaceTest, TheBackpackWindowListsTheShardsBackpackItemsWithTheirPictures)
{
    StartShard();
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect shown;
    std::string textures[2];
    bool portrait = false;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarBackpack"); }, [] { Click("MenuBarBackpack"); }});
    // The scripted world's two items once settled: the spare shirt named by its property list,
    // the pouch, which has none, by its type; each with its picture.
    steps.push_back({"the backpack's items with their pictures",
                     []
                     {
                         return Showing("BackpackWindow") && Showing("BackpackWindowItem1") &&
                                Showing("BackpackWindowItem2") &&
                                LabelText("BackpackWindowItem1") == ShirtName() &&
                                LabelText("BackpackWindowItem2") == u"Item 0x0E79" &&
                                LabelText("BackpackWindowEmpty").empty() && Showing("BackpackWindowIcon1") &&
                                Showing("BackpackWindowIcon2");
                     },
                     [&]
                     {
                         read = ReadFrame(frame);
                         shown = Find("BackpackWindow")->GetScreenRect();
                         textures[0] = IconTexture("BackpackWindowIcon1");
                         textures[1] = IconTexture("BackpackWindowIcon2");
                         // The interface start made the blank portrait.
                         const CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory();
                         portrait = factory != nullptr && factory->HasRuntimeTexture("target_portrait");
                         Click("BackpackWindowClose");
                     }});
    steps.push_back({"the backpack closed", [] { return !Showing("BackpackWindow"); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;

    // Each picture is the tile art of the item's type.
    for (const std::string& texture : textures)
        EXPECT_TRUE(EndsWith(texture, "_TileArt")) << texture;
    EXPECT_NE(textures[0], textures[1]);
    EXPECT_TRUE(portrait);
    ASSERT_TRUE(read);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "backpack",
                                        CropTo(frame, shown)));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
