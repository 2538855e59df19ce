// Animation definition records: frame sets with frames, effects, timing, links and defaults;
// cut, damaged and empty records.
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"

#include "files/assets/AssetKey.h"
#include "files/assets/Blob.h"
#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/RecordWriter.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"

#include <gtest/gtest.h>

namespace
{

AnimationFrameSetRecord MakeSetRecord(uint32_t key, uint32_t linked, std::vector<uint32_t> frameValues)
{
    AnimationFrameSetRecord set;
    set.key = key;
    set.linkedKey = linked;
    set.timing = 0.25f;
    for (uint32_t value : frameValues)
        set.frames.push_back(AnimationFrameRecord{value, {}, {}});
    return set;
}

// Two sets, 10 (frames 500, 501, 502, linked to 11) and 11 (frame 600, no link).
AnimationDefinitionRecord TwoSets()
{
    AnimationDefinitionRecord record;
    record.definitionId = 3000;
    record.firstFrameSetId = 10;
    record.secondFrameSetId = 11;
    record.rate = 2.5f;
    record.frameSets.push_back(MakeSetRecord(10, 11, {500, 501, 502}));
    record.frameSets.push_back(MakeSetRecord(11, AnimationFrameSetRecord::kNoLink, {600}));
    return record;
}

std::shared_ptr<QMAnimationDefinition> ReadBytes(const std::vector<uint8_t>& bytes, bool& ok)
{
    QMAnimationDefinitionBinaryFactory factory;
    ok = true;
    return factory.Read(AnimationRecordWriter::MakeBlob(bytes), ok);
}

TEST(QMAnimationDefinitionBinaryFactoryTest, ReadsSetsFramesTimingLinksAndDefaults)
{
    bool ok = false;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(TwoSets()), ok);
    ASSERT_NE(nullptr, definition);
    EXPECT_TRUE(ok);
    EXPECT_EQ(3000u, definition->GetDefinitionId());
    EXPECT_TRUE(definition->IsMappingOff());
    EXPECT_EQ(10u, definition->GetDefaultFrameSetId());
    EXPECT_EQ(11u, definition->GetSecondFrameSetId());
    EXPECT_FLOAT_EQ(2.5f, definition->GetRate());
    ASSERT_EQ(2u, definition->GetFrameSetCount());

    auto first = definition->FindFrameSet(6, 10);
    auto second = definition->FindFrameSet(0, 11);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, first->IsFromSequence());
    EXPECT_EQ("", first->GetName());
    EXPECT_EQ(3u, first->GetFrameCount());
    EXPECT_EQ(GetUniformChoreography(3, 0.25f), first->GetTiming());
    EXPECT_EQ(501u, first->GetFrameId(1));
    EXPECT_EQ(501u, definition->GetFrameIdAt(2, 10, 0.3f, 0));
    EXPECT_EQ(second, first->GetNextFrameSet());
    EXPECT_EQ(nullptr, second->GetNextFrameSet());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, FactoryAnswersTheDefinitionAsAnAsset)
{
    QMAnimationDefinitionBinaryFactory factory;
    EXPECT_EQ(kFormatPacked, factory.GetFormat());
    EXPECT_TRUE(factory.ReadsRecord());
    auto asset = factory.CreateAssetFromRecord(
        kResourceAnimationDefinition, 3000, AssetKey::Make(3000, kResourceAnimationDefinition).typeWord,
        AnimationRecordWriter::MakeBlob(AnimationRecordWriter::AnimationDefinition(TwoSets())));
    auto definition = std::dynamic_pointer_cast<QMAnimationDefinition>(asset);
    ASSERT_NE(nullptr, definition);
    EXPECT_EQ(2u, definition->GetFrameSetCount());
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceAnimationDefinition, 1, 0, nullptr));
    EXPECT_EQ(nullptr,
              factory.CreateAssetFromRecord(kResourceAnimationDefinition, 1, 0, std::make_shared<Blob>()));
}

