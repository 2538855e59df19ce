// The default interface's backpack window lists what the shard put in the player's backpack, each
// item with its picture; the pictures as drawn are compared with their references.
#include "DefaultInterfaceFixture.h"

#include "core/text/StringEdit.h"
#include "game_ui/interface/GameInterface.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "ui/definitions/ResourceFactory.h"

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

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DefaultInterfaceTest, TheBackpackWindowListsTheShardsBackpackItemsWithTheirPictures)
{
    StartShard();
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect pictures[2];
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
                         pictures[0] = Find("BackpackWindowIcon1")->GetScreenRect();
                         pictures[1] = Find("BackpackWindowIcon2")->GetScreenRect();
                         textures[0] = PictureTexture("BackpackWindowIcon1");
                         textures[1] = PictureTexture("BackpackWindowIcon2");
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
    // Only the pictures: the labels' glyphs are drawn from an atlas filled in the order texts
    // first appear, which the chat window's timing changes, and may differ by a texel's blur.
    // The pictures' quads are placed by float arithmetic that the clang sanitizer build rounds a
    // sub-texel apart from gcc's; filtering then moves a few edge pixels by up to 3 levels.
    qm::test::GoldenOptions filtering;
    filtering.tolerance = 3;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"),
                                        "backpack_scroll", CropTo(frame, pictures[0]), filtering));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"),
                                        "backpack_pouch", CropTo(frame, pictures[1]), filtering));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
