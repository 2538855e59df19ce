// Animation sequence records: header offsets, action and alias blocks with their effects and
// flagged frames, the lookup section; duplicates, cut and damaged records.
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"

#include "files/assets/AssetKey.h"
#include "files/assets/Blob.h"
#include "tests/world/definitions/ScopedAnimationSettings.h"
#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/RecordWriter.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/QMAnimationSequence.h"

#include <gtest/gtest.h>

namespace
{

SequenceActionRecord PlainAction(uint32_t action, uint32_t framesPerDirection, float rate)
{
    SequenceActionRecord record;
    record.action = action;
    record.framesPerDirection = framesPerDirection;
    record.frameRate = rate;
    return record;
}

// Actions 0 (4 frames, rate 10, frame 2 with an empty effect list, frame 3 flagged), 2 (10 frames)
// and 1 (6 frames), an alias 20 -> 2 carrying dropped fields and a flagged frame; lookups 0 (root,
// default 0, spell list 30/31/32) and 1 (child of 0, default 5, walk 1/2, peace stance 7).
AnimationSequenceRecord Body()
{
    AnimationSequenceRecord record;
    record.sequenceId = 400;
    record.offsets.smallX[0] = -1;
    record.offsets.smallY[7] = -128;
    record.offsets.largeX[3] = -32768;
    record.offsets.largeY[4] = 1234;
    SequenceActionRecord stand = PlainAction(0, 4, 10.0f);
    stand.offsets.smallX[5] = 9;
    stand.frameEffects.push_back(SequenceFrameEffectsRecord{2, {}});
    stand.flaggedFrames = {3};
    record.actions.push_back(stand);
    record.actions.push_back(PlainAction(2, 10, 12.0f));
    record.actions.push_back(PlainAction(1, 6, 8.0f));
    SequenceActionRecord alias = PlainAction(20, 99, 99.0f);
    alias.aliasOf = 2;
    alias.offsets.smallX[0] = 77;
    alias.flaggedFrames = {1};
    record.actions.push_back(alias);

    SequenceLookupRecord root;
    root.index = 0;
    root.defaultAction = 0;
    root.movementActions.push_back({FrameSetLookup::kMovementStand, 0, 0});
    root.alternatives.push_back(SequenceAlternativesRecord{FrameSetLookup::kActionSpell, 255, {30, 31, 32}});
    SequenceLookupRecord child;
    child.index = 1;
    child.parentIndex = 0;
    child.defaultAction = 5;
    child.movementActions.push_back({FrameSetLookup::kMovementWalk, 1, 2});
    child.stanceActions.push_back({FrameSetLookup::kStancePeace, 7});
    record.lookups = {root, child};
    return record;
}

std::shared_ptr<QMAnimationSequence> ReadSequenceBytes(const std::vector<uint8_t>& bytes, bool& ok)
{
    ok = true;
    return QMAnimationSequenceBinaryFactory::Read(AnimationRecordWriter::MakeBlob(bytes), ok);
}

TEST(QMAnimationSequenceBinaryFactoryTest, HeaderValuesAreSignExtended)
{
    bool ok = false;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(Body()), ok);
    ASSERT_NE(nullptr, sequence);
    EXPECT_TRUE(ok);
    EXPECT_EQ(400u, sequence->GetSequenceId());
    EXPECT_EQ("", sequence->GetName());
    EXPECT_EQ(-1, sequence->GetOffsets().smallX[0]);
    EXPECT_EQ(-128, sequence->GetOffsets().smallY[7]);
    EXPECT_EQ(-32768, sequence->GetOffsets().largeX[3]);
    EXPECT_EQ(1234, sequence->GetOffsets().largeY[4]);
    EXPECT_EQ(4u, sequence->GetDeclaredActionCount());
    EXPECT_FALSE(sequence->CanRelease());
}

TEST(QMAnimationSequenceBinaryFactoryTest, ActionsAreNumberedAndAliasesDropTheirFrameFields)
{
    bool ok = false;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(Body()), ok);
    EXPECT_EQ(1u, sequence->GetFirstFrame(0, 3).frame);
    EXPECT_EQ(21u, sequence->GetFirstFrame(2, 3).frame);
    EXPECT_EQ(71u, sequence->GetFirstFrame(1, 3).frame);
    EXPECT_FLOAT_EQ(12.0f, sequence->GetFrameRate(20));
    EXPECT_EQ(9, sequence->GetSmallOffsetX(0, 5));
    const SequenceAction* alias = sequence->FindAction(20);
    ASSERT_NE(nullptr, alias);
    EXPECT_EQ(2u, alias->aliasOf);
    EXPECT_EQ(0u, alias->framesPerDirection);
    EXPECT_FLOAT_EQ(0.0f, alias->frameRate);
    EXPECT_EQ(0, alias->offsets.smallX[0]);
    EXPECT_TRUE(sequence->IsFrameFlagged(20, 1));
    EXPECT_EQ(20u, sequence->GetHighestAction());
}

TEST(QMAnimationSequenceBinaryFactoryTest, FrameEffectsAndFlaggedFramesAttachToTheirAction)
{
    bool ok = false;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(Body()), ok);
    auto effects = sequence->GetFrameEffects(0, 2);
    ASSERT_NE(nullptr, effects);
    EXPECT_EQ(0u, effects->GetDefinitionCount());
    EXPECT_EQ(nullptr, sequence->GetFrameEffects(0, 1));
    EXPECT_TRUE(sequence->IsFrameFlagged(0, 3));
    EXPECT_FALSE(sequence->IsFrameFlagged(0, 2));
}

