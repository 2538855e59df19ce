// Animation sequences: frame numbering, first frames per direction, alias resolution, rates,
// the entries that queries add, spell actions and the settings that tune them.
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/FrameSetLookup.h"

#include "tests/world/definitions/ScopedAnimationSettings.h"

#include <gtest/gtest.h>

namespace
{

void Define(QMAnimationSequence& sequence, uint32_t action, uint32_t framesPerDirection, float rate = 10.0f)
{
    bool ok = true;
    sequence.DefineAction(action, framesPerDirection, DirectionOffsets{}, rate, ok);
    ASSERT_TRUE(ok);
}

void Alias(QMAnimationSequence& sequence, uint32_t action, uint32_t aliasOf)
{
    bool ok = true;
    sequence.AliasAction(action, aliasOf, ok);
    ASSERT_TRUE(ok);
}

// Actions 0 (4 frames per direction), 2 (10) and 1 (6), defined in that order.
struct ThreeActions
{
    ThreeActions()
    {
        Define(sequence, 0, 4);
        Define(sequence, 2, 10);
        Define(sequence, 1, 6);
    }
    QMAnimationSequence sequence{400, DirectionOffsets{}};
};

TEST(QMAnimationSequenceTest, ActionBlocksFollowEachOtherInDefinitionOrder)
{
    ThreeActions fixture;
    EXPECT_EQ(1u, fixture.sequence.FindAction(0)->firstFrame);
    EXPECT_EQ(21u, fixture.sequence.FindAction(2)->firstFrame);
    EXPECT_EQ(71u, fixture.sequence.FindAction(1)->firstFrame);
    EXPECT_EQ(101u, fixture.sequence.NextFrameNumber());
    EXPECT_EQ(2u, fixture.sequence.GetHighestAction());
}

TEST(QMAnimationSequenceTest, FrameNumbersMapBackToTheirActionAndIndex)
{
    ThreeActions fixture;
    struct Case
    {
        uint32_t number;
        bool found;
        uint32_t action;
        uint32_t index;
    };
    const Case cases[] = {{25, true, 2, 5},   {71, true, 1, 1}, {1, true, 0, 1},   {20, true, 0, 20},
                          {100, true, 1, 30}, {0, false, 0, 0}, {101, false, 0, 0}};
    for (const Case& c : cases)
    {
        uint32_t action = 999;
        uint32_t index = 999;
        EXPECT_EQ(c.found, fixture.sequence.FindFrameNumber(c.number, action, index)) << c.number;
        if (c.found)
        {
            EXPECT_EQ(c.action, action) << c.number;
            EXPECT_EQ(c.index, index) << c.number;
        }
    }
}

TEST(QMAnimationSequenceTest, FirstFramePerDirectionUsesTheMirroredBlocksForZeroToTwo)
{
    ThreeActions fixture;
    struct Case
    {
        uint32_t direction;
        uint32_t frame;
        bool mirrored;
    };
    const Case cases[] = {{3, 1, false}, {4, 5, false},  {2, 5, true},  {1, 9, true},
                          {0, 13, true}, {6, 13, false}, {7, 17, false}};
    for (const Case& c : cases)
    {
        const FirstFrame first = fixture.sequence.GetFirstFrame(0, c.direction);
        EXPECT_EQ(c.frame, first.frame) << c.direction;
        EXPECT_EQ(c.mirrored, first.mirrored) << c.direction;
        EXPECT_EQ(4u, first.framesToPlay) << c.direction;
    }
}

TEST(QMAnimationSequenceTest, PerDirectionQueriesAnswerNothingForDirectionNone)
{
    ThreeActions fixture;
    const FirstFrame first = fixture.sequence.GetFirstFrame(0, 8);
    EXPECT_EQ(0u, first.frame);
    EXPECT_FALSE(first.mirrored);
    EXPECT_EQ(0u, first.framesToPlay);
    DirectionOffsets offsets;
    offsets.smallX.fill(3);
    offsets.largeY.fill(-300);
    bool ok = true;
    fixture.sequence.DefineAction(5, 1, offsets, 1.0f, ok);
    EXPECT_EQ(3, fixture.sequence.GetSmallOffsetX(5, 7));
    EXPECT_EQ(-300, fixture.sequence.GetLargeOffsetY(5, 0));
    EXPECT_EQ(0, fixture.sequence.GetSmallOffsetX(5, 8));
    EXPECT_EQ(0, fixture.sequence.GetLargeOffsetY(5, 8));
    EXPECT_EQ(0, fixture.sequence.GetSmallOffsetY(5, 0xFFFFFFFFu));
    EXPECT_EQ(0, fixture.sequence.GetLargeOffsetX(5, 9));
}

TEST(QMAnimationSequenceTest, IdleAnimationOffPlaysStandActionsOnOneFrame)
{
    ThreeActions fixture;
    fixture.sequence.GetOrCreateLookup(0, 0, nullptr)
        .SetMovementActions(FrameSetLookup::kMovementStand, 2, 2);
    EXPECT_TRUE(fixture.sequence.IsStandAction(2));
    EXPECT_FALSE(fixture.sequence.IsStandAction(1));
    // The shared empty lookup has no stand entry.
    EXPECT_EQ(10u, fixture.sequence.GetFirstFrame(2, 3).framesToPlay);
    AnimationSettings noIdle;
    noIdle.idleAnimation = false;
    ScopedAnimationSettings settings(noIdle);
    EXPECT_EQ(1u, fixture.sequence.GetFirstFrame(2, 3).framesToPlay);
    EXPECT_EQ(6u, fixture.sequence.GetFirstFrame(1, 3).framesToPlay);
}

TEST(QMAnimationSequenceTest, AliasesAreFollowedOneStepOnly)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 5, 2);
    Define(sequence, 8, 2);
    Alias(sequence, 20, 8);
    Alias(sequence, 21, 20);
    Alias(sequence, 22, 99);
    EXPECT_EQ(8u, sequence.ResolveAction(8));
    EXPECT_EQ(8u, sequence.ResolveAction(20));
    EXPECT_EQ(5u, sequence.ResolveAction(21)); // alias of an alias: the lowest plain action
    EXPECT_EQ(5u, sequence.ResolveAction(22)); // alias of a missing action
    EXPECT_EQ(5u, sequence.ResolveAction(77)); // unknown action
    EXPECT_EQ(2u, sequence.GetFramesPerDirection(20));
    EXPECT_EQ(0u, sequence.FindAction(20)->firstFrame);
    EXPECT_EQ(22u, sequence.GetHighestAction());
    EXPECT_EQ(QMAnimationSequence::kNoAction, QMAnimationSequence(1, DirectionOffsets{}).ResolveAction(3));
}

