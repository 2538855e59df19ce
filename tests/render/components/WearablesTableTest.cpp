// The wearables table: reading "Data/wearables.xml" with its failure rules, the most specific
// draw order for a situation, item overrides with conditions, the stable painting order, and the
// orders it stores into a mobile's equipment and hands to the paperdoll.
#include "render/components/WearablesTable.h"

#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kAny = WearablesTable::kAny;
constexpr int32_t kHuman = 0;
constexpr int32_t kElf = 1;
constexpr int32_t kFemale = 1;
constexpr int32_t kSouth = 4;
constexpr int32_t kHeadLayer = 6;
constexpr int32_t kHairLayer = 11;

// A draworder element whose layer i has order orders[i]; one layer may be left out.
std::string DrawOrderXml(const std::string& keyAttributes, const std::vector<int32_t>& orders,
                         const std::string& omit = "")
{
    std::string xml = "<draworder " + keyAttributes;
    for (size_t i = 0; i < WearablesTable::kLayerNames.size(); ++i)
    {
        if (omit == WearablesTable::kLayerNames[i])
            continue;
        xml += std::string(" ") + WearablesTable::kLayerNames[i] + "=\"" + std::to_string(orders[i]) + "\"";
    }
    return xml + "/>";
}

// Layer i ordered i + 1 (identity), or 26 - i (reversed).
std::vector<int32_t> Ascending()
{
    std::vector<int32_t> orders;
    for (int32_t i = 0; i < WearablesTable::kLayerCount; ++i)
        orders.push_back(i + 1);
    return orders;
}

std::vector<int32_t> Descending()
{
    std::vector<int32_t> orders;
    for (int32_t i = 0; i < WearablesTable::kLayerCount; ++i)
        orders.push_back(WearablesTable::kLayerCount - i);
    return orders;
}

bool LoadText(WearablesTable& table, const std::string& body)
{
    const std::string xml = "<wearables>" + body + "</wearables>";
    return table.LoadFromText(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

std::vector<int32_t> LayersOf(const WearableDrawOrder& order)
{
    std::vector<int32_t> layers;
    for (const auto& [value, layer] : order)
        layers.push_back(layer);
    return layers;
}

// Where a layer ends up in painting order; -1 when absent.
int32_t PositionOf(const WearableDrawOrder& order, int32_t layer)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].second == layer)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace

TEST(WearablesTableTest, ANamedRaceAndDirectionBeatAnyOnlyWhereTheyMatch)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("", Ascending()) +
                                    DrawOrderXml("race=\"human\" direction=\"south\"", Descending())));

    const WearableDrawOrder human = table.FindDrawOrder({kHuman, 0, 7, kSouth});
    ASSERT_EQ(26u, human.size());
    EXPECT_EQ(26, human[0].first);
    EXPECT_EQ(1, human[25].first);

    const WearableDrawOrder elf = table.FindDrawOrder({kElf, 0, 7, kSouth});
    ASSERT_EQ(26u, elf.size());
    EXPECT_EQ(1, elf[0].first);
    // The human facing north has only the ANY order.
    EXPECT_EQ(1, table.FindDrawOrder({kHuman, 0, 7, 0})[0].first);
}

TEST(WearablesTableTest, WithoutAMatchingOrderThereAreNoPairs)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("race=\"gargoyle\"", Ascending())));
    EXPECT_TRUE(table.FindDrawOrder({kHuman, 0, 0, 0}).empty());
    EXPECT_TRUE(table.ComputeLayerOrder(std::vector<int32_t>{}, {kHuman, 0, 0, 0}).empty());
    EXPECT_TRUE(table.GetPaperdollLayerOrder(kHuman, 0, {}).empty());
}

TEST(WearablesTableTest, AMissingLayerAttributeStoresZeroAndFailsTheLoad)
{
    WearablesTable table;
    EXPECT_FALSE(LoadText(table, DrawOrderXml("", Ascending(), "riding")));
    const WearableDrawOrder order = table.FindDrawOrder({kHuman, 0, 0, 0});
    ASSERT_EQ(26u, order.size());
    EXPECT_EQ(0, order[25].first);
    EXPECT_EQ(25, order[24].first);
}

struct KeyAttributeCase
{
    const char* attributes;
    bool loads;
    WearablesKey stored;
};

class WearablesKeyAttributeTest : public ::testing::TestWithParam<KeyAttributeCase>
{
};

