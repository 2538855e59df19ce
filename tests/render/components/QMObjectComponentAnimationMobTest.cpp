// What a mobile looks like before it is drawn: definitions built from a sequence (frame ids by
// direction, mirroring, delays, idle frames) and shared between mobiles, the layer stack of body,
// mount and worn items with the appearance filter and its log lines, frame tables with the key
// search, attack actions, the stance variant and hued palettes (the shadow hue included).
#include "render/components/QMObjectComponentAnimationMob.h"

#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/HueManager.h"
#include "tests/support/BlobBytes.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/AnimationSettings.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentMovementMobile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
using Mob = QMObjectComponentAnimationMob;

// The rest of the component does nothing here: only the layer part is under test.
class LayerOnlyMob final : public QMObjectComponentAnimationMob
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return true;
    }
    bool Detach() override { return true; }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    void Update(float) override {}
    void BuildNode() override {}
    void RemoveNode() override {}
    void AddToDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*, const NiPoint3&) override {}
    void RemoveFromDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*) override {}
    void CreatePickNode(NiNode*, bool) override {}
    void RemovePickNode(NiNode*, bool) override {}
    bool HitTest(float, float, uint8_t) override { return false; }
    void ApplyColour(const NiColorA&, bool) override {}
    bool GetPickCorners(NiPoint3 (&)[4]) override { return false; }
    bool SetNextAction(int32_t) override { return false; }
    bool ReturnToIdle() override { return false; }
    void PlayMovement(bool) override {}
    void PlayDeath(int32_t) override {}

    void UseDefinition(std::shared_ptr<QMAnimationDefinition> definition)
    {
        m_definition = std::move(definition);
    }
};

// Animation ids (sequence keys) and worn animations.
constexpr uint32_t kHumanSequence = 70;
constexpr uint32_t kHorseSequence = 71;
constexpr uint32_t kBodyType = 10000401;
constexpr uint32_t kBodyAnimation = 401;
constexpr uint32_t kShirtType = 5000;
constexpr uint32_t kShirtAnimation = 5; // named as 10000005
constexpr uint32_t kOddType = 5001;     // its worn definition carries another sequence
constexpr uint32_t kOddAnimation = 6;
constexpr uint32_t kEdgeType = 5002; // worn animation exactly 10000000
constexpr uint32_t kSwordType = 5003;
constexpr uint32_t kSwordAnimation = 7;
constexpr uint32_t kHorseType = 16030;
constexpr uint32_t kHorseAnimation = 200;
constexpr uint32_t kWalk = 1;

void InsertAsset(uint32_t number, uint32_t type, std::shared_ptr<IAsset> asset)
{
    GetAssetManager()->GetCache().Insert(AssetKey::Make(number, type), std::move(asset));
}

// A frame-set record with a palette of the given 4-byte entries right after the header.
std::shared_ptr<QMMobFrameSet> MakeFrameTable(const std::vector<std::array<uint8_t, 4>>& entries,
                                              uint32_t countOverride = 0xFFFFFFFFu, uint32_t offset = 40)
{
    std::vector<uint8_t> bytes(40, 0);
    const uint32_t count =
        countOverride != 0xFFFFFFFFu ? countOverride : static_cast<uint32_t>(entries.size());
    std::memcpy(bytes.data() + 24, &count, 4);
    std::memcpy(bytes.data() + 28, &offset, 4);
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    return std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(bytes));
}

std::shared_ptr<QMMobFrameSet> AddFrameTable(uint32_t animation, uint32_t key)
{
    auto table = MakeFrameTable({{1, 2, 3, 4}});
    InsertAsset(animation * 256u + key, kResourceAnimationFrameSet, table);
    return table;
}

