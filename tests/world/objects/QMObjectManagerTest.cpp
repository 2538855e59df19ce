// The object manager: building, replacing, placing, the player, deletion, detaching with its
// deferred release, the cell grid with its window and stack indexes, the rendering-component
// rules and the sprite job that finds its object gone.
#include "world/objects/QMObjectManager.h"

#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/DynamicSpriteBuilderRequest.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/QMObjectComponentSkill.h"
#include "world/objects/StatusAccessors.h"

#include <ostream>

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kManagerItemType = 3000;
constexpr uint32_t kManagerMobileType = kMobileTypeBase + 400;
constexpr uint64_t kAnimationFlag = 0x1000000;

QMObjectCreateInfo Item(uint32_t serial, int32_t x, int32_t y, uint32_t type = kManagerItemType)
{
    return QMObjectCreateInfo(serial, 0, type, true, 0, x, y, 0, 0, false, false);
}

QMObjectCreateInfo Mobile(uint32_t serial, int32_t x, int32_t y)
{
    return QMObjectCreateInfo(serial, 0, kManagerMobileType, true, 0, x, y, 0, 2, false, false);
}

class ObjectManagerTest : public ::testing::Test
{
protected:
    ObjectManagerTest()
    {
        world.services.AddDefinition(kManagerItemType);
        world.services.AddDefinition(kManagerMobileType)->tileFlags = kAnimationFlag;
    }

    // Stores an object without placing it.
    QMObjectPtr Store(uint32_t serial, uint32_t type = kManagerItemType)
    {
        QMObjectCreateInfo info(serial, 0, type, false, 0, 0, 0, 0, 0, false, false);
        return manager().CreateOrReplace(info);
    }

    QMObjectManager& manager() { return *world.manager; }

    ScopedObjectManagerWorld world;
};

TEST_F(ObjectManagerTest, BeforeACentreIsSetFortyNineColumnsBindAndTheFiftiethIsRefused)
{
    for (int32_t i = 0; i < QMObjectManager::kGridSize; ++i)
    {
        EXPECT_TRUE(manager().AddToGrid(1000 + i * 100, 500, Store(static_cast<uint32_t>(i + 1)))) << i;
    }
    const QMObjectPtr fiftieth = Store(100);
    EXPECT_FALSE(manager().AddToGrid(99999, 500, fiftieth));

    // Moving the centre frees every column more than 24 cells away; then the x binds.
    manager().SetGridCenter(99999, 500);
    EXPECT_TRUE(manager().AddToGrid(99999, 500, fiftieth));
}

TEST_F(ObjectManagerTest, AnObjectTwentyFiveCellsEastIsRefusedAndTwentyFourIsPlaced)
{
    manager().SetGridCenter(1000, 1000);
    QMObjectCreateInfo far = Item(1, 1025, 1000);
    EXPECT_EQ(manager().CreateAndPlace(far), nullptr);
    EXPECT_EQ(manager().FindObject(1), nullptr);

    QMObjectCreateInfo near = Item(2, 1024, 1000);
    const QMObjectPtr placed = manager().CreateAndPlace(near);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(manager().FindObject(2), placed);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(1024, 1000, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{placed});
}

TEST_F(ObjectManagerTest, ObjectsOfOneDrawOrderKeyStackUpwardFromTen)
{
    world.services.AddDefinition(kManagerItemType + 1)->properties[kPropertyHeight] = 5; // another key
    std::vector<QMObjectPtr> same;
    for (uint32_t serial : {1u, 2u})
    {
        same.push_back(Store(serial));
        ASSERT_TRUE(manager().AddToGrid(0, 0, same.back()));
    }
    const QMObjectPtr other = Store(3, kManagerItemType + 1);
    ASSERT_TRUE(manager().AddToGrid(0, 0, other));
    same.push_back(Store(4));
    ASSERT_TRUE(manager().AddToGrid(0, 0, same.back()));

    EXPECT_EQ(same[0]->GetStackIndex(), 10);
    EXPECT_EQ(same[1]->GetStackIndex(), 11);
    EXPECT_EQ(same[2]->GetStackIndex(), 12);
    EXPECT_EQ(other->GetStackIndex(), 10);
}