TEST_P(WearablesKeyAttributeTest, StoresTheKeyItNamesAndFailsOnlyOnUnknownNames)
{
    WearablesTable table;
    EXPECT_EQ(GetParam().loads, LoadText(table, DrawOrderXml(GetParam().attributes, Ascending())));
    ASSERT_EQ(1u, table.GetDrawOrders().size());
    const WearablesKey& key = table.GetDrawOrders().begin()->first;
    EXPECT_EQ(GetParam().stored.race, key.race);
    EXPECT_EQ(GetParam().stored.gender, key.gender);
    EXPECT_EQ(GetParam().stored.frameSet, key.frameSet);
    EXPECT_EQ(GetParam().stored.direction, key.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, WearablesKeyAttributeTest,
    ::testing::Values(KeyAttributeCase{"", true, {kAny, kAny, kAny, kAny}},
                      KeyAttributeCase{
                          "race=\"elf\" gender=\"female\" frameset=\"12\" direction=\"paperdoll\"",
                          true,
                          {kElf, kFemale, 12, 9}},
                      KeyAttributeCase{"direction=\"South\"", false, {kAny, kAny, kAny, kAny}},
                      KeyAttributeCase{"frameset=\"12a\"", true, {kAny, kAny, kAny, kAny}},
                      KeyAttributeCase{"race=\"any\" direction=\"nodirection\"", true, {kAny, kAny, kAny, 8}},
                      KeyAttributeCase{"gender=\"Male\"", false, {kAny, kAny, kAny, kAny}}));

struct DocumentCase
{
    const char* name;
    std::string xml;
    bool loads;
    size_t drawOrders;
};

class WearablesDocumentTest : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P(WearablesDocumentTest, ReadsWhatItCanAndReportsAnyFault)
{
    WearablesTable table;
    const std::string& xml = GetParam().xml;
    EXPECT_EQ(GetParam().loads, table.LoadFromText(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    EXPECT_EQ(GetParam().drawOrders, table.GetDrawOrders().size());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, WearablesDocumentTest,
    ::testing::Values(
        DocumentCase{"Whole", "<wearables>" + DrawOrderXml("", Ascending()) + "</wearables>", true, 1},
        DocumentCase{"OtherRoot", "<wearable>" + DrawOrderXml("", Ascending()) + "</wearable>", false, 0},
        DocumentCase{"UnknownElementSkipped",
                     "<wearables><colour/>" + DrawOrderXml("", Ascending()) + "</wearables>", false, 1},
        DocumentCase{"MissingLayer", "<wearables>" + DrawOrderXml("", Ascending(), "head") + "</wearables>",
                     false, 1},
        DocumentCase{"BrokenXml", "<wearables><draworder</wearables>", false, 0},
        DocumentCase{"Empty", "", false, 0},
        DocumentCase{"EndsInsideAMultiByteName", "<wearables><draworder\xE4", false, 0},
        DocumentCase{"StopsAtTheFirstZeroByte",
                     std::string("<wearables>") + DrawOrderXml("", Ascending()) + "</wearables>" + '\0' +
                         "<junk",
                     true, 1},
        DocumentCase{"SameKeyReplaces",
                     "<wearables>" + DrawOrderXml("", Ascending()) + DrawOrderXml("", Descending()) +
                         "</wearables>",
                     true, 1}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

TEST(WearablesTableTest, AnOrderWithTrailingTextKeepsItsLeadingDigits)
{
    std::vector<int32_t> orders = Ascending();
    std::string xml = DrawOrderXml("", orders);
    const std::string head = "head=\"7\"";
    xml.replace(xml.find(head), head.size(), "head=\"41x\"");
    WearablesTable table;
    EXPECT_FALSE(LoadText(table, xml));
    EXPECT_EQ(41, table.FindDrawOrder({}).at(kHeadLayer).first);
}

TEST(WearablesTableTest, AnOverrideWithAConditionAppliesOnlyWhileTheConditionIsWorn)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("", Ascending()) +
                                    "<wearable head=\"500\"><override draworderpriority=\"99\" hair=\"any\"/>"
                                    "</wearable>"));
    std::vector<int32_t> types(26, 0);
    types[kHeadLayer] = 500;
    const WearableDrawOrder bare = table.ComputeLayerOrder(types, {kHuman, 0, 0, kSouth});
    EXPECT_EQ(kHeadLayer, PositionOf(bare, kHeadLayer));

    types[kHairLayer] = 700;
    const WearableDrawOrder withHair = table.ComputeLayerOrder(types, {kHuman, 0, 0, kSouth});
    EXPECT_EQ(25, PositionOf(withHair, kHeadLayer));
    EXPECT_EQ(99, withHair[25].first);
}

TEST(WearablesTableTest, OverridesMatchTheirSituationAndTheLastMatchWins)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("", Ascending()) +
                                    "<wearable head=\"any\">"
                                    "<override draworderpriority=\"40\"/>"
                                    "<override draworderpriority=\"-3\" direction=\"south\"/>"
                                    "<override draworderpriority=\"77\" race=\"elf\"/>"
                                    "</wearable>"));
    std::vector<int32_t> types(26, 0);
    types[kHeadLayer] = 123;
    EXPECT_EQ(-3, table.ComputeLayerOrder(types, {kHuman, 0, 0, kSouth}).front().first);
    EXPECT_EQ(kHeadLayer, table.ComputeLayerOrder(types, {kHuman, 0, 0, kSouth}).front().second);
    EXPECT_EQ(40, table.ComputeLayerOrder(types, {kHuman, 0, 0, 0}).back().first);
    EXPECT_EQ(77, table.ComputeLayerOrder(types, {kElf, 0, 0, 0}).back().first);
    // Nothing worn on the layer: no override.
    types[kHeadLayer] = 0;
    EXPECT_EQ(kHeadLayer, PositionOf(table.ComputeLayerOrder(types, {kHuman, 0, 0, kSouth}), kHeadLayer));
}

