// Built multis: fixed tiles from the collection, template tiles from the design, their cell
// maps, covering, hues, moves and the cell query.
#include "tests/support/world/MultiTestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace
{

class QMMultiStaticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t type = 100; type < 130; ++type)
        {
            multis.world.services.AddDefinition(type);
        }
    }

    std::shared_ptr<QMMultiStatics> BuildHouse(uint32_t collection,
                                               const std::vector<MultiTestAssets::Part>& parts,
                                               int32_t x = 10, int32_t y = 10, int32_t z = 0,
                                               uint32_t hue = 0)
    {
        multis.assets.Add(collection, parts);
        house = multis.AddHouse(kTestHouse, collection, x, y, z, hue);
        component = ScopedMultiWorld::MultiOf(house);
        return multis.manager->FindVisibleMulti(kTestHouse);
    }

    static std::vector<uint32_t> TypesAt(const QMMultiStatics& multi, int32_t x, int32_t y)
    {
        std::vector<QMObjectPtr> list;
        EXPECT_TRUE(multi.GetObjectsAt(x, y, list));
        std::vector<uint32_t> types;
        for (const QMObjectPtr& object : list)
        {
            types.push_back(object->GetType());
        }
        return types;
    }

    static bool IsShown(const QMObjectPtr& object)
    {
        auto graphics = std::dynamic_pointer_cast<TestGraphics>(object->GetComponent(kComponentGraphics));
        return graphics != nullptr && graphics->built;
    }

    ScopedMultiWorld multis;
    QMObjectPtr house;
    std::shared_ptr<QMObjectComponentMulti> component;
};
} // namespace

TEST_F(QMMultiStaticsTest, FirstFlagPartsAreBuiltOnlyForCollections24To99)
{
    struct Case
    {
        uint32_t collection;
        bool built;
    };
    for (const Case c : {Case{24, true}, Case{99, true}, Case{23, false}, Case{100, false}})
    {
        SCOPED_TRACE(c.collection);
        const auto multi = BuildHouse(c.collection, {{100, 0, 0, 0}, {101, 1, 0, 0, true}});
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(TypesAt(*multi, 11, 10), c.built ? std::vector<uint32_t>{101} : std::vector<uint32_t>{});
        multis.world.manager->DeleteObject(house->GetId());
    }
}

TEST_F(QMMultiStaticsTest, CellQueryListsTemplateThenFixedThenTheOwnerOnItsOwnCell)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}, {102, 0, 1, 0}});
    ASSERT_NE(multi, nullptr);
    multi->AddComponent(MultiComponent{105, 0, 0, 5});
    multi->BuildComponentObjects(component);
    EXPECT_EQ(TypesAt(*multi, 10, 10), (std::vector<uint32_t>{105, 100, house->GetType()}));
    EXPECT_EQ(TypesAt(*multi, 10, 11), (std::vector<uint32_t>{102}));
    EXPECT_TRUE(TypesAt(*multi, 12, 12).empty());
}

TEST_F(QMMultiStaticsTest, ATemplateTileExactlyOnADefinitionTileHidesEveryFixedTileOfItsCell)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}, {101, 0, 0, 20}, {102, 0, 1, 0}});
    ASSERT_NE(multi, nullptr);
    multi->AddComponent(MultiComponent{110, 0, 0, 0});
    multi->AddComponent(MultiComponent{111, 0, 1, 7});
    multi->BuildComponentObjects(component);
    multi->HideCoveredFixedObjects(component);
    MultiCellMap templates;
    MultiCellMap fixed;
    multi->CopyCellMaps(templates, fixed);
    for (const MultiCellEntry& entry : fixed[MultiCellKey(10, 10)])
    {
        EXPECT_FALSE(IsShown(entry.object)) << entry.object->GetType();
    }
    ASSERT_EQ(fixed[MultiCellKey(10, 11)].size(), 1u);
    EXPECT_TRUE(IsShown(fixed[MultiCellKey(10, 11)][0].object))
        << "a template at another height covers nothing";
    for (const auto& [key, entries] : templates)
    {
        for (const MultiCellEntry& entry : entries)
        {
            EXPECT_TRUE(IsShown(entry.object));
        }
    }
}

