// Reading of the map display, colour picker, cooldown display and model display elements: their
// defaults and set flags, values written in odd ways, the sub-elements of the model display, and
// the merges of template inheritance.
#include "tests/ui/definitions/TemplateTestSupport.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/NifDisplayDefs.h"

#include <gtest/gtest.h>

using namespace CorvUi;

namespace
{
template <class D> std::shared_ptr<D> AsDisplayDef(const std::shared_ptr<WindowDef>& def)
{
    auto typed = std::dynamic_pointer_cast<D>(def);
    EXPECT_NE(typed, nullptr);
    return typed;
}
} // namespace

TEST_F(TemplateReadTest, DisplayWidgetValuesAsWritten)
{
    struct Case
    {
        const char* xml;
        void (*check)(const WindowDef& def);
    };
    const Case cases[] = {
        {R"(<CooldownDisplay name="C0"/>)",
         [](const WindowDef& def)
         {
             const auto& cooldown = dynamic_cast<const CooldownDef&>(def);
             EXPECT_EQ(cooldown.GetTag(), 46);
             EXPECT_EQ(cooldown.segments.value, 8);
             EXPECT_FALSE(cooldown.segments.isSet);
             EXPECT_EQ(cooldown.cooldownshape, "");
         }},
        {R"(<cooldowndisplay NAME="C1" CooldownShape="Circle" SEGMENTS=" -4x"/>)",
         [](const WindowDef& def)
         {
             const auto& cooldown = dynamic_cast<const CooldownDef&>(def);
             EXPECT_EQ(cooldown.name, "C1");
             // Texts are kept as written; the widget compares the shape exactly.
             EXPECT_EQ(cooldown.cooldownshape, "Circle");
             EXPECT_EQ(cooldown.segments.value, -4);
             EXPECT_TRUE(cooldown.segments.isSet);
         }},
        {R"(<ColorPicker name="P0" texture="NoSuchPalette"/>)",
         [](const WindowDef& def)
         {
             const auto& picker = dynamic_cast<const ColorPickerDef&>(def);
             EXPECT_EQ(picker.GetTag(), 45);
             EXPECT_EQ(picker.texture, "NoSuchPalette");
             EXPECT_EQ(picker.columnsPerRow.value, 1);
             EXPECT_FALSE(picker.columnsPerRow.isSet);
             EXPECT_FALSE(picker.colorSize);
         }},
        {R"(<ColorPicker name="P1" columnsPerRow="4">
              <ColorTexCoords x="1" y="2"/><ColorSpacing x="3" y="4"/>
              <ColorTexDims x="-5" y="6"/><ColorSize x="7" y="-8"/><ColorSize x="9" y="10"/>
            </ColorPicker>)",
         [](const WindowDef& def)
         {
             const auto& picker = dynamic_cast<const ColorPickerDef&>(def);
             EXPECT_EQ(picker.columnsPerRow.value, 4);
             EXPECT_TRUE(picker.columnsPerRow.isSet);
             ASSERT_TRUE(picker.colorTexCoords && picker.colorSpacing && picker.colorTexDims &&
                         picker.colorSize);
             EXPECT_EQ(picker.colorTexCoords->y.value, 2);
             EXPECT_EQ(picker.colorSpacing->x.value, 3);
             // Stored as written; the widget counts negative sizes as 0.
             EXPECT_EQ(picker.colorTexDims->x.value, -5);
             // The later ColorSize replaces the earlier one.
             EXPECT_EQ(picker.colorSize->x.value, 9);
             EXPECT_EQ(picker.colorSize->y.value, 10);
         }},
        {R"(<MapDisplay name="M0"/>)",
         [](const WindowDef& def)
         {
             const auto& map = dynamic_cast<const MapDisplayDef&>(def);
             EXPECT_EQ(map.GetTag(), 44);
             EXPECT_FLOAT_EQ(map.iconScale.value, 1.0f);
             EXPECT_FALSE(map.iconScale.isSet);
             EXPECT_EQ(map.shape, "");
             EXPECT_FALSE(map.texCoords);
         }},
        {R"(<MapDisplay name="M1" iconScale="0.5" shape="CIRCLE" loadingAnim="Spin" pinTexture="Pin">
              <texcoords x="16" y="32"/></MapDisplay>)",
         [](const WindowDef& def)
         {
             const auto& map = dynamic_cast<const MapDisplayDef&>(def);
             EXPECT_FLOAT_EQ(map.iconScale.value, 0.5f);
             EXPECT_TRUE(map.iconScale.isSet);
             EXPECT_EQ(map.shape, "CIRCLE");
             EXPECT_EQ(map.loadingAnim, "Spin");
             EXPECT_EQ(map.pinTexture, "Pin");
             ASSERT_TRUE(map.texCoords);
             EXPECT_EQ(map.texCoords->x.value, 16);
             EXPECT_EQ(map.texCoords->y.value, 32);
         }},
        {R"(<NifDisplay name="N0"/>)",
         [](const WindowDef& def)
         {
             const auto& nif = dynamic_cast<const NifDisplayDef&>(def);
             EXPECT_EQ(nif.GetTag(), 59);
             EXPECT_FLOAT_EQ(nif.scale.value, 1.0f);
             EXPECT_FALSE(nif.scale.isSet);
             EXPECT_FALSE(nif.ortho.value);
             EXPECT_FALSE(nif.ortho.isSet);
             EXPECT_FLOAT_EQ(nif.fov.value, 0.0f);
             EXPECT_FALSE(nif.autoprops.isSet);
             EXPECT_EQ(nif.rotateaxis.value, 0);
             EXPECT_FALSE(nif.translation || nif.rotation || nif.ambient || nif.texCoords);
         }},
        {R"(<NifDisplay name="N1" nif="Crate" scale="0" ortho="1" fov="45.5" autoprops="TRUE" rotateaxis="2">
              <Translation x="1.5" z="-2"/>
              <ROTATION x="1.5" y="90"><Unknown/></ROTATION>
              <ambient dimmer="0.25" active="true"><ambientColor r="128"/></ambient>
            </NifDisplay>)",
         [](const WindowDef& def)
         {
             const auto& nif = dynamic_cast<const NifDisplayDef&>(def);
             EXPECT_EQ(nif.nif, "Crate");
             EXPECT_FLOAT_EQ(nif.scale.value, 0.0f);
             EXPECT_TRUE(nif.scale.isSet);
             // Only "true" is true.
             EXPECT_FALSE(nif.ortho.value);
             EXPECT_TRUE(nif.ortho.isSet);
             EXPECT_FLOAT_EQ(nif.fov.value, 45.5f);
             EXPECT_TRUE(nif.autoprops.value);
             EXPECT_EQ(nif.rotateaxis.value, 2);
             ASSERT_TRUE(nif.translation);
             EXPECT_EQ(nif.translation->GetTag(), 61);
             EXPECT_FLOAT_EQ(nif.translation->x.value, 1.5f);
             EXPECT_FALSE(nif.translation->y.isSet);
             EXPECT_FLOAT_EQ(nif.translation->z.value, -2.0f);
             ASSERT_TRUE(nif.rotation);
             EXPECT_EQ(nif.rotation->GetTag(), 62);
             // Rotations are whole degrees: 1.5 reads as 1.
             EXPECT_EQ(nif.rotation->x.value, 1);
             EXPECT_EQ(nif.rotation->y.value, 90);
             EXPECT_FALSE(nif.rotation->z.isSet);
             ASSERT_TRUE(nif.ambient);
             EXPECT_EQ(nif.ambient->GetTag(), 63);
             EXPECT_FLOAT_EQ(nif.ambient->dimmer.value, 0.25f);
             EXPECT_TRUE(nif.ambient->active.value);
             ASSERT_TRUE(nif.ambient->ambientColor);
             EXPECT_EQ(nif.ambient->ambientColor->r.value, 128);
             // A colour component left out of the element is 255.
             EXPECT_EQ(nif.ambient->ambientColor->g.value, 255);
             EXPECT_FALSE(nif.ambient->diffuseColor);
             EXPECT_FALSE(nif.ambient->specularColor);
         }},
        {R"(<NifDisplay name="N2"><rotation x="90"/><rotation z="5"/>
              <ambient><diffuseColor r="1"/><diffuseColor g="2"/></ambient></NifDisplay>)",
         [](const WindowDef& def)
         {
             const auto& nif = dynamic_cast<const NifDisplayDef&>(def);
             // The later rotation replaces the earlier one whole, inside ambient too.
             ASSERT_TRUE(nif.rotation);
             EXPECT_EQ(nif.rotation->x.value, 0);
             EXPECT_FALSE(nif.rotation->x.isSet);
             EXPECT_EQ(nif.rotation->z.value, 5);
             ASSERT_TRUE(nif.ambient && nif.ambient->diffuseColor);
             EXPECT_EQ(nif.ambient->diffuseColor->r.value, 255);
             EXPECT_EQ(nif.ambient->diffuseColor->g.value, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto def = ReadWindow(c.xml);
        ASSERT_TRUE(def);
        c.check(*def);
    }
    // None of these readers checks a texture or a model name.
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(TemplateReadTest, ModelDisplayRotationWithOnlyXSetsOnlyItsFlag)
{
    const auto def =
        AsDisplayDef<NifDisplayDef>(ReadWindow(R"(<NifDisplay name="N"><rotation x="90"/></NifDisplay>)"));
    ASSERT_TRUE(def && def->rotation);
    EXPECT_EQ(def->rotation->x.value, 90);
    EXPECT_TRUE(def->rotation->x.isSet);
    EXPECT_EQ(def->rotation->y.value, 0);
    EXPECT_FALSE(def->rotation->y.isSet);
    EXPECT_EQ(def->rotation->z.value, 0);
    EXPECT_FALSE(def->rotation->z.isSet);
}

TEST_F(TemplateReadTest, DisplayWidgetsInheritWhatTheyDoNotSay)
{
    const auto file = ReadFile(R"(<Interface><Windows>
        <MapDisplay name="BaseMap" shape="circle" iconScale="2" pinTexture="Pin"><TexCoords x="4" y="4"/></MapDisplay>
        <MapDisplay name="OwnMap" inherits="BaseMap" pinTexture="MyPin"/>
        <ColorPicker name="BasePicker" texture="Palette" columnsPerRow="8"><ColorSize x="5" y="5"/></ColorPicker>
        <ColorPicker name="OwnPicker" inherits="BasePicker" columnsPerRow="2"/>
        <CooldownDisplay name="BaseCooldown" cooldownshape="circle" segments="32"/>
        <CooldownDisplay name="OwnCooldown" inherits="BaseCooldown"/>
        <NifDisplay name="BaseNif" nif="Crate" fov="30"><rotation x="10" y="20" z="30"/>
          <translation x="1"/></NifDisplay>
        <NifDisplay name="OwnNif" inherits="BaseNif" fov="60"><rotation y="5"/></NifDisplay>
      </Windows></Interface>)");
    ASSERT_TRUE(file && file->windows);
    const auto& windows = file->windows->windows;
    ASSERT_EQ(windows.size(), 8u);
    for (size_t i = 0; i < windows.size(); i += 2)
        ASSERT_TRUE(MergeWindowDef(*windows[i + 1], *windows[i])) << windows[i + 1]->name;

    const auto map = AsDisplayDef<MapDisplayDef>(windows[1]);
    EXPECT_EQ(map->shape, "circle");
    EXPECT_FLOAT_EQ(map->iconScale.value, 2.0f);
    EXPECT_TRUE(map->iconScale.isSet);
    EXPECT_EQ(map->pinTexture, "MyPin");
    EXPECT_EQ(map->texCoords, AsDisplayDef<MapDisplayDef>(windows[0])->texCoords);

    const auto picker = AsDisplayDef<ColorPickerDef>(windows[3]);
    EXPECT_EQ(picker->texture, "Palette");
    EXPECT_EQ(picker->columnsPerRow.value, 2);
    ASSERT_TRUE(picker->colorSize);
    EXPECT_EQ(picker->colorSize->x.value, 5);

    const auto cooldown = AsDisplayDef<CooldownDef>(windows[5]);
    EXPECT_EQ(cooldown->cooldownshape, "circle");
    EXPECT_EQ(cooldown->segments.value, 32);
    EXPECT_TRUE(cooldown->segments.isSet);

    const auto nif = AsDisplayDef<NifDisplayDef>(windows[7]);
    EXPECT_EQ(nif->nif, "Crate");
    EXPECT_FLOAT_EQ(nif->fov.value, 60.0f);
    // The rotation is taken whole: its own y only, nothing of the template's x or z.
    ASSERT_TRUE(nif->rotation);
    EXPECT_EQ(nif->rotation->y.value, 5);
    EXPECT_FALSE(nif->rotation->x.isSet);
    EXPECT_FALSE(nif->rotation->z.isSet);
    // A missing translation is the template's object, shared.
    EXPECT_EQ(nif->translation, AsDisplayDef<NifDisplayDef>(windows[6])->translation);
}