TEST(WearablesTableTest, AnItemsOwnOverridesReplaceTheAnyOverrides)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(
        table, DrawOrderXml("", Ascending()) +
                   "<wearable head=\"any\"><override draworderpriority=\"50\"/></wearable>"
                   "<wearable head=\"9\"><override draworderpriority=\"60\" race=\"elf\"/></wearable>"));
    std::vector<int32_t> types(26, 0);
    types[kHeadLayer] = 9;
    // Item 9 has its own list, whose only override does not match a human: nothing changes.
    EXPECT_EQ(kHeadLayer, PositionOf(table.ComputeLayerOrder(types, {kHuman, 0, 0, 0}), kHeadLayer));
    types[kHeadLayer] = 10;
    EXPECT_EQ(50, table.ComputeLayerOrder(types, {kHuman, 0, 0, 0}).back().first);
}

TEST(WearablesTableTest, EqualOrdersKeepTheirLayerOrder)
{
    std::vector<int32_t> orders(26, 5);
    orders[3] = 1;
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("", orders)));
    const std::vector<int32_t> layers = LayersOf(table.ComputeLayerOrder(std::vector<int32_t>{}, {}));
    std::vector<int32_t> expected{3};
    for (int32_t layer = 0; layer < 26; ++layer)
        if (layer != 3)
            expected.push_back(layer);
    EXPECT_EQ(expected, layers);
}

TEST(WearablesTableTest, EmptyPiecesOfAnItemListAreSkipped)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(
        table, DrawOrderXml("", Ascending()) +
                   "<wearable torso=\"\" hair=\"1,,2\"><override draworderpriority=\"3\"/></wearable>"));
    // The empty torso attribute is passed over: the hair list is the wearable's.
    ASSERT_NE(nullptr, table.FindOverrides(kHairLayer, 1));
    ASSERT_NE(nullptr, table.FindOverrides(kHairLayer, 2));
    EXPECT_EQ(3, table.FindOverrides(kHairLayer, 2)->front().priority);
    EXPECT_EQ(nullptr, table.FindOverrides(kHairLayer, 0));
    EXPECT_EQ(nullptr, table.FindOverrides(5, 1));
}

TEST(WearablesTableTest, AnOverrideWithoutPriorityOrAnUnknownChildFailsTheLoad)
{
    WearablesTable table;
    EXPECT_FALSE(LoadText(table, "<wearable head=\"4\"><override/></wearable>"));
    ASSERT_NE(nullptr, table.FindOverrides(kHeadLayer, 4));
    EXPECT_EQ(0, table.FindOverrides(kHeadLayer, 4)->front().priority);
    EXPECT_FALSE(
        LoadText(table, "<wearable head=\"4\"><rule/><override draworderpriority=\"2\"/></wearable>"));
    ASSERT_NE(nullptr, table.FindOverrides(kHeadLayer, 4));
    EXPECT_EQ(1u, table.FindOverrides(kHeadLayer, 4)->size());
    // A wearable naming no layer adds nothing.
    EXPECT_TRUE(LoadText(table, "<wearable><override draworderpriority=\"2\"/></wearable>"));
    EXPECT_EQ(nullptr, table.FindOverrides(0, kAny));
}

TEST(WearablesTableTest, ThePaperdollListNamesLayersInPaintingOrderAndZeroForHiddenOnes)
{
    std::vector<int32_t> orders = Descending();
    orders[4] = 0;
    orders[7] = -2;
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("direction=\"paperdoll\" race=\"human\"", orders) +
                                    DrawOrderXml("direction=\"south\"", Ascending())));
    const std::vector<int32_t> layers = table.GetPaperdollLayerOrder(kHuman, 0, {});
    ASSERT_EQ(26u, layers.size());
    // Order -2 (layer 7) sorts first, then order 0 (layer 4): both shown as 0.
    EXPECT_EQ(0, layers[0]);
    EXPECT_EQ(0, layers[1]);
    EXPECT_EQ(25, layers[2]);
    EXPECT_EQ(1, layers[24]);
    EXPECT_EQ(0, layers[25]);
}

