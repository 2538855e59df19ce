// Instances of the effect definitions: the collection kinds' choices (round robin, random by the
// shared generator, level of detail, wait on the clock, property flag, user preference), a plain
// collection whose child fails, the kinds the dispatch makes itself, and playing a definition on
// an object.
#include "GameEffectsTestKit.h"

#include "core/threads/MersenneTwister.h"
#include "core/threads/Timer.h"
#include "effects/game/QMDeathEffect.h"
#include "effects/game/QMEarthquakeEffect.h"
#include "effects/game/QMEffectContainer.h"
#include "effects/game/QMFadeEffect.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/components/QMPositionOffset.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "tests/support/ManualClock.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace effectcreation
{
using effectkit::TaggedDefinition;
using effectkit::TaggedEffect;

// The tags of the instances an effect holds: its own, or its container's children's in order.
std::vector<std::string> Tags(const std::shared_ptr<IQMEffect>& effect)
{
    std::vector<std::string> tags;
    if (const auto tagged = std::dynamic_pointer_cast<TaggedEffect>(effect))
    {
        tags.push_back(tagged->tag);
    }
    else if (const auto container = std::dynamic_pointer_cast<QMEffectContainer>(effect))
    {
        for (const std::shared_ptr<IQMEffect>& child : container->GetChildren())
        {
            for (const std::string& tag : Tags(child))
                tags.push_back(tag);
        }
    }
    return tags;
}

class EffectInstanceCreationTest : public effectkit::GameEffectsTest
{
protected:
    // The definition's instance for the object: the flag, and the tags it holds.
    std::pair<bool, std::vector<std::string>> Make(IQMEffectDefinition& definition,
                                                   IQMObject* object = nullptr)
    {
        std::shared_ptr<IQMEffect> effect;
        const bool ok = definition.CreateInstance(object, effect);
        return {ok, Tags(effect)};
    }
    using Made = std::pair<bool, std::vector<std::string>>;
    static Made Nothing() { return {true, {}}; }

    ScopedFakeObjectWorld m_objects;
};

TEST_F(EffectInstanceCreationTest, ARoundRobinHandsOutItsChildrenInTurnWhateverTheObject)
{
    QMRoundRobinEffectCollection robin;
    for (const char* tag : {"a", "b", "c"})
        robin.AppendChild(Tagged(tag));
    QMObject object;
    EXPECT_EQ(Make(robin), (Made{true, {"a"}}));
    EXPECT_EQ(Make(robin, &object), (Made{true, {"b"}}));
    EXPECT_EQ(Make(robin), (Made{true, {"c"}}));
    EXPECT_EQ(Make(robin, &object), (Made{true, {"a"}}));
    // The child's instance comes back itself, in no container.
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(robin.CreateInstance(nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<TaggedEffect>(effect), nullptr);
    EXPECT_EQ(Make(*std::make_shared<QMRoundRobinEffectCollection>()), Nothing());
}

TEST_F(EffectInstanceCreationTest, ARandomCollectionOfThirtyAndThirtyFollowsTheSharedGeneratorsDraws)
{
    QMRandomEffectCollectionDefinition random;
    random.SetEntries({{30.0f, {Tagged("first")}}, {30.0f, {Tagged("second")}}});
    constexpr uint32_t kSeed = 2024;
    GetRandom().Seed(kSeed);
    MersenneTwister draws;
    draws.Seed(kSeed);
    int counts[3] = {0, 0, 0};
    for (int call = 0; call < 40; ++call)
    {
        // x = r x 100 / (2^32 - 1): below 30 the first entry, below 60 the second, else nothing.
        const double x = static_cast<double>(draws.RandInt()) * 100.0 / 4294967295.0;
        const Made expected = x < 30.0   ? Made{true, {"first"}}
                              : x < 60.0 ? Made{true, {"second"}}
                                         : Nothing();
        EXPECT_EQ(Make(random), expected) << "call " << call << " draw " << x;
        ++counts[x < 30.0 ? 0 : x < 60.0 ? 1 : 2];
    }
    // The chosen draws reach every outcome.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
    EXPECT_EQ(Make(*std::make_shared<QMRandomEffectCollectionDefinition>()), Nothing());
}

TEST_F(EffectInstanceCreationTest, LevelOfDetailTakesTheDetailLevelOrTheNextLowerOne)
{
    const struct
    {
        std::vector<uint32_t> levels;
        uint32_t detail;
        Made expected;
    } cases[] = {
        {{0, 2}, 3, {true, {"level 2"}}},
        {{0, 2}, 2, {true, {"level 2"}}},
        {{0, 2}, 1, {true, {"level 0"}}},
        {{3}, 1, Nothing()},
        {{}, 3, Nothing()},
    };
    for (const auto& c : cases)
    {
        QMEffectDefinitionMap levels;
        for (const uint32_t level : c.levels)
            levels[level] = {Tagged("level " + std::to_string(level))};
        QMEffectLODDefinition lod;
        lod.SetMap(levels);
        settings.detailLevel = c.detail;
        EXPECT_EQ(Make(lod), c.expected) << "detail " << c.detail;
    }
}

TEST_F(EffectInstanceCreationTest, AnAlignedWaitFiresOnItsBoundaryAndWaitsUntilTheNext)
{
    ScopedManualClock clock;
    InitTimer();
    QMWaitCollectionDefinition wait;
    wait.SetValues({Tagged("wait")}, 2000, 2000, true);
    // Scheduled when read: the first use after loading waits too.
    EXPECT_EQ(wait.GetNextDueTime(), 2000u);
    clock->AdvanceMs(12345);
    EXPECT_EQ(Make(wait), (Made{true, {"wait"}}));
    EXPECT_EQ(wait.GetNextDueTime(), 14000u);
    clock->AdvanceMs(13999 - 12345);
    EXPECT_EQ(Make(wait), Nothing());
    clock->AdvanceMs(1);
    EXPECT_EQ(Make(wait), (Made{true, {"wait"}}));
    EXPECT_EQ(wait.GetNextDueTime(), 16000u);
    // A wait without children makes nothing, whatever the time.
    QMWaitCollectionDefinition empty;
    empty.SetValues({}, 0, 0, true);
    EXPECT_EQ(Make(empty), Nothing());
    ResetTimer();
}

TEST_F(EffectInstanceCreationTest, APropertyFlagChoosesByTheObjectsPropertyOrItsFlags)
{
    QMObject plain;
    QMObject stack;
    stack.SetFlags(0x800);
    stack.SetAmount(5);
    QMObject flagged;
    flagged.SetFlags(0x40);
    const QMEffectDefinitionMap byValue = {{1, {Tagged("one")}}, {5, {Tagged("five")}}};
    QMEffectPropertyFlagDefinition byAmount;
    byAmount.SetValues(true, 0, 0, 2, {Tagged("default")}, byValue);
    // Property 2 is the amount: without flag 0x800 the amount counts as 1.
    EXPECT_EQ(Make(byAmount, &plain), (Made{true, {"one"}}));
    EXPECT_EQ(Make(byAmount, &stack), (Made{true, {"five"}}));
    EXPECT_EQ(Make(byAmount), (Made{true, {"default"}}));
    QMEffectPropertyFlagDefinition byHue;
    byHue.SetValues(true, 0, 0, 7, {Tagged("default")}, byValue);
    EXPECT_EQ(Make(byHue, &plain), (Made{true, {"default"}}));

    QMEffectPropertyFlagDefinition byFlags;
    byFlags.SetValues(false, 0x40, 0, 7, {Tagged("default")}, {{1, {Tagged("set")}}});
    EXPECT_EQ(Make(byFlags, &flagged), (Made{true, {"set"}}));
    // Value 0 has no entry: nothing, not the default list.
    EXPECT_EQ(Make(byFlags, &plain), Nothing());
    EXPECT_EQ(Make(byFlags), Nothing());
}

TEST_F(EffectInstanceCreationTest, APreferenceFilterHidesWhatTheUsersEffectsFilterCovers)
{
    const struct
    {
        uint32_t bits;
        uint32_t filter;
        uint32_t status;
        Made expected;
    } cases[] = {
        {0x6, 0x7, 0, Nothing()},
        {0x6, 0x4, 0, {true, {"shown"}}},
        {0x6, 0x6, 0, Nothing()},
        // Bits 1 alone are also hidden by the object's status flag 0x80.
        {0x1, 0x0, 0x80, Nothing()},
        {0x1, 0x0, 0x40, {true, {"shown"}}},
    };
    for (const auto& c : cases)
    {
        QMUserPrefEffectFilterDefinition preference;
        preference.SetValues(c.bits, {Tagged("shown")});
        settings.effectsFilter = c.filter;
        QMObject object;
        object.SetStatusFlags(c.status);
        EXPECT_EQ(Make(preference, &object), c.expected) << "bits " << c.bits << " filter " << c.filter;
    }
}

TEST_F(EffectInstanceCreationTest, ACollectionWhoseSecondOfThreeFailsGivesFailureAndTheOtherTwo)
{
    QMEffectCollectionDefinition collection;
    collection.AppendChild(Tagged("first"));
    collection.AppendChild(Tagged("second", TaggedDefinition::kFailsWithInstance));
    collection.AppendChild(Tagged("nothing", TaggedDefinition::kMakesNothing));
    collection.AppendChild(Tagged("third"));
    QMObject object;
    std::shared_ptr<IQMEffect> effect;
    EXPECT_FALSE(collection.CreateInstance(&object, effect));
    EXPECT_EQ(Tags(effect), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(effect->GetType(), 6);
    // Every child was asked, for the same object; none is registered on its own.
    EXPECT_EQ(journal, (effectkit::Journal{"first made", "second made", "nothing made", "third made"}));
    EXPECT_EQ(GetActiveEffectCount(), 0u);
    EXPECT_EQ(Make(*std::make_shared<QMEffectCollectionDefinition>()), Nothing());
}

TEST_F(EffectInstanceCreationTest, OnlyATopLevelCreationRegistersANestedCollectionIsHeldByItsOuterOne)
{
    auto inner = std::make_shared<QMEffectCollectionDefinition>();
    inner->AppendChild(Tagged("inner"));
    QMEffectCollectionDefinition outer;
    outer.AppendChild(inner);
    outer.AppendChild(Tagged("outer"));
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(outer, nullptr, effect));
    EXPECT_EQ(GetActiveEffectCount(), 1u);
    EXPECT_TRUE(IsActiveEffect(effect.get()));
    EXPECT_EQ(Tags(effect), (std::vector<std::string>{"inner", "outer"}));
    // A failed top-level creation registers nothing and hands back nothing.
    QMEffectCollectionDefinition failing;
    failing.AppendChild(Tagged("good"));
    failing.AppendChild(Tagged("bad", TaggedDefinition::kFails));
    EXPECT_FALSE(CreateAndRegisterEffect(failing, nullptr, effect));
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(GetActiveEffectCount(), 1u);
}

TEST_F(EffectInstanceCreationTest, TheDispatchMakesTheKindsThatExistAndRefusesTheOthers)
{
    std::shared_ptr<IQMEffect> effect;
    QMPositionOffsetDefinition offsets;
    offsets.SetEntry(2, 4, -5);
    ASSERT_TRUE(offsets.CreateInstance(nullptr, effect));
    const auto offset = std::dynamic_pointer_cast<QMPositionOffset>(effect);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetFirst()[2], 4);
    EXPECT_EQ(offset->GetSecond()[2], -5);

    EXPECT_TRUE(QMEffectContainerDefinition().CreateInstance(nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<QMEffectContainer>(effect), nullptr);
    // The death effect and the fades make their classes; a fade keeps its definition's kind, and a
    // kind outside the curves still makes a fade (with no keyframes).
    ASSERT_TRUE(QMDeathEffectDefinition().CreateInstance(nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<QMDeathEffect>(effect), nullptr);
    ASSERT_TRUE(QMFadeToDeathEffectDefinition().CreateInstance(nullptr, effect));
    const auto toDeath = std::dynamic_pointer_cast<QMFadeToDeathEffect>(effect);
    ASSERT_NE(toDeath, nullptr);
    EXPECT_EQ(toDeath->GetKind(), 0);
    ASSERT_TRUE(QMFadeEffectDefinition(3).CreateInstance(nullptr, effect));
    const auto flash = std::dynamic_pointer_cast<QMFadeEffect>(effect);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<QMFadeToDeathEffect>(effect), nullptr);
    EXPECT_EQ(flash->GetKind(), 3);
    ASSERT_TRUE(QMFadeEffectDefinition(7).CreateInstance(nullptr, effect));
    EXPECT_TRUE(std::dynamic_pointer_cast<QMFadeEffect>(effect)->GetKeyframes().empty());
    // The earthquake makes its own.
    QMEarthquakeEffectDefinition earthquake;
    EXPECT_TRUE(earthquake.CreateInstance(nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<QMEarthquakeEffect>(effect), nullptr);
}

TEST_F(EffectInstanceCreationTest, ApplyRegistersLinksAndStartsOnAnObjectWithAnEffectsComponent)
{
    auto definition = Tagged("applied");
    auto bare = std::make_shared<QMObject>();
    EXPECT_FALSE(GetService<IQMEffectPlayback>().Apply(*definition, bare.get()));
    EXPECT_FALSE(GetService<IQMEffectPlayback>().Apply(*definition, nullptr));
    EXPECT_TRUE(journal.empty());

    auto owner = std::make_shared<QMObject>();
    owner->SetPosition({10, 20, 0});
    auto component = std::make_shared<QMObjectComponentEffects>();
    ASSERT_TRUE(component->Attach(owner, nullptr));
    owner->AddComponent(kComponentEffects, component);
    EXPECT_TRUE(GetService<IQMEffectPlayback>().Apply(*definition, owner.get()));
    ASSERT_EQ(definition->instances.size(), 1u);
    const std::shared_ptr<TaggedEffect> instance = definition->instances[0];
    EXPECT_TRUE(IsActiveEffect(instance.get()));
    ASSERT_EQ(component->GetEffects().size(), 1u);
    EXPECT_EQ(component->GetEffects()[0], instance);
    // The link placed it at the owner's anchor and cell; nothing placed it again before the start.
    EXPECT_EQ(journal, (effectkit::Journal{"applied made", "applied place", "applied start"}));
    EXPECT_EQ(instance->cell, (QMCellPosition{10, 20, 0}));

    // A definition that makes nothing plays nothing and still succeeds.
    EXPECT_TRUE(GetService<IQMEffectPlayback>().Apply(*Tagged("empty", TaggedDefinition::kMakesNothing),
                                                      owner.get()));
    EXPECT_EQ(component->GetEffects().size(), 1u);
    component->Detach();
}
} // namespace effectcreation
