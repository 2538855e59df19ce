// The scripted particle effect over the game's particle manager: made from a definition naming a
// script, started, stopped with its particles running out, finished when its emitters end on
// their own, hidden and shown again, and refused for other modes or a missing script.
#include "GameEffectsTestKit.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/game/QMParticleEffectChaos.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "files/fs/FileSystem.h"
#include "render/world/QMSceneGraph.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/QmpWriter.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace particlechaos
{
// Emits for as long as it runs; its particles live three seconds.
const char* const kPuffScript = R"(ParticleSystem "Puff" 1
{
  EventSequence "Puff"
  {
    Type = Point
    Texture = "glow.tga"
    Lifetime = 3
    EmitRate = 10
  }
})";

// One burst of short-lived particles when started for one shot.
const char* const kPopScript = R"(ParticleSystem "Pop" 1
{
  EventSequence "Pop"
  {
    Type = Point
    Texture = "glow.tga"
    Lifetime = 0.5
  }
})";

// Starts a child emitter for every particle, a new particle every frame; each child emits too.
const char* const kSwarmScript = R"(ParticleSystem "Swarm" 1
{
  EventSequence "Carriers"
  {
    Type = Emitter
    EmitterName = "spark.ems"
    NumParticles = 12
    EmitRate = 60
    Lifetime = Random(0.1, 0.4)
    initial velocity = XYZ(Random(-1, 1), Random(-1, 1), 1)
  }
})";

const char* const kSparkScript = R"(ParticleSystem "Spark" 1
{
  EventSequence "Glow"
  {
    Type = Point
    Texture = "glow.tga"
    NumParticles = 8
    EmitRate = 30
    Lifetime = 0.2
  }
})";

constexpr float kStep = 0.1f;

class QMParticleEffectChaosTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiInit(nullptr);
        QMSceneGraph::CreateLayers();
        ASSERT_TRUE(m_working.Folder().WriteFile("Data/Effects/glow.tga", WriteTga32(MakeGlowArt(8))));
        QmpWriter writer;
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"puff.ems", kPuffScript},
                                         std::pair<std::string, std::string>{"pop.ems", kPopScript},
                                         std::pair<std::string, std::string>{"swarm.ems", kSwarmScript},
                                         std::pair<std::string, std::string>{"spark.ems", kSparkScript}})
        {
            writer.Add("Data/Effects/" + name, std::vector<uint8_t>(text.begin(), text.end()), 0);
        }
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "effects.qmp"));
        ASSERT_TRUE(FileSystem::MountArchive("effects.qmp"));
        ASSERT_TRUE(InitializeEffects());
        ASSERT_NE(GetGameParticleManager(), nullptr);
    }
    void TearDown() override
    {
        GameEffectsTest::TearDown();
        ShutdownEffects();
        FileSystem::UnmountAllArchives();
        QMSceneGraph::DestroyLayers();
        NiShutdown();
    }

    static QMParticleEffectDefinition Definition(const char* name, bool loop, uint32_t mode = 0)
    {
        QMParticleEffectDefinition definition(name);
        definition.SetValues(0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, loop, mode, false);
        return definition;
    }

    // One frame: the effect's update, then the particle manager's.
    static void Step(QMParticleEffectChaos& effect)
    {
        effect.Update(kStep);
        UpdateEffectManagers(kStep);
    }

    static bool Running(const QMParticleEffectChaos& effect)
    {
        const EmitterEffect& node = *effect.GetNode();
        return node.GetEmitterGroup()->IsEmitterActive(node.GetItemIndex());
    }

    ScopedWorkingFolder m_working;
};

TEST_F(QMParticleEffectChaosTest, OnlyModeZeroAndAKnownScriptMakeAnEffect)
{
    struct ModeCase
    {
        const char* name;
        uint32_t mode;
        bool made;
    };
    for (const ModeCase c :
         {ModeCase{"puff.ems", 0, true}, ModeCase{"puff.ems", 1, false}, ModeCase{"puff.ems", 2, false},
          ModeCase{"none.ems", 0, false}, ModeCase{"../puff.ems", 0, false}})
    {
        QMParticleEffectChaos effect;
        EXPECT_EQ(effect.Initialize(Definition(c.name, true, c.mode)), c.made) << c.name << " " << c.mode;
        EXPECT_EQ(effect.GetNode() != nullptr, c.made) << c.name << " " << c.mode;
        if (!c.made)
        {
            EXPECT_TRUE(effect.IsFinished());
        }
    }
}

TEST_F(QMParticleEffectChaosTest, ADefinitionNamingAScriptPlaysTheScriptedEffect)
{
    std::shared_ptr<IQMEffect> effect;
    EXPECT_TRUE(Definition("puff.ems", true).CreateInstance(nullptr, effect));
    EXPECT_NE(std::dynamic_pointer_cast<QMParticleEffectChaos>(effect), nullptr);
    EXPECT_FALSE(Definition("none.ems", true).CreateInstance(nullptr, effect));
}

