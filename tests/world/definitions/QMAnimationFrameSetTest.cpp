// Frame sets: frames and their bounds, art fetched on demand, effect playing between two times,
// and sets built from a sequence.
#include "world/definitions/QMAnimationFrameSet.h"
#include "tests/support/world/EffectRecorder.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationSequence.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// Art records are opaque here: the source hands out the address of a token per known frame id.
class FakeArtSource final : public IFrameArtSource
{
public:
    void Add(uint32_t frameId) { art[frameId] = static_cast<int>(frameId); }
    const SpriteArtInfo* ArtFor(uint32_t frameId) const
    {
        return reinterpret_cast<const SpriteArtInfo*>(&art.at(frameId));
    }
    const SpriteArtInfo* AcquireFrameArt(uint32_t frameId) override
    {
        ++requests[frameId];
        return art.count(frameId) != 0 ? ArtFor(frameId) : nullptr;
    }
    uint32_t GetArtGeneration() const override { return generation; }

    std::map<uint32_t, int> art;
    std::map<uint32_t, int> requests;
    uint32_t generation = 1;
};

using Log = std::vector<std::string>;

// Three frames of 0.1 s, frame i playing the effect "fi".
struct EffectFrames
{
    EffectFrames() : log(std::make_shared<Log>()), set(7, 0, 3, "")
    {
        set.UseUniformTiming(3, 0.1f);
        for (uint32_t i = 0; i < 3; ++i)
            set.SetFrame(i, 100 + i, MakeRecordingEffects(log, {"f" + std::to_string(i)}));
    }
    std::shared_ptr<Log> log;
    QMAnimationFrameSet set;
};

TEST(QMAnimationFrameSetTest, ConstructionLeavesFramesEmptyAndUntimed)
{
    QMAnimationFrameSet set(12, 1, 4, "walk");
    EXPECT_EQ(12u, set.GetFrameSetId());
    EXPECT_EQ(1, set.IsFromSequence());
    EXPECT_EQ("walk", set.GetName());
    EXPECT_EQ(4u, set.GetFrameCount());
    EXPECT_EQ(nullptr, set.GetTiming());
    EXPECT_EQ(nullptr, set.GetNextFrameSet());
    EXPECT_FALSE(set.HasFrameEffects());
    EXPECT_EQ(0u, set.FrameAtTime(1.0f, 0));
    EXPECT_EQ(0u, set.GetFrameId(0));
}

TEST(QMAnimationFrameSetTest, SetFrameRefusesAnIndexOutsideTheSet)
{
    QMAnimationFrameSet set(1, 0, 2, "");
    set.UseUniformTiming(2, 0.1f);
    EXPECT_TRUE(set.SetFrame(1, 55, nullptr));
    EXPECT_FALSE(set.SetFrame(2, 66, nullptr));
    EXPECT_EQ(55u, set.GetFrameId(1));
    EXPECT_EQ(0u, set.GetFrameId(2));
}

TEST(QMAnimationFrameSetTest, OnlyACollectionHoldingAnEffectMarksTheSetAndTheMarkStays)
{
    auto log = std::make_shared<Log>();
    QMAnimationFrameSet set(1, 0, 2, "");
    set.SetFrame(0, 1, std::make_shared<BinaryQMEffectDefinitionCollection>());
    EXPECT_FALSE(set.HasFrameEffects());
    set.SetFrame(0, 1, MakeRecordingEffects(log, {"a"}));
    EXPECT_TRUE(set.HasFrameEffects());
    set.SetFrame(0, 1, nullptr);
    EXPECT_TRUE(set.HasFrameEffects());
}

TEST(QMAnimationFrameSetTest, FrameQueriesStopAtTheSmallerOfTheSetAndItsTiming)
{
    FakeArtSource source;
    source.Add(40);
    source.Add(41);
    ScopedService<IFrameArtSource> scoped(&source);

    // Timing shorter than the set: frame 1 exists but is not timed.
    QMAnimationFrameSet shortTiming(1, 0, 2, "");
    shortTiming.SetFrame(0, 40, nullptr);
    shortTiming.SetFrame(1, 41, nullptr);
    shortTiming.UseUniformTiming(1, 0.1f);
    EXPECT_EQ(source.ArtFor(40), shortTiming.GetFrameArt(0, false));
    EXPECT_EQ(nullptr, shortTiming.GetFrameArt(1, false));
    EXPECT_EQ(0u, shortTiming.GetFrameId(1));

    // Timing longer than the set: nothing past the set's own frames.
    QMAnimationFrameSet longTiming(1, 0, 2, "");
    longTiming.SetFrame(1, 41, nullptr);
    longTiming.UseUniformTiming(50, 0.1f);
    EXPECT_EQ(41u, longTiming.GetFrameId(1));
    EXPECT_EQ(0u, longTiming.GetFrameId(2));
    EXPECT_EQ(nullptr, longTiming.GetFrameArt(2, false));
    EXPECT_EQ(nullptr, longTiming.GetFrameArt(49, false));
}