TEST(QMAnimationSequenceTest, AliasesDoNotMoveTheNextBlock)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 0, 4);
    Alias(sequence, 1, 0);
    Define(sequence, 2, 1);
    EXPECT_EQ(21u, sequence.FindAction(2)->firstFrame);
}

TEST(QMAnimationSequenceTest, ASecondDefinitionClearsOkAndKeepsTheFirst)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 3, 4, 12.0f);
    bool ok = true;
    sequence.DefineAction(3, 9, DirectionOffsets{}, 1.0f, ok);
    EXPECT_FALSE(ok);
    ok = true;
    sequence.AliasAction(3, 0, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(4u, sequence.FindAction(3)->framesPerDirection);
    EXPECT_FLOAT_EQ(12.0f, sequence.GetFrameRate(3));
}

TEST(QMAnimationSequenceTest, AnEntryWithoutFramesMayBeDefinedAgain)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    sequence.IsFrameFlagged(6, 0); // adds an empty entry for 6
    bool ok = true;
    sequence.DefineAction(6, 2, DirectionOffsets{}, 5.0f, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(2u, sequence.FindAction(6)->framesPerDirection);
}

TEST(QMAnimationSequenceTest, QueriesAboutAMissingActionAddAPlainEmptyEntry)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 9, 2);
    EXPECT_FALSE(sequence.HasAction(4));
    EXPECT_EQ(nullptr, sequence.GetFrameEffects(4, 0));
    EXPECT_TRUE(sequence.HasAction(4));
    EXPECT_EQ(4u, sequence.ResolveAction(77)); // now the lowest plain action
    EXPECT_FALSE(sequence.IsFrameFlagged(5, 1));
    EXPECT_EQ(0, sequence.GetSmallOffsetX(6, 1));
    EXPECT_TRUE(sequence.HasAction(5));
    EXPECT_TRUE(sequence.HasAction(6));
    EXPECT_EQ(0u, sequence.FindAction(6)->firstFrame);
}

