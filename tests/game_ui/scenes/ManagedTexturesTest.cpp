// The managed-texture list as "ManagedTextures.xml" gives it, the interface start's blank
// portrait and list, and the portrait shown for a world object.
#include "UITextureTestSupport.h"

#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "game_ui/scenes/UITextureFileLocation.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/datalib/ProceduralArt.h"
#include "world/objects/QMObject.h"

#include <filesystem>

namespace UITextureTest
{
namespace
{
using namespace qm_scenes;

class ManagedTextureList : public UITextureFixture
{
};

TEST_F(ManagedTextureList, EntriesAreReadInAnyLetterCaseAndBadOnesSkipped)
{
    ASSERT_TRUE(ReadManagedTextures(R"(<anything>
        <TEXTURES>
          <texture id="1" file="One.tga"/>
          <TeXtUrE id="2" file="Two.dds"/>
          <Texture id="0" file="Zero.tga"/>
          <Texture id="three" file="Three.tga"/>
          <Texture id="4x" file="Four.tga"/>
          <Texture id="" file="Empty.tga"/>
          <Texture file="NoId.tga"/>
          <Texture id="5"/>
          <Texture id="6" file=""/>
          <Texture id="7" file="/etc/passwd"/>
          <Texture id="8" file="..\..\UserInterface\Mod\Steal.tga"/>
          <Texture id="9" file="Sub/../../Out.tga"/>
          <Texture id="10" file="C:\Windows\Evil.tga"/>
          <Texture id="11" file="Sub\Deep.tga"/>
          <Image id="12" file="NotATexture.tga"/>
        </TEXTURES>
        <Images><Texture id="13" file="NotInTextures.tga"/></Images>
        <textures><Texture id="2" file="Later.tga"/><Texture id="65537" file="Wrapped.tga"/></textures>
      </anything>)"));
    const struct
    {
        uint32_t id;
        const char* file;
    } expected[] = {
        {1, "Wrapped.tga"},
        {2, "Later.tga"},
        {3, ""},
        {4, ""},
        {5, ""},
        {6, ""},
        {7, ""},
        {8, ""},
        {9, ""},
        {10, ""},
        {11, "Sub\\Deep.tga"},
        {12, ""},
        {13, ""},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(FindManagedTextureFile(entry.id), entry.file) << entry.id;
    EXPECT_EQ(FindManagedTextureFile(65537), "Wrapped.tga") << "keyed by the low 16 bits";
}

TEST_F(ManagedTextureList, TextThatIsNoDocumentChangesNothing)
{
    ASSERT_TRUE(ReadManagedTextures(R"(<L><Textures><Texture id="20" file="Kept.tga"/></Textures></L>)"));
    for (const char* text :
         {"", "   ", "<L><Textures><Texture id=\"20\" file=\"Lost.tga\"/>", "not xml at all"})
    {
        EXPECT_FALSE(ReadManagedTextures(text)) << text;
        EXPECT_EQ(FindManagedTextureFile(20), "Kept.tga") << text;
    }
}

TEST_F(ManagedTextureList, AListedIdNamesItsFileAndAnotherAPathThatDoesNotExist)
{
    ASSERT_TRUE(
        ReadManagedTextures(R"(<L><Textures><Texture id="400" file="Faces/Guard.tga"/></Textures></L>)"));
    EXPECT_STREQ(ManagedTextureFileLocation(400).GetPath(),
                 "Data/Interface/InterfaceCore/Textures/Faces/Guard.tga");
    EXPECT_STREQ(ManagedTextureFileLocation(401).GetPath(),
                 "Data/Interface/InterfaceCore/Textures/missingFile_ID401");
    QMObject body;
    body.SetType(10000400);
    EXPECT_STREQ(ManagedTextureFileLocation(body).GetPath(),
                 "Data/Interface/InterfaceCore/Textures/Faces/Guard.tga");
    // The path keeps the whole number, the look-up its low 16 bits.
    QMObject large;
    large.SetType(9999999);
    EXPECT_STREQ(ManagedTextureFileLocation(large).GetPath(),
                 "Data/Interface/InterfaceCore/Textures/missingFile_ID9999999");
    EXPECT_STREQ(GumpTextureFileLocation(7).GetPath(),
                 "Data/Interface/Default/Textures/GumpArt/00000007.tga");
}

class Portrait : public UITextureFixture
{
protected:
    void SetUp() override
    {
        UITextureFixture::SetUp();
        const std::string textures = "Data/Interface/InterfaceCore/Textures/";
        ASSERT_TRUE(working.Folder().WriteFile(
            textures + "ManagedTextures.xml",
            R"(<ManagedTextures><Textures><Texture id="400" file="Guard.tga"/></Textures></ManagedTextures>)"));
        const std::vector<uint8_t> guard = WriteTga32(MakeCheckerArt(20, 30, 5, 0xFFFFFFFFu, 0xFF000000u));
        ASSERT_TRUE(working.Folder().WriteFile(textures + "Guard.tga", guard));
        auto guardObject = std::make_shared<QMObject>();
        guardObject->SetId(0x2000);
        guardObject->SetType(10000400);
        objects.world.objects[0x2000] = guardObject;
        auto stranger = std::make_shared<QMObject>();
        stranger->SetId(0x2001);
        stranger->SetType(10000401);
        objects.world.objects[0x2001] = stranger;
    }

    ScopedWorkingFolder working;
    ArtWorld art;
    ScopedFakeObjectWorld objects;
};

TEST_F(Portrait, EachInterfaceStartMakesANewBlankTextureAndReadsTheList)
{
    InitializeManagedTextures();
    NiTexture* first = GetBlankPortraitTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(publisher.calls, std::vector<std::string>{"set target_portrait"});
    EXPECT_EQ(publisher.Texture(kPortraitTextureName), first);
    auto* blank = NiDynamicCast(NiSourceTexture, first);
    ASSERT_NE(blank, nullptr);
    ASSERT_NE(blank->GetSourcePixelData(), nullptr);
    EXPECT_EQ(blank->GetWidth(), 1u);
    EXPECT_EQ(blank->GetHeight(), 1u);
    const uint8_t* pixel = blank->GetSourcePixelData()->GetPixels();
    EXPECT_EQ(pixel[0] | pixel[1] | pixel[2] | pixel[3], 0);
    EXPECT_EQ(FindManagedTextureFile(400), "Guard.tga") << "read from the loose interface folder";

    const NiPointer<NiTexture> kept = first;
    InitializeManagedTextures();
    EXPECT_NE(GetBlankPortraitTexture(), first);
    EXPECT_EQ(publisher.Texture(kPortraitTextureName), GetBlankPortraitTexture());
}

TEST_F(Portrait, AMissingListLeavesTheListAsItWas)
{
    ASSERT_TRUE(ReadManagedTextures(R"(<L><Textures><Texture id="5" file="Kept.tga"/></Textures></L>)"));
    std::filesystem::remove(std::filesystem::path(working.Path()) /
                            "Data/Interface/InterfaceCore/Textures/ManagedTextures.xml");
    InitializeManagedTextures();
    EXPECT_EQ(FindManagedTextureFile(5), "Kept.tga");
    EXPECT_EQ(FindManagedTextureFile(400), "");
    EXPECT_NE(GetBlankPortraitTexture(), nullptr);
}

TEST_F(Portrait, AShownObjectGetsItsImageAndEverythingElseTheBlankTexture)
{
    InitializeManagedTextures();
    NiTexture* const blank = GetBlankPortraitTexture();
    UpdatePortrait("TargetPortrait", true, 0x2000);
    ASSERT_NE(publisher.Texture("TargetPortrait"), nullptr);
    EXPECT_NE(publisher.Texture("TargetPortrait"), blank);
    EXPECT_EQ(publisher.Texture("TargetPortrait")->GetWidth(), 20u);
    EXPECT_EQ(publisher.Texture("TargetPortrait")->GetHeight(), 30u);

    const struct
    {
        bool show;
        uint64_t id;
        const char* what;
    } blanks[] = {
        {false, 0x2000, "not shown"},
        {true, 0x2999, "no such object"},
        {true, 0x2001, "no image for the body"},
    };
    for (const auto& c : blanks)
    {
        UpdatePortrait("TargetPortrait", c.show, c.id);
        EXPECT_EQ(publisher.Texture("TargetPortrait"), blank) << c.what;
    }
    EXPECT_EQ(publisher.calls.back(), "set TargetPortrait");
}
} // namespace
} // namespace UITextureTest