// Idle (action 0, 4 frames a direction at 8 per second), walk (5 at 10), run (2, per-frame
// delays), die and attack, and a flying walk (61); lookups for modes 1 and 2.
std::shared_ptr<QMAnimationSequence> MakeSequence(uint32_t id)
{
    auto sequence = std::make_shared<QMAnimationSequence>(id, DirectionOffsets{});
    bool ok = true;
    sequence->DefineAction(0, 4, DirectionOffsets{}, 8.0f, ok);
    sequence->DefineAction(kWalk, 5, DirectionOffsets{}, 10.0f, ok);
    sequence->DefineAction(2, 3, DirectionOffsets{}, 10.0f, ok);
    sequence->DefineAction(3, 2, DirectionOffsets{}, 0.0f, ok);
    sequence->DefineAction(9, 2, DirectionOffsets{}, 12.0f, ok);
    sequence->DefineAction(61, 5, DirectionOffsets{}, 20.0f, ok);
    auto timing = std::make_shared<QMAnimationChoreography>(3);
    for (int32_t frame = 0; frame < 3; ++frame)
        timing->SetDuration(frame, 0, 0.1f);
    sequence->SetActionTiming(2, timing);
    FrameSetLookup& one = sequence->GetOrCreateLookup(1, 0, nullptr);
    one.SetMovementActions(0, 0, 0);
    one.SetMovementActions(1, kWalk, kWalk);
    one.SetMovementActions(2, 2, 2);
    FrameSetLookup& two = sequence->GetOrCreateLookup(2, 0, &one);
    two.SetMovementActions(1, 2, 2);
    EXPECT_TRUE(ok);
    return sequence;
}

class AnimationSettingsScope
{
public:
    explicit AnimationSettingsScope(const AnimationSettings& settings) : m_saved(GetAnimationSettings())
    {
        SetAnimationSettings(settings);
    }
    ~AnimationSettingsScope() { SetAnimationSettings(m_saved); }

private:
    AnimationSettings m_saved;
};

class MobAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ownsAssets = CreateAssetManager();
        ASSERT_NE(nullptr, GetAssetManager());
        GetAssetManager()->GetCache().Clear();
        Mob::ClearAnimationDefinitions();
        InsertAsset(kHumanSequence, kResourceAnimationSequence, MakeSequence(kHumanSequence));
        InsertAsset(kHorseSequence, kResourceAnimationSequence, MakeSequence(kHorseSequence));

        Define(kBodyType, kBodyAnimation, 0);
        Define(10000402, kBodyAnimation, 0);
        Define(kShirtType, 10000000 + kShirtAnimation, 0);
        Define(10000000 + kShirtAnimation, 0, kHumanSequence);
        Define(kOddType, kOddAnimation, 0);
        Define(10000000 + kOddAnimation, 0, 99);
        Define(kEdgeType, 10000000, 0);
        Define(20000000, 0, kHumanSequence);
        Define(kSwordType, kSwordAnimation, 0);
        Define(10000000 + kSwordAnimation, 0, kHumanSequence);
        Define(kHorseType, 10000000 + kHorseAnimation, 0);
        Define(10000000 + kHorseAnimation, 0, kHorseSequence);

        m_mobile = MakeObject(1, kBodyType, kHumanSequence);
        m_equipment = std::make_shared<QMObjectComponentEquipment>();
        m_equipment->Attach(m_mobile, nullptr);
        m_mobile->AddComponent(kComponentEquipment, m_equipment);
        m_component = std::make_shared<LayerOnlyMob>();
        m_component->Attach(m_mobile, nullptr);
    }
    void TearDown() override
    {
        Mob::ClearAnimationDefinitions();
        GetAssetManager()->GetCache().Clear();
        if (m_ownsAssets)
            DestroyAssetManager();
    }

    void Define(uint32_t type, uint32_t wornAnimation, int32_t sequence)
    {
        auto definition = m_fake.world.AddDefinition(type);
        if (wornAnimation != 0)
            definition->properties[kPropertyAppearance] = wornAnimation;
        definition->SetSequenceId(sequence);
    }

    std::shared_ptr<QMObject> MakeObject(uint64_t id, uint32_t type, uint32_t sequence = 400)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        object->SetSequenceId(static_cast<int32_t>(sequence));
        m_fake.world.objects[id] = object;
        return object;
    }

    std::shared_ptr<QMObject> Wear(uint64_t id, uint32_t type, int32_t layer, uint32_t hue = 0)
    {
        auto item = MakeObject(id, type);
        item->SetHue(hue);
        m_equipment->SetLayerItem(id, layer);
        return item;
    }

    // The mobile moves one cell at the speed (1 walking, 2 running) through its own movement
    // component, as the server's positions make it.
    void Move(int32_t speed)
    {
        auto movement = std::make_shared<QMObjectComponentMovementMobile>();
        ASSERT_TRUE(movement->Attach(m_mobile, nullptr));
        m_mobile->AddComponent(kComponentMovement, movement);
        const QMCellPosition cell = m_mobile->GetPosition();
        movement->EnqueueMobileMove({cell.x + 1, cell.y, cell.z}, 2, speed);
        ASSERT_EQ(speed, movement->GetCurrentSpeed());
    }

    bool Build()
    {
        const Mob::DefinitionPair body = Mob::GetAnimationDefinition(m_mobile.get());
        return m_component->BuildLayers(m_mobile, body.first, body.second);
    }

    std::vector<int32_t> LayerAnimations() const
    {
        std::vector<int32_t> ids;
        for (const QMMobLayer& layer : m_component->GetLayers())
            ids.push_back(layer.animationId);
        return ids;
    }

    bool m_ownsAssets = false;
    ScopedFakeObjectWorld m_fake;
    std::shared_ptr<QMObject> m_mobile;
    std::shared_ptr<QMObjectComponentEquipment> m_equipment;
    std::shared_ptr<LayerOnlyMob> m_component;
};
} // namespace