TEST_F(ObjectManagerTest, AddingAPlacedObjectAgainMovesItAndLogs)
{
    const QMObjectPtr object = Store(1);
    ASSERT_TRUE(manager().AddToGrid(5, 5, object));
    ASSERT_TRUE(manager().AddToGrid(6, 5, object));
    std::vector<QMObjectPtr> oldCell;
    std::vector<QMObjectPtr> newCell;
    ASSERT_TRUE(manager().GetObjectsAt(5, 5, oldCell));
    ASSERT_TRUE(manager().GetObjectsAt(6, 5, newCell));
    EXPECT_TRUE(oldCell.empty());
    EXPECT_EQ(newCell.size(), 1u);
    ASSERT_FALSE(world.fake.world.debugLines.empty());
    EXPECT_EQ(world.fake.world.debugLines.back(), "DO(Add) - object type 3000 already in world at 5,5\n");
}

TEST_F(ObjectManagerTest, ReadingAnUnboundCellFailsAndLeavesTheListAlone)
{
    std::vector<QMObjectPtr> list{nullptr};
    EXPECT_FALSE(manager().GetObjectsAt(7, 8, list));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ObjectManagerTest, MovingTheCentreDropsItemsAndMobilesOfFreedColumnsButKeepsThePlayer)
{
    manager().SetGridCenter(100, 100);
    QMObjectCreateInfo playerInfo = Mobile(9, 110, 100);
    ASSERT_NE(manager().CreatePlayer(playerInfo), nullptr);
    QMObjectCreateInfo itemInfo = Item(1, 110, 100);
    const QMObjectPtr item = manager().CreateAndPlace(itemInfo);
    QMObjectCreateInfo mobileInfo = Mobile(2, 110, 101);
    ASSERT_NE(manager().CreateAndPlace(mobileInfo), nullptr);
    ASSERT_NE(item, nullptr);

    manager().SetGridCenter(135, 100);
    EXPECT_EQ(manager().FindObject(1), nullptr);
    EXPECT_EQ(manager().FindObject(2), nullptr);
    EXPECT_NE(manager().FindObject(9), nullptr);
    EXPECT_EQ(manager().GetDeferredReleaseCount(), 1u); // the item waits; the mobile is deleted
    EXPECT_TRUE(world.services.Logged("dropped 1"));
    EXPECT_TRUE(world.services.Logged("visible multis 135,100"));
}

TEST_F(ObjectManagerTest, OneReleaseStepReleasesAtLeastTwentyOrAFifthPlusOne)
{
    struct Case
    {
        uint32_t queued;
        size_t left;
    };
    for (const Case c : {Case{10, 0}, Case{500, 399}})
    {
        for (uint32_t i = 0; i < c.queued; ++i)
        {
            manager().DetachObject(Store(i + 1));
        }
        ASSERT_EQ(manager().GetDeferredReleaseCount(), c.queued);
        manager().Update(0.6f);
        EXPECT_EQ(manager().GetDeferredReleaseCount(), c.queued); // the period is not over yet
        manager().Update(0.6f);
        EXPECT_EQ(manager().GetDeferredReleaseCount(), c.left) << c.queued;
        manager().Shutdown();
    }
}

TEST_F(ObjectManagerTest, ReleaseTakesTheOldestFirst)
{
    QMObjectPtr oldest = Store(1);
    manager().DetachObject(oldest);
    for (uint32_t i = 2; i <= 30; ++i)
    {
        manager().DetachObject(Store(i));
    }
    const std::weak_ptr<IQMObject> watch = oldest;
    const std::weak_ptr<IQMObject> newest = manager().FindObject(30);
    manager().RemoveObjects({manager().FindObject(1), manager().FindObject(30)});
    oldest.reset();
    manager().Update(1.5f);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(newest.expired());
    EXPECT_EQ(manager().GetDeferredReleaseCount(), 10u);
}

