// The item-properties model (lines, string ids, tokens and colours of a cached list) and the
// object-info model (an object's slot data with its icon references).
#include "game_ui/minimodels/ItemModels.h"

#include "tests/game_ui/items/ItemPropertiesTestSupport.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentItemStatus.h"

#include <gtest/gtest.h>

namespace
{
using namespace ItemPropertiesTest;

constexpr uint32_t kRing = 0x40000100;
constexpr uint32_t kOgre = 0x00000200;
constexpr uint32_t kHero = 0x00000001;

class ItemPropertiesModel : public ItemPropertiesFixture
{
protected:
    void SetUp() override
    {
        ItemPropertiesFixture::SetUp();
        AddText(kLanguageEnglish, 1040000, u"~1_NAME~");
        AddText(kLanguageEnglish, 1040001, u"<BASEFONT COLOR=#80FF00>rare</BASEFONT>");
        AddText(kLanguageEnglish, 1040002, u"<basefont  >plain");
        AddText(kLanguageEnglish, 1040003, u"<basefont size=3>no colour");
        AddText(kLanguageEnglish, 1061170, u"strength requirement ~1_VAL~");
        AddText(kLanguageEnglish, 1062613, u"~1_TEXT~");
        AddText(kLanguageEnglish, 1080418, u"crafted");
        AddText(kLanguageEnglish, 1038021, u"blessed item");
        AddText(kLanguageEnglish, 1076226, u"unused");
    }
    // Registers the id with the model, which writes it.
    void Show(uint32_t id) { ASSERT_TRUE(Run("RegisterWindowData(14, " + std::to_string(id) + ")")); }
    std::string Field(uint32_t id, const std::string& field)
    {
        return "WindowData.ItemProperties[" + std::to_string(id) + "]." + field;
    }
    // A number table as "a,b,c".
    std::string Numbers(const std::string& table)
    {
        return String(
            "(function(t) if t == nil then return 'nil' end local out = {} for i, v in ipairs(t) do "
            "out[i] = string.format('%d', v) end return table.concat(out, ',') end)(" +
            table + ")");
    }
    std::string Shared(const std::string& field) { return String("WindowData.ItemProperties." + field); }
};

TEST_F(ItemPropertiesModel, ASerialWithoutAListWritesNothingButStillTellsTheHoverWindow)
{
    ASSERT_TRUE(Run("WindowData.ItemProperties.CustomColorBody = { Enable = true, LabelIndex = 4 }"));
    Show(kRing);
    EXPECT_TRUE(IsNil("WindowData.ItemProperties[" + std::to_string(kRing) + "]"));
    EXPECT_EQ(ModelEvents(qm_minimodels::kUpdateItemPropertiesEvent), 0u) << "nothing hovered";
    ASSERT_TRUE(Run("WindowData.ItemProperties.CurrentHover = 5"));
    qm_minimodels::UpdateMiniModel(&Table(), qm_minimodels::kModelItemProperties, kRing);
    EXPECT_EQ(ModelEvents(qm_minimodels::kUpdateItemPropertiesEvent), 1u);
    EXPECT_EQ(Shared("CustomColorBody.LabelIndex"), "4") << "the shared tables stay as they were";
    EXPECT_EQ(Shared("CustomColorBody.Enable"), "true");
}

TEST_F(ItemPropertiesModel, AnItemsLinesIdsAndDefaultColours)
{
    AddObject(kRing, 0x108A, nullptr);
    Store(kRing, 1, {{1040000, u"gold ring"}, {1002, u""}});
    Show(kRing);
    EXPECT_EQ(String(Field(kRing, "PropertiesList[1]") + " == towstring('Gold Ring')"), "true");
    EXPECT_EQ(String(Field(kRing, "PropertiesList[2]") + " == towstring('Blessed')"), "true");
    EXPECT_EQ(Numbers(Field(kRing, "PropertiesTids")), "1040000,1002");
    EXPECT_EQ(Numbers(Field(kRing, "ColorList")), "1,255,255,255,2,255,255,255");
    EXPECT_EQ(Shared("CustomColorTitle.Enable"), "false") << "an item never colours its title";
}

TEST_F(ItemPropertiesModel, AMobilesNameLineIsColouredByItsNotoriety)
{
    auto ogre = AddMobile(kOgre, 10, 10);
    Block(ogre).Notoriety = 5;
    Store(kOgre, 1, {{1040000, u"an ogre"}});
    Show(kOgre);
    EXPECT_EQ(Shared("CustomColorTitle.Enable"), "true");
    EXPECT_EQ(Shared("CustomColorTitle.LabelIndex"), "1");
    EXPECT_EQ(Shared("CustomColorTitle.NotorietyEnable"), "true");
    EXPECT_EQ(Shared("CustomColorTitle.NotorietyIndex"), "5");
}

TEST_F(ItemPropertiesModel, TheBasefontColourIsFoundInAnyCaseAndReadFromTheLinesOwnText)
{
    Store(kRing, 1, {{1040001, u""}, {1040002, u""}, {1040003, u""}, {1002, u""}});
    Show(kRing);
    EXPECT_EQ(Numbers(Field(kRing, "ColorList")), "1,128,255,0,4,255,255,255")
        << "a tag closed at once and a tag without a colour give no entry";
    EXPECT_EQ(Numbers(Field(kRing, "PropertiesTids")), "1040001,1040002,1040003,1002");
}

struct StrengthCase
{
    uint16_t strength;
    bool red;
};

class StrengthRequirement : public ItemPropertiesModel, public ::testing::WithParamInterface<StrengthCase>
{
};

TEST_P(StrengthRequirement, TheLineIsRedOnlyForAWeakerPlayer)
{
    auto hero = AddPlayer(kHero);
    Sheet(hero).Strength = GetParam().strength;
    Store(kRing, 1, {{1040000, u"axe"}, {1061170, u"120"}});
    Show(kRing);
    if (GetParam().red)
    {
        EXPECT_EQ(Numbers(Field(kRing, "ColorList")), "1,255,255,255,2,255,0,0");
        EXPECT_EQ(Shared("CustomColorBody.Enable"), "true");
        EXPECT_EQ(Shared("CustomColorBody.LabelIndex"), "2");
        EXPECT_EQ(Shared("CustomColorBody.Color.r"), "255");
        EXPECT_EQ(Shared("CustomColorBody.Color.g"), "0");
    }
    else
    {
        EXPECT_EQ(Numbers(Field(kRing, "ColorList")), "1,255,255,255,2,255,255,255");
        EXPECT_EQ(Shared("CustomColorBody.Enable"), "false");
    }
}

INSTANTIATE_TEST_SUITE_P(Strength, StrengthRequirement,
                         ::testing::Values(StrengthCase{100, true}, StrengthCase{120, false},
                                           StrengthCase{121, false}));

TEST_F(ItemPropertiesModel, ATabSeparatedArgumentGivesTheIdAndEachToken)
{
    Store(kRing, 1, {{1000, u"a\tb"}, {1002, u""}, {1001, u"\t"}});
    Show(kRing);
    EXPECT_EQ(String("#" + Field(kRing, "PropertiesTidsParams")), "6");
    const char* expected[] = {"@1000", "a", "b", "@1001", "", ""};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(String(Field(kRing, "PropertiesTidsParams[" + std::to_string(i + 1) + "]") +
                         " == towstring('" + expected[i] + "')"),
                  "true")
            << i;
    }
}

