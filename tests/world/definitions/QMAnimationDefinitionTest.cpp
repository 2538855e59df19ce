// Animation definitions: keys and direction mapping, defaults, and the per-frame queries.
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"

#include "tests/support/world/EffectRecorder.h"

#include <gtest/gtest.h>

namespace
{

std::shared_ptr<QMAnimationFrameSet> MakeSet(uint32_t id, uint32_t frames = 3, uint32_t firstFrameId = 0)
{
    auto set = std::make_shared<QMAnimationFrameSet>(id, 0, frames, "");
    set->UseUniformTiming(frames, 0.1f);
    for (uint32_t i = 0; i < frames; ++i)
        set->SetFrame(i, firstFrameId + i, nullptr);
    return set;
}

TEST(QMAnimationDefinitionTest, ConstructionGivesMappingOffAndNothingSet)
{
    QMAnimationDefinition definition(77);
    EXPECT_EQ(77u, definition.GetDefinitionId());
    EXPECT_TRUE(definition.IsMappingOff());
    EXPECT_EQ(0u, definition.GetDefaultFrameSetId());
    EXPECT_EQ(0u, definition.GetSecondFrameSetId());
    EXPECT_EQ(0u, definition.GetStartDirection());
    EXPECT_FLOAT_EQ(0.0f, definition.GetRate());
    EXPECT_FALSE(definition.CanRelease());
}

TEST(QMAnimationDefinitionTest, WithMappingOffEveryDirectionFindsTheSetsUnderDirectionZero)
{
    QMAnimationDefinition definition(1);
    auto set = MakeSet(9);
    ASSERT_TRUE(definition.AddFrameSet(5, set));
    for (uint32_t direction = 0; direction <= 8; ++direction)
    {
        EXPECT_EQ(set, definition.FindFrameSet(direction, 9)) << direction;
        EXPECT_FALSE(definition.IsMirroredDirection(direction)) << direction;
    }
    EXPECT_FALSE(definition.AddFrameSet(2, MakeSet(9)));
}

TEST(QMAnimationDefinitionTest, MirroringDrawsDirectionsZeroToTwoFromSixToFour)
{
    QMAnimationDefinition definition(1);
    definition.EnableDirectionMirroring();
    EXPECT_FALSE(definition.IsMappingOff());
    std::shared_ptr<QMAnimationFrameSet> stored[8];
    for (uint32_t direction = 3; direction < 8; ++direction)
    {
        stored[direction] = MakeSet(4);
        ASSERT_TRUE(definition.AddFrameSet(direction, stored[direction]));
    }
    const uint32_t expected[8] = {6, 5, 4, 3, 4, 5, 6, 7};
    for (uint32_t direction = 0; direction < 8; ++direction)
    {
        EXPECT_EQ(stored[expected[direction]], definition.FindFrameSet(direction, 4)) << direction;
        EXPECT_EQ(direction < 3, definition.IsMirroredDirection(direction)) << direction;
        uint32_t mapped = 99;
        bool mirrored = false;
        EXPECT_TRUE(definition.MapDirection(direction, mapped, mirrored));
        EXPECT_EQ(expected[direction], mapped);
    }
}

TEST(QMAnimationDefinitionTest, ASecondSetUnderTheSameMappedKeyIsRefused)
{
    QMAnimationDefinition definition(1);
    definition.EnableDirectionMirroring();
    auto first = MakeSet(4);
    EXPECT_TRUE(definition.AddFrameSet(2, first));
    EXPECT_FALSE(definition.AddFrameSet(4, MakeSet(4)));
    EXPECT_EQ(first, definition.FindFrameSet(4, 4));
    EXPECT_TRUE(definition.AddFrameSet(4, MakeSet(5)));
    EXPECT_EQ(2u, definition.GetFrameSetCount());
}

TEST(QMAnimationDefinitionTest, DirectionNoneFindsNothingOnceMirroringIsOn)
{
    QMAnimationDefinition definition(1);
    definition.EnableDirectionMirroring();
    EXPECT_FALSE(definition.AddFrameSet(8, MakeSet(4)));
    ASSERT_TRUE(definition.AddFrameSet(3, MakeSet(4, 2, 30)));
    uint32_t mapped = 0;
    bool mirrored = true;
    EXPECT_FALSE(definition.MapDirection(8, mapped, mirrored));
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(nullptr, definition.FindFrameSet(8, 4));
    EXPECT_EQ(0u, definition.GetFrameId(8, 4, 0));
    std::vector<const SpriteArtInfo*> art;
    EXPECT_FALSE(definition.GetAllFrameArt(8, 4, art, mirrored));
}

TEST(QMAnimationDefinitionTest, DefaultsAreTakenInTurnWhileEachIsAcceptable)
{
    struct Case
    {
        uint32_t first;
        uint32_t second;
        float rate;
        bool result;
        uint32_t defaultId;
        uint32_t secondId;
        float storedRate;
    };
    const Case cases[] = {
        {1, 2, 0.5f, true, 1, 2, 0.5f},   {3, 2, 0.5f, false, 0, 0, 0.0f}, // no first set: nothing changes
        {1, 3, 0.5f, false, 1, 0, 0.0f},                                   // no second set: the first is kept
        {1, 2, -1.0f, false, 1, 2, 0.0f},                                  // negative rate: both ids are kept
        {2, 2, 0.0f, true, 2, 2, 0.0f},
    };
    for (const Case& c : cases)
    {
        QMAnimationDefinition definition(1);
        definition.AddFrameSet(0, MakeSet(1));
        definition.AddFrameSet(0, MakeSet(2));
        EXPECT_EQ(c.result, definition.SetDefaultFrameSets(c.first, c.second, c.rate))
            << c.first << "," << c.second;
        EXPECT_EQ(c.defaultId, definition.GetDefaultFrameSetId());
        EXPECT_EQ(c.secondId, definition.GetSecondFrameSetId());
        EXPECT_FLOAT_EQ(c.storedRate, definition.GetRate());
    }
}

TEST(QMAnimationDefinitionTest, MirroredDefinitionsTakeDefaultsFromTheSetsDirectionZeroMapsTo)
{
    QMAnimationDefinition definition(1);
    definition.EnableDirectionMirroring();
    ASSERT_TRUE(definition.AddFrameSet(6, MakeSet(1)));
    ASSERT_TRUE(definition.AddFrameSet(6, MakeSet(2)));
    ASSERT_TRUE(definition.AddFrameSet(4, MakeSet(3))); // direction 2's sets, not direction 0's
    EXPECT_TRUE(definition.SetDefaultFrameSets(1, 2, 1.0f));
    EXPECT_EQ(1u, definition.GetDefaultFrameSetId());
    EXPECT_EQ(2u, definition.GetSecondFrameSetId());
    EXPECT_FLOAT_EQ(1.0f, definition.GetRate());

    EXPECT_FALSE(definition.SetDefaultFrameSets(3, 3, 0.5f));
    EXPECT_FALSE(definition.SetDefaultFrameSets(1, 3, 0.5f));
    EXPECT_EQ(1u, definition.GetDefaultFrameSetId());
    EXPECT_EQ(2u, definition.GetSecondFrameSetId()) << "a set of another direction is no second set";
    EXPECT_FLOAT_EQ(1.0f, definition.GetRate());
}

TEST(QMAnimationDefinitionTest, FrameQueriesGoThroughTheFoundSet)
{
    QMAnimationDefinition definition(1);
    definition.EnableDirectionMirroring();
    definition.AddFrameSet(4, MakeSet(2, 3, 500));
    EXPECT_EQ(1u, definition.GetFrameIndexAt(2, 2, 0.15f, 0));
    EXPECT_EQ(501u, definition.GetFrameIdAt(2, 2, 0.15f, 0));
    EXPECT_EQ(502u, definition.GetFrameId(4, 2, 2));
    EXPECT_EQ(0u, definition.GetFrameIndexAt(2, 3, 0.15f, 0));
    EXPECT_EQ(0u, definition.GetFrameIdAt(5, 2, 0.15f, 0));

    bool mirrored = false;
    EXPECT_EQ(nullptr, definition.GetFrameArtAt(2, 2, 0.0f, 0, false, mirrored));
    EXPECT_TRUE(mirrored);
    std::vector<const SpriteArtInfo*> art;
    ASSERT_TRUE(definition.GetAllFrameArt(4, 2, art, mirrored));
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(3u, art.size());
}

TEST(QMAnimationDefinitionTest, ASetWithFrameEffectsCountsAsLoaded)
{
    auto log = std::make_shared<std::vector<std::string>>();
    QMAnimationDefinition definition(1);
    auto set = MakeSet(1);
    definition.AddFrameSet(0, set);
    definition.AddFrameSet(0, MakeSet(2));
    EXPECT_FALSE(definition.HasLoadedFrameSet());
    set->SetFrame(0, 0, MakeRecordingEffects(log, {"x"}));
    EXPECT_TRUE(definition.HasLoadedFrameSet());
}

TEST(QMAnimationDefinitionTest, LinkedSetsAreReleasedWithTheDefinition)
{
    std::weak_ptr<QMAnimationFrameSet> watch;
    {
        QMAnimationDefinition definition(1);
        auto a = MakeSet(1);
        auto b = MakeSet(2);
        a->SetNextFrameSet(b);
        b->SetNextFrameSet(a);
        a->SetNextFrameSet(a);
        definition.AddFrameSet(0, a);
        definition.AddFrameSet(0, b);
        watch = a;
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