TEST_F(ObjectManagerTest, CreatingAnExistingIdReplacesTheObjectWithNothingInherited)
{
    QMObjectCreateInfo first = Item(1, 3, 3);
    first.hue = 33;
    const QMObjectPtr old = manager().CreateAndPlace(first);
    ASSERT_NE(old, nullptr);
    old->SetContainerId(0);
    old->SetEffectMode(7);

    QMObjectCreateInfo second = Item(1, 4, 3);
    const QMObjectPtr replaced = manager().CreateAndPlace(second);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, old);
    EXPECT_EQ(manager().FindObject(1), replaced);
    EXPECT_EQ(replaced->GetHue(), 0u);
    EXPECT_EQ(replaced->GetEffectMode(), 0u);
    std::vector<QMObjectPtr> oldCell;
    ASSERT_TRUE(manager().GetObjectsAt(3, 3, oldCell));
    EXPECT_TRUE(oldCell.empty());
}

TEST_F(ObjectManagerTest, TheDirectoryVersionChangesWheneverAnObjectComesOrGoes)
{
    uint64_t version = manager().GetDirectoryVersion();
    const auto changed = [&]
    {
        const bool different = manager().GetDirectoryVersion() != version;
        version = manager().GetDirectoryVersion();
        return different;
    };
    QMObjectCreateInfo first = Item(1, 3, 3);
    const QMObjectPtr object = manager().CreateAndPlace(first);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(changed()) << "created";
    manager().FindObject(1);
    object->SetPosition(QMCellPosition{4, 3, 0});
    manager().MoveInGrid(object);
    EXPECT_FALSE(changed()) << "a lookup and a move";
    QMObjectCreateInfo again = Item(1, 3, 3);
    ASSERT_NE(manager().CreateAndPlace(again), nullptr);
    EXPECT_TRUE(changed()) << "replaced";
    EXPECT_FALSE(manager().DeleteObject(2));
    EXPECT_FALSE(changed()) << "an unknown id";
    EXPECT_TRUE(manager().DeleteObject(1));
    EXPECT_TRUE(changed()) << "deleted";
    ASSERT_NE(Store(5), nullptr);
    changed();
    manager().RemoveObjects({manager().FindObject(5)});
    EXPECT_TRUE(changed()) << "removed";
    ASSERT_NE(Store(6), nullptr);
    changed();
    manager().ClearObjectsExceptPlayer();
    EXPECT_TRUE(changed()) << "cleared";
    EXPECT_EQ(manager().FindObject(6), nullptr);
}

TEST_F(ObjectManagerTest, ATypeWithoutDefinitionUsesTheFallbackType)
{
    QMObjectCreateInfo unknown = Item(1, 0, 0, 4242);
    EXPECT_EQ(manager().CreateOrReplace(unknown), nullptr); // no fallback definition yet
    EXPECT_EQ(manager().FindObject(1), nullptr);

    world.services.AddDefinition(QMObjectManager::kFallbackType)->artId = 77;
    QMObjectCreateInfo again = Item(1, 0, 0, 4242);
    const QMObjectPtr object = manager().CreateOrReplace(again);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(again.type, QMObjectManager::kFallbackType);
    EXPECT_EQ(object->GetType(), QMObjectManager::kFallbackType);
    EXPECT_EQ(object->GetDisplayGraphic(), 77u);
}

TEST_F(ObjectManagerTest, DeletingAMobileClosesItsOverheadChatOnlyAndUnknownIdsFail)
{
    EXPECT_FALSE(manager().DeleteObject(12345));
    QMObjectCreateInfo info = Mobile(0x42, 0, 0);
    ASSERT_NE(manager().CreateAndPlace(info), nullptr);
    QMObjectCreateInfo itemInfo = Item(0x43, 0, 0);
    ASSERT_NE(manager().CreateAndPlace(itemInfo), nullptr);

    EXPECT_TRUE(manager().DeleteObject(0x43));
    EXPECT_FALSE(world.services.Logged("destroy window ChatOverhead67"));
    EXPECT_TRUE(manager().DeleteObject(0x42));
    EXPECT_TRUE(world.services.Logged("destroy window ChatOverhead66"));
    EXPECT_EQ(manager().GetObjectCount(), 0u);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(0, 0, cell));
    EXPECT_TRUE(cell.empty());
}