TEST_F(ItemPropertiesModel, TheSharedTablesKeepTheLastMatchingLine)
{
    // The indirect line takes id 1062613 too, so the list holds it twice.
    Store(kRing, 1, {{1062613, u"first"}, {1080418, u""}, {1076226, u"1062613"}, {1038021, u""}});
    Show(kRing);
    EXPECT_EQ(Numbers(Field(kRing, "PropertiesTids")), "1062613,1080418,1062613,1038021");
    EXPECT_EQ(Shared("CustomColorBody.LabelIndex"), "3");
    EXPECT_EQ(Shared("CustomColorBody.Color.g"), "204");
    EXPECT_EQ(Shared("CustomColorBody2.Enable"), "true");
    EXPECT_EQ(Shared("CustomColorBody2.LabelIndex"), "4");
    EXPECT_EQ(Numbers(Field(kRing, "ColorList")), "1,255,204,51,2,64,164,254,3,255,204,51,4,170,170,255");
}

TEST_F(ItemPropertiesModel, IdZeroReadsTheCurrentHover)
{
    auto ring = AddObject(kRing, 0x108A, nullptr);
    Store(kRing, 1, {{1040000, u"silver ring"}});
    picked = ring;
    Show(0);
    manager->UpdateHover();
    qm_minimodels::UpdateMiniModel(&Table(), qm_minimodels::kModelItemProperties, 0);
    EXPECT_EQ(String(Field(0, "PropertiesList[1]") + " == towstring('Silver Ring')"), "true");
    EXPECT_EQ(ModelEvents(qm_minimodels::kUpdateItemPropertiesEvent), 1u);
}

