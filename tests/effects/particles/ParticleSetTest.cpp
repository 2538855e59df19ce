// The particle sets the emitters build from their scripts: one pool per sequence, the billboard
// holders with their render properties under the particle root, bounds around the live particles,
// mesh copies placed per slot and child emitters started and stopped as particles take and leave
// their slots; resources that cannot be loaded fail the script.
#include "ParticleDataFixture.h"

#include "effects/particles/ParticleNode.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/ParticleTriShape.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "files/fs/CorvInputFile.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cmath>

namespace particleset
{
using particledata::ParticleDataTest;

const char* const kSpotScript = R"(ParticleSystem "Spot" 1
{
  EventSequence "Light"
  {
    Type = Billboard
  }
  EventSequence "Dot"
  {
    Type = Point
    Texture = "art/glow.tga"
    SourceBlendMode = ALPHA_SRCALPHA
    DestBlendMode = ALPHA_ONE
    Lifetime = 10
    ChaosLocation = XYZ(1, 2, 3)
  }
  EventSequence "Streak"
  {
    Type = Axial
    Texture = "glow.tga"
    SourceBlendMode = ALPHA_ONE
    DestBlendMode = ALPHA_INVSRCALPHA
    Lifetime = 10
  }
})";

const char* const kChildScript =
    R"(ParticleSystem "Child" 1 { EventSequence "Glow" { Type = Point Texture = "glow.tga" Lifetime = 1 } })";

const char* const kParentScript = R"(ParticleSystem "Parent" 1
{
  EventSequence "Rockets"
  {
    Type = Emitter
    EmitterName = "child.ems"
    NumParticles = 5
    Burst = 3
    Lifetime = 10
  }
})";

const char* const kChipsScript = R"(ParticleSystem "Chips" 1
{
  EventSequence "Chips"
  {
    Type = Mesh
    MeshName = "chip.nif"
    NumParticles = 4
    Lifetime = 10
  }
})";

const char* const kSelfScript =
    R"(ParticleSystem "Self" 1 { EventSequence "Again" { Type = Emitter EmitterName = "self.ems" } })";

template <typename Property> Property* Find(NiNode& node, int32_t type)
{
    return static_cast<Property*>(node.GetProperty(type));
}

TEST_F(ParticleDataTest, EverySequenceHasAPoolAndBillboardsHangUnderTheParticleRoot)
{
    Scripts({{"spot.ems", kSpotScript}});
    EmitterEffectPtr effect = Run("spot.ems");
    ASSERT_NE(effect, nullptr);
    const ParticleSet* const set = EmitterOf(*effect)->GetParticleSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetPoolCount(), 3u);
    // The billboard sequence draws nothing but keeps the others in their places.
    EXPECT_EQ(set->GetPool(0).capacity, 0);
    EXPECT_EQ(set->GetHolder(0), nullptr);
    EXPECT_EQ(set->GetPool(1).capacity, 100);
    EXPECT_NE(set->GetPool(1).texture, nullptr);

    struct HolderCase
    {
        uint32_t pool;
        uint32_t source;
        uint32_t destination;
        bool twoSided;
    };
    for (const HolderCase c :
         {HolderCase{1, NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_ONE, false},
          HolderCase{2, NiAlphaProperty::ALPHA_ONE, NiAlphaProperty::ALPHA_INVSRCALPHA, true}})
    {
        auto* const holder = dynamic_cast<ParticleBillboard*>(set->GetHolder(c.pool));
        ASSERT_NE(holder, nullptr);
        NiNode& root = *holder->GetRoot();
        EXPECT_EQ(root.GetParent(), m_manager->GetRoot());
        EXPECT_STREQ(holder->GetShape()->GetRTTI()->GetName(), "ParticleTriShape");
        auto* const texturing = Find<NiTexturingProperty>(root, NiProperty::TEXTURING);
        ASSERT_NE(texturing, nullptr);
        EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), set->GetPool(c.pool).texture);
        auto* const alpha = Find<NiAlphaProperty>(root, NiProperty::ALPHA);
        ASSERT_NE(alpha, nullptr);
        EXPECT_TRUE(alpha->GetAlphaBlending());
        EXPECT_EQ(alpha->GetSrcBlendMode(), c.source);
        EXPECT_EQ(alpha->GetDestBlendMode(), c.destination);
        EXPECT_FALSE(alpha->GetAlphaTesting());
        auto* const depth = Find<NiZBufferProperty>(root, NiProperty::ZBUFFER);
        ASSERT_NE(depth, nullptr);
        EXPECT_TRUE(depth->GetZBufferTest());
        EXPECT_FALSE(depth->GetZBufferWrite());
        ASSERT_NE(Find<NiVertexColorProperty>(root, NiProperty::VERTEX_COLOR), nullptr);
        auto* const stencil = Find<NiStencilProperty>(root, NiProperty::STENCIL);
        EXPECT_EQ(stencil != nullptr, c.twoSided);
        if (stencil != nullptr)
        {
            EXPECT_EQ(stencil->GetDrawMode(), NiStencilProperty::DRAW_BOTH);
        }
    }
}