TEST_F(ObjectManagerTest, DetachingUnbuildsAndHidesButQueuesOnlyItems)
{
    QMObjectCreateInfo mobileInfo = Mobile(1, 0, 0);
    const QMObjectPtr mobile = manager().CreateAndPlace(mobileInfo);
    ASSERT_NE(mobile, nullptr);
    auto graphics = std::dynamic_pointer_cast<TestGraphics>(mobile->GetComponent(kComponentGraphics));
    auto effects = std::dynamic_pointer_cast<TestEffects>(mobile->GetComponent(kComponentEffects));
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(graphics->IsBuilt());

    manager().DetachObject(mobile);
    EXPECT_FALSE(graphics->IsBuilt());
    EXPECT_EQ(effects->visible, 1);
    EXPECT_EQ(manager().GetDeferredReleaseCount(), 0u);

    manager().DetachObject(Store(2));
    EXPECT_EQ(manager().GetDeferredReleaseCount(), 1u);
}

TEST_F(ObjectManagerTest, ThePlayerGetsPlayerStatusSkillsAndAGridPlace)
{
    world.services.statusRegistered = true;
    QMObjectCreateInfo info = Mobile(7, 50, 60);
    const QMObjectPtr player = manager().CreatePlayer(info);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(manager().GetPlayer(), player);
    EXPECT_EQ(manager().GetPlayerId(), 7u);
    EXPECT_NE(
        std::dynamic_pointer_cast<QMObjectComponentPlayerStatus>(player->GetComponent(kComponentStatus)),
        nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMObjectComponentSkill>(player->GetComponent(kComponentSkill)),
              nullptr);
    EXPECT_TRUE(world.services.Logged("status request 7"));
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(50, 60, cell));
    EXPECT_EQ(cell, std::vector<QMObjectPtr>{player});
    EXPECT_EQ(world.rendering->deathEffects, 0);
    EXPECT_EQ(world.rendering->stencils, 1);
    EXPECT_FALSE(manager().IsPlayerDead());

    // A second player replaces the first.
    QMObjectCreateInfo again = Mobile(8, 50, 60);
    ASSERT_NE(manager().CreatePlayer(again), nullptr);
    EXPECT_EQ(manager().FindObject(7), nullptr);
}

TEST_F(ObjectManagerTest, APlayerThatCannotBeBuiltGivesNullAndTouchesNothingElse)
{
    QMObjectCreateInfo itemInfo = Item(1, 0, 0);
    const QMObjectPtr item = manager().CreateAndPlace(itemInfo);
    QMObjectCreateInfo info(5, 0, kMobileTypeBase + 999, true, 0, 0, 0, 0, 0, true, false);
    EXPECT_EQ(manager().CreatePlayer(info), nullptr);
    EXPECT_EQ(manager().GetPlayer(), nullptr);
    EXPECT_EQ(manager().FindObject(1), item);
    EXPECT_EQ(manager().GetObjectCount(), 1u);
    EXPECT_EQ(world.rendering->stencils, 0);
    EXPECT_EQ(world.rendering->deathEffects, -1);
}

TEST_F(ObjectManagerTest, ClientIdsNeverHaveAZeroHighWord)
{
    const uint64_t first = QMObjectManager::MakeClientObjectId();
    const uint64_t second = QMObjectManager::MakeClientObjectId();
    EXPECT_NE(ObjectIdHigh(first), 0u);
    EXPECT_NE(first, second);
}

TEST_F(ObjectManagerTest, DeletingACorpseForgetsItsOwner)
{
    QMObjectCreateInfo info = Item(3, 0, 0, kManagerMobileType);
    info.corpseBody = 400;
    ASSERT_NE(manager().CreateAndPlace(info), nullptr);
    manager().SetCorpseOwner(3, 99);
    EXPECT_TRUE(manager().IsCorpseKnown(3));
    EXPECT_TRUE(manager().DeleteObject(3));
    EXPECT_FALSE(manager().IsCorpseKnown(3));
}

