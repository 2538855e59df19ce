// Forces, fields, colliders and appearance modifiers in scene files: every class saved with a
// system and read back equal with its links, enumerations kept as read, old rotation files, and
// collider chains that loop.
#include "ForceTestSupport.h"
#include "ParticleTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysColliders.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A root holding a named reference object and a system with one of every class.
NiNodePtr EveryForceClassScene()
{
    NiNodePtr root = new NiNode;
    root->SetName("root");
    NiNodePtr anchor = new NiNode;
    anchor->SetName("anchor");
    anchor->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    NiParticleSystemPtr system = new NiParticleSystem(8, true, true, false);
    system->SetName("sparks");
    root->AttachChild(anchor);
    root->AttachChild(system);

    system->AddModifier(new NiPSysGravityModifier("gravity", anchor, NiPoint3(0.0f, 0.0f, -1.0f), 0.5f, 2.0f,
                                                  NiPSysGravityModifier::FORCE_SPHERICAL, 0.25f, 3.0f));
    system->AddModifier(new NiPSysDragModifier("drag", anchor, NiPoint3(0.0f, 1.0f, 0.0f), 0.1f, 2.0f, 5.0f));
    system->AddModifier(new NiPSysBombModifier("bomb", anchor, NiPoint3(1.0f, 0.0f, 0.0f), 4.0f, 6.0f,
                                               NiPSysBombModifier::LINEAR, NiPSysBombModifier::PLANAR));
    system->AddModifier(new NiPSysGravityFieldModifier("gfield", anchor, 9.8f, 1.0f, true, 20.0f,
                                                       NiPoint3(0.0f, -2.0f, 0.0f)));
    system->AddModifier(new NiPSysDragFieldModifier("dfield", anchor, 1.0f, 0.5f, false, 0.0f, true,
                                                    NiPoint3(1.0f, 1.0f, 0.0f)));
    system->AddModifier(new NiPSysRadialFieldModifier("rfield", anchor, -2.0f, 1.0f, false, 3.0f, 0.75f));
    system->AddModifier(new NiPSysTurbulenceFieldModifier("tfield", anchor, 0.5f, 0.0f, true, 7.0f, 4.0f));
    system->AddModifier(
        new NiPSysVortexFieldModifier("vfield", anchor, 3.0f, 2.0f, true, 10.0f, NiPoint3(0.0f, 0.0f, 1.0f)));
    system->AddModifier(new NiPSysAirFieldModifier("air", anchor, 2.0f, 1.0f, true, 9.0f,
                                                   NiPoint3(0.0f, 0.0f, 3.0f), 0.5f, 0.25f, true, true, true,
                                                   0.125f));
    auto* spawn = new NiPSysSpawnModifier("spawn", 1, 1.0f, 1, 2, 0.0f, 0.0f, 1.0f, 0.0f);
    system->AddModifier(spawn);

    auto* plane = new NiPSysPlanarCollider(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f));
    plane->SetColliderObj(anchor);
    plane->SetWidth(3.0f);
    plane->SetHeight(4.0f);
    plane->SetBounce(0.5f);
    plane->SetSpawnOnCollide(true);
    plane->SetSpawnModifier(spawn);
    auto* sphere = new NiPSysSphericalCollider;
    sphere->SetRadius(2.5f);
    sphere->SetDieOnCollide(true);
    plane->SetNext(sphere);
    auto* manager = new NiPSysColliderManager("colliders", plane);
    plane->SetManager(manager);
    sphere->SetManager(manager);
    system->AddModifier(manager);

    NiColorDataPtr colors = new NiColorData;
    colors->ReplaceKeys(
        animtest::MakeKeys<ColorKey>(KEY_COLOR, INTERP_LIN,
                                     {{0.0f, NiColorA(1, 1, 1, 1)}, {1.0f, NiColorA(1, 0, 0, 0)}}),
        2, INTERP_LIN);
    system->AddModifier(new NiPSysColorModifier("colour", colors));
    system->AddModifier(new NiPSysGrowFadeModifier("grow", 0.5f, 0, 1.5f, 2));
    system->AddModifier(new NiPSysRotationModifier("spin", 1.0f, 0.5f, true, 0.25f, 0.125f, false,
                                                   NiPoint3(0.0f, 1.0f, 0.0f)));
    return root;
}