TEST_F(ParticleDataTest, OneLiveParticleIsBoundedByASphereOfRadiusOneHundredth)
{
    Scripts({{"spot.ems", kSpotScript}});
    EmitterEffectPtr effect = Run("spot.ems");
    ASSERT_NE(effect, nullptr);
    m_manager->Update(100);
    m_manager->Update(100);
    const ParticleSet* const set = EmitterOf(*effect)->GetParticleSet();
    ASSERT_EQ(set->GetPool(1).liveCount, 1);
    EXPECT_EQ(set->GetPool(0).liveCount, 0);
    auto* const holder = static_cast<ParticleBillboard*>(set->GetHolder(1));
    const NiBound& bound = holder->GetShape()->GetWorldBound();
    EXPECT_NEAR(bound.GetRadius(), 0.01f, 1e-6f);
    const NiPoint3 centre = bound.GetCenter();
    EXPECT_EQ(centre.x, set->GetPool(1).positions[0].x);
    EXPECT_EQ(centre.y, set->GetPool(1).positions[0].y);
    EXPECT_EQ(centre.z, set->GetPool(1).positions[0].z);
    EXPECT_EQ(holder->GetShape()->GetCount(), 1);
}

TEST_F(ParticleDataTest, ChildEmittersFollowTheLiveParticlesSlotBySlot)
{
    Scripts({{"parent.ems", kParentScript}, {"child.ems", kChildScript}});
    EmitterEffectPtr effect = Run("parent.ems");
    ASSERT_NE(effect, nullptr);
    ParticleSet* const set = EmitterOf(*effect)->GetParticleSet();
    auto* const children = dynamic_cast<EmitterParticle*>(set->GetHolder(0));
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->GetEffectCount(), 5u);
    const auto running = [&](uint32_t slot)
    {
        const EmitterEffect& child = *children->GetEffect(slot);
        return child.GetEmitterGroup()->IsEmitterActive(child.GetItemIndex());
    };
    m_manager->Update(100);
    m_manager->Update(100);
    ASSERT_EQ(set->GetPool(0).liveCount, 3);
    for (uint32_t slot = 0; slot < 5; ++slot)
    {
        EXPECT_EQ(running(slot), slot < 3) << slot;
    }
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        const NiPoint3& placed = children->GetEffect(slot)->GetTranslate();
        EXPECT_EQ(placed.x, set->GetPool(0).positions[slot].x) << slot;
    }

    // One of the three goes: the set's next update stops the third slot and keeps the others.
    set->SetLiveCount(0, 2);
    set->Update(m_manager->GetClock());
    EXPECT_TRUE(running(0));
    EXPECT_TRUE(running(1));
    EXPECT_FALSE(running(2));
    EXPECT_EQ(children->GetEffect(2)->GetItemIndex(), -1);
}