TEST_F(QMMultiStaticsTest, SecondFlagTilesKeepHueZeroWhenTheMultiIsRecoloured)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}, {101, 1, 0, 0, false, true}}, 10, 10, 0, 12);
    ASSERT_NE(multi, nullptr);
    multi->AddComponent(MultiComponent{105, 0, 1, 0});
    multi->BuildComponentObjects(component);
    std::vector<QMObjectPtr> plain;
    std::vector<QMObjectPtr> marked;
    std::vector<QMObjectPtr> tile;
    multi->GetObjectsAt(10, 10, plain);
    multi->GetObjectsAt(11, 10, marked);
    multi->GetObjectsAt(10, 11, tile);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(marked.size(), 1u);
    ASSERT_EQ(tile.size(), 1u);
    EXPECT_EQ(plain[0]->GetHue(), 12u);
    EXPECT_EQ(marked[0]->GetHue(), 0u);

    multi->SetHue(33);
    EXPECT_EQ(plain[0]->GetHue(), 33u);
    EXPECT_EQ(marked[0]->GetHue(), 0u);
    EXPECT_EQ(tile[0]->GetHue(), 33u);
}

TEST_F(QMMultiStaticsTest, AfterMoveToEveryTileSitsAtTheNewPlacePlusItsOffsetUnderItsNewKey)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}, {101, 2, -1, 5}});
    ASSERT_NE(multi, nullptr);
    multi->AddComponent(MultiComponent{105, -1, 3, 7});
    multi->BuildComponentObjects(component);
    multi->MoveTo(40, 50, 3);
    MultiCellMap templates;
    MultiCellMap fixed;
    multi->CopyCellMaps(templates, fixed);
    size_t count = 0;
    for (const MultiCellMap* cells : {&templates, &fixed})
    {
        for (const auto& [key, entries] : *cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                const QMCellPosition position = entry.object->GetPosition();
                EXPECT_EQ(position, (QMCellPosition{40 + entry.dx, 50 + entry.dy, 3 + entry.dz}));
                EXPECT_EQ(key, MultiCellKey(position.x, position.y));
                ++count;
            }
        }
    }
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(TypesAt(*multi, 42, 49), (std::vector<uint32_t>{101}));
}

TEST_F(QMMultiStaticsTest, AFoundationGridCoversTheWidenedBoundsColumnByColumn)
{
    const auto multi = BuildHouse(300, {{100, -3, -3, 0}, {101, 3, 3, 0}});
    ASSERT_NE(multi, nullptr);
    const auto collection = multis.assets.RequestMultiCollection(300);
    std::vector<uint8_t> grid;
    for (uint16_t id = 1; id <= 7 * 8 + 3; ++id)
    {
        grid.push_back(static_cast<uint8_t>(id >> 8));
        grid.push_back(static_cast<uint8_t>(id));
    }
    grid[2 * 4] = 0;
    grid[2 * 4 + 1] = 0; // id 0 adds nothing but still takes its cell
    multi->ClearComponents();
    multi->AddGridComponents(grid.data(), grid.size(), collection.get(), 0);
    const std::vector<MultiComponent> parts = multi->GetComponents();
    ASSERT_EQ(parts.size(), 7u * 8u - 1u) << "ids past the last column are skipped";
    EXPECT_EQ(parts.front(), (MultiComponent{1, -3, -3, 0}));
    EXPECT_EQ(parts[3], (MultiComponent{4, -3, 0, 0}));
    EXPECT_EQ(parts[4], (MultiComponent{6, -3, 2, 0}));
    EXPECT_EQ(parts[6], (MultiComponent{8, -3, 4, 0}));
    EXPECT_EQ(parts[7], (MultiComponent{9, -2, -3, 0}));
    EXPECT_EQ(parts.back(), (MultiComponent{56, 3, 4, 0}));
}

TEST_F(QMMultiStaticsTest, FourByteEntriesTakeThePlaneHeightAndPlanesAbove8AddNothing)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}});
    ASSERT_NE(multi, nullptr);
    const std::vector<uint8_t> entries = {0x00, 0x70, 1, 2, 0x00, 0x71, 0xFF, 0xFE, 0x00};
    multi->AddEntryComponents(9, entries.data(), entries.size(), false);
    EXPECT_EQ(multi->GetComponentCount(), 0u);
    multi->AddEntryComponents(5, entries.data(), entries.size(), false);
    EXPECT_EQ(multi->GetComponents(), (std::vector<MultiComponent>{{0x70, 1, 2, 7}, {0x71, -1, -2, 7}}));
    EXPECT_EQ(multi->GetReach(), 2);
    multi->ClearComponents();
    EXPECT_EQ(multi->GetReach(), 2) << "clearing keeps the reach";
}

