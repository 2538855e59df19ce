// Assets of template files: textures with slices, fonts, icons and map icons; the first loaded
// definition of a name wins; lookups and runtime textures.
#include "ResourceFactoryTestSupport.h"

#include "engine/core/NiNode.h"
#include "ui/render/Texture.h"
#include "ui/text/FreeTypeScreenFont.h"

#include <fstream>
#include <iterator>

using CorvUi::FontAsset;
using CorvUi::kResourceLogError;

TEST_F(ResourceFactoryTest, TextureAssetsAreMadeUnreadWithTheirSlices)
{
    LooseImage("ui/skin.tga");
    Loose("ui/root.xml", R"(<I><Assets>
        <Texture name="Skin" file="skin.tga"><Slice id="Corner" left="1" top="2" width="3" height="4"/><Slice id="Edge" left="5"/></Texture>
        <Texture name="Gone" file="gone.tga"/>
        <Texture name="NoFile"/>
      </Assets></I>)");
    Load("root.xml", "ui", "ui");
    ASSERT_TRUE(factory->HasTemplateTexture("Skin"));
    EXPECT_TRUE(NiSourceTexture::GetUsePreloading());
    EXPECT_TRUE(Logged(kResourceLogError, "File not found: unable to load texture asset 'ui/gone.tga'."));
    EXPECT_FALSE(factory->HasTemplateTexture("Gone"));
    EXPECT_FALSE(factory->HasTemplateTexture("NoFile"));
    // Still registered by name, so HasTexture knows all three.
    EXPECT_TRUE(factory->HasTexture("Gone"));
    EXPECT_TRUE(factory->HasTexture("NoFile"));
    EXPECT_FALSE(factory->HasTexture("Unknown"));
    EXPECT_EQ(factory->GetTexture("Gone"), nullptr);

    CorvUi::Texture* skin = factory->GetTexture("Skin");
    ASSERT_NE(skin, nullptr);
    const CorvUi::Texture::Slice* corner = skin->FindSlice(HashString("Corner"));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->left, 1);
    EXPECT_EQ(corner->top, 2);
    EXPECT_EQ(corner->width, 3);
    EXPECT_EQ(corner->height, 4);
    const CorvUi::Texture::Slice* edge = skin->FindSlice(HashString("Edge"));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->left, 5);
    EXPECT_EQ(edge->top, 0);
    EXPECT_EQ(edge->height, 0);
    // GetTexture made it ready.
    EXPECT_EQ(skin->GetWidth(), 64u);
    EXPECT_EQ(skin->GetHeight(), 32u);
}