TEST(QMAnimationSequenceBinaryFactoryTest, LookupsResolveThroughTheirParents)
{
    ScopedAnimationSettings settings(WithRestriction(2));
    bool ok = false;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(Body()), ok);
    ASSERT_EQ(2u, sequence->GetLookupCount());
    const FrameSetLookup& child = sequence->GetLookup(1);
    EXPECT_EQ(&sequence->GetLookup(0), child.GetParent());
    EXPECT_EQ(nullptr, sequence->GetLookup(0).GetParent());
    EXPECT_EQ(2u, child.ResolveMovement(FrameSetLookup::kMovementWalk, true));
    EXPECT_EQ(0u, child.ResolveMovement(FrameSetLookup::kMovementRun, false));
    EXPECT_EQ(31u, child.ResolveAction(FrameSetLookup::kActionSpell, 3, 4));
    uint32_t action = 0;
    ASSERT_TRUE(child.GetStanceAction(FrameSetLookup::kStancePeace, action));
    EXPECT_EQ(7u, action);
    EXPECT_TRUE(sequence->IsStandAction(0));
    EXPECT_EQ(31u, sequence->MapSpellAction(202)); // lookup 1 asks its parent's spell list
}

TEST(QMAnimationSequenceBinaryFactoryTest, AParentIndexNamingNoLookupGivesTheSharedEmptyParent)
{
    AnimationSequenceRecord record = Body();
    record.lookups[1].parentIndex = 9;
    bool ok = false;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(record), ok);
    EXPECT_TRUE(ok);
    const FrameSetLookup& child = sequence->GetLookup(1);
    EXPECT_EQ(&FrameSetLookup::GetEmpty(), child.GetParent());
    EXPECT_EQ(0u, child.ResolveMovement(FrameSetLookup::kMovementRun, false));
    EXPECT_EQ(0u, child.ResolveAction(FrameSetLookup::kActionAttack, 255, 0));
}

TEST(QMAnimationSequenceBinaryFactoryTest, ADuplicateActionClearsOkKeepsTheFirstAndStillTakesItsLists)
{
    AnimationSequenceRecord record = Body();
    SequenceActionRecord again = PlainAction(2, 3, 1.0f);
    again.flaggedFrames = {8};
    record.actions.push_back(again);
    bool ok = true;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(record), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(10u, sequence->GetFramesPerDirection(2));
    EXPECT_TRUE(sequence->IsFrameFlagged(2, 8));
    EXPECT_EQ(2u, sequence->GetLookupCount()); // reading went on after the duplicate
}

TEST(QMAnimationSequenceBinaryFactoryTest, AnEffectThatCannotBeReadClearsOk)
{
    AnimationSequenceRecord record = Body();
    record.actions[0].frameEffects[0].effects.push_back(RecordWriter().U32(3).Take());
    bool ok = true;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(record), ok);
    EXPECT_FALSE(ok);
    ASSERT_NE(nullptr, sequence->GetFrameEffects(0, 2));
    EXPECT_EQ(1u, sequence->GetFrameEffects(0, 2)->GetDefinitionCount());
    EXPECT_TRUE(sequence->IsFrameFlagged(0, 3));
}

TEST(QMAnimationSequenceBinaryFactoryTest, EveryCutOfARecordYieldsASequenceWithOkCleared)
{
    const std::vector<uint8_t> whole = AnimationRecordWriter::AnimationSequence(Body());
    for (size_t size = 1; size < whole.size(); ++size)
    {
        bool ok = true;
        auto sequence = ReadSequenceBytes(
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), ok);
        ASSERT_NE(nullptr, sequence) << size;
        EXPECT_FALSE(ok) << size;
        EXPECT_LE(sequence->GetActions().size(), 4u) << size;
    }
}

TEST(QMAnimationSequenceBinaryFactoryTest, HugeCountsStopAtTheEndOfTheRecord)
{
    AnimationSequenceRecord record = Body();
    record.lookupCountOverride = 0xFFFFFFFFu;
    bool ok = true;
    auto sequence = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(record), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(2u, sequence->GetLookupCount());

    AnimationSequenceRecord actions = Body();
    actions.actionCountOverride = 0x7FFFFFFFu;
    actions.lookups.clear();
    auto other = ReadSequenceBytes(AnimationRecordWriter::AnimationSequence(actions), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0x7FFFFFFFu, other->GetDeclaredActionCount());
    EXPECT_EQ(4u, other->GetActions().size());
}

TEST(QMAnimationSequenceBinaryFactoryTest, FactoryAnswersTheSequenceAsAnAsset)
{
    QMAnimationSequenceBinaryFactory factory;
    EXPECT_EQ(kFormatPacked, factory.GetFormat());
    auto asset = factory.CreateAssetFromRecord(
        kResourceAnimationSequence, 400, 0,
        AnimationRecordWriter::MakeBlob(AnimationRecordWriter::AnimationSequence(Body())));
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<QMAnimationSequence>(asset));
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceAnimationSequence, 400, 0, nullptr));
}

} // namespace
