// Frame-set lookups: alternatives by variant and pick under the restriction setting, movement and
// stance answers along the parent chain, and the shared empty lookup.
#include "world/definitions/FrameSetLookup.h"

#include "tests/world/definitions/ScopedAnimationSettings.h"

#include <gtest/gtest.h>

namespace
{

constexpr int8_t kSpell = FrameSetLookup::kActionSpell;

TEST(FrameSetLookupTest, SpellListAnswersByPickOnlyFromRestrictionTwo)
{
    FrameSetLookup lookup(nullptr, 9);
    lookup.SetActionAlternatives(kSpell, 255, {30, 31, 32});
    struct Case
    {
        uint32_t restriction;
        uint8_t pick;
        uint32_t action;
    };
    const Case cases[] = {{2, 0, 30}, {2, 5, 32}, {2, 4, 31}, {3, 5, 32}, {1, 5, 30}, {0, 5, 30}};
    for (const Case& c : cases)
    {
        ScopedAnimationSettings settings(WithRestriction(c.restriction));
        EXPECT_EQ(c.action, lookup.ResolveAction(kSpell, 255, c.pick)) << c.restriction << "/" << int(c.pick);
    }
}

TEST(FrameSetLookupTest, AVariantListIsUsedOnlyWhenTheRestrictionAllowsVariants)
{
    FrameSetLookup lookup(nullptr, 9);
    lookup.SetActionAlternatives(kSpell, 255, {30});
    lookup.SetActionAlternatives(kSpell, 2, {40});
    {
        ScopedAnimationSettings settings(WithRestriction(1));
        EXPECT_EQ(40u, lookup.ResolveAction(kSpell, 2, 0));
        EXPECT_EQ(30u, lookup.ResolveAction(kSpell, 3, 0));
    }
    ScopedAnimationSettings settings(WithRestriction(0));
    EXPECT_EQ(30u, lookup.ResolveAction(kSpell, 2, 0));
}

TEST(FrameSetLookupTest, NothingFoundOrAnEmptyListFallsBackToTheParentThenTheRootDefault)
{
    ScopedAnimationSettings settings(WithRestriction(2));
    FrameSetLookup root(nullptr, 7);
    root.SetActionAlternatives(kSpell, 255, {50});
    FrameSetLookup child(&root, 8);
    child.SetActionAlternatives(kSpell, 3, {});
    EXPECT_EQ(50u, child.ResolveAction(kSpell, 3, 0));
    EXPECT_EQ(7u, child.ResolveAction(FrameSetLookup::kActionAttack, 255, 0));
    EXPECT_EQ(8u, FrameSetLookup(nullptr, 8).ResolveAction(kSpell, 255, 0));
}

TEST(FrameSetLookupTest, AChildOfTheSharedEmptyLookupAnswersZeroNotItsOwnDefault)
{
    FrameSetLookup orphan(&FrameSetLookup::GetEmpty(), 12);
    EXPECT_EQ(0u, orphan.ResolveAction(kSpell, 255, 0));
    EXPECT_EQ(0u, orphan.ResolveMovement(FrameSetLookup::kMovementWalk, false));
    FrameSetLookup root(nullptr, 12);
    EXPECT_EQ(12u, root.ResolveAction(kSpell, 255, 0));
    EXPECT_EQ(12u, root.ResolveMovement(FrameSetLookup::kMovementWalk, false));
}

TEST(FrameSetLookupTest, MovementTakesTheFirstLookupAlongTheChainThatHoldsTheKind)
{
    FrameSetLookup root(nullptr, 3);
    root.SetMovementActions(FrameSetLookup::kMovementRun, 20, 21);
    root.SetMovementActions(FrameSetLookup::kMovementWalk, 10, 11);
    FrameSetLookup child(&root, 4);
    child.SetMovementActions(FrameSetLookup::kMovementWalk, 12, 13);
    EXPECT_EQ(12u, child.ResolveMovement(FrameSetLookup::kMovementWalk, false));
    EXPECT_EQ(13u, child.ResolveMovement(FrameSetLookup::kMovementWalk, true));
    EXPECT_EQ(21u, child.ResolveMovement(FrameSetLookup::kMovementRun, true));
    EXPECT_EQ(3u, child.ResolveMovement(FrameSetLookup::kMovementStand, false));
    EXPECT_TRUE(child.ChainHasMovementValue(20));
    EXPECT_FALSE(child.ChainHasMovementValue(3));
    EXPECT_FALSE(root.ChainHasMovementValue(12));
}

TEST(FrameSetLookupTest, StanceAnswersAlongTheChainUnlessTheRestrictionIsAboveTwo)
{
    FrameSetLookup root(nullptr, 0);
    root.SetStanceAction(FrameSetLookup::kStanceMount, 23);
    FrameSetLookup child(&root, 0);
    child.SetStanceAction(FrameSetLookup::kStancePeace, 1);
    uint32_t action = 0;
    {
        ScopedAnimationSettings settings(WithRestriction(2));
        EXPECT_TRUE(child.GetStanceAction(FrameSetLookup::kStanceMount, action));
        EXPECT_EQ(23u, action);
        EXPECT_FALSE(child.GetStanceAction(FrameSetLookup::kStanceFly, action));
    }
    ScopedAnimationSettings settings(WithRestriction(3));
    EXPECT_FALSE(child.GetStanceAction(FrameSetLookup::kStancePeace, action));
}

TEST(FrameSetLookupTest, StandValueLooksAtThisLookupOnly)
{
    FrameSetLookup root(nullptr, 0);
    root.SetMovementActions(FrameSetLookup::kMovementStand, 4, 5);
    FrameSetLookup child(&root, 0);
    EXPECT_TRUE(root.IsStandValue(5));
    EXPECT_FALSE(root.IsStandValue(6));
    EXPECT_FALSE(child.IsStandValue(4));
}

TEST(FrameSetLookupTest, CopiesKeepTablesParentAndDefault)
{
    FrameSetLookup root(nullptr, 1);
    FrameSetLookup original(&root, 2);
    original.SetMovementActions(1, 10, 11);
    const FrameSetLookup copy(original);
    EXPECT_EQ(&root, copy.GetParent());
    EXPECT_EQ(2u, copy.GetDefaultAction());
    EXPECT_EQ(10u, copy.ResolveMovement(1, false));
}

TEST(FrameSetLookupTest, ActionValuesHaveTheirNames)
{
    EXPECT_STREQ("attack", FrameSetLookup::GetActionName(0));
    EXPECT_STREQ("spell", FrameSetLookup::GetActionName(11));
    EXPECT_STREQ("start combat", FrameSetLookup::GetActionName(12));
    EXPECT_STREQ("spawn", FrameSetLookup::GetActionName(15));
    EXPECT_STREQ("unknown", FrameSetLookup::GetActionName(16));
    EXPECT_STREQ("unknown", FrameSetLookup::GetActionName(-1));
}

} // namespace