TEST(QMAnimationFrameSetTest, ArtIsFetchedOnceAndAMissingArtIsAskedForAgain)
{
    FakeArtSource source;
    source.Add(40);
    ScopedService<IFrameArtSource> scoped(&source);
    QMAnimationFrameSet set(1, 0, 2, "");
    set.UseUniformTiming(2, 0.1f);
    set.SetFrame(0, 40, nullptr);
    set.SetFrame(1, 41, nullptr);

    EXPECT_EQ(source.ArtFor(40), set.GetFrameArt(0, false));
    EXPECT_EQ(source.ArtFor(40), set.GetFrameArt(0, false));
    EXPECT_EQ(1, source.requests[40]);

    EXPECT_EQ(nullptr, set.GetFrameArt(1, false));
    EXPECT_EQ(nullptr, set.GetFrameArt(1, false));
    EXPECT_EQ(2, source.requests[41]);
}

TEST(QMAnimationFrameSetTest, ArtOfAnEarlierGenerationIsAskedForAgain)
{
    FakeArtSource source;
    source.Add(40);
    QMAnimationFrameSet set(1, 0, 1, "");
    set.UseUniformTiming(1, 0.1f);
    set.SetFrame(0, 40, nullptr);
    {
        ScopedService<IFrameArtSource> scoped(&source);
        EXPECT_EQ(source.ArtFor(40), set.GetFrameArt(0, false));
        // The source freed what it handed out: the frame must not keep the old record.
        source.generation = 2;
        EXPECT_EQ(source.ArtFor(40), set.GetFrameArt(0, false));
        EXPECT_EQ(2, source.requests[40]);
    }
    // Without a source nothing the last one handed out is returned.
    EXPECT_EQ(nullptr, set.GetFrameArt(0, false));
}

TEST(QMAnimationFrameSetTest, AlternateArtRequestFillsTheArtWordButAnswersTheEmptyAlternate)
{
    FakeArtSource source;
    source.Add(40);
    ScopedService<IFrameArtSource> scoped(&source);
    QMAnimationFrameSet set(1, 0, 1, "");
    set.UseUniformTiming(1, 0.1f);
    set.SetFrame(0, 40, nullptr);
    EXPECT_EQ(nullptr, set.GetFrameArt(0, true));
    EXPECT_EQ(1, source.requests[40]);
    EXPECT_EQ(source.ArtFor(40), set.GetFrameArt(0, false));
    EXPECT_EQ(1, source.requests[40]);
}

TEST(QMAnimationFrameSetTest, WithoutTimingThereIsNoArt)
{
    FakeArtSource source;
    source.Add(40);
    ScopedService<IFrameArtSource> scoped(&source);
    QMAnimationFrameSet set(1, 0, 1, "");
    set.SetFrame(0, 40, nullptr);
    EXPECT_EQ(nullptr, set.GetFrameArt(0, false));
    EXPECT_TRUE(source.requests.empty());
}

TEST(QMAnimationFrameSetTest, TriggerPlaysTheFramesAfterTheStartUpToTheEnd)
{
    struct Case
    {
        float start;
        float end;
        Log played;
    };
    const Case cases[] = {
        {0.0f, 0.25f, {"f0", "f1", "f2"}},
        {0.05f, 0.15f, {"f0", "f1"}}, // a start in frame 0 replays frame 0
        {0.15f, 0.25f, {"f2"}},
        {0.11f, 0.12f, {}},
        {0.25f, 0.05f, {}}, // a start after the end plays nothing
    };
    for (const Case& c : cases)
    {
        EffectFrames frames;
        EXPECT_TRUE(frames.set.TriggerFrameEffects(c.start, c.end, 0, nullptr)) << c.start << ".." << c.end;
        EXPECT_EQ(c.played, *frames.log) << c.start << ".." << c.end;
    }
}