TEST(QMAnimationDefinitionBinaryFactoryTest, NoFrameSetsGivesAnEmptyDefinitionWithOkCleared)
{
    AnimationDefinitionRecord record;
    record.definitionId = 5;
    record.firstFrameSetId = 1;
    record.secondFrameSetId = 2;
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    ASSERT_NE(nullptr, definition);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, definition->GetFrameSetCount());
    EXPECT_EQ(5u, definition->GetDefinitionId());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, AFrameWithoutEffectsGetsAnEmptyCollection)
{
    bool ok = false;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(TwoSets()), ok);
    auto effects = definition->FindFrameSet(0, 10)->GetFrameEffects(0);
    ASSERT_NE(nullptr, effects);
    EXPECT_EQ(0u, effects->GetDefinitionCount());
    EXPECT_FALSE(definition->HasLoadedFrameSet());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, ALinkToAMissingSetClearsOkAndLeavesTheSetUnlinked)
{
    AnimationDefinitionRecord record = TwoSets();
    record.frameSets[0].linkedKey = 77;
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(nullptr, definition->FindFrameSet(0, 10)->GetNextFrameSet());
    EXPECT_EQ(10u, definition->GetDefaultFrameSetId());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, AGoodLinkDoesNotClearAnEarlierFailure)
{
    AnimationDefinitionRecord record = TwoSets();
    record.rate = -1.0f;
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(nullptr, definition->FindFrameSet(0, 10)->GetNextFrameSet());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, ARepeatedSetKeyKeepsTheFirstSet)
{
    AnimationDefinitionRecord record = TwoSets();
    record.frameSets.push_back(MakeSetRecord(10, AnimationFrameSetRecord::kNoLink, {900}));
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(2u, definition->GetFrameSetCount());
    EXPECT_EQ(500u, definition->GetFrameId(0, 10, 0));
}

TEST(QMAnimationDefinitionBinaryFactoryTest, AnEffectThatCannotBeReadClearsOkAndTheNextFrameStillReads)
{
    // Effect kind 3 has no stored form: the reader takes its kind word and fails.
    AnimationDefinitionRecord record = TwoSets();
    record.frameSets[0].frames[0].effects.push_back(RecordWriter().U32(3).Take());
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    EXPECT_FALSE(ok);
    auto set = definition->FindFrameSet(0, 10);
    ASSERT_NE(nullptr, set->GetFrameEffects(0));
    EXPECT_EQ(1u, set->GetFrameEffects(0)->GetDefinitionCount());
    EXPECT_EQ(nullptr, set->GetFrameEffects(0)->GetDefinition(0));
    EXPECT_EQ(501u, set->GetFrameId(1));
    EXPECT_EQ(502u, set->GetFrameId(2));
    EXPECT_EQ(600u, definition->GetFrameId(0, 11, 0));
}

TEST(QMAnimationDefinitionBinaryFactoryTest, EveryCutOfARecordYieldsADefinitionWithOkCleared)
{
    const std::vector<uint8_t> whole = AnimationRecordWriter::AnimationDefinition(TwoSets());
    for (size_t size = 1; size < whole.size(); ++size)
    {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        bool ok = true;
        auto definition = ReadBytes(cut, ok);
        ASSERT_NE(nullptr, definition) << size;
        EXPECT_FALSE(ok) << size;
        EXPECT_LE(definition->GetFrameSetCount(), 2u) << size;
    }
}

TEST(QMAnimationDefinitionBinaryFactoryTest, ACutInsideTheSecondSetKeepsTheFirstWhole)
{
    const std::vector<uint8_t> whole = AnimationRecordWriter::AnimationDefinition(TwoSets());
    bool ok = true;
    auto definition = ReadBytes(std::vector<uint8_t>(whole.begin(), whole.end() - 2), ok);
    EXPECT_FALSE(ok);
    auto first = definition->FindFrameSet(0, 10);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(502u, first->GetFrameId(2));
    auto second = definition->FindFrameSet(0, 11);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0u, second->GetFrameId(0));
    EXPECT_EQ(10u, definition->GetDefaultFrameSetId());
}

TEST(QMAnimationDefinitionBinaryFactoryTest, HugeCountsAreBoundedByTheBytesPresent)
{
    AnimationDefinitionRecord record = TwoSets();
    record.frameSetCountOverride = 0xFFFFFFFFu;
    record.frameSets[1].frameCountOverride = 0xFFFFFFF0u;
    bool ok = true;
    auto definition = ReadBytes(AnimationRecordWriter::AnimationDefinition(record), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(502u, definition->GetFrameId(0, 10, 2));
    auto second = definition->FindFrameSet(0, 11);
    ASSERT_NE(nullptr, second);
    EXPECT_LE(second->GetFrameCount(), 1u);
}

} // namespace
