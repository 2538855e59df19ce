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

// A world object that answers as the object it wraps and counts the reads of its draw-order key
// and stack index, which placing another object in its cell may make.
class CountingObject final : public IQMObject
{
public:
    CountingObject(QMObjectPtr inner, uint64_t& keyReads) : m_inner(std::move(inner)), m_keyReads(&keyReads)
    {
    }

    bool IsValid() const override { return m_inner->IsValid(); }
    bool Destroy() override { return m_inner->Destroy(); }
    bool HasComponent(int32_t type) const override { return m_inner->HasComponent(type); }
    QMObjectComponentPtr GetComponent(int32_t type) const override { return m_inner->GetComponent(type); }
    bool AddComponent(int32_t type, QMObjectComponentPtr component) override
    {
        return m_inner->AddComponent(type, component);
    }
    bool RemoveComponent(int32_t type) override { return m_inner->RemoveComponent(type); }
    uint64_t GetComponentsVersion() const override { return m_inner->GetComponentsVersion(); }
    void NotifyChanged(int32_t change) override { m_inner->NotifyChanged(change); }
    void SetId(uint64_t id) override { m_inner->SetId(id); }
    uint64_t GetId() const override { return m_inner->GetId(); }
    QMCellPosition GetPosition() const override { return m_inner->GetPosition(); }
    void SetPosition(const QMCellPosition& position) override { m_inner->SetPosition(position); }
    uint8_t GetFacet() const override { return m_inner->GetFacet(); }
    void SetFacet(uint8_t facet) override { m_inner->SetFacet(facet); }
    NiPoint3 GetWorldPosition() const override { return m_inner->GetWorldPosition(); }
    void SetWorldPosition(const NiPoint3& position) override { m_inner->SetWorldPosition(position); }
    int32_t GetDirection() const override { return m_inner->GetDirection(); }
    void SetDirection(int32_t direction) override { m_inner->SetDirection(direction); }
    int32_t GetDisplayDirection() const override { return m_inner->GetDisplayDirection(); }
    void SetDisplayDirection(int32_t direction) override { m_inner->SetDisplayDirection(direction); }
    std::shared_ptr<IQMMobileAnimation> GetMobileAnimation() const override
    {
        return m_inner->GetMobileAnimation();
    }
    void SetHue(uint32_t hue) override { m_inner->SetHue(hue); }
    uint32_t GetHue() const override { return m_inner->GetHue(); }
    void SetType(uint32_t type) override { m_inner->SetType(type); }
    uint32_t GetType() const override { return m_inner->GetType(); }
    void SetDisplayGraphic(uint32_t graphic) override { m_inner->SetDisplayGraphic(graphic); }
    uint32_t GetDisplayGraphic() const override { return m_inner->GetDisplayGraphic(); }
    void SetSequenceId(int32_t sequenceId) override { m_inner->SetSequenceId(sequenceId); }
    int32_t GetSequenceId() const override { return m_inner->GetSequenceId(); }
    void SetDefinitionByte(uint8_t value) override { m_inner->SetDefinitionByte(value); }
    uint8_t GetDefinitionByte() const override { return m_inner->GetDefinitionByte(); }
    void SetAmount(uint16_t amount) override { m_inner->SetAmount(amount); }
    uint16_t GetStackAmount() const override { return m_inner->GetStackAmount(); }
    uint16_t GetAmount() const override { return m_inner->GetAmount(); }
    void SetContainerId(uint64_t id) override { m_inner->SetContainerId(id); }
    uint64_t GetContainerId() const override { return m_inner->GetContainerId(); }
    void SetGridIndex(uint32_t index) override { m_inner->SetGridIndex(index); }
    uint32_t GetGridIndex() const override { return m_inner->GetGridIndex(); }
    void SetWearerId(uint64_t id) override { m_inner->SetWearerId(id); }
    uint64_t GetWearerId() const override { return m_inner->GetWearerId(); }
    uint32_t GetStatusFlags() const override { return m_inner->GetStatusFlags(); }
    void SetStatusFlags(uint32_t flags) override { m_inner->SetStatusFlags(flags); }
    bool IsFlying(bool ignoreSetting) const override { return m_inner->IsFlying(ignoreSetting); }
    bool IsInRange(int32_t range, const std::shared_ptr<IQMObject>& other) const override
    {
        return m_inner->IsInRange(range, other);
    }
    uint64_t GetFlags() const override { return m_inner->GetFlags(); }
    int32_t GetHeight() const override { return m_inner->GetHeight(); }
    bool IsStackable() const override { return m_inner->IsStackable(); }
    bool HasFlagBit9() const override { return m_inner->HasFlagBit9(); }
    bool HasFlagBit10() const override { return m_inner->HasFlagBit10(); }
    bool HasFlagBit0() const override { return m_inner->HasFlagBit0(); }
    bool HasFlagBit28() const override { return m_inner->HasFlagBit28(); }
    bool IsMovable() const override { return m_inner->IsMovable(); }
    bool HasFlagBit40() const override { return m_inner->HasFlagBit40(); }
    bool IsServerObject() const override { return m_inner->IsServerObject(); }
    bool HasUnassignedId() const override { return m_inner->HasUnassignedId(); }
    bool IsMobile() const override { return m_inner->IsMobile(); }
    bool IsBandage() const override { return m_inner->IsBandage(); }
    bool IsContainer() const override { return m_inner->IsContainer(); }
    bool HasFlagBit1() const override { return m_inner->HasFlagBit1(); }
    void SetMultiId(uint64_t id) override { m_inner->SetMultiId(id); }
    uint64_t GetMultiId() const override { return m_inner->GetMultiId(); }
    bool HasMultiId() const override { return m_inner->HasMultiId(); }
    bool HasFlagBit38() const override { return m_inner->HasFlagBit38(); }
    void SetFlagBit38(bool on) override { m_inner->SetFlagBit38(on); }
    bool IsCorpse() const override { return m_inner->IsCorpse(); }
    void SetCorpse(bool corpse) override { m_inner->SetCorpse(corpse); }
    uint8_t GetPreviewFlag() const override { return m_inner->GetPreviewFlag(); }
    void SetPreviewFlag(uint8_t value) override { m_inner->SetPreviewFlag(value); }
    uint8_t GetAuxFlag() const override { return m_inner->GetAuxFlag(); }
    void SetAuxFlag(uint8_t value) override { m_inner->SetAuxFlag(value); }
    bool HasSequenceAction6() const override { return m_inner->HasSequenceAction6(); }
    int32_t GetDrawOrderKey() const override
    {
        ++*m_keyReads;
        return m_inner->GetDrawOrderKey();
    }
    void SetStackIndex(int32_t index) override { m_inner->SetStackIndex(index); }
    int32_t GetStackIndex() const override
    {
        ++*m_keyReads;
        return m_inner->GetStackIndex();
    }
    uint8_t GetCreateFlag() const override { return m_inner->GetCreateFlag(); }
    void SetCreateFlag(uint8_t value) override { m_inner->SetCreateFlag(value); }
    bool CountsAsMobile() const override { return m_inner->CountsAsMobile(); }
    void SetCountsAsMobile(bool value) override { m_inner->SetCountsAsMobile(value); }
    void SetEffectMode(uint32_t mode) override { m_inner->SetEffectMode(mode); }
    uint32_t GetEffectMode() const override { return m_inner->GetEffectMode(); }
    void SetEffectFlag(uint8_t flag) override { m_inner->SetEffectFlag(flag); }
    uint8_t GetEffectFlag() const override { return m_inner->GetEffectFlag(); }

private:
    QMObjectPtr m_inner;
    uint64_t* m_keyReads;
};