TEST_F(QMParticleEffectChaosTest, AStoppedEffectFinishesWithinFiveSecondsWhileItsParticlesLive)
{
    QMParticleEffectChaos effect;
    ASSERT_TRUE(effect.Initialize(Definition("puff.ems", true)));
    EXPECT_FALSE(Running(effect));
    ASSERT_TRUE(effect.Start());
    EXPECT_TRUE(Running(effect));
    for (int i = 0; i < 20; ++i)
    {
        Step(effect);
    }
    EXPECT_FALSE(effect.IsFinished());
    Emitter* const emitter =
        effect.GetNode()->GetEmitterGroup()->GetEmitter(effect.GetNode()->GetItemIndex());
    ASSERT_NE(emitter, nullptr);
    ASSERT_GT(emitter->CountLiveParticles(), 0u);

    ASSERT_TRUE(effect.Stop());
    EXPECT_FALSE(emitter->IsActive());
    int steps = 0;
    while (!effect.IsFinished() && steps < 100)
    {
        Step(effect);
        ++steps;
    }
    EXPECT_TRUE(effect.IsFinished());
    // Five seconds of 0.1 s steps, give or take the rounding of the sum.
    EXPECT_NEAR(steps, 50, 1);
    EXPECT_GE(effect.GetStopTime(), QMParticleEffectChaos::kRunOutSeconds);
}

TEST_F(QMParticleEffectChaosTest, APlayingEffectWhoseEmittersEndedIsFinished)
{
    QMParticleEffectChaos effect;
    ASSERT_TRUE(effect.Initialize(Definition("pop.ems", false)));
    ASSERT_TRUE(effect.Start());
    EXPECT_FALSE(effect.IsFinished());
    // The first step takes the place, the second bursts once and ends the one-shot emitter.
    Step(effect);
    EXPECT_FALSE(effect.IsFinished());
    Step(effect);
    EXPECT_TRUE(effect.IsFinished());
}

TEST_F(QMParticleEffectChaosTest, HidingStopsTheEmitterAndShowingStartsItAgain)
{
    QMParticleEffectChaos effect;
    ASSERT_TRUE(effect.Initialize(Definition("puff.ems", true)));
    ASSERT_TRUE(effect.Start());
    EXPECT_FALSE(effect.IsHidden());
    effect.SetHidden(true);
    EXPECT_TRUE(effect.IsHidden());
    EXPECT_FALSE(Running(effect));
    effect.SetHidden(false);
    EXPECT_FALSE(effect.IsHidden());
    EXPECT_TRUE(Running(effect));
    Step(effect);
    Step(effect);
    EXPECT_FALSE(effect.IsFinished());
}

TEST_F(QMParticleEffectChaosTest, ThePlaceIsTheNodesLessTheOffset)
{
    QMParticleEffectChaos effect;
    QMParticleEffectDefinition definition("puff.ems");
    definition.SetValues(0.5f, 0.25f, 0.0f, -2.0f, 0, 0.0f, true, 0, false);
    ASSERT_TRUE(effect.Initialize(definition));
    EXPECT_EQ(effect.GetNode()->GetScale(), 2.0f);
    effect.SetPosition(NiPoint3(10.0f, 1.0f, -20.0f));
    const NiPoint3 node = effect.GetNode()->GetTranslate();
    EXPECT_FLOAT_EQ(node.x, 10.5f);
    EXPECT_FLOAT_EQ(node.z, -20.25f);
    const NiPoint3 place = effect.GetPosition();
    EXPECT_FLOAT_EQ(place.x, 10.0f);
    EXPECT_FLOAT_EQ(place.z, -20.0f);
}
TEST_F(QMParticleEffectChaosTest, ChildEmittersStartedEveryFrameRunTwoHundredFrames)
{
    std::shared_ptr<IQMEffect> swarm;
    ASSERT_TRUE(CreateAndRegisterEffect(
        *std::make_shared<QMParticleEffectDefinition>(Definition("swarm.ems", true)), nullptr, swarm));
    ASSERT_TRUE(swarm->Start());
    uint32_t mostEmitters = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        // At 60 frames a second: a carrier, and so a child emitter, every frame.
        UpdateActiveEffects(1.0f / 60.0f);
        uint32_t emitters = 0;
        uint32_t running = 0;
        uint32_t live = 0;
        GetGameParticleManager()->GetCounts(emitters, running, live);
        mostEmitters = std::max(mostEmitters, emitters);
    }
    // The swarm's own emitter and its carriers' children ran together.
    EXPECT_GT(mostEmitters, 5u);
    EXPECT_FALSE(swarm->IsFinished());
    EXPECT_TRUE(IsActiveEffect(swarm.get()));
}

TEST_F(QMParticleEffectChaosTest, ShuttingTheEffectsDownWithChildEmittersRunningLeavesNothing)
{
    std::shared_ptr<IQMEffect> swarm;
    std::shared_ptr<IQMEffect> puff;
    ASSERT_TRUE(CreateAndRegisterEffect(
        *std::make_shared<QMParticleEffectDefinition>(Definition("swarm.ems", true)), nullptr, swarm));
    ASSERT_TRUE(CreateAndRegisterEffect(
        *std::make_shared<QMParticleEffectDefinition>(Definition("puff.ems", true)), nullptr, puff));
    swarm->Start();
    puff->Start();
    for (int frame = 0; frame < 30; ++frame)
    {
        UpdateActiveEffects(1.0f / 60.0f);
    }
    NiNode* const root = GetGameParticleManager()->GetRoot();
    EXPECT_GT(root->GetChildCount(), 1u);
    ASSERT_TRUE(ShutdownEffects());
    EXPECT_EQ(GetGameParticleManager(), nullptr);
    EXPECT_EQ(GetActiveEffectCount(), 0u);
    // The instances this test still holds were shut down with the list and hold nothing.
    EXPECT_TRUE(swarm->IsFinished());
    EXPECT_TRUE(puff->IsFinished());
    swarm.reset();
    puff.reset();
}
} // namespace particlechaos