TEST_F(MobAppearanceTest, FrameIdsFollowTheDirectionTableWithThreeMirroredDirections)
{
    const Mob::DefinitionPair pair = Mob::GetAnimationDefinition(m_mobile.get());
    ASSERT_NE(nullptr, pair.first);
    ASSERT_NE(nullptr, pair.second);
    EXPECT_EQ(kBodyType, pair.first->GetDefinitionId());
    // Idle takes frames 1-20 (five stored directions), so the walk starts at 21 with 5 a direction.
    const uint32_t expected[8] = {36, 31, 26, 21, 26, 31, 36, 41};
    for (uint32_t direction = 0; direction < 8; ++direction)
    {
        SCOPED_TRACE(direction);
        auto frameSet = pair.first->FindFrameSet(direction, kWalk);
        ASSERT_NE(nullptr, frameSet);
        ASSERT_EQ(5u, frameSet->GetFrameCount());
        EXPECT_EQ(expected[direction], frameSet->GetFrameId(0));
        EXPECT_EQ(expected[direction] + 4, frameSet->GetFrameId(4));
        EXPECT_EQ(direction < 3, pair.first->IsMirroredDirection(direction));
    }
}

TEST_F(MobAppearanceTest, DelaysComeFromTheRateOrTheActionsOwnTiming)
{
    AnimationSettingsScope settings(AnimationSettings{true, 0, false});
    const Mob::DefinitionPair pair = Mob::GetAnimationDefinition(m_mobile.get());
    ASSERT_NE(nullptr, pair.first);
    auto walk = pair.first->FindFrameSet(4, kWalk);
    ASSERT_NE(nullptr, walk->GetTiming());
    EXPECT_FLOAT_EQ(0.1f, walk->GetTiming()->GetDuration(0, 0));
    // Per-frame delays of 0.1: frame 0 at 0.05, 1 at 0.15, and never past the last.
    auto run = pair.first->FindFrameSet(4, 2);
    EXPECT_EQ(0u, run->FrameAtTime(0.05f, 0));
    EXPECT_EQ(1u, run->FrameAtTime(0.15f, 0));
    EXPECT_EQ(2u, run->FrameAtTime(0.35f, 0));
    // A rate of 0 plays at 16 a second.
    EXPECT_FLOAT_EQ(1.0f / 16.0f, pair.first->FindFrameSet(4, 3)->GetTiming()->GetDuration(0, 0));
    // Flying animations off: the flying walk keeps its frames but takes the walk's rate.
    auto flying = pair.first->FindFrameSet(4, 61);
    EXPECT_EQ(5u, flying->GetFrameCount());
    EXPECT_FLOAT_EQ(0.1f, flying->GetTiming()->GetDuration(0, 0));
}

TEST_F(MobAppearanceTest, IdleActionsShowOneFrameWhenIdleAnimationIsOff)
{
    {
        AnimationSettingsScope settings(AnimationSettings{false, 0, true});
        const Mob::DefinitionPair still = Mob::GetAnimationDefinition(m_mobile.get());
        EXPECT_EQ(1u, still.first->FindFrameSet(3, 0)->GetFrameCount());
        EXPECT_EQ(5u, still.first->FindFrameSet(3, kWalk)->GetFrameCount());
    }
    Mob::ClearAnimationDefinitions();
    const Mob::DefinitionPair moving = Mob::GetAnimationDefinition(m_mobile.get());
    EXPECT_EQ(4u, moving.first->FindFrameSet(3, 0)->GetFrameCount());
}