TEST(QMAnimationFrameSetTest, ARefusalFailsTheTriggerButEveryEffectStillPlays)
{
    auto log = std::make_shared<Log>();
    QMAnimationFrameSet set(1, 0, 3, "");
    set.UseUniformTiming(3, 0.1f);
    set.SetFrame(1, 0, MakeRecordingEffects(log, {"a", "b"}, true));
    set.SetFrame(2, 0, MakeRecordingEffects(log, {"c"}));
    EXPECT_FALSE(set.TriggerFrameEffects(0.05f, 0.25f, 0, nullptr));
    EXPECT_EQ((Log{"a", "b", "c"}), *log);
}

TEST(QMAnimationFrameSetTest, TriggerWithoutTimingFailsAndPlaysNothing)
{
    auto log = std::make_shared<Log>();
    QMAnimationFrameSet set(1, 0, 2, "");
    set.SetFrame(1, 0, MakeRecordingEffects(log, {"a"}));
    EXPECT_FALSE(set.TriggerFrameEffects(0.0f, 5.0f, 0, nullptr));
    EXPECT_TRUE(log->empty());
}

TEST(QMAnimationFrameSetTest, EmptyEntriesOfACollectionAreSkippedWhenPlaying)
{
    auto log = std::make_shared<Log>();
    auto effects = std::make_shared<BinaryQMEffectDefinitionCollection>();
    effects->Append(nullptr);
    effects->Append(std::make_shared<RecordingEffect>(log, "after"));
    QMAnimationFrameSet set(1, 0, 1, "");
    set.SetFrame(0, 0, effects);
    bool ok = true;
    set.PlayFrameEffects(0, nullptr, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ((Log{"after"}), *log);
}

TEST(QMAnimationFrameSetTest, NextSetIsKeptOnlyWhenGiven)
{
    auto set = std::make_shared<QMAnimationFrameSet>(1, 0, 1, "");
    auto next = std::make_shared<QMAnimationFrameSet>(2, 0, 1, "");
    EXPECT_FALSE(set->SetNextFrameSet(nullptr));
    EXPECT_TRUE(set->SetNextFrameSet(next));
    EXPECT_EQ(next, set->GetNextFrameSet());
    EXPECT_FALSE(set->SetNextFrameSet(nullptr));
    EXPECT_EQ(next, set->GetNextFrameSet());
}

TEST(QMAnimationFrameSetTest, InitializedFromASequenceTakesItsRateAndFrameEffects)
{
    auto log = std::make_shared<Log>();
    auto sequence = std::make_shared<QMAnimationSequence>(400, DirectionOffsets{});
    bool ok = true;
    sequence->DefineAction(4, 3, DirectionOffsets{}, 8.0f, ok);
    sequence->AddFrameEffects(4, 1, MakeRecordingEffects(log, {"hit"}));

    QMAnimationFrameSet set(4, 1, 3, "body");
    set.InitializeFromSequence(3, sequence);
    ASSERT_NE(nullptr, set.GetTiming());
    EXPECT_NE(GetUniformChoreography(3, 0.125f), set.GetTiming());
    EXPECT_FLOAT_EQ(0.125f, set.GetTiming()->GetDuration(2, 1));
    EXPECT_TRUE(set.HasFrameEffects());
    EXPECT_EQ(nullptr, set.GetFrameEffects(0));
    ASSERT_NE(nullptr, set.GetFrameEffects(1));
    EXPECT_TRUE(set.TriggerFrameEffects(0.0f, 0.2f, 0, nullptr));
    EXPECT_EQ((Log{"hit"}), *log);
}

TEST(QMAnimationFrameSetTest, AnUnknownActionPlaysAtSixteenFramesPerSecond)
{
    auto sequence = std::make_shared<QMAnimationSequence>(400, DirectionOffsets{});
    QMAnimationFrameSet set(9, 1, 2, "");
    set.InitializeFromSequence(2, sequence);
    ASSERT_NE(nullptr, set.GetTiming());
    EXPECT_FLOAT_EQ(1.0f / 16.0f, set.GetTiming()->GetDuration(0, 0));
    EXPECT_FALSE(set.HasFrameEffects());
}

} // namespace
