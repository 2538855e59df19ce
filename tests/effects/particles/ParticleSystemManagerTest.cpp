// The particle manager's script cache read through a package archive, its groups of emitters and
// the emitter effect nodes that run them.
#include "effects/particles/ParticleSystemManager.h"
#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/EmitterEffect.h"
#include "effects/particles/EmitterGroup.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiZBufferProperty.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kFireScript = R"(ParticleSystem "Fire" 1
{
  EventSequence "Flame"
  {
    Lifetime = 10
    EmitRate = 5
  }
  EventSequence "Glow"
  {
    StayAtEmitter = true
    Lifetime = 10
  }
})";

const char* const kTimedScript = R"(ParticleSystem "Timed" 1 { MinEmitTime = 2.5 EventSequence "S" { } })";

class ParticleSystemManagerTest : public ::testing::Test
{
protected:
    ParticleSystemManagerTest()
    {
        NiInit(nullptr);
        m_manager = new ParticleSystemManager;
        m_manager->Initialize();
    }

    ~ParticleSystemManagerTest() override
    {
        m_manager = nullptr;
        FileSystem::UnmountAllArchives();
    }

    void Archive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        QmpWriter writer;
        for (const auto& [entry, text] : entries)
        {
            writer.Add(entry, std::vector<uint8_t>(text.begin(), text.end()), 0);
        }
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "effects.qmp"));
        ASSERT_TRUE(FileSystem::MountArchive("effects.qmp"));
    }

    // The fire script loaded from an archive, and a node running it; null when it did not load.
    EmitterEffectPtr LoadFire()
    {
        Archive({{"Data/Effects/Fire.ems", kFireScript}});
        std::string message;
        if (!m_manager->LoadScript("Data/Effects/Fire.ems", message))
        {
            ADD_FAILURE() << message;
            return nullptr;
        }
        int32_t notFound = 0;
        return m_manager->CreateEmitterEffect("fire", notFound);
    }

    ScopedWorkingFolder m_working;
    ParticleSystemManagerPtr m_manager;
};
} // namespace

TEST_F(ParticleSystemManagerTest, InitializeMakesTheRootAndRegistersTheManager)
{
    NiNode* const root = m_manager->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "ParticleSystemRoot");
    EXPECT_EQ(GetEffectsParticleManager(), m_manager);
    EXPECT_TRUE(m_manager->IsRootVisible());
    m_manager->SetEnabled(false);
    EXPECT_FALSE(m_manager->IsRootVisible());
    EXPECT_FALSE(m_manager->IsEnabled());
    m_manager->SetRootScale(-2.0f);
    EXPECT_EQ(root->GetScale(), 2.0f);
}

TEST_F(ParticleSystemManagerTest, ScriptsAreCachedByUpperCaseBaseName)
{
    Archive({{"Data/Effects/Fire.ems", kFireScript}});
    std::string message;
    ASSERT_TRUE(m_manager->LoadScript("Data/Effects/Fire.ems", message)) << message;
    // Read once: with the archive gone, the second load answers from the cache.
    FileSystem::UnmountAllArchives();
    EXPECT_TRUE(m_manager->LoadScript("Data/Effects/Fire.ems", message));
    int32_t notFound = -1;
    EmitterEffectPtr effect = m_manager->CreateEmitterEffect("fire", notFound);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(notFound, 0);
    EXPECT_EQ(effect->GetEmitterGroup()->GetName(), "FIRE");
    EXPECT_EQ(m_manager->CreateEmitterEffect("smoke", notFound), nullptr);
    EXPECT_EQ(notFound, 1);
}

TEST_F(ParticleSystemManagerTest, LoadRefusals)
{
    Archive({{"Data/Effects/Fire.emi", kFireScript}, {"Data/Effects/Bad.ems", "ParticleSystem"}});
    struct RefusalCase
    {
        const char* path;
        const char* message;
    };
    const std::vector<RefusalCase> cases = {
        {"Data/Effects/Fire.emi", ""},
        {"Data/Effects/Fire.txt", ""},
        {"Data/Effects/Missing.ems", "Can't locate Data/Effects/Missing.ems"},
        {"Data/Effects/Bad.ems", "Can't compile emitter script for Data/Effects/Bad.ems"},
        {"../Data/Effects/Up.ems", "Can't locate ../Data/Effects/Up.ems"},
        {"/tmp/Abs.ems", "Can't locate /tmp/Abs.ems"},
    };
    for (const RefusalCase& refusal : cases)
    {
        std::string message;
        EXPECT_FALSE(m_manager->LoadScript(refusal.path, message)) << refusal.path;
        EXPECT_EQ(message, refusal.message) << refusal.path;
    }
}

