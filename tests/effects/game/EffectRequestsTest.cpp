// The server's effect requests through the user's particle filter, effects made by definition id
// (a missing id, an empty collection, a failing or unreadable definition), effects placed at a
// cell, and the active-effect list's frame with the framework's managers.
#include "GameEffectsTestKit.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/EffectRequests.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMEffectContainer.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/scene/NiSceneLibrary.h"
#include "render/components/QMObjectComponentEffects.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMEffectRequest.h"
#include "world/objects/QMObject.h"
#include "world/objects/WorldStateMessages.h"
#include "world/objects/WorldStateServices.h"

#include <gtest/gtest.h>

namespace effectrequests
{
using effectkit::Journal;
using effectkit::TaggedDefinition;
using effectkit::TaggedEffect;

constexpr uint32_t kPlayer = 1;
constexpr uint32_t kPartyMember = 2;
constexpr uint32_t kTarget = 3;
constexpr uint32_t kStranger = 4;
constexpr uint32_t kAbsent = 99;
// The collection an effect number of 5 plays.
constexpr uint16_t kFive = 5;

// A post-process effect that keeps its clock and draws nothing.
class ClockOnlyEffect final : public PostProcessEffect
{
public:
    NiRenderTargetGroup* GetRenderTarget() override { return nullptr; }
    NiTexture* GetRenderTexture() override { return nullptr; }
    void Render(NiCamera*, NiRenderTargetGroup*, NiTexture*) override {}
    void ReleaseResources() override {}
    void CreateDebugQuads() override {}
};

class EffectRequestsTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        world.playerId = kPlayer;
        world.party = {kPartyMember};
        targeting.targetId = kTarget;
        for (const uint32_t id : {kPlayer, kPartyMember, kTarget, kStranger})
            AddObjectWithEffects(id);
        AddCollection(0, {Tagged("zero")});
        AddCollection(kFive - 1, {Tagged("five")});
        AddCollection(kLightningEffectId, {Tagged("lightning")});
    }
    void TearDown() override
    {
        for (const std::shared_ptr<QMObjectComponentEffects>& component : m_components)
            component->Detach();
        GameEffectsTest::TearDown();
    }

    void AddObjectWithEffects(uint32_t id)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetPosition({100, 200, 5});
        auto component = std::make_shared<QMObjectComponentEffects>();
        component->Attach(object, nullptr);
        object->AddComponent(kComponentEffects, component);
        world.objects[id] = object;
        m_components.push_back(component);
    }
    QMObjectComponentEffects& ComponentOf(uint32_t id)
    {
        return *std::dynamic_pointer_cast<QMObjectComponentEffects>(
            world.objects.at(id)->GetComponent(kComponentEffects));
    }
    static QMEffectRequest Request(uint8_t type, uint32_t source, uint16_t effectNumber = 0,
                                   uint16_t graphic = 0)
    {
        QMEffectRequest request;
        request.type = type;
        request.sourceId = source;
        request.effectNumber = effectNumber;
        request.graphic = graphic;
        request.sourceX = 30;
        request.sourceY = 40;
        request.sourceZ = -3;
        return request;
    }

    // The objects' cells reach their effects through the world viewer it stands in for.
    ScopedFakeObjectWorld m_objectWorld;
    std::vector<std::shared_ptr<QMObjectComponentEffects>> m_components;
};