TEST_F(MobAppearanceTest, MobilesOfOneAnimationShareOneDefinition)
{
    auto other = MakeObject(50, 10000402, kHumanSequence);
    const Mob::DefinitionPair first = Mob::GetAnimationDefinition(m_mobile.get());
    const Mob::DefinitionPair second = Mob::GetAnimationDefinition(other.get());
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    auto horse = MakeObject(51, kHorseType, kHorseSequence);
    EXPECT_NE(first.first, Mob::GetAnimationDefinition(horse.get()).first);
}

TEST_F(MobAppearanceTest, AnUnknownSequenceOrNoObjectGivesNothing)
{
    auto stranger = MakeObject(52, kBodyType, 4444);
    EXPECT_EQ(nullptr, Mob::GetAnimationDefinition(stranger.get()).first);
    EXPECT_EQ(nullptr, Mob::GetAnimationDefinition(stranger.get()).second);
    EXPECT_EQ(nullptr, Mob::GetAnimationDefinition(nullptr).first);
}

TEST(MobFrameSetTest, ASetWithoutFramesStaysOnFrameZero)
{
    QMAnimationFrameSet empty(4, 1, 0, "none");
    empty.UseUniformTiming(0, 0.1f);
    EXPECT_EQ(0u, empty.GetFrameCount());
    EXPECT_EQ(0u, empty.FrameAtTime(0.0f, 0));
    EXPECT_EQ(0u, empty.FrameAtTime(5.0f, 2));
    EXPECT_FLOAT_EQ(0.0f, empty.GetTiming()->GetDuration(0, 0));
    // A frame nothing has named names no frame.
    QMAnimationFrameSet unnamed(4, 1, 2, "two");
    unnamed.UseUniformTiming(2, 0.1f);
    EXPECT_EQ(QMAnimationFrameSet::kNoFrameId, unnamed.GetFrameId(1));
}

TEST(FrameSetLookupPickTest, TheIndexWrapsUnlessTheRestrictionIgnoresIt)
{
    FrameSetLookup lookup(nullptr, 42);
    lookup.SetActionAlternatives(4, 255, {7, 8, 9});
    {
        AnimationSettingsScope settings(AnimationSettings{true, 2, true});
        EXPECT_EQ(8u, lookup.PickAction(4, 3, 4));
        EXPECT_EQ(42u, lookup.PickAction(5, 3, 4));
    }
    AnimationSettingsScope settings(AnimationSettings{true, 1, true});
    EXPECT_EQ(7u, lookup.PickAction(4, 3, 4));
}

TEST_F(MobAppearanceTest, TheBodyAndWornItemsBecomeLayersInDrawOrder)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kShirtAnimation, 0);
    AddFrameTable(10000000, 0);
    m_mobile->SetHue(33);
    Wear(10, kShirtType, 5, 44); // torso
    Wear(11, kEdgeType, 3);      // feet, painted before the torso
    m_component->SetAppearanceDirty(true);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation, 10000000, kShirtAnimation}), LayerAnimations());
    const std::vector<QMMobLayer>& layers = m_component->GetLayers();
    EXPECT_EQ(33, layers[0].hue);
    EXPECT_EQ(44, layers[2].hue);
    EXPECT_FALSE(layers[0].rider);
    EXPECT_NE(nullptr, layers[2].definition);
    EXPECT_EQ(layers[0].definition, layers[2].definition);
    EXPECT_FALSE(m_component->IsAppearanceDirty());
    EXPECT_TRUE(m_component->AreFramesDirty());
    EXPECT_TRUE(m_fake.world.debugLines.empty());
}

TEST_F(MobAppearanceTest, BadAppearanceTagsAreRefusedExceptAtTheMountLayer)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kOddAnimation, 0);
    Wear(10, kOddType, 5);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation}), LayerAnimations());
    ASSERT_EQ(1u, m_fake.world.debugLines.size());
    EXPECT_EQ("Not letting a 10000401(sq 70) wear a 5001(sq 400) because bad appearance tags\n",
              m_fake.world.debugLines[0]);

    m_equipment->SetLayerItem(0, 5);
    m_equipment->SetLayerItem(10, 25);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation, kOddAnimation}), LayerAnimations());
    EXPECT_FALSE(m_component->GetLayers()[1].rider);
}