TEST_F(ObjectManagerTest, RaisingACorpseRenumbersTheCorpsesOfItsCell)
{
    std::vector<QMObjectPtr> corpses;
    for (uint32_t serial : {1u, 2u, 3u})
    {
        QMObjectCreateInfo info = Item(serial, 9, 9, kManagerMobileType);
        info.corpseBody = 400;
        corpses.push_back(manager().CreateAndPlace(info));
        ASSERT_NE(corpses.back(), nullptr);
    }
    manager().RaiseCorpse(1);
    EXPECT_EQ(corpses[1]->GetStackIndex(), 0);
    EXPECT_EQ(corpses[2]->GetStackIndex(), 1);
    EXPECT_EQ(corpses[0]->GetStackIndex(), 2);
}

TEST_F(ObjectManagerTest, QueuedChunkObjectsRefreshTheirSpritesOnTheNextUpdate)
{
    QMObjectCreateInfo info = Item(1, 40, 40);
    const QMObjectPtr item = manager().CreateAndPlace(info); // no job threads: built at once
    ASSERT_NE(item, nullptr);
    auto graphics = std::dynamic_pointer_cast<TestGraphics>(item->GetComponent(kComponentGraphics));
    ASSERT_NE(graphics, nullptr);
    manager().QueueChunkObjects(64, 32);
    manager().Update(0.0f);
    EXPECT_EQ(graphics->placementRefreshes, 0);
    manager().QueueChunkObjects(32, 32);
    manager().Update(0.0f);
    EXPECT_EQ(graphics->placementRefreshes, 1);
}

// Rendering components.

struct RenderingCase
{
    const char* name;
    uint64_t flags;
    bool light;
    int32_t playerRace;
    bool expectGraphics;
    bool expectLighting;
};

void PrintTo(const RenderingCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderingRulesTest : public ObjectManagerTest, public ::testing::WithParamInterface<RenderingCase>
{
};

TEST_P(RenderingRulesTest, FlagsAndRaceChooseTheComponents)
{
    const RenderingCase& c = GetParam();
    auto definition = world.services.AddDefinition(kManagerItemType);
    definition->tileFlags = c.flags;
    definition->light = c.light;
    const QMObjectPtr object = Store(1);
    const PreparedRenderingComponents prepared =
        manager().PrepareRenderingComponents(0, 0, object, definition, c.playerRace);
    EXPECT_EQ(prepared.graphics != nullptr, c.expectGraphics) << c.name;
    EXPECT_EQ(prepared.lighting != nullptr, c.expectLighting) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderingRulesTest,
    ::testing::Values(RenderingCase{"Plain", 0, true, 1, true, true},
                      RenderingCase{"Bit33AloneHidesEverything", 1ull << 33, true, 1, false, false},
                      RenderingCase{"Bit33WithLightSourceKeepsTheLight", (1ull << 33) | 0x800000, true, 1,
                                    false, true},
                      RenderingCase{"HoverOverIsInvisibleToOthers", 0x2000000, true, 1, false, false},
                      RenderingCase{"HoverOverIsSeenByGargoyles", 0x2000000, true, 3, true, true}),
    [](const ::testing::TestParamInfo<RenderingCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectManagerTest, AttachingReadsTheRaceOfThePlayer)
{
    world.services.AddDefinition(kManagerItemType)->tileFlags = 0x2000000;
    QMObjectCreateInfo playerInfo = Mobile(9, 0, 0);
    const QMObjectPtr player = manager().CreatePlayer(playerInfo);
    ASSERT_NE(player, nullptr);
    const QMObjectPtr before = Store(1);
    manager().AttachRenderingComponents(0, 0, before, manager().GetObjectDefinition(kManagerItemType));
    EXPECT_FALSE(before->HasComponent(kComponentGraphics));

    GetMobileStatus(player)->Race = 3;
    const QMObjectPtr after = Store(2);
    manager().AttachRenderingComponents(0, 0, after, manager().GetObjectDefinition(kManagerItemType));
    EXPECT_TRUE(after->HasComponent(kComponentGraphics));
}

TEST_F(ObjectManagerTest, AnAnimatedItemThatCannotAttachFallsBackToASprite)
{
    world.rendering->tileAnimationAttaches = false;
    auto definition = world.services.AddDefinition(kManagerItemType);
    definition->tileFlags = kAnimationFlag;
    // A client object gets its components when it is built.
    QMObjectCreateInfo info(1, 1, kManagerItemType, false, 0, 0, 0, 0, 0, false, false);
    const QMObjectPtr object = manager().CreateOrReplace(info);
    ASSERT_NE(object, nullptr);
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetKind(), kGraphicsSprite);
}

TEST_F(ObjectManagerTest, AMobileGetsEffectsWithoutEffectEntriesAndAnItemDoesNot)
{
    QMObjectCreateInfo mobileInfo = Mobile(1, 0, 0);
    const QMObjectPtr mobile = manager().CreateAndPlace(mobileInfo);
    ASSERT_NE(mobile, nullptr);
    EXPECT_TRUE(mobile->HasComponent(kComponentEffects));
    EXPECT_EQ(
        std::dynamic_pointer_cast<IQMObjectGraphics>(mobile->GetComponent(kComponentGraphics))->GetKind(),
        kGraphicsMobileAnimation);
    QMObjectCreateInfo itemInfo = Item(2, 0, 0);
    const QMObjectPtr item = manager().CreateAndPlace(itemInfo);
    EXPECT_FALSE(item->HasComponent(kComponentEffects));
}

TEST_F(ObjectManagerTest, AContainedItemGetsAStillSpriteAtOnceAndNoPickNode)
{
    world.services.AddDefinition(kManagerItemType)->tileFlags = kAnimationFlag; // animated in the world
    QMObjectCreateInfo info(1, 0, kManagerItemType, false, 0, 0, 0, 0, 0, false, false);
    info.graphicsSteps[0] = 1;
    info.graphicsSteps[1] = 0;
    info.graphicsSteps[2] = 1;
    const QMObjectPtr item = manager().CreateAndPlace(info);
    ASSERT_NE(item, nullptr);
    auto graphics = std::dynamic_pointer_cast<TestGraphics>(item->GetComponent(kComponentGraphics));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetKind(), kGraphicsSprite);
    EXPECT_EQ(world.rendering->counters.nodeAttaches.load(), 0);
}