TEST_F(EffectRequestsTest, TheParticleFilterAndTheRequestDecideWhatPlays)
{
    const Journal lightning = {"lightning made", "lightning place", "lightning start"};
    const Journal atLocation = {"five made", "five place", "five start"};
    // On an object: placed at the cell, started, then linked (placed at the object).
    const Journal onObject = {"five made", "five place", "five start", "five place"};
    const struct
    {
        uint32_t filter;
        QMEffectRequest request;
        bool played;
        Journal journal;
    } cases[] = {
        {0, Request(1, kPlayer), false, {}},
        {0, Request(2, kPlayer, kFive), false, {}},
        {0, Request(3, kPlayer, kFive), false, {}},
        {1, Request(1, kPlayer), true, lightning},
        {1, Request(1, kTarget), true, lightning},
        {1, Request(1, kStranger), false, {}},
        {1, Request(2, kStranger, kFive), true, atLocation},
        {1, Request(3, kStranger, kFive), false, {}},
        {2, Request(1, kPartyMember), true, lightning},
        {2, Request(3, kPartyMember, kFive), true, onObject},
        {2, Request(3, kPlayer, kFive), true, onObject},
        {2, Request(1, kStranger), false, {}},
        {3, Request(1, kStranger), true, lightning},
        {3, Request(3, kStranger, kFive), true, onObject},
        {4, Request(2, kStranger, kFive), false, {}},
        {4, Request(3, kStranger, kFive), true, onObject},
        {4, Request(1, kStranger), true, lightning},
        {5, Request(1, kPlayer), false, {}},
        // Type 3 needs its object; type 2 does not.
        {3, Request(3, kAbsent, kFive), false, {}},
        {3, Request(2, kAbsent, kFive), true, atLocation},
        {3, Request(2, kStranger, 9501), false, {}},
        // A tile effect of graphic 0 succeeds and shows nothing.
        {3, Request(2, kStranger, 0, 0), true, {}},
        {3, Request(3, kStranger, 9502, 0), true, {}},
        // A screen fade plays (on the player) unless the filter refuses its source.
        {3, Request(4, kPlayer, 0, 1), true, {}},
        {1, Request(4, kStranger, 0, 1), false, {}},
        {0, Request(4, kPlayer, 0, 1), false, {}},
        // A moving effect whose graphic has no object definition (nor the fallback) and unknown
        // types play nothing here.
        {3, Request(0, kPlayer, kFive, 0x36D4), false, {}},
        {3, Request(9, kPlayer, kFive), false, {}},
    };
    for (const auto& c : cases)
    {
        journal.clear();
        settings.particleFilter = c.filter;
        EXPECT_EQ(PlayServerEffect(c.request), c.played)
            << "filter " << c.filter << " type " << int{c.request.type} << " source " << c.request.sourceId;
        EXPECT_EQ(journal, c.journal)
            << "filter " << c.filter << " type " << int{c.request.type} << " source " << c.request.sourceId;
        ClearActiveEffects();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(EffectRequestsTest, AnEffectAtALocationRunsForItsDurationAndOneOnAnObjectFollowsIt)
{
    QMEffectRequest request = Request(2, kAbsent, kFive);
    request.duration = 5;
    ASSERT_TRUE(PlayServerEffect(request));
    ASSERT_EQ(GetActiveEffectCount(), 1u);
    const auto placed = std::dynamic_pointer_cast<TaggedEffect>(GetActiveEffects()[0]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->updateLimit, 5);
    EXPECT_EQ(placed->starts, 1);
    // The height is signed.
    const NiPoint3 expected = EffectCellToWorld(30.0f, 40.0f, -3.0f);
    EXPECT_EQ(placed->GetPosition(), expected);

    // On an object the duration is no update count, and the object's effects component holds it.
    request.type = 3;
    request.sourceId = kStranger;
    ASSERT_TRUE(PlayServerEffect(request));
    ASSERT_EQ(GetActiveEffectCount(), 2u);
    const auto linked = std::dynamic_pointer_cast<TaggedEffect>(GetActiveEffects()[1]);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->updateLimit, -1);
    ASSERT_EQ(ComponentOf(kStranger).GetEffects().size(), 1u);
    EXPECT_EQ(ComponentOf(kStranger).GetEffects()[0], linked);
    EXPECT_EQ(linked->cell, (QMCellPosition{100, 200, 5}));

    // Without an effects component the effect still plays from the list.
    auto bare = std::make_shared<QMObject>();
    world.objects[kAbsent] = bare;
    request.sourceId = kAbsent;
    EXPECT_TRUE(PlayServerEffect(request));
    EXPECT_EQ(GetActiveEffectCount(), 3u);
}

TEST_F(EffectRequestsTest, AMissingDefinitionPlaysDefinitionZeroAndSaysWhichWasMissing)
{
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(PlayServerEffect(Request(2, kStranger, 42)));
    EXPECT_EQ(journal.front(), "zero made");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Missing Effect Definition 41\n"}));
    EXPECT_EQ(world.requested, (std::vector<uint32_t>{41, 0}));

    // Without definition 0 nothing plays; the missing 0 is reported too.
    world.collections.erase(0);
    log.lines.clear();
    journal.clear();
    EXPECT_FALSE(CreateEffectById(41, nullptr, effect));
    EXPECT_EQ(effect, nullptr);
    EXPECT_FALSE(CreateEffectById(0, nullptr, effect));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Missing Effect Definition 41\n", "Missing Effect Definition 0\n"}));
    EXPECT_EQ(GetActiveEffectCount(), 1u);
}

TEST_F(EffectRequestsTest, AnEmptyCollectionRegistersAContainerThatRetiresOnItsFirstUpdate)
{
    AddCollection(7, {});
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateEffectById(7, nullptr, effect));
    ASSERT_NE(std::dynamic_pointer_cast<QMEffectContainer>(effect), nullptr);
    EXPECT_TRUE(IsActiveEffect(effect.get()));
    TickActiveEffects(0.016f);
    EXPECT_EQ(GetActiveEffectCount(), 0u);
}