// The scene's second child; its first is the reference object.
NiParticleSystem* SystemOf(NiNode* root)
{
    return NiDynamicCast(NiParticleSystem, root->GetAt(1));
}

TEST(NiPSysForceStreamingTest, EveryClassRoundTripsWithItsLinks)
{
    NiNodePtr root = EveryForceClassScene();
    const std::vector<uint8_t> bytes = psystest::SaveToBytes({root});
    ASSERT_FALSE(bytes.empty());
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    NiNodePtr loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    NiParticleSystem* before = SystemOf(root);
    NiParticleSystem* after = SystemOf(loaded);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->GetModifierCount(), before->GetModifierCount());
    for (uint32_t i = 0; i < before->GetModifierCount(); ++i)
    {
        EXPECT_TRUE(after->GetModifierAt(i)->IsEqual(before->GetModifierAt(i)))
            << static_cast<const char*>(before->GetModifierAt(i)->GetName());
    }
    NiAVObject* anchor = loaded->GetAt(0);
    auto* gravity = NiDynamicCast(NiPSysGravityModifier, after->GetModifierByName("gravity"));
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->GetGravityObj(), anchor);
    auto* air = NiDynamicCast(NiPSysAirFieldModifier, after->GetModifierByName("air"));
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(air->GetFieldObj(), anchor);
    EXPECT_POINT_NEAR(air->GetUnitDirection(), NiPoint3(0.0f, 0.0f, 1.0f), 0.0f);
    auto* manager = NiDynamicCast(NiPSysColliderManager, after->GetModifierByName("colliders"));
    ASSERT_NE(manager, nullptr);
    auto* plane = NiDynamicCast(NiPSysPlanarCollider, manager->GetColliders());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetManager(), manager);
    EXPECT_EQ(plane->GetColliderObj(), anchor);
    EXPECT_EQ(plane->GetSpawnModifier(), after->GetModifierByName("spawn"));
    auto* sphere = NiDynamicCast(NiPSysSphericalCollider, plane->GetNext());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetManager(), manager);
    EXPECT_EQ(sphere->GetNext(), nullptr);
    auto* colour = NiDynamicCast(NiPSysColorModifier, after->GetModifierByName("colour"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetLastKeyTime(), 1.0f);
}

TEST(NiPSysForceStreamingTest, LoadedSystemWithEveryClassRunsItsPipeline)
{
    NiNodePtr root = EveryForceClassScene();
    NiParticleSystem* system = SystemOf(root);
    system->AddModifier(new NiPSysBoxEmitter("box", root->GetAt(0), 1.0f, 1.0f, 1.0f, 3.0f, 1.0f, 0.3f, 0.1f,
                                             0.0f, 3.0f, NiColorA(1, 1, 1, 1), 1.0f, 2.0f, 0.5f, 0.0f));
    system->AddModifier(new NiPSysAgeDeathModifier("age", false, nullptr));
    system->AddModifier(new NiPSysPositionModifier("move"));
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, psystest::SaveToBytes({root})));
    NiNodePtr loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    loaded->Update(0.0f);
    NiParticleSystem* running = SystemOf(loaded);
    ASSERT_NE(running, nullptr);
    auto* emitter = NiDynamicCast(NiPSysBoxEmitter, running->GetModifierByName("box"));
    ASSERT_NE(emitter, nullptr);
    const float ages[] = {0.0f, 0.0f, 0.0f, 0.0f};
    Rand15Seed(9);
    for (float time : {0.0f, 0.1f, 0.2f, 0.3f})
    {
        running->DoUpdate(time);
        emitter->EmitParticles(time, 4, ages);
    }
    running->DoUpdate(0.4f);
    NiPSysData* data = running->GetPSysData();
    ASSERT_GT(data->GetActiveVertexCount(), 0u);
    for (uint32_t i = 0; i < data->GetActiveVertexCount(); ++i)
    {
        const NiPoint3& p = data->GetVertices()[i];
        const NiPoint3& v = data->GetParticleInfo()[i].m_kVelocity;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
        EXPECT_GE(data->GetSizes()[i], 0.0001f);
    }
}