TEST_F(MobAppearanceTest, AnItemWithoutAWornDefinitionIsRefused)
{
    AddFrameTable(kBodyAnimation, 0);
    Define(6000, 123, 0);
    Wear(10, 6000, 5);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation}), LayerAnimations());
    ASSERT_EQ(1u, m_fake.world.debugLines.size());
    EXPECT_EQ("Not letting a 10000401(sq 70) wear a 6000(sq 400)\n", m_fake.world.debugLines[0]);
}

TEST_F(MobAppearanceTest, AWornItemWithoutAFrameTableIsSkippedQuietly)
{
    AddFrameTable(kBodyAnimation, 0);
    Wear(10, kShirtType, 5);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation}), LayerAnimations());
    EXPECT_TRUE(m_fake.world.debugLines.empty());
}

TEST_F(MobAppearanceTest, HiddenMobilesAndGhostlyBodiesUseTheTranslucentHue)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kShirtAnimation, 0);
    Wear(10, kShirtType, 5, 44);
    m_mobile->SetHue(33);
    m_mobile->SetStatusFlags(0x80);
    ASSERT_TRUE(Build());
    ASSERT_EQ(2u, m_component->GetLayers().size());
    for (const QMMobLayer& layer : m_component->GetLayers())
        EXPECT_EQ(995, layer.hue);

    m_mobile->SetStatusFlags(0);
    m_mobile->SetType(10000402);
    ASSERT_TRUE(Build());
    EXPECT_EQ(995, m_component->GetLayers()[0].hue);
    EXPECT_EQ(44, m_component->GetLayers()[1].hue);
}

TEST_F(MobAppearanceTest, ARiderDrawsItsMountFromTheMountsDefinition)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kHorseAnimation, 0);
    auto horse = Wear(20, kHorseType, 25);
    horse->SetSequenceId(static_cast<int32_t>(kHorseSequence));
    auto horseAnimation = std::make_shared<LayerOnlyMob>();
    horseAnimation->Attach(horse, nullptr);
    horseAnimation->UseDefinition(Mob::GetAnimationDefinition(horse.get()).first);
    Move(1);
    horse->AddComponent(kComponentGraphics, horseAnimation);
    m_fake.world.mounted.insert(1);
    m_component->SetDirection(4);
    m_component->SetCurrentTime(0.25f);
    m_component->SetSpeedVariant(1);

    ASSERT_TRUE(Build());
    ASSERT_TRUE(m_component->HasMount());
    // The mount is painted first, then the rider's body on top.
    EXPECT_EQ((std::vector<int32_t>{kBodyAnimation, kHorseAnimation}), LayerAnimations());
    const std::vector<QMMobLayer>& layers = m_component->GetLayers();
    EXPECT_TRUE(layers[0].rider);
    EXPECT_FALSE(layers[1].rider);
    EXPECT_EQ(Mob::GetAnimationDefinition(horse.get()).first, layers[1].definition);
    // The horse walks with the rider: mode 2's walking action, the rider's facing, time and speed.
    EXPECT_EQ(2, horseAnimation->GetCurrentAction());
    EXPECT_EQ(4, horseAnimation->GetDisplayDirection());
    EXPECT_FLOAT_EQ(0.25f, horseAnimation->GetCurrentTime());
    EXPECT_EQ(1, horseAnimation->GetSpeedVariant());
}

TEST_F(MobAppearanceTest, EachCompositionCarriesTheRidersStateToItsMount)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kHorseAnimation, 0);
    auto horse = Wear(20, kHorseType, 25);
    horse->SetSequenceId(static_cast<int32_t>(kHorseSequence));
    auto horseAnimation = std::make_shared<LayerOnlyMob>();
    horseAnimation->Attach(horse, nullptr);
    horseAnimation->UseDefinition(Mob::GetAnimationDefinition(horse.get()).first);
    Move(1);
    horse->AddComponent(kComponentGraphics, horseAnimation);
    m_fake.world.mounted.insert(1);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(m_component->HasMount());

    // The horse's own state drifts; the rider's next composition sets it again.
    horseAnimation->SetDirection(0);
    horseAnimation->SetAction(0);
    horseAnimation->SetCurrentTime(0.0f);
    horseAnimation->SetSpeedVariant(0);
    m_component->SetDirection(3);
    m_component->SetCurrentTime(0.15f);
    m_component->SetSpeedVariant(2);
    m_component->ComposeFrame();
    EXPECT_EQ(2, horseAnimation->GetCurrentAction());
    EXPECT_EQ(3, horseAnimation->GetDisplayDirection());
    EXPECT_FLOAT_EQ(0.15f, horseAnimation->GetCurrentTime());
    EXPECT_EQ(2, horseAnimation->GetSpeedVariant());
}