// ---- ObjectInfo --------------------------------------------------------------------------------

// Icons of the three kinds, counting references per type.
class ObjectIcons final : public qm_minimodels::IMiniModelIcons
{
public:
    bool GetTileArtIcon(uint32_t, uint32_t, uint32_t, qm_minimodels::TileArtIcon&) override { return false; }
    bool GetLegacyTileArtIcon(uint32_t type, uint32_t, uint32_t, qm_minimodels::TileArtIcon& icon) override
    {
        return Take(legacy, "%08u_LegacyTileArt", type, icon);
    }
    bool GetTextureIcon(uint32_t type, uint32_t, uint32_t, qm_minimodels::TileArtIcon& icon) override
    {
        return Take(textures, "%08u_Texture", type, icon);
    }
    void ReleaseTileArtIcon(uint32_t type) override { --references[type & 0xFFFF]; }

    std::set<uint32_t> legacy;
    std::set<uint32_t> textures;
    std::map<uint32_t, int> references;

private:
    bool Take(const std::set<uint32_t>& known, const char* format, uint32_t type,
              qm_minimodels::TileArtIcon& icon)
    {
        if (known.count(type) == 0)
            return false;
        char name[32];
        std::snprintf(name, sizeof(name), format, type);
        icon = {name, 0.5f, 30, 40};
        ++references[type];
        return true;
    }
};

class ObjectInfoModel : public ItemPropertiesFixture
{
protected:
    void SetUp() override
    {
        ItemPropertiesFixture::SetUp();
        ServiceSlot<qm_minimodels::IMiniModelIcons>::Install(&icons);
        Listen(qm_minimodels::kModelObjectInfo);
    }
    void TearDown() override
    {
        // The model gives its references back before the icons go.
        qm_minimodels::DestroyMiniModels();
        ItemPropertiesFixture::TearDown();
    }
    void Show(uint32_t id) { ASSERT_TRUE(Run("RegisterWindowData(15, " + std::to_string(id) + ")")); }
    void Hide(uint32_t id) { ASSERT_TRUE(Run("UnregisterWindowData(15, " + std::to_string(id) + ")")); }
    void Push(uint32_t id) { qm_minimodels::UpdateMiniModel(&Table(), qm_minimodels::kModelObjectInfo, id); }
    std::string Field(uint32_t id, const std::string& field)
    {
        return String("WindowData.ObjectInfo[" + std::to_string(id) + "]." + field);
    }
    qm_minimodels::CMM_ObjectInfo& Info()
    {
        return static_cast<qm_minimodels::CMM_ObjectInfo&>(Model(qm_minimodels::kModelObjectInfo));
    }

    ObjectIcons icons;
};

TEST_F(ObjectInfoModel, AnObjectNotYetKnownWritesNothingButCountsAsWritten)
{
    Show(kRing);
    EXPECT_TRUE(IsNil("WindowData.ObjectInfo[" + std::to_string(kRing) + "]"));
    Push(kRing);
    EXPECT_EQ(Heard(), "15:" + std::to_string(kRing));
}

TEST_F(ObjectInfoModel, TheSlotFieldsOfAnItemInAContainer)
{
    auto ring = AddObject(kRing, 0x108A, nullptr);
    ring->SetHue(0x0481);
    ring->SetDisplayGraphic(0x108A);
    ring->SetContainerId((7ull << 32) | 0x40000999u);
    icons.legacy.insert(0x108A);
    AddText(kLanguageEnglish, 1040000, u"~1_NAME~");
    Store(kRing, 1, {{1040000, u"gold ring"}});
    Show(kRing);
    EXPECT_EQ(Field(kRing, "name == towstring('Gold Ring')"), "true");
    EXPECT_EQ(Field(kRing, "quantity"), "1");
    EXPECT_EQ(Field(kRing, "objectType"), std::to_string(0x108A));
    EXPECT_EQ(Field(kRing, "hueId"), std::to_string(0x0481));
    EXPECT_FALSE(IsNil("WindowData.ObjectInfo[" + std::to_string(kRing) + "].hue.r"));
    EXPECT_EQ(Field(kRing, "containerId"), std::to_string(0x40000999u)) << "the low 32 bits";
    EXPECT_EQ(Field(kRing, "iconId"), std::to_string(0x108A));
    EXPECT_EQ(Field(kRing, "iconName"), "00004234_LegacyTileArt");
    EXPECT_EQ(Field(kRing, "iconScale"), "0.5");
    EXPECT_EQ(Field(kRing, "newWidth"), "30");
    EXPECT_EQ(Field(kRing, "newHeight"), "40");
    EXPECT_TRUE(IsNil("WindowData.ObjectInfo[" + std::to_string(kRing) + "].shopName"));
    EXPECT_TRUE(IsNil("WindowData.ObjectInfo[" + std::to_string(kRing) + "].shopValue"));
    EXPECT_EQ(Field(kRing, "shopQuantity"), "1");
    EXPECT_TRUE(IsNil("WindowData.ObjectInfo[" + std::to_string(kRing) + "].sellContainerId"));
}