TEST(NiPSysForceStreamingTest, ClonesCopyEveryParameterAndFollowTheClonedObjects)
{
    NiNodePtr root = EveryForceClassScene();
    // Names copied as they are, so the cloned reference object compares equal.
    NiCloningProcess cloning;
    cloning.SetCopyType(NiCloningProcess::COPY_EXACT);
    NiNodePtr copy = NiDynamicCast(NiNode, root->Clone(cloning));
    root->ProcessClone(cloning);
    ASSERT_NE(copy, nullptr);
    NiParticleSystem* before = SystemOf(root);
    NiParticleSystem* after = SystemOf(copy);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->GetModifierCount(), before->GetModifierCount());
    for (uint32_t i = 0; i < before->GetModifierCount(); ++i)
    {
        EXPECT_TRUE(after->GetModifierAt(i)->IsEqual(before->GetModifierAt(i)))
            << static_cast<const char*>(before->GetModifierAt(i)->GetName());
    }
    NiAVObject* anchor = copy->GetAt(0);
    EXPECT_NE(anchor, root->GetAt(0));
    EXPECT_TRUE(anchor->IsEqual(root->GetAt(0))) << static_cast<const char*>(anchor->GetName());
    auto* bomb = NiDynamicCast(NiPSysBombModifier, after->GetModifierByName("bomb"));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->GetBombObj(), anchor);
    auto* manager = NiDynamicCast(NiPSysColliderManager, after->GetModifierByName("colliders"));
    ASSERT_NE(manager, nullptr);
    NiPSysCollider* plane = manager->GetColliders();
    ASSERT_NE(plane, nullptr);
    EXPECT_NE(plane,
              NiDynamicCast(NiPSysColliderManager, before->GetModifierByName("colliders"))->GetColliders());
    EXPECT_EQ(plane->GetManager(), manager);
    EXPECT_EQ(plane->GetSpawnModifier(), after->GetModifierByName("spawn"));
    ASSERT_NE(plane->GetNext(), nullptr);
    EXPECT_EQ(plane->GetNext()->GetManager(), manager);
}

TEST(NiPSysForceStreamingTest, ParametersThatDifferAreNotEqual)
{
    NiPSysRadialFieldModifier radial("r", nullptr, 1.0f, 1.0f, false, 0.0f, 0.5f);
    NiPSysRadialFieldModifier other("r", nullptr, 1.0f, 1.0f, false, 0.0f, 0.25f);
    EXPECT_FALSE(radial.IsEqual(&other));
    NiPSysAirFieldModifier air;
    NiPSysAirFieldModifier windier;
    windier.SetAirFriction(0.5f);
    EXPECT_FALSE(air.IsEqual(&windier));
    NiPSysGravityModifier gravity;
    NiPSysGravityModifier stronger;
    stronger.SetStrength(2.0f);
    EXPECT_FALSE(gravity.IsEqual(&stronger));
}

// The modifier part of a 20.0.0.1 file: the name inline, order, no target, active.
void ForceModifierFields(niftest::NifBytes& bytes, const char* name, uint32_t order)
{
    bytes.Text(name);
    bytes.U32(order).U32(0xFFFFFFFF).U8(1);
}

TEST(NiPSysForceStreamingTest, OldRotationFilesReadTheShortFormAndFillSpeedsAfterLinking)
{
    niftest::NifBytes bytes;
    ForceModifierFields(bytes, "spin", 3000);
    bytes.F32(2.5f).U8(0).F32(0.0f).F32(0.0f).F32(1.0f);
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(0x14000001, {{"NiPSysRotationModifier", bytes.Get()}})));
    NiPointer<NiPSysRotationModifier> spin = NiDynamicCast(NiPSysRotationModifier, stream.GetObjectAt(0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetInitialRotSpeed(), 2.5f);
    EXPECT_EQ(spin->GetInitialRotSpeedVar(), 0.0f);
    EXPECT_EQ(spin->GetInitialRotAngle(), 0.0f);
    EXPECT_FALSE(spin->GetRandomRotSpeedSign());
    EXPECT_FALSE(spin->GetRandomInitialAxis());
    EXPECT_EQ(spin->GetInitialAxis(), NiPoint3(0.0f, 0.0f, 1.0f));

    forcetest::Scene scene(4, false, true);
    scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    scene.Add(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 0.0f));
    scene.m_system->AddModifier(spin);
    spin->PostLinkObject(stream);
    EXPECT_EQ(scene.Data()->GetRotationSpeeds()[0], 2.5f);
    EXPECT_EQ(scene.Data()->GetRotationSpeeds()[1], 2.5f);

    // Current files carry the speeds in the particle data.
    scene.Data()->GetRotationSpeeds()[0] = 0.0f;
    NiStream current;
    current.SetFileVersion(0x14030009);
    spin->PostLinkObject(current);
    EXPECT_EQ(scene.Data()->GetRotationSpeeds()[0], 0.0f);
}