TEST_F(ObjectManagerTest, FillingOneCellLooksAtEachObjectOnce)
{
    // A server can put many thousand items on one cell: each new one must not walk the others.
    constexpr uint32_t kItems = 3000;
    uint64_t reads = 0;
    std::vector<QMObjectPtr> items;
    for (uint32_t serial = 1; serial <= kItems; ++serial)
    {
        items.push_back(std::make_shared<CountingObject>(Store(serial), reads));
        ASSERT_TRUE(manager().AddToGrid(7, 7, items.back()));
    }
    EXPECT_EQ(items.front()->GetStackIndex(), 10);
    EXPECT_EQ(items.back()->GetStackIndex(), static_cast<int32_t>(kItems) + 9);
    // One key read per placement (and the two reads above); a walk would read millions.
    EXPECT_LE(reads, 2u * kItems + 2u);
}

TEST_F(ObjectManagerTest, ANewObjectCountsFromTheHighestIndexLeftInItsCell)
{
    std::vector<QMObjectPtr> items;
    for (uint32_t serial = 1; serial <= 4; ++serial)
    {
        items.push_back(Store(serial));
        ASSERT_TRUE(manager().AddToGrid(3, 3, items.back()));
    }
    // The middle one leaves: the next still goes above the highest (13).
    ASSERT_TRUE(manager().RemoveFromGrid(2));
    items.push_back(Store(5));
    ASSERT_TRUE(manager().AddToGrid(3, 3, items.back()));
    EXPECT_EQ(items.back()->GetStackIndex(), 14);
    // The highest two leave: the next takes the place above the highest left (12).
    ASSERT_TRUE(manager().RemoveFromGrid(5));
    ASSERT_TRUE(manager().RemoveFromGrid(4));
    items.push_back(Store(6));
    ASSERT_TRUE(manager().AddToGrid(3, 3, items.back()));
    EXPECT_EQ(items.back()->GetStackIndex(), 13);
    // One that moves away and back enters at the top again; the cell keeps entry order.
    ASSERT_TRUE(manager().AddToGrid(4, 3, items[0]));
    ASSERT_TRUE(manager().AddToGrid(3, 3, items[0]));
    EXPECT_EQ(items[0]->GetStackIndex(), 14);
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(3, 3, cell));
    EXPECT_EQ(cell, (std::vector<QMObjectPtr>{items[2], items[5], items[0]}));
    // Emptied, the cell starts from the first index again.
    for (const uint32_t serial : {1u, 3u, 6u})
        ASSERT_TRUE(manager().RemoveFromGrid(serial));
    items.push_back(Store(7));
    ASSERT_TRUE(manager().AddToGrid(3, 3, items.back()));
    EXPECT_EQ(items.back()->GetStackIndex(), 10);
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
    std::vector<QMObjectPtr> cell;
    ASSERT_TRUE(manager().GetObjectsAt(9, 9, cell));
    EXPECT_EQ(cell, (std::vector<QMObjectPtr>{corpses[1], corpses[2], corpses[0]}));
    // A corpse placed after the renumbering counts from the renumbered ones: 10 is the floor.
    QMObjectCreateInfo info = Item(4, 9, 9, kManagerMobileType);
    info.corpseBody = 400;
    const QMObjectPtr fourth = manager().CreateAndPlace(info);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->GetStackIndex(), 10);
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