TEST_F(MobAppearanceTest, TheSpecialMountItemDoesNotCountAsAMount)
{
    AddFrameTable(kBodyAnimation, 0);
    Define(16022, 10000000 + kHorseAnimation, 0);
    Wear(20, 16022, 25);
    m_fake.world.mounted.insert(1);
    ASSERT_TRUE(Build());
    EXPECT_FALSE(m_component->HasMount());
    EXPECT_FALSE(m_component->GetLayers()[0].rider);
}

TEST_F(MobAppearanceTest, TheModeFollowsTheMountFightingAndFlyingStates)
{
    enum class Riding
    {
        Nothing,
        Horse,
        NoMountItem,
    };
    const struct
    {
        const char* name;
        bool status;
        int32_t fighting;
        int32_t flying;
        Riding riding;
        std::vector<int8_t> extraModes;
        int8_t expected;
        int32_t speed = 0;
        bool flyingAnimations = true;
    } cases[] = {
        {"no status", false, 1, 1, Riding::Nothing, {0, 3, 4, 5}, 1},
        {"at peace", true, 0, 0, Riding::Nothing, {0, 3, 4, 5}, 1},
        {"fighting", true, 1, 0, Riding::Nothing, {0, 3, 4, 5}, 0},
        {"fighting without its lookup", true, 1, 0, Riding::Nothing, {3, 4, 5}, 1},
        {"flying and fighting", true, 1, 1, Riding::Nothing, {0, 3, 4, 5}, 4},
        {"flying at peace", true, 0, 1, Riding::Nothing, {0, 3, 4, 5}, 5},
        {"flying without its own lookup", true, 0, 1, Riding::Nothing, {0, 3}, 3},
        {"flying without any flying lookup", true, 1, 1, Riding::Nothing, {0}, 0},
        {"mounted and fighting", true, 1, 0, Riding::Horse, {0, 3, 4, 5}, 2},
        {"on the no-mount item", true, 1, 1, Riding::NoMountItem, {0, 3, 4, 5}, 1},
        {"running takes a flying body up", false, 0, 0, Riding::Nothing, {0, 3}, 3, 2},
        {"running flies only with flying animations", false, 0, 0, Riding::Nothing, {0, 3}, 1, 2, false},
        {"walking stays on the ground", false, 0, 0, Riding::Nothing, {0, 3}, 1, 1},
        {"running without a flying lookup", false, 0, 0, Riding::Nothing, {0}, 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh mobile, world and sequence for every case.
        TearDown();
        m_fake.world.mounted.clear();
        SetUp();
        AddFrameTable(kBodyAnimation, 0);
        AddFrameTable(kHorseAnimation, 0);
        Define(16022, 10000000 + kHorseAnimation, 0);
        const std::shared_ptr<QMAnimationSequence> sequence =
            Mob::GetAnimationDefinition(m_mobile.get()).second;
        ASSERT_NE(sequence, nullptr);
        for (const int8_t mode : c.extraModes)
            sequence->GetOrCreateLookup(mode, 0, nullptr);
        if (c.status)
        {
            auto status = std::make_shared<QMObjectComponentMobileStatus>();
            status->GetStatusBlock().warMode = c.fighting;
            status->GetStatusBlock().flying = c.flying;
            m_mobile->AddComponent(kComponentStatus, status);
        }
        if (c.riding != Riding::Nothing)
        {
            auto mount = Wear(20, c.riding == Riding::Horse ? kHorseType : 16022, 25);
            mount->SetSequenceId(static_cast<int32_t>(kHorseSequence));
            m_fake.world.mounted.insert(1);
        }
        m_fake.world.flyingAnimation = c.flyingAnimations;
        if (c.speed != 0)
            Move(c.speed);
        ASSERT_TRUE(Build());
        EXPECT_EQ(c.expected, m_component->ChooseMode());
    }
    m_fake.world.flyingAnimation = true;
}

TEST_F(MobAppearanceTest, TheMountMovesAsItsRiderDoes)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kHorseAnimation, 0);
    auto horse = Wear(20, kHorseType, 25);
    horse->SetSequenceId(static_cast<int32_t>(kHorseSequence));
    auto horseAnimation = std::make_shared<LayerOnlyMob>();
    horseAnimation->Attach(horse, nullptr);
    horseAnimation->UseDefinition(Mob::GetAnimationDefinition(horse.get()).first);
    horse->AddComponent(kComponentGraphics, horseAnimation);
    m_fake.world.mounted.insert(1);
    // The horse is worn: it reads its rider's movement, which it has none of yet.
    ASSERT_EQ(1u, horse->GetWearerId());
    ASSERT_TRUE(Build());
    EXPECT_EQ(0, horseAnimation->GetMovementState());
    EXPECT_EQ(0, horseAnimation->GetCurrentAction());
    // A movement component that has played no move yet stands, whatever speed it was made with.
    auto still = std::make_shared<QMObjectComponentMovementMobile>();
    ASSERT_TRUE(still->Attach(m_mobile, nullptr));
    m_mobile->AddComponent(kComponentMovement, still);
    ASSERT_NE(0, still->GetCurrentSpeed());
    EXPECT_EQ(0, horseAnimation->GetMovementState());
    m_mobile->RemoveComponent(kComponentMovement);

    Move(1);
    EXPECT_EQ(1, horseAnimation->GetMovementState());
    EXPECT_EQ(1, m_component->GetMovementState());
    m_component->ComposeFrame();
    // Mode 2's walking action.
    EXPECT_EQ(2, horseAnimation->GetCurrentAction());
}