TEST_F(ObjectInfoModel, AnObjectWithoutAParentPublishesContainerZeroAndAnUnknownIconTheDefaults)
{
    auto ring = AddObject(kRing, 0x108A, nullptr);
    ring->SetDisplayGraphic(0x108A);
    Show(kRing);
    EXPECT_EQ(Field(kRing, "containerId"), "0");
    EXPECT_EQ(Field(kRing, "name == towstring('')"), "true") << "no cached list";
    EXPECT_EQ(Field(kRing, "iconName"), "");
    EXPECT_EQ(Field(kRing, "iconScale"), "0");
    EXPECT_EQ(icons.references[0x108A], 0);
    uint16_t held = 0;
    EXPECT_FALSE(Info().GetHeldItemIcon(kRing, held));
}

TEST_F(ObjectInfoModel, ADisplayTypeChangeSwapsTheIconAndAnUnchangedOneWritesNoIconFields)
{
    auto coins = AddObject(kRing, 0x0EED, nullptr);
    coins->SetDisplayGraphic(0x0EED);
    icons.legacy = {0x0EED, 0x0EEF};
    Show(kRing);
    EXPECT_EQ(icons.references[0x0EED], 1);
    ASSERT_TRUE(Run("WindowData.ObjectInfo[" + std::to_string(kRing) + "].iconName = 'kept'"));
    Push(kRing);
    EXPECT_EQ(Field(kRing, "iconName"), "kept");
    EXPECT_EQ(icons.references[0x0EED], 1);

    coins->SetDisplayGraphic(0x0EEF);
    Push(kRing);
    EXPECT_EQ(Field(kRing, "iconName"), "00003823_LegacyTileArt");
    EXPECT_EQ(Field(kRing, "iconId"), std::to_string(0x0EEF));
    EXPECT_EQ(icons.references[0x0EED], 0) << "the old reference went back";
    EXPECT_EQ(icons.references[0x0EEF], 1);
    Hide(kRing);
    EXPECT_EQ(icons.references[0x0EEF], 0);
}

TEST_F(ObjectInfoModel, AMobileWrittenTwiceHoldsOneTextureIconUntilItsLastWindowGoes)
{
    auto ogre = AddMobile(kOgre, 10, 10);
    ogre->SetDisplayGraphic(0x0001);
    icons.textures.insert(0x0001);
    Show(kOgre);
    Show(kOgre);
    Push(kOgre);
    EXPECT_EQ(icons.references[0x0001], 1);
    EXPECT_EQ(Field(kOgre, "iconName"), "00000001_Texture");
    Hide(kOgre);
    EXPECT_EQ(icons.references[0x0001], 1);
    Hide(kOgre);
    EXPECT_EQ(icons.references[0x0001], 0);
    uint16_t held = 0;
    EXPECT_FALSE(Info().GetHeldMobileIcon(kOgre, held));
}

TEST_F(ObjectInfoModel, AVendorsOfferPublishesTheShopFields)
{
    auto status = std::make_shared<QMObjectComponentItemStatus>();
    status->SetText(u"Fine Shirt");
    status->SetValue(42);
    auto shirt = AddObject(kRing, 0x1517, status);
    shirt->SetAmount(3);
    Show(kRing);
    EXPECT_EQ(Field(kRing, "shopName == towstring('Fine Shirt')"), "true");
    EXPECT_EQ(Field(kRing, "shopValue"), "42");
    EXPECT_EQ(Field(kRing, "shopQuantity"), "3");
}

TEST_F(ObjectInfoModel, AVendorsSellContainerIsPublished)
{
    auto vendor = AddMobile(kOgre, 10, 10);
    auto equipment = std::make_shared<QMObjectComponentEquipment>();
    equipment->Attach(vendor, nullptr);
    vendor->AddComponent(kComponentEquipment, equipment);
    equipment->SetLayerItem(0x40000777, 26);
    Show(kOgre);
    EXPECT_EQ(Field(kOgre, "sellContainerId"), std::to_string(0x40000777));
}
} // namespace