TEST(QMAnimationSequenceTest, FlaggedFramesAndFrameEffectsBelongToTheirAction)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 2, 3);
    sequence.FlagFrame(2, 1);
    EXPECT_TRUE(sequence.IsFrameFlagged(2, 1));
    EXPECT_FALSE(sequence.IsFrameFlagged(2, 0));
    EXPECT_FALSE(sequence.IsFrameFlagged(3, 1));

    auto first = std::make_shared<BinaryQMEffectDefinitionCollection>();
    auto second = std::make_shared<BinaryQMEffectDefinitionCollection>();
    sequence.AddFrameEffects(2, 1, first);
    sequence.AddFrameEffects(2, 1, second);
    EXPECT_EQ(second, sequence.GetFrameEffects(2, 1));
    EXPECT_EQ(nullptr, sequence.GetFrameEffects(2, 0));
}

TEST(QMAnimationSequenceTest, RatesFallBackToSixteenAndFlyingActionsMayTakeGroundRates)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 1, 2, 8.0f);
    Define(sequence, 61, 2, 20.0f);
    Define(sequence, 62, 2, 21.0f);
    EXPECT_FLOAT_EQ(20.0f, sequence.GetFrameRate(61));
    EXPECT_FLOAT_EQ(16.0f, QMAnimationSequence(1, DirectionOffsets{}).GetFrameRate(0));
    EXPECT_FLOAT_EQ(8.0f, sequence.GetFrameRate(5)); // resolves to the lowest plain action
    AnimationSettings grounded;
    grounded.flyingAnimations = false;
    ScopedAnimationSettings settings(grounded);
    EXPECT_FLOAT_EQ(8.0f, sequence.GetFrameRate(61));
    EXPECT_FLOAT_EQ(21.0f, sequence.GetFrameRate(62)); // no action 2
}

TEST(QMAnimationSequenceTest, FlyActionPlaysAsActionZeroWhenFlyingAnimationsAreOff)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    Define(sequence, 0, 2);
    Define(sequence, 19, 2);
    EXPECT_EQ(19u, sequence.ResolveAction(19));
    AnimationSettings grounded;
    grounded.flyingAnimations = false;
    ScopedAnimationSettings settings(grounded);
    EXPECT_EQ(0u, sequence.ResolveAction(19));
}

TEST(QMAnimationSequenceTest, SpellActionsWithoutLookupsBecomeSixteenOrSeventeen)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    const std::pair<uint32_t, uint32_t> cases[] = {{205, 16}, {200, 16}, {209, 16},  {210, 17},
                                                   {230, 17}, {269, 17}, {199, 199}, {270, 270}};
    for (const auto& [action, mapped] : cases)
        EXPECT_EQ(mapped, sequence.MapSpellAction(action)) << action;
}

TEST(QMAnimationSequenceTest, SpellActionsWithLookupsPickFromLookupOne)
{
    ScopedAnimationSettings settings(WithRestriction(2));
    QMAnimationSequence sequence(400, DirectionOffsets{});
    sequence.GetOrCreateLookup(1, 0, nullptr)
        .SetActionAlternatives(FrameSetLookup::kActionSpell, 255, {16, 17, 18});
    EXPECT_EQ(18u, sequence.MapSpellAction(200)); // 200 mod 3 = 2
    EXPECT_EQ(16u, sequence.MapSpellAction(201));
    EXPECT_EQ(199u, sequence.MapSpellAction(199));

    QMAnimationSequence other(401, DirectionOffsets{});
    other.GetOrCreateLookup(0, 44, nullptr);
    EXPECT_EQ(0u, other.MapSpellAction(205)); // no lookup 1: the shared empty lookup answers
}

TEST(QMAnimationSequenceTest, AnExistingLookupKeepsItsParentAndDefault)
{
    QMAnimationSequence sequence(400, DirectionOffsets{});
    FrameSetLookup& first = sequence.GetOrCreateLookup(3, 7, nullptr);
    FrameSetLookup& again = sequence.GetOrCreateLookup(3, 9, &FrameSetLookup::GetEmpty());
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(7u, again.GetDefaultAction());
    EXPECT_EQ(nullptr, again.GetParent());
    EXPECT_TRUE(sequence.HasLookup(3));
    EXPECT_EQ(&FrameSetLookup::GetEmpty(), &sequence.GetLookup(4));
}

} // namespace