TEST_F(MobAppearanceTest, TheFrameTableSearchFallsBackToTheFirstExistingKey)
{
    auto third = AddFrameTable(kBodyAnimation, 3);
    ASSERT_TRUE(Build());
    ASSERT_EQ(1u, m_component->GetLayers().size());
    EXPECT_EQ(third, m_component->GetLayers()[0].frameTable);

    const auto definition = Mob::GetAnimationDefinition(m_mobile.get()).first;
    EXPECT_EQ(nullptr, m_component->LoadFrameTable(kBodyAnimation, definition, false));
    EXPECT_EQ(third, m_component->LoadFrameTable(kBodyAnimation, definition, true));
    EXPECT_EQ(nullptr, m_component->LoadFrameTable(kBodyAnimation, nullptr, true));
}

TEST_F(MobAppearanceTest, TheCurrentFramesKeyIsTriedFirst)
{
    AddFrameTable(kBodyAnimation, 0);
    auto walking = AddFrameTable(kBodyAnimation, kWalk);
    const auto pair = Mob::GetAnimationDefinition(m_mobile.get());
    m_component->UseDefinition(pair.first);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(m_component->SetAction(kWalk));
    EXPECT_EQ(walking, m_component->LoadFrameTable(kBodyAnimation, pair.first, false));
}

TEST_F(MobAppearanceTest, ABodyWithoutAnyFrameTableKeepsItsLayers)
{
    AddFrameTable(kBodyAnimation, 0);
    ASSERT_TRUE(Build());
    GetAssetManager()->GetCache().Clear();
    Mob::ClearAnimationDefinitions();
    InsertAsset(kHumanSequence, kResourceAnimationSequence, MakeSequence(kHumanSequence));
    m_component->SetAppearanceDirty(true);
    EXPECT_FALSE(Build());
    EXPECT_EQ(1u, m_component->GetLayers().size());
    EXPECT_TRUE(m_component->IsAppearanceDirty());
    EXPECT_FALSE(m_component->BuildLayers(nullptr, nullptr, nullptr));
}

TEST_F(MobAppearanceTest, AWieldedWeaponGivesTheAttackActionsItHasFramesFor)
{
    AddFrameTable(kBodyAnimation, 0);
    AddFrameTable(kSwordAnimation, 0);
    AddFrameTable(kSwordAnimation, 9);
    AddFrameTable(kSwordAnimation, 12);
    AddFrameTable(kSwordAnimation, 15);
    auto sword = Wear(10, kSwordType, 1);
    sword->SetFlags(0x2);
    ASSERT_TRUE(Build());
    EXPECT_EQ((std::set<int32_t>{9, 12}), m_component->GetAttackActions());
}