TEST_F(ParticleSystemManagerTest, UnloadKeepsAGroupAnEffectHolds)
{
    Archive({{"Data/Effects/Fire.ems", kFireScript}});
    std::string message;
    ASSERT_TRUE(m_manager->LoadScript("Data/Effects/Fire.ems", message)) << message;
    int32_t notFound = 0;
    EmitterEffectPtr effect = m_manager->CreateEmitterEffect("FIRE", notFound);
    EXPECT_FALSE(m_manager->UnloadScript("fire"));
    effect = nullptr;
    EXPECT_TRUE(m_manager->UnloadScript("fire"));
    EXPECT_FALSE(m_manager->UnloadScript("fire"));
}

TEST_F(ParticleSystemManagerTest, EffectsStartEmittersAndStopThem)
{
    EmitterEffectPtr first = LoadFire();
    ASSERT_NE(first, nullptr);
    int32_t notFound = 0;
    EmitterEffectPtr second = m_manager->CreateEmitterEffect("fire", notFound);
    ASSERT_TRUE(first->Start(0.0f, false));
    EXPECT_EQ(first->GetItemIndex(), 0);
    // The only emitter is busy: the group adds ten clones and starts the first of them.
    ASSERT_TRUE(second->Start(0.0f, false));
    EXPECT_EQ(second->GetItemIndex(), 1);
    EXPECT_EQ(first->GetEmitterGroup()->GetEmitterCount(), 11u);
    // Restarting a running node changes nothing.
    EXPECT_TRUE(first->Start(0.0f, false));
    EXPECT_EQ(first->GetItemIndex(), 0);

    m_manager->Update(100);
    m_manager->Update(100);
    uint32_t emitters = 0;
    uint32_t running = 0;
    uint32_t live = 0;
    m_manager->GetCounts(emitters, running, live);
    EXPECT_EQ(emitters, 2u);
    EXPECT_EQ(running, 2u);
    EXPECT_EQ(live, 4u);

    // Stopping removes the StayAtEmitter particle at once; the other lives on.
    Emitter* const emitter = first->GetEmitterGroup()->GetEmitter(0);
    EXPECT_TRUE(first->Stop());
    EXPECT_EQ(first->GetItemIndex(), -1);
    EXPECT_FALSE(emitter->IsActive());
    EXPECT_EQ(emitter->GetEffect(), nullptr);
    EXPECT_EQ(emitter->CountLiveParticles(), 1u);
    EXPECT_TRUE(emitter->IsRegistered());
}

TEST_F(ParticleSystemManagerTest, EffectVelocityAndDefaultDurations)
{
    Archive({{"Data/Effects/Fire.ems", kFireScript}, {"Data/Effects/Timed.ems", kTimedScript}});
    std::string message;
    ASSERT_TRUE(m_manager->LoadScript("Data/Effects/Fire.ems", message)) << message;
    ASSERT_TRUE(m_manager->LoadScript("Data/Effects/Timed.ems", message)) << message;
    int32_t notFound = 0;
    EmitterEffectPtr effect = m_manager->CreateEmitterEffect("fire", notFound);
    EXPECT_STREQ(effect->GetRTTI()->GetName(), "EmitterEffect");
    EXPECT_STREQ(effect->GetRTTI()->GetBaseRTTI()->GetName(), "Effect");
    EXPECT_EQ(effect->GetDefaultDuration(), 1.0f);
    EmitterEffectPtr timed = m_manager->CreateEmitterEffect("timed", notFound);
    EXPECT_EQ(timed->GetDefaultDuration(), 2.5f);
    EmitterEffectPtr bare = new EmitterEffect(nullptr);
    EXPECT_EQ(bare->GetDefaultDuration(), 0.0f);
    EXPECT_FALSE(bare->Start(1.0f, false));
    EXPECT_FALSE(bare->Stop());

    effect->SetTranslate({10.0f, 0.0f, 0.0f});
    static_cast<NiAVObject&>(*effect).Update(0.0f, false);
    // The first step measures from the origin; a node that stays put is still from then on.
    const NiPoint3 first = effect->ComputeVelocity(0.5f);
    EXPECT_EQ(first.x, 20.0f);
    const NiPoint3 second = effect->ComputeVelocity(0.5f);
    EXPECT_EQ(second.x, 0.0f);
    EXPECT_EQ(second.y, 0.0f);
}

TEST_F(ParticleSystemManagerTest, OneShotEffectLeavesItsFlameLiving)
{
    EmitterEffectPtr effect = LoadFire();
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->Start(0.0f, true));
    for (int i = 0; i < 3; ++i)
    {
        m_manager->Update(100);
    }
    uint32_t emitters = 0;
    uint32_t running = 0;
    uint32_t live = 0;
    m_manager->GetCounts(emitters, running, live);
    // One burst: a flame that lives on while the emitter is inactive, the glow killed with it.
    EXPECT_EQ(emitters, 1u);
    EXPECT_EQ(live, 1u);
    EXPECT_EQ(running, 0u);
}