TEST_F(ObjectManagerTest, ASpriteJobWhoseObjectWasDeletedAttachesNothingAndStillCompletes)
{
    QMObjectCreateInfo info = Item(1, 0, 0);
    QMObjectPtr object = manager().CreateOrReplace(info);
    ASSERT_NE(object, nullptr);
    auto request =
        std::make_unique<DynamicSpriteBuilderRequest>(GetObjectManagerShared(), object, info, 0, 1);
    ASSERT_TRUE(manager().DeleteObject(1));
    const std::weak_ptr<IQMObject> watch = object;
    object.reset();

    EXPECT_EQ(request->OnComplete(), 1);
    manager().Update(0.0f);
    EXPECT_EQ(world.rendering->counters.created.load(), 0);
    EXPECT_FALSE(watch.expired()); // the request still holds it
    request.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ObjectManagerTest, ASpriteJobBuildsOnItsThreadAndTheNextUpdateShowsTheItem)
{
    world.services.AddDefinition(kManagerItemType)->light = true;
    QMObjectCreateInfo info = Item(1, 0, 0);
    const QMObjectPtr object = manager().CreateOrReplace(info);
    DynamicSpriteBuilderRequest request(GetObjectManagerShared(), object, info, 3, 1);
    EXPECT_EQ(request.GetJobType(), 13);
    EXPECT_EQ(request.GetPriority(), 32767 - 3);
    EXPECT_EQ(request.OnComplete(), 1);
    EXPECT_FALSE(object->HasComponent(kComponentGraphics)); // not before the main thread's turn

    manager().Update(0.0f);
    auto graphics = std::dynamic_pointer_cast<TestGraphics>(object->GetComponent(kComponentGraphics));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->attachedTo, world.rendering->GetLayerRoot(kSceneLayerPick));
    EXPECT_EQ(world.rendering->counters.lightNodes.load(), 1);
}