// A run of components goes in as the same parts added one by one would: appended in order, the
// reach raised to the farthest, the design marked for a rebuild; an empty run changes nothing.
TEST_F(QMMultiStaticsTest, ARunOfComponentsIsAddedAsTheSamePartsOneByOne)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}});
    ASSERT_NE(multi, nullptr);
    multi->BuildComponentObjects(component);
    ASSERT_FALSE(multi->IsTemplateDirty());
    multi->AddComponents(nullptr, 0);
    EXPECT_FALSE(multi->IsTemplateDirty());
    EXPECT_EQ(multi->GetComponentCount(), 0u);

    const std::vector<MultiComponent> first = {{0x70, 1, 2, 7}, {0x71, -4, 3, 0}, {0x72, 0, -2, 5}};
    const std::vector<MultiComponent> second = {{0x73, 2, -6, 0}, {0x74, 0, 0, 0}};
    multi->AddComponents(first.data(), first.size());
    EXPECT_TRUE(multi->IsTemplateDirty());
    EXPECT_EQ(multi->GetReach(), 4);
    multi->AddComponents(second.data(), second.size());
    EXPECT_EQ(multi->GetReach(), 6);
    std::vector<MultiComponent> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(multi->GetComponents(), both);
}

TEST_F(QMMultiStaticsTest, InvalidateHidesBothSetsAndTheNextBuildShowsThemAgain)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}});
    ASSERT_NE(multi, nullptr);
    multi->AddComponent(MultiComponent{105, 1, 1, 0});
    multi->BuildComponentObjects(component);
    std::vector<QMObjectPtr> fixed;
    multi->GetObjectsAt(10, 10, fixed);
    ASSERT_FALSE(fixed.empty());
    EXPECT_TRUE(IsShown(fixed[0]));
    multi->Invalidate();
    EXPECT_TRUE(multi->IsFixedDirty());
    EXPECT_TRUE(multi->IsTemplateDirty());
    EXPECT_FALSE(IsShown(fixed[0]));
    multi->BuildComponentObjects(component);
    EXPECT_FALSE(multi->IsFixedDirty());
    EXPECT_FALSE(multi->IsTemplateDirty());
    std::vector<QMObjectPtr> rebuilt;
    multi->GetObjectsAt(11, 11, rebuilt);
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_TRUE(IsShown(rebuilt[0]));
}