TEST(NiPSysForceStreamingTest, EnumerationsAreKeptAsRead)
{
    niftest::NifBytes bytes;
    ForceModifierFields(bytes, "bomb", 4000);
    bytes.U32(0xFFFFFFFF).F32(1.0f).F32(0.0f).F32(0.0f).F32(2.0f).F32(3.0f).U32(9).U32(4);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::BuildFile(0x14000001, {{"NiPSysBombModifier", bytes.Get()}})));
    auto* bomb = NiDynamicCast(NiPSysBombModifier, stream.GetObjectAt(0));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(bomb->GetDecayType()), 9u);
    EXPECT_EQ(static_cast<uint32_t>(bomb->GetSymmType()), 4u);
    EXPECT_EQ(bomb->GetBombObj(), nullptr);
}

std::vector<uint8_t> PlaneBlock(uint32_t next, uint32_t object)
{
    niftest::NifBytes bytes;
    bytes.F32(1.0f).U8(0).U8(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(next);
    bytes.U32(object).F32(1.0f).F32(1.0f).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(0.0f);
    return bytes.Get();
}

TEST(NiPSysForceStreamingTest, CollidersChainAndAChainThatLoopsFailsTheLoad)
{
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(
            stream,
            animtest::BuildFile(0x14030009, {{"NiPSysPlanarCollider", PlaneBlock(1, 0xFFFFFFFF)},
                                             {"NiPSysPlanarCollider", PlaneBlock(0xFFFFFFFF, 0xFFFFFFFF)}})));
        auto* first = NiDynamicCast(NiPSysPlanarCollider, stream.GetObjectAt(0));
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first->GetNext(), nullptr);
        EXPECT_EQ(first->GetNext()->GetNext(), nullptr);
    }
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(
            stream, animtest::BuildFile(0x14030009, {{"NiPSysPlanarCollider", PlaneBlock(1, 0xFFFFFFFF)},
                                                     {"NiPSysPlanarCollider", PlaneBlock(0, 0xFFFFFFFF)}})));
    }
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(
            stream, animtest::BuildFile(0x14030009, {{"NiPSysPlanarCollider", PlaneBlock(0, 0xFFFFFFFF)}})));
    }
    {
        // A link to something that is not a collider or a scene object fails the load.
        NiStream stream;
        EXPECT_FALSE(LoadBytes(
            stream, animtest::BuildFile(0x14030009, {{"NiPSysPlanarCollider", PlaneBlock(1, 1)},
                                                     {"NiPSysGrowFadeModifier", []
                                                      {
                                                          niftest::NifBytes b;
                                                          b.U32(0xFFFFFFFF).U32(3000).U32(0xFFFFFFFF).U8(1);
                                                          b.F32(1.0f).U16(0).F32(1.0f).U16(0);
                                                          return b.Get();
                                                      }()}})));
        EXPECT_EQ(stream.GetLastError(), static_cast<uint32_t>(NiStream::CORRUPT_FILE));
    }
}

TEST(NiPSysForceStreamingTest, ViewerListsTheFieldsAndColliders)
{
    NiNodePtr root = EveryForceClassScene();
    NiParticleSystem* system = SystemOf(root);
    const std::vector<std::string> air = forcetest::ViewerLines(system->GetModifierByName("air"));
    EXPECT_TRUE(forcetest::HasLine(air, "Field Object = anchor"));
    EXPECT_TRUE(forcetest::HasLine(air, "Use Max Distance = true"));
    EXPECT_TRUE(forcetest::HasLine(air, "Spread = 0.125"));
    const std::vector<std::string> colliders = forcetest::ViewerLines(system->GetModifierByName("colliders"));
    EXPECT_TRUE(forcetest::HasLine(colliders, "Spawn Modifier = spawn"));
    EXPECT_TRUE(forcetest::HasLine(colliders, "Collider Object = None"));
    EXPECT_TRUE(forcetest::HasLine(colliders, "Radius = 2.5"));
    EXPECT_TRUE(forcetest::HasLine(colliders, "X-Axis = (1,0,0)"));
}
} // namespace