TEST(WearablesTableTest, LoadReadsTheFileFromThePackageArchives)
{
    qm::test::ArtArchive archive;
    archive.AddText("Data/wearables.xml",
                    "<wearables>" + DrawOrderXml("race=\"elf\"", Ascending()) + "</wearables>");
    ASSERT_TRUE(archive.Mount());
    WearablesTable table;
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(1u, table.GetDrawOrders().size());
    table.Clear();
    EXPECT_TRUE(table.GetDrawOrders().empty());
}

TEST(WearablesTableTest, LoadWithoutTheFileFailsAndLeavesTheTableEmpty)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("", Ascending())));
    EXPECT_FALSE(table.Load());
    EXPECT_TRUE(table.GetDrawOrders().empty());
}

class WearablesEquipmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto body = m_fake.world.AddDefinition(kBody);
        body->properties[kPropertyRace] = kElf;
        body->properties[kPropertyGender] = kFemale;
        m_mobile = std::make_shared<QMObject>();
        m_mobile->SetId(1);
        m_mobile->SetType(kBody);
        m_mobile->SetDirection(kSouth);
        m_mobile->SetDisplayDirection(kSouth);
        m_fake.world.objects[1] = m_mobile;
        m_equipment = std::make_shared<QMObjectComponentEquipment>();
        m_equipment->Attach(m_mobile, nullptr);
        m_mobile->AddComponent(kComponentEquipment, m_equipment);
        auto hat = std::make_shared<QMObject>();
        hat->SetId(2);
        hat->SetType(500);
        m_fake.world.objects[2] = hat;
        m_equipment->SetLayerItem(2, kHeadLayer);
    }
    void TearDown() override { m_mobile->Destroy(); }

    static constexpr uint32_t kBody = 10000401;
    ScopedFakeObjectWorld m_fake;
    std::shared_ptr<QMObject> m_mobile;
    std::shared_ptr<QMObjectComponentEquipment> m_equipment;
};

TEST_F(WearablesEquipmentTest, WornTypesComeFromTheItemObjects)
{
    EXPECT_EQ(500, WearablesTable::GetWornItemType(*m_equipment, kHeadLayer));
    EXPECT_EQ(0, WearablesTable::GetWornItemType(*m_equipment, kHairLayer));
    m_equipment->SetLayerItem(99, kHairLayer);
    EXPECT_EQ(0, WearablesTable::GetWornItemType(*m_equipment, kHairLayer));
}

TEST_F(WearablesEquipmentTest, TheWorldAndPaperdollOrdersAreStoredWithThirtyForHiddenLayers)
{
    std::vector<int32_t> world = Ascending();
    world[0] = 0;
    world[1] = -4;
    std::vector<int32_t> paperdoll = Descending();
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("race=\"elf\" gender=\"female\" direction=\"south\"", world) +
                                    DrawOrderXml("race=\"elf\" direction=\"paperdoll\"", paperdoll) +
                                    "<wearable head=\"500\"><override draworderpriority=\"90\" "
                                    "direction=\"south\"/></wearable>"));
    table.UpdateEquipmentDrawOrder(*m_equipment);
    // -4 (layer 1) and 0 (layer 0) sort first and are not painted.
    EXPECT_EQ(30, m_equipment->GetDrawLayer(0));
    EXPECT_EQ(30, m_equipment->GetDrawLayer(1));
    EXPECT_EQ(2, m_equipment->GetDrawLayer(2));
    // The hat's override paints the head last.
    EXPECT_EQ(kHeadLayer, m_equipment->GetDrawLayer(25));
    bool mount = true;
    EXPECT_EQ(2u, m_equipment->GetDrawItem(25, mount));
    EXPECT_FALSE(mount);
    // The paperdoll order ignores the south-only override.
    EXPECT_EQ(25, m_equipment->GetDrawLayerCopy(0));
    EXPECT_EQ(0, m_equipment->GetDrawLayerCopy(25));
}

TEST_F(WearablesEquipmentTest, WithoutAMatchingOrderTheStoredOrdersStay)
{
    WearablesTable table;
    ASSERT_TRUE(LoadText(table, DrawOrderXml("race=\"gargoyle\"", Ascending())));
    std::vector<int32_t> before;
    for (int32_t position = 0; position < 26; ++position)
        before.push_back(m_equipment->GetDrawLayer(position));
    table.UpdateEquipmentDrawOrder(*m_equipment);
    for (int32_t position = 0; position < 26; ++position)
        EXPECT_EQ(before[static_cast<size_t>(position)], m_equipment->GetDrawLayer(position));
    // The order a new equipment starts with paints the mount first.
    EXPECT_EQ(25, before[0]);
    EXPECT_EQ(0, before[25]);
}