// Rebuilds fill the cells kept from the build before: after every design of a sequence (more
// parts, fewer, other cells, several tiles to a cell, a design that builds nothing, the first
// again) the map holds what a map made afresh by the same build would, every tile is shown, and
// the replaced tiles are hidden and released on the main thread.
TEST_F(QMMultiStaticsTest, RebuildsIntoKeptCellsMatchAFreshMapForEveryDesignOfASequence)
{
    const auto multi = BuildHouse(300, {{100, 0, 0, 0}});
    ASSERT_NE(multi, nullptr);
    const auto spread = [](int count, int width, int dx, int dy)
    {
        std::vector<MultiComponent> design;
        for (int i = 0; i < count; ++i)
        {
            design.push_back(MultiComponent{static_cast<uint32_t>(101 + i % 17), dx + i % width - width / 2,
                                            dy + i / width - 3, (i * 7) % 40 - 10});
        }
        return design;
    };
    std::vector<MultiComponent> stacked = spread(12, 3, 0, 0);
    for (int i = 0; i < 12; ++i)
    {
        stacked.push_back(MultiComponent{static_cast<uint32_t>(120 + i % 5), i % 3 - 1, i % 2 - 3, 20 + i});
    }
    const std::vector<std::vector<MultiComponent>> designs = {
        spread(60, 9, 0, 0), spread(20, 9, 0, 0), spread(60, 9, 0, 0), spread(30, 5, 6, -4), stacked, {},
        spread(1, 1, -7, 7), spread(60, 9, 0, 0),
    };
    // What the entries of a build look like in a map of its own: by cell, each cell's tiles in the
    // design's order; a design that builds nothing leaves the map before it.
    using Tile = std::tuple<uint8_t, int32_t, int32_t, int32_t, uint32_t>;
    std::map<uint32_t, std::vector<Tile>> expected;
    std::vector<std::weak_ptr<IQMObject>> replaced;
    for (size_t step = 0; step < designs.size(); ++step)
    {
        SCOPED_TRACE(step);
        MultiCellMap before;
        MultiCellMap unusedFixed;
        multi->CopyCellMaps(before, unusedFixed);
        multi->ClearForNewVersion(static_cast<uint32_t>(step + 2));
        std::map<uint32_t, std::vector<Tile>> fresh;
        for (const MultiComponent& part : designs[step])
        {
            multi->AddComponent(part);
            fresh[MultiCellKey(10 + part.x, 10 + part.y)].emplace_back(MultiCellEntry::kTemplate, part.x,
                                                                       part.y, part.z, part.itemId);
        }
        if (!fresh.empty())
        {
            expected = fresh;
        }
        multi->BuildComponentObjects(component);
        MultiCellMap templates;
        MultiCellMap fixed;
        multi->CopyCellMaps(templates, fixed);
        std::map<uint32_t, std::vector<Tile>> got;
        for (const auto& [key, entries] : templates)
        {
            EXPECT_FALSE(entries.empty()) << "a kept cell left empty stays in the map";
            for (const MultiCellEntry& entry : entries)
            {
                got[key].emplace_back(entry.kind, entry.dx, entry.dy, entry.dz, entry.object->GetType());
                EXPECT_TRUE(IsShown(entry.object));
                EXPECT_EQ(MultiCellKey(entry.object->GetPosition().x, entry.object->GetPosition().y), key);
            }
        }
        EXPECT_EQ(got, expected);
        if (designs[step].empty())
        {
            continue;
        }
        for (const auto& [key, entries] : before)
        {
            for (const MultiCellEntry& entry : entries)
            {
                EXPECT_FALSE(IsShown(entry.object));
                replaced.push_back(entry.object);
            }
        }
        before.clear();
        templates.clear();
        fixed.clear();
        RunMultiMainThreadCommands();
        for (const std::weak_ptr<IQMObject>& tile : replaced)
        {
            EXPECT_TRUE(tile.expired());
        }
        replaced.clear();
    }
}

// Showing a multi places its tiles' pick nodes in the world when they are hung, and only those:
// the pick layer holds every other object's node too, which a build leaves as it was.
TEST_F(QMMultiStaticsTest, ShownTilesArePlacedWhenHungWithoutUpdatingTheRestOfThePickLayer)
{
    NiNode* const pick = multis.world.rendering->GetLayerRoot(kSceneLayerPick);
    const NiPointer<NiNode> other = new NiNode;
    pick->AttachChild(other, true);
    pick->Update(0.0f);
    // Moved without an update: a whole-layer update would carry the move into its world place.
    other->SetTranslate(NiPoint3(-500.0f, 40.0f, 0.0f));
    const NiPoint3 otherWorld = other->GetWorldTranslate();

    const auto multi = BuildHouse(300, {{100, 0, 0, 0}});
    ASSERT_NE(multi, nullptr);
    for (int i = 0; i < 12; ++i)
    {
        multi->AddComponent(MultiComponent{static_cast<uint32_t>(101 + i), i % 4 - 2, i / 4 - 1, i});
    }
    multi->BuildComponentObjects(component);

    MultiCellMap templates;
    MultiCellMap fixed;
    multi->CopyCellMaps(templates, fixed);
    size_t placed = 0;
    for (const MultiCellMap* cells : {&templates, &fixed})
    {
        for (const auto& [key, entries] : *cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                const auto graphics =
                    std::dynamic_pointer_cast<TestGraphics>(entry.object->GetComponent(kComponentGraphics));
                ASSERT_NE(graphics, nullptr);
                ASSERT_NE(graphics->pickNode, nullptr);
                EXPECT_EQ(graphics->pickNode->GetParent(), pick);
                EXPECT_EQ(graphics->pickNode->GetWorldTranslate(), graphics->pickNode->GetTranslate());
                ++placed;
            }
        }
    }
    EXPECT_EQ(placed, 13u);
    EXPECT_EQ(other->GetWorldTranslate(), otherWorld);
    pick->DetachChild(other);
}