TEST_F(MobAppearanceTest, TheStanceVariantFollowsTheLeftHandItemsFlag)
{
    EXPECT_FALSE(m_component->HasStanceVariant());
    auto shield = Wear(10, kShirtType, 2);
    EXPECT_FALSE(m_component->HasStanceVariant());
    shield->SetDefinitionByte(1);
    EXPECT_TRUE(m_component->HasStanceVariant());
    m_equipment->SetLayerItem(77, 2);
    EXPECT_FALSE(m_component->HasStanceVariant());
}

TEST(MobPaletteTest, WithoutAHueEveryEntryIsItsOwnOpaqueColour)
{
    auto table = MakeFrameTable({{10, 20, 30, 1}, {200, 100, 50, 0}});
    auto palette = Mob::GetHuedPalette(*table, 0);
    ASSERT_NE(nullptr, palette);
    EXPECT_EQ(2u, palette->count);
    EXPECT_EQ((std::vector<uint32_t>{0xFF0A141Eu, 0xFFC86432u}), palette->colours);
}

TEST(MobPaletteTest, TheShadowHueGivesBlackByBrightness)
{
    // Equal values: alpha 60 everywhere.
    auto flat = Mob::GetHuedPalette(*MakeFrameTable({{50, 50, 50, 1}, {50, 50, 50, 0}}), 0x4001);
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ((std::vector<uint32_t>{60u << 24, 60u << 24}), flat->colours);
    // v = 255, 155, 55 (white, grey, dark): lo 55, hi 255, average 155, c = e = 100.
    auto spread =
        Mob::GetHuedPalette(*MakeFrameTable({{0, 0, 0, 1}, {100, 100, 100, 1}, {200, 200, 200, 1}}), 0x4001);
    ASSERT_NE(nullptr, spread);
    EXPECT_EQ((std::vector<uint32_t>{190u << 24, 125u << 24, 60u << 24}), spread->colours);
}

TEST(MobPaletteTest, APaletteOutsideItsRecordOrWithoutEntriesIsNone)
{
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(*MakeFrameTable({}), 0));
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(*MakeFrameTable({}), 0x4001));
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(*MakeFrameTable({{1, 2, 3, 4}}, 2), 0));
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(*MakeFrameTable({{1, 2, 3, 4}}, 1, 0xFFFFFFF0u), 0));
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(*MakeFrameTable({{1, 2, 3, 4}}, 0x40000001u), 0));
    EXPECT_EQ(nullptr, Mob::GetHuedPalette(QMMobFrameSet(MakeBlobFromBytes({1, 2, 3})), 0));
    EXPECT_NE(nullptr, Mob::GetHuedPalette(*MakeFrameTable({{1, 2, 3, 4}}, 1, 36), 0));
}

TEST(MobPaletteTest, EntriesMarkedForHuingTakeTheHuesRampColour)
{
    HueBitmap hue;
    hue.number = 7;
    hue.representative = 0xFF808080u;
    for (uint32_t i = 0; i < 256; ++i)
        hue.ramp[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | (i / 2);
    qm::test::ArtArchive archive;
    archive.Add(qm::test::HueImageName(7), WriteHueBitmap(hue));
    archive.AddText("data/definitions/hues/huenames.csv", "7\n");
    ASSERT_TRUE(archive.Mount());
    ASSERT_TRUE(HueManager::Load(false));

    auto table = MakeFrameTable({{10, 20, 30, 0}, {10, 20, 30, 1}});
    auto hued = Mob::GetHuedPalette(*table, 7);
    ASSERT_NE(nullptr, hued);
    // Ramp entry 10 is red 5, green 245, blue 10; the other entry keeps its own colour.
    EXPECT_EQ((std::vector<uint32_t>{0xFF05F50Au, 0xFF0A141Eu}), hued->colours);
    // A hue without a table leaves every entry its own colour.
    EXPECT_EQ((std::vector<uint32_t>{0xFF0A141Eu, 0xFF0A141Eu}), Mob::GetHuedPalette(*table, 8)->colours);
    HueManager::Clear();
}