TEST_F(ObjectManagerTest, ASpriteFinishedForAReplacedObjectIsDropped)
{
    QMObjectCreateInfo info = Item(1, 0, 0);
    const QMObjectPtr first = manager().CreateOrReplace(info);
    DynamicSpriteBuilderRequest request(GetObjectManagerShared(), first, info, 0, 1);
    EXPECT_EQ(request.OnComplete(), 1);
    QMObjectCreateInfo again = Item(1, 0, 0);
    const QMObjectPtr second = manager().CreateOrReplace(again);
    manager().Update(0.0f);
    EXPECT_FALSE(first->HasComponent(kComponentGraphics));
    EXPECT_EQ(world.rendering->counters.nodeAttaches.load(), 0);
    EXPECT_EQ(world.rendering->counters.unbuilds.load(), 1);
}
} // namespace

namespace
{
// Finishes a sprite job for a fresh item on the cell beside the player's.
QMObjectPtr FinishItemSprite(QMObjectManager& manager, uint32_t serial)
{
    QMObjectCreateInfo info = Item(serial, 0, 0);
    const QMObjectPtr object = manager.CreateOrReplace(info);
    DynamicSpriteBuilderRequest request(GetObjectManagerShared(), object, info, 0, 1);
    request.OnComplete();
    return object;
}

std::shared_ptr<TestGraphics> GraphicsOf(const QMObjectPtr& object)
{
    return object != nullptr
               ? std::dynamic_pointer_cast<TestGraphics>(object->GetComponent(kComponentGraphics))
               : nullptr;
}
} // namespace

// A flood of items reaches the pick layer a batch a frame, oldest first, each batch's nodes
// brought up to date when they are hung.
TEST_F(ObjectManagerTest, ASpriteFloodReachesThePickLayerABatchAFrameOldestFirst)
{
    constexpr size_t kBatch = QMObjectManager::kSpriteCommitBatch;
    constexpr uint32_t kItems = static_cast<uint32_t>(2 * kBatch + 10);
    std::vector<QMObjectPtr> items;
    for (uint32_t serial = 1; serial <= kItems; ++serial)
    {
        items.push_back(FinishItemSprite(manager(), serial));
    }
    NiNode* const pick = world.rendering->GetLayerRoot(kSceneLayerPick);
    const size_t expected[] = {kBatch, kBatch, 10};
    size_t committed = 0;
    for (const size_t frame : expected)
    {
        manager().Update(0.0f);
        committed += frame;
        EXPECT_EQ(manager().GetLastSpriteCommitCount(), frame);
        EXPECT_EQ(manager().GetWaitingSpriteCount(), kItems - committed);
        EXPECT_EQ(pick->GetChildCount(), committed);
        const std::shared_ptr<TestGraphics> last = GraphicsOf(items[committed - 1]);
        ASSERT_NE(last, nullptr);
        ASSERT_NE(last->pickNode, nullptr);
        EXPECT_EQ(last->pickNode->GetParent(), pick);
        // Its world place was computed when it was hung.
        EXPECT_EQ(last->pickNode->GetWorldTranslate(), last->pickNode->GetTranslate());
        if (committed < kItems)
        {
            EXPECT_EQ(GraphicsOf(items[committed]), nullptr) << "the next item waits for a later frame";
        }
    }
}

// Two jobs of one item finished in the same frame: only the components the item keeps are hung.
TEST_F(ObjectManagerTest, TwoSpritesOfOneItemInOneFrameHangOnlyTheKeptNode)
{
    const QMObjectPtr object = FinishItemSprite(manager(), 1);
    QMObjectCreateInfo again = Item(1, 0, 0);
    DynamicSpriteBuilderRequest second(GetObjectManagerShared(), object, again, 0, 1);
    second.OnComplete();
    manager().Update(0.0f);

    NiNode* const pick = world.rendering->GetLayerRoot(kSceneLayerPick);
    const std::shared_ptr<TestGraphics> kept = GraphicsOf(object);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->pickNode, nullptr);
    EXPECT_EQ(pick->GetChildCount(), 1u);
    EXPECT_EQ(kept->pickNode->GetParent(), pick);
}