TEST_F(ParticleSystemManagerTest, ParticlesFollowTheEffectAndItsUpdateFlags)
{
    EmitterEffectPtr effect = LoadFire();
    ASSERT_NE(effect, nullptr);
    NiAVObject& node = *effect;
    node.SetTranslate({1.0f, 2.0f, 3.0f});
    node.Update(0.0f, false);
    ASSERT_TRUE(effect->Start(0.0f, false));
    m_manager->Update(100);
    m_manager->Update(100);
    const Emitter& emitter = *effect->GetEmitterGroup()->GetEmitter(0);
    ASSERT_EQ(emitter.GetParticles(1).size(), 1u);
    const Particle& glow = *emitter.GetParticles(1).front();
    EXPECT_EQ(glow.position.x, 1.0f);
    EXPECT_EQ(glow.position.z, 3.0f);

    node.SetTranslate({5.0f, 2.0f, 3.0f});
    node.Update(0.0f, false);
    m_manager->Update(100);
    EXPECT_EQ(glow.position.x, 5.0f);

    // Paused after the next update: that one still runs, the following ones change nothing.
    effect->SetPauseAfterNextUpdate(true);
    node.SetTranslate({6.0f, 2.0f, 3.0f});
    node.Update(0.0f, false);
    m_manager->Update(100);
    EXPECT_EQ(glow.position.x, 6.0f);
    EXPECT_FALSE(effect->GetUpdatesEnabled());
    node.SetTranslate({9.0f, 2.0f, 3.0f});
    node.Update(0.0f, false);
    m_manager->Update(100);
    EXPECT_EQ(glow.position.x, 6.0f);
    uint32_t emitters = 0;
    uint32_t running = 0;
    uint32_t live = 0;
    m_manager->GetCounts(emitters, running, live);
    EXPECT_EQ(running, 0u);
}

TEST_F(ParticleSystemManagerTest, AnEffectMayOutliveTheManager)
{
    EmitterEffectPtr effect = LoadFire();
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->Start(0.0f, false));
    m_manager->Update(100);
    m_manager->Update(100);
    m_manager = nullptr;
    EmitterGroupPtr group = effect->GetEmitterGroup();
    EXPECT_EQ(group->GetOwner(), nullptr);
    EXPECT_EQ(group->GetEmitter(0)->CountLiveParticles(), 0u);
    EXPECT_TRUE(effect->Stop());
    effect = nullptr;
    EXPECT_EQ(GetEffectsParticleManager(), nullptr);
}

TEST_F(ParticleSystemManagerTest, MeshesAreReadOnceAndHandedOutAsCopies)
{
    ASSERT_TRUE(m_working.Folder().WriteFile("Data/Effects/chip.nif", WriteEffectMesh(1.0f, 0xFF808080u)));
    const NiPointer<NiAVObject> first = m_manager->LoadMesh("Data/Effects/chip.nif");
    ASSERT_NE(first, nullptr);
    const auto shapeCount = [](const NiAVObject& mesh)
    {
        const NiNode* const node = NiDynamicCast(NiNode, const_cast<NiAVObject*>(&mesh));
        return node != nullptr ? node->GetChildCount() : 0u;
    };
    EXPECT_EQ(shapeCount(*first), 1u);
    ASSERT_TRUE(std::filesystem::remove(m_working.Folder() / "Data/Effects/chip.nif"));
    // The file is gone: the second copy comes from the cache, a copy of its own.
    const NiPointer<NiAVObject> second = m_manager->LoadMesh("Data/Effects/chip.nif");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(shapeCount(*second), 1u);
    EXPECT_EQ(m_manager->LoadMesh("Data/Effects/none.nif"), nullptr);
}

TEST_F(ParticleSystemManagerTest, TexturesAreMadeOncePerPath)
{
    const NiPointer<NiSourceTexture> glow = m_manager->LoadTexture("Data/Effects/glow.tga");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(m_manager->LoadTexture("Data/Effects/glow.tga"), glow);
    const NiPointer<NiSourceTexture> smoke = m_manager->LoadTexture("Data/Effects/smoke.tga");
    ASSERT_NE(smoke, nullptr);
    EXPECT_NE(smoke, glow);
}

TEST_F(ParticleSystemManagerTest, SaveRootWritesACopyOfTheRootAndItsChildren)
{
    NiNode* const root = m_manager->GetRoot();
    NiNode* const child = new NiNode;
    child->SetName("Holder");
    root->AttachChild(child);
    m_manager->SaveRoot("root.nif");
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(child->GetParent(), root);

    NiStream stream;
    ASSERT_TRUE(stream.Load("root.nif"));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    NiNode* const saved = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetChildCount(), 1u);
    EXPECT_NE(NiDynamicCast(NiNode, saved->GetAt(0)), nullptr);
    EXPECT_NE(saved->GetProperty(NiProperty::ZBUFFER), nullptr);
}