TEST_F(EffectRequestsTest, AFailingDefinitionFailsTheCollectionWhileTheOthersPlayPlacedAndStarted)
{
    AddCollection(8, {Tagged("first"), Tagged("second", TaggedDefinition::kFails)});
    std::shared_ptr<IQMEffect> effect;
    EXPECT_FALSE(CreateEffectAt(8, 30, 40, 0, 3, effect));
    const auto container = std::dynamic_pointer_cast<QMEffectContainer>(effect);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(IsActiveEffect(container.get()));
    ASSERT_EQ(container->GetChildren().size(), 1u);
    // The container was placed and started, so the first definition's effect plays where asked.
    EXPECT_EQ(journal, (Journal{"first made", "second made", "first place", "first start"}));
    EXPECT_EQ(container->GetChildren().front()->GetPosition(), EffectCellToWorld(30.0f, 40.0f, 0.0f));

    // An entry whose record could not be read is skipped and counts as a failure.
    auto unreadable = std::make_shared<BinaryQMEffectDefinitionCollection>();
    unreadable->Append(nullptr);
    unreadable->Append(Tagged("readable"));
    world.collections[9] = unreadable;
    journal.clear();
    EXPECT_FALSE(CreateEffectById(9, nullptr, effect));
    EXPECT_EQ(journal, (Journal{"readable made"}));
    EXPECT_EQ(std::dynamic_pointer_cast<QMEffectContainer>(effect)->GetChildren().size(), 1u);
    auto lone = std::make_shared<BinaryQMEffectDefinitionCollection>();
    lone->Append(nullptr);
    world.collections[10] = lone;
    const size_t before = GetActiveEffectCount();
    EXPECT_FALSE(CreateEffectById(10, nullptr, effect));
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(GetActiveEffectCount(), before);
}

TEST_F(EffectRequestsTest, AnEffectFinishedWhenMadeGetsOneUpdateBeforeItLeavesTheList)
{
    auto definition = Tagged("short");
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(*definition, nullptr, effect));
    definition->instances[0]->finished = true;
    auto lasting = Tagged("lasting");
    ASSERT_TRUE(CreateAndRegisterEffect(*lasting, nullptr, effect));
    TickActiveEffects(0.25f);
    EXPECT_EQ(journal,
              (Journal{"short made", "lasting made", "short update", "short shutdown", "lasting update"}));
    EXPECT_EQ(GetActiveEffectCount(), 1u);
    EXPECT_FLOAT_EQ(lasting->instances[0]->lastSeconds, 0.25f);
    // Failure registers nothing and hands nothing back.
    EXPECT_FALSE(
        CreateAndRegisterEffect(*Tagged("broken", TaggedDefinition::kFailsWithInstance), nullptr, effect));
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(GetActiveEffectCount(), 1u);
}

TEST_F(EffectRequestsTest, TheFrameHandsTheManagersWholeMilliseconds)
{
    NiSceneLibrary::StaticSetup();
    NiInit(nullptr);
    ASSERT_TRUE(InitializeEffects());
    PostProcessEffectsManager* const chain = GetGameEffectsManager()->GetPostProcessEffectsManager();
    ASSERT_NE(chain, nullptr);
    ParticleSystemManager* const particles = GetGameParticleManager();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles, GetGameEffectsManager()->GetParticleSystemManager());
    EXPECT_STREQ(GetEffectsTextureFolder(), "Data/Effects");
    EXPECT_STREQ(GetEffectsModelFolder(), "Data/Effects");
    NiPointer<ClockOnlyEffect> clock = new ClockOnlyEffect;
    clock->Start(0.0f, false);
    chain->AddEffect(clock);
    UpdateActiveEffects(0.0005f);
    EXPECT_EQ(clock->GetElapsed(), 0u);
    UpdateActiveEffects(0.0129f);
    EXPECT_EQ(clock->GetElapsed(), 12u);
    EXPECT_FLOAT_EQ(particles->GetClock(), 0.012f);
    ASSERT_TRUE(ShutdownEffects());
    EXPECT_EQ(GetGameEffectsManager(), nullptr);
    EXPECT_EQ(GetGameParticleManager(), nullptr);
    // Without a manager the frame still updates the list.
    auto definition = Tagged("alone");
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(*definition, nullptr, effect));
    UpdateActiveEffects(0.1f);
    EXPECT_EQ(definition->instances[0]->updates, 1);
    clock = nullptr;
    NiShutdown();
}

TEST_F(EffectRequestsTest, TheServersMessageReachesThePlayThroughTheWorldState)
{
    QMEffectRequest message;
    message.type = 3;
    message.sourceId = kStranger;
    message.targetId = kPlayer;
    message.effectNumber = kFive;
    InstallGameEffects();
    EXPECT_TRUE(GetService<IWorldStateEffects>().PlayServerEffect(message));
    EXPECT_EQ(journal, (Journal{"five made", "five place", "five start", "five place"}));
    ASSERT_EQ(ComponentOf(kStranger).GetEffects().size(), 1u);
    RemoveGameEffects();
    EXPECT_FALSE(GetService<IWorldStateEffects>().PlayServerEffect(message));
    InstallEffectPlayback();
}
} // namespace effectrequests
