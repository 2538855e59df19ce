// Template file roots read into interface definitions: includes, scripts, assets and windows.
#include "TemplateTestSupport.h"

#include "ui/definitions/AssetDefs.h"

namespace
{
using namespace CorvUi;

TEST_F(TemplateReadTest, ARootOfAnyNameHoldsIncludesScriptsAssetsAndWindows)
{
    const auto file = ReadFile(R"(<AnythingAtAll version="3">
        <Include file="First.xml"/>
        <Scripts><Script file="a.lua"/><Script file="b.lua"/><Other file="c.lua"/></Scripts>
        <Include file="Second.xml"/>
        <Windows><Window name="Main"/></Windows>
        <Stray/>
      </AnythingAtAll>)");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetTag(), 60);
    ASSERT_EQ(file->includes.size(), 2u);
    EXPECT_EQ(file->includes[0]->file, "First.xml");
    EXPECT_EQ(file->includes[1]->file, "Second.xml");
    ASSERT_TRUE(file->scripts);
    ASSERT_EQ(file->scripts->scripts.size(), 2u);
    EXPECT_EQ(file->scripts->scripts[1]->file, "b.lua");
    EXPECT_FALSE(file->assets);
    ASSERT_TRUE(file->windows);
    ASSERT_EQ(file->windows->windows.size(), 1u);
    EXPECT_EQ(file->windows->windows[0]->name, "Main");
}

TEST_F(TemplateReadTest, ALaterScriptsAssetsOrWindowsReplacesTheEarlierOne)
{
    const auto file = ReadFile(R"(<Interface>
        <Assets><Texture name="Old"/></Assets>
        <Scripts><Script file="old.lua"/></Scripts>
        <Windows><Window name="OldWindow"/></Windows>
        <Assets><Font name="New"/></Assets>
        <Scripts/>
        <Windows><Window name="NewWindow"/></Windows>
      </Interface>)");
    ASSERT_TRUE(file->assets);
    EXPECT_TRUE(file->assets->textures.empty());
    ASSERT_EQ(file->assets->fonts.size(), 1u);
    ASSERT_TRUE(file->scripts);
    EXPECT_TRUE(file->scripts->scripts.empty());
    ASSERT_EQ(file->windows->windows.size(), 1u);
    EXPECT_EQ(file->windows->windows[0]->name, "NewWindow");
    // The replaced elements were still read and registered.
    EXPECT_TRUE(m_registry.FindDefinition("Old"));
    EXPECT_TRUE(m_registry.FindDefinition("OldWindow"));
}

TEST_F(TemplateReadTest, AssetsFillSixListsInDocumentOrder)
{
    const auto file = ReadFile(R"(<Interface><Assets>
        <Texture name="T1" file="t1.dds">
          <Slice id="Corner" left="1" width="8" height="9"/>
          <Slice id="Edge" top="4"/>
        </Texture>
        <Font name="Body" face="Sans" height="14" bold="true" italic="TRUE" shadowsize="2"/>
        <TextureFont name="TF" file="tf.dds"/>
        <Icon id="7" texture="icon7.dds" x="1" y="2"/>
        <MapIcon id="3" texture="T1" textureX="16" sizeY="8" colorG="10"/>
        <Nif name="Model" file="m.nif"/>
        <Texture name="T2"/>
      </Assets></Interface>)");
    ASSERT_TRUE(file->assets);
    const AssetsDef& assets = *file->assets;
    ASSERT_EQ(assets.textures.size(), 2u);
    EXPECT_EQ(assets.textures[0]->GetTag(), 17);
    EXPECT_EQ(assets.textures[0]->file, "t1.dds");
    EXPECT_EQ(assets.textures[1]->name, "T2");
    ASSERT_EQ(assets.textures[0]->slices.size(), 2u);
    const TextureSliceDef& corner = *assets.textures[0]->slices[0];
    EXPECT_EQ(corner.GetTag(), 22);
    EXPECT_EQ(corner.id, "Corner");
    EXPECT_EQ(corner.left.value, 1);
    EXPECT_EQ(corner.width.value, 8);
    EXPECT_EQ(corner.height.value, 9);
    EXPECT_FALSE(corner.top.isSet);
    EXPECT_EQ(corner.top.value, 0);
    EXPECT_EQ(assets.textures[0]->slices[1]->top.value, 4);

    ASSERT_EQ(assets.fonts.size(), 1u);
    const FontDef& font = *assets.fonts[0];
    EXPECT_EQ(font.GetTag(), 16);
    EXPECT_EQ(font.face, "Sans");
    EXPECT_EQ(font.height.value, 14);
    EXPECT_TRUE(font.bold.value);
    EXPECT_TRUE(font.italic.value);
    EXPECT_EQ(font.shadowsize.value, 2);
    EXPECT_FALSE(font.texsize.isSet);

    ASSERT_EQ(assets.textureFonts.size(), 1u);
    EXPECT_EQ(assets.textureFonts[0]->GetTag(), 6);
    ASSERT_EQ(assets.icons.size(), 1u);
    EXPECT_EQ(assets.icons[0]->id.value, 7);
    EXPECT_EQ(assets.icons[0]->texture, "icon7.dds");
    EXPECT_EQ(assets.icons[0]->y.value, 2);
    ASSERT_EQ(assets.mapIcons.size(), 1u);
    EXPECT_EQ(assets.mapIcons[0]->textureX.value, 16);
    EXPECT_EQ(assets.mapIcons[0]->sizeY.value, 8);
    EXPECT_EQ(assets.mapIcons[0]->colorG.value, 10);
    ASSERT_EQ(assets.nifs.size(), 1u);
    EXPECT_EQ(assets.nifs[0]->file, "m.nif");

    // Textures, fonts, texture fonts and models are registered; icons and slices are not.
    for (const char* name : {"T1", "T2", "Body", "TF", "Model"})
        EXPECT_TRUE(m_registry.FindDefinition(name)) << name;
    EXPECT_FALSE(m_registry.FindDefinition("Corner"));
    EXPECT_EQ(m_registry.Size(), 5u);
}

TEST_F(TemplateReadTest, AbsentAssetAttributesTakeTheirDefaults)
{
    const auto file = ReadFile(R"(<Interface><Assets>
        <Font name="NoHeight" face="Serif"/>
        <MapIcon id="1" texture="Map"/>
      </Assets></Interface>)");
    const FontDef& font = *file->assets->fonts[0];
    EXPECT_EQ(font.height.value, 0);
    EXPECT_FALSE(font.height.isSet);
    EXPECT_TRUE(font.file.empty());
    for (const OptionalBool* flag : {&font.bold, &font.italic, &font.outline, &font.antialias, &font.hinting,
                                     &font.shadow, &font.autohinting})
        EXPECT_FALSE(flag->value || flag->isSet);
    const MapIconDef& icon = *file->assets->mapIcons[0];
    EXPECT_EQ(icon.colorR.value, 255);
    EXPECT_EQ(icon.colorG.value, 255);
    EXPECT_EQ(icon.colorB.value, 255);
    EXPECT_FALSE(icon.colorR.isSet);
    EXPECT_EQ(icon.pointX.value, 0);
}

TEST_F(TemplateReadTest, ATextureAndAFontOfOneNameLeaveTheLaterInTheRegistry)
{
    const auto file = ReadFile(R"(<Interface><Assets>
        <Font name="Shared"/>
        <Texture name="Shared"/>
      </Assets></Interface>)");
    // The list order decides nothing: the texture element came later in the document.
    EXPECT_EQ(m_registry.FindDefinition("Shared"), file->assets->textures[0]);

    const auto again = ReadFile(R"(<Interface><Assets><Font name="Shared"/></Assets></Interface>)");
    EXPECT_EQ(m_registry.FindDefinition("Shared"), again->assets->fonts[0]);
}

TEST_F(TemplateReadTest, AnEmptyRootGivesAnEmptyDefinition)
{
    const auto file = ReadFile("<Empty/>");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->includes.empty());
    EXPECT_FALSE(file->scripts || file->assets || file->windows);
}

TEST_F(TemplateReadTest, TextThatIsNotADocumentGivesNoDefinition)
{
    XmlParseStatus status = XmlParseStatus::kOk;
    EXPECT_FALSE(ReadInterfaceText("<Interface><Windows>", m_context, &status));
    EXPECT_EQ(status, XmlParseStatus::kMalformed);
    EXPECT_FALSE(ReadInterfaceText("", m_context, &status));
    EXPECT_EQ(status, XmlParseStatus::kEmpty);
    const auto file =
        ReadInterfaceText(R"(<I><Windows><Window name="X"/></Windows></I>)", m_context, &status);
    EXPECT_EQ(status, XmlParseStatus::kOk);
    ASSERT_TRUE(file && file->windows);
    EXPECT_EQ(file->windows->windows[0]->name, "X");
}
} // namespace