TEST_F(ResourceFactoryTest, TheTextureOfTheFileWithTheSmallerKeyWinsWhileTheRegistryKeepsTheLastRead)
{
    LooseImage("ui/one.tga");
    LooseBytes("ui/two.tga",
               imagetest::WriteTgaTrueColor(imagetest::MakePattern(16, 8, 3), imagetest::TgaOptions{}));
    Loose("ui/root.xml", R"(<I><Include file="x.xml"/><Include file="y.xml"/></I>)");
    Loose("ui/x.xml", R"(<I><Assets><Texture name="Shared" file="one.tga"/></Assets></I>)");
    Loose("ui/y.xml", R"(<I><Assets><Texture name="Shared" file="two.tga"/></Assets></I>)");
    Load("root.xml", "ui", "ui");
    const auto [first, second] = ByKey("ui/x.xml", "ui/y.xml");
    CorvUi::Texture* shared = factory->GetTexture("Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetWidth(), first == "ui/x.xml" ? 64u : 16u);
    // The registry holds y's definition, read last.
    const auto def = std::dynamic_pointer_cast<CorvUi::TextureDef>(CorvUi::FindDefinition("Shared"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->file, "two.tga");
    (void)second;

    // A later load does not replace the texture.
    Loose("ui/later.xml", R"(<I><Assets><Texture name="Shared" file="two.tga"/></Assets></I>)");
    Load("later.xml", "ui", "ui");
    EXPECT_EQ(factory->GetTexture("Shared"), shared);
}

TEST_F(ResourceFactoryTest, FontAssetsKeepWhatTheFontIsMadeWith)
{
    Loose("ui/fonts/sans.ttf", "font bytes");
    Loose("ui/root.xml", R"(<I><Assets>
        <Font name="Body" file="fonts/sans.ttf" face="Sans" height="14" texsize="512" bold="true" italic="true"
              shadow="TRUE" antialias="true" outline="false" hinting="true" autohinting="true" shadowsize="2" outlinesize="1"/>
        <Font name="Plain" face="Mono"/>
        <Font name="Lost" file="fonts/lost.ttf"/>
        <Font name="Body" face="Second"/>
      </Assets></I>)");
    Load("root.xml", "ui", "ui");
    const FontAsset* body = factory->GetFontAsset("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->face, "Sans");
    EXPECT_EQ(body->path, "ui/fonts/sans.ttf");
    EXPECT_EQ(body->height, 14);
    EXPECT_EQ(body->textureSize, 512);
    EXPECT_EQ(body->style, FontAsset::kBold | FontAsset::kShadow | FontAsset::kAntialias |
                               FontAsset::kHinting | FontAsset::kAutohinting);
    EXPECT_EQ(body->shadowSize, 2);
    EXPECT_EQ(body->outlineSize, 1);
    EXPECT_TRUE(body->looseFiles);
    const FontAsset* plain = factory->GetFontAsset("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->path, "");
    EXPECT_EQ(plain->height, 0);
    EXPECT_EQ(plain->style, 0u);
    EXPECT_EQ(factory->GetFontAsset("Lost"), nullptr);
    EXPECT_TRUE(Logged(kResourceLogError, "File not found: unable to load font asset 'ui/fonts/lost.ttf'."));
    EXPECT_EQ(factory->GetFont("Body"), nullptr);
    EXPECT_EQ(factory->GetFont(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(ResourceFactoryTest, IconsNameTheirTexturesAndFindTheDisabledPictureBesideThem)
{
    Loose("ui/icons/sword.dds", "x");
    Loose("ui/icons/sword_disabled.dds", "x");
    Loose("ui/icons/shield.dds", "x");
    Loose("ui/abc", "x");
    Loose("ui/abc_disabled.dds", "x");
    Loose("ui/root.xml", R"(<I><Assets>
        <Icon id="7" texture="icons/sword.dds" x="3" y="4"/>
        <Icon id="8" texture="icons/shield.dds"/>
        <Icon id="9" texture="abc"/>
        <Icon id="10"/>
        <Icon id="7" texture="icons/shield.dds"/>
      </Assets></I>)");
    Load("root.xml", "ui", "ui");
    struct Case
    {
        int32_t id;
        const char* name;
        const char* disabled;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {7, "icon000007", "icon000007_disabled", 3, 4},
        {8, "icon000008", "", 0, 0},
        // Shorter than four characters: the whole name comes before "_disabled.dds".
        {9, "icon000009", "icon000009_disabled", 0, 0},
        {10, "icon000010", "icon000010_disabled", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        std::string name;
        std::string disabled;
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_TRUE(factory->GetIconData(c.id, name, disabled, x, y));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(disabled, c.disabled);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    EXPECT_TRUE(factory->HasTemplateTexture("icon000007"));
    EXPECT_TRUE(factory->HasTemplateTexture("icon000007_disabled"));
    EXPECT_TRUE(factory->HasTemplateTexture("icon000008"));
    EXPECT_FALSE(factory->HasTemplateTexture("icon000008_disabled"));
    EXPECT_FALSE(factory->HasTemplateTexture("icon000010"));

    std::string name = "kept";
    std::string disabled = "kept";
    int32_t x = 11;
    int32_t y = 12;
    EXPECT_FALSE(factory->GetIconData(99, name, disabled, x, y));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(disabled, "kept");
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
}

TEST_F(ResourceFactoryTest, MapIconsTakeTextureCoordinatesFromTheLoadedTexture)
{
    LooseImage("ui/map.tga");
    Loose("ui/root.xml", R"(<I><Assets>
        <Texture name="MapIcons" file="map.tga"/>
        <MapIcon id="1" texture="MapIcons" textureX="16" textureY="8" sizeX="16" sizeY="8" pointX="2" pointY="3"
                 colorR="51" colorG="102" colorB="0"/>
        <MapIcon id="2" texture="NotLoaded" textureX="16" sizeX="4"/>
        <MapIcon id="1" texture="NotLoaded"/>
      </Assets></I>)");
    Load("root.xml", "ui", "ui");
    const CorvUi::MapIconData* one = factory->GetMapIconData(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->textureName, "MapIcons");
    EXPECT_FLOAT_EQ(one->top, 0.25f);
    EXPECT_FLOAT_EQ(one->left, 0.25f);
    EXPECT_FLOAT_EQ(one->bottom, 0.5f);
    EXPECT_FLOAT_EQ(one->right, 0.5f);
    EXPECT_EQ(one->pointX, 2);
    EXPECT_EQ(one->pointY, 3);
    EXPECT_FLOAT_EQ(one->red, 0.2f);
    EXPECT_FLOAT_EQ(one->green, 0.4f);
    EXPECT_FLOAT_EQ(one->blue, 0.0f);
    EXPECT_FLOAT_EQ(one->alpha, 1.0f);
    const CorvUi::MapIconData* two = factory->GetMapIconData(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->textureX, 16);
    EXPECT_EQ(two->sizeX, 4);
    EXPECT_FLOAT_EQ(two->left, 0.0f);
    EXPECT_FLOAT_EQ(two->right, 0.0f);
    EXPECT_FLOAT_EQ(two->red, 1.0f);
    EXPECT_FLOAT_EQ(two->green, 1.0f);
    EXPECT_FLOAT_EQ(two->blue, 1.0f);
    EXPECT_EQ(factory->GetMapIconData(3), nullptr);
}

TEST_F(ResourceFactoryTest, ClearDropsTemplateAssetsButKeepsRuntimeTextures)
{
    LooseImage("ui/skin.tga");
    Loose("ui/root.xml", R"(<I><Assets><Texture name="Skin" file="skin.tga"/><Icon id="1"/><Font name="F"/>
        <MapIcon id="1"/></Assets></I>)");
    Load("root.xml", "ui", "ui");
    NiSourceTexturePtr rendered = NiSourceTexture::Create("ui/skin.tga");
    factory->AddTexture("Portrait", rendered);
    factory->Clear();
    EXPECT_FALSE(factory->HasTemplateTexture("Skin"));
    EXPECT_EQ(factory->GetFontAsset("F"), nullptr);
    EXPECT_EQ(factory->GetMapIconData(1), nullptr);
    std::string name;
    std::string disabled;
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(factory->GetIconData(1, name, disabled, x, y));
    ASSERT_NE(factory->GetTexture("Portrait"), nullptr);
    EXPECT_EQ(factory->GetTexture("Portrait")->GetEngineTexture(), rendered);
}

TEST_F(ResourceFactoryTest, RuntimeTexturesAreFoundAfterTemplateTexturesOfTheSameName)
{
    LooseImage("ui/skin.tga");
    Loose("ui/root.xml", R"(<I><Assets><Texture name="Skin" file="skin.tga"/></Assets></I>)");
    Load("root.xml", "ui", "ui");
    NiSourceTexturePtr engineTexture = NiSourceTexture::Create("ui/skin.tga");

    factory->SetTexture(std::string("Skin"), engineTexture);
    ASSERT_NE(factory->GetTexture("Skin"), nullptr);
    EXPECT_NE(factory->GetTexture("Skin")->GetEngineTexture(), engineTexture);

    factory->AddTexture(std::string("Radar"), engineTexture);
    ASSERT_NE(factory->GetTexture("Radar"), nullptr);
    EXPECT_EQ(factory->GetTexture("Radar")->GetEngineTexture(), engineTexture);
    EXPECT_TRUE(factory->HasTexture("Radar"));

    // A null engine texture leaves an empty entry: known, but nothing to show.
    factory->AddTexture(std::string("Blank"), nullptr);
    EXPECT_TRUE(factory->HasRuntimeTexture("Blank"));
    EXPECT_TRUE(factory->HasTexture("Blank"));
    EXPECT_EQ(factory->GetTexture("Blank"), nullptr);

    // The string form ignores the empty name; the zero-terminated form stores it.
    factory->AddTexture(std::string(), engineTexture);
    EXPECT_FALSE(factory->HasRuntimeTexture(""));
    factory->AddTexture("", engineTexture);
    EXPECT_TRUE(factory->HasRuntimeTexture(""));
    factory->AddTexture(static_cast<const char*>(nullptr), engineTexture);

    factory->RemoveTexture("Radar");
    EXPECT_EQ(factory->GetTexture("Radar"), nullptr);
    factory->RemoveTexture(std::string("Blank"));
    EXPECT_FALSE(factory->HasTexture("Blank"));
    EXPECT_EQ(factory->GetTexture(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(ResourceFactoryTest, ModelsAreClonedFromTheModelTableAndGivenAsTheyAreFromThePlainTable)
{
    EXPECT_EQ(factory->GetNif("Horse"), nullptr);
    NiPointer<NiNode> horse = new NiNode;
    NiPointer<NiNode> cart = new NiNode;
    factory->AddNif("Horse", horse);
    factory->AddPlainNif("Cart", cart);
    factory->AddPlainNif("Horse", cart);
    NiPointer<NiAVObject> first = factory->GetNif("Horse");
    NiPointer<NiAVObject> second = factory->GetNif("Horse");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, static_cast<NiAVObject*>(horse));
    EXPECT_NE(first, second);
    EXPECT_EQ(factory->GetNif("Cart"), static_cast<NiAVObject*>(cart));
}

TEST_F(ResourceFactoryTest, FontAssetsMakeScreenFontsFoundByNameAndByFace)
{
    std::ifstream in(std::string(QM_TEST_FONT_DIR) + "/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Loose("ui/fonts/real.ttf", bytes);
    Loose("ui/fonts/bad.ttf", "not a font");
    Loose("ui/root.xml", R"(<I><Assets>
        <Font name="Title" file="fonts/real.ttf" face="Heading" height="18"/>
        <Font name="Broken" file="fonts/bad.ttf" face="Broken"/>
      </Assets></I>)");
    Load("root.xml", "ui", "ui");
    CorvUi::FreeTypeScreenFont* title = factory->GetFont("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsValid());
    EXPECT_EQ(title->GetPixelHeight(), 18);
    EXPECT_EQ(factory->FindFont("Title"), title);
    EXPECT_EQ(factory->FindFontByFace("Heading"), title);
    // FreeType refuses the second: its record stays, with no font.
    EXPECT_NE(factory->GetFontAsset("Broken"), nullptr);
    EXPECT_EQ(factory->GetFont("Broken"), nullptr);
    EXPECT_EQ(factory->FindFontByFace("Broken"), nullptr);
    EXPECT_EQ(factory->FindFont("Unknown"), nullptr);
}