TEST_F(ParticleDataTest, MeshCopiesTakeTheirSlotsParticleWithAPositiveScale)
{
    Scripts({{"chips.ems", kChipsScript}});
    EmitterEffectPtr effect = Run("chips.ems");
    ASSERT_NE(effect, nullptr);
    ParticleSet* const set = EmitterOf(*effect)->GetParticleSet();
    auto* const copies = dynamic_cast<MeshParticle*>(set->GetHolder(0));
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->GetCopyCount(), 4u);
    EXPECT_EQ(copies->GetRoot()->GetParent(), m_manager->GetRoot());
    ParticlePoolRecord& pool = set->EditPool(0);
    pool.positions[0] = NiPoint3(1.0f, 2.0f, 3.0f);
    pool.scales[0] = -2.0f;
    pool.positions[1] = NiPoint3(-1.0f, 0.0f, 0.0f);
    pool.scales[1] = 0.5f;
    set->SetLiveCount(0, 2);
    set->Update(1.0f);
    EXPECT_EQ(copies->GetCopy(0)->GetScale(), 2.0f);
    EXPECT_EQ(copies->GetCopy(0)->GetTranslate().z, 3.0f);
    EXPECT_EQ(copies->GetCopy(1)->GetScale(), 0.5f);
    EXPECT_FALSE(copies->GetCopy(0)->GetAppCulled());
    EXPECT_FALSE(copies->GetCopy(1)->GetAppCulled());
    EXPECT_TRUE(copies->GetCopy(2)->GetAppCulled());
    EXPECT_TRUE(copies->GetCopy(3)->GetAppCulled());
}

TEST_F(ParticleDataTest, ResourcesThatCannotBeLoadedFailTheScript)
{
    struct MissingCase
    {
        const char* name;
        const char* text;
        const char* message;
    };
    const MissingCase cases[] = {
        {"nochip.ems", R"(ParticleSystem "A" 1 { EventSequence "S" { Type = Mesh MeshName = "none.nif" } })",
         "Emitter not created."},
        {"nokid.ems",
         R"(ParticleSystem "A" 1 { EventSequence "S" { Type = Emitter EmitterName = "none.ems" } })",
         "Emitter not created."},
        {"self.ems", kSelfScript, "Emitter not created."},
    };
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const MissingCase& c : cases)
    {
        scripts.emplace_back(c.name, c.text);
    }
    Scripts(scripts);
    for (const MissingCase& c : cases)
    {
        std::string message;
        EXPECT_FALSE(m_manager->LoadScript(std::string("Data/Effects/") + c.name, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
    // Nothing that failed is left under the particle root.
    EXPECT_EQ(m_manager->GetRoot()->GetChildCount(), 0u);
}
// The hand-written scripts of the demonstration data, packed with their textures and mesh: each
// loads and, once started, has particles; the fountain's embers run trails of their own and the
// debris shows its chips.
TEST_F(ParticleDataTest, TheDemoScriptsLoadAndEmit)
{
    WorldDataSet data;
    AddDemoEffects(data);
    ASSERT_TRUE(data.WriteArchive(m_working.Folder() / "demo.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("demo.qmp"));
    // The engine reads loose files here: the resources are copied out of the archive.
    for (const char* name : {demo_effects::kFlamesTexture, demo_effects::kGlowTexture,
                             demo_effects::kSmokeTexture, demo_effects::kDebrisMesh})
    {
        const std::string path = std::string("Data/Effects/") + name;
        std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path.c_str(), 0);
        ASSERT_NE(file, nullptr) << path;
        std::vector<unsigned char> bytes(file->GetSize());
        file->Read(bytes.data(), 1, bytes.size());
        ASSERT_TRUE(m_working.Folder().WriteFile(path, bytes));
    }
    struct DemoCase
    {
        const char* script;
        uint32_t sequences;
    };
    for (const DemoCase c :
         {DemoCase{demo_effects::kFireScript, 3}, DemoCase{demo_effects::kFountainScript, 1},
          DemoCase{demo_effects::kEmberScript, 1}, DemoCase{demo_effects::kDebrisScript, 1}})
    {
        EmitterEffectPtr effect = Run(c.script, 0.0f, false);
        ASSERT_NE(effect, nullptr) << c.script;
        for (int frame = 0; frame < 10; ++frame)
        {
            m_manager->Update(33);
        }
        const Emitter* const emitter = EmitterOf(*effect);
        EXPECT_EQ(emitter->GetSequenceCount(), c.sequences) << c.script;
        EXPECT_GT(emitter->CountLiveParticles(), 0u) << c.script;
        effect->Stop();
    }
    uint32_t emitters = 0;
    uint32_t running = 0;
    uint32_t live = 0;
    m_manager->GetCounts(emitters, running, live);
    // Besides the four scripts' own emitters, the fountain's embers' trails.
    EXPECT_GT(emitters, 4u);
}
} // namespace particleset
