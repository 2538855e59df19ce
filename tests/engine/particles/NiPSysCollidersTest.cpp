// Colliders: bouncing off a rectangle and a sphere, the earliest collision of a chain, contact,
// spawning and death on collision, shapes following their objects, and colliders with no
// manager or object.
#include "engine/particles/NiPSysColliders.h"
#include "ForceTestSupport.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using forcetest::Scene;

const NiPoint3 kNone(0.0f, 0.0f, 0.0f);

// Records every spawn request with the live count at that moment.
class RecordingSpawn : public NiPSysSpawnModifier
{
public:
    struct Call
    {
        float time;
        float spawnTime;
        uint16_t source;
        uint16_t liveCount;
    };

    void SpawnParticles(float currentTime, float spawnTime, uint16_t source,
                        NiParticleSystem* system) override
    {
        m_calls.push_back({currentTime, spawnTime, source, system->GetPSysData()->GetActiveVertexCount()});
    }

    std::vector<Call> m_calls;
};

// A system whose last update was at time 0, with a collider manager and a position modifier.
struct ColliderScene : Scene
{
    NiPSysColliderManager* m_manager = new NiPSysColliderManager("colliders", nullptr);

    ColliderScene()
    {
        m_system->AddModifier(m_manager);
        m_system->AddModifier(new NiPSysPositionModifier("move"));
        m_system->DoUpdate(0.0f);
    }

    // The first collider of the chain; each collider is told its manager.
    void Chain(std::initializer_list<NiPSysCollider*> colliders)
    {
        NiPSysCollider* previous = nullptr;
        for (NiPSysCollider* collider : colliders)
        {
            collider->SetManager(m_manager);
            if (previous == nullptr)
            {
                m_manager->SetColliders(collider);
            }
            else
            {
                previous->SetNext(collider);
            }
            previous = collider;
        }
    }

    float LastUpdate(uint16_t slot) const { return Data()->GetParticleInfo()[slot].m_fLastUpdate; }
};

NiPSysPlanarCollider* MakePlane(NiAVObject* object, float size, float bounce)
{
    auto* plane = new NiPSysPlanarCollider;
    plane->SetColliderObj(object);
    plane->SetWidth(size);
    plane->SetHeight(size);
    plane->SetBounce(bounce);
    return plane;
}

TEST(NiPSysCollidersTest, FallingParticleBouncesOffThePlaneWithinTheRectangle)
{
    ColliderScene scene;
    scene.Chain({MakePlane(scene.m_object, 4.0f, 0.5f)});
    const uint16_t a = scene.Add(NiPoint3(0.5f, -0.5f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    scene.m_system->DoUpdate(0.5f);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, 2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(scene.LastUpdate(a), 0.5f);
    // Met the plane at 0.25, then moved up from it for the remaining quarter second.
    EXPECT_POINT_NEAR(scene.Position(a), NiPoint3(0.5f, -0.5f, 0.5f), 1e-5f);
}

TEST(NiPSysCollidersTest, TheManagerStoresTheContactTimeBeforeThePositionUpdate)
{
    ColliderScene scene;
    scene.Chain({MakePlane(scene.m_object, 4.0f, 0.5f)});
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    scene.m_manager->Update(0.5f, scene.Data());
    EXPECT_FLOAT_EQ(scene.LastUpdate(a), 0.25f);
    EXPECT_POINT_NEAR(scene.Position(a), kNone, 1e-6f);
}

TEST(NiPSysCollidersTest, ParticleOutsideTheRectanglePassesThrough)
{
    ColliderScene scene;
    scene.Chain({MakePlane(scene.m_object, 4.0f, 0.5f)});
    const uint16_t a = scene.Add(NiPoint3(2.5f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    scene.m_manager->Update(0.5f, scene.Data());
    EXPECT_FLOAT_EQ(scene.LastUpdate(a), 0.0f);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, -4.0f), 0.0f);
}

class EarlierPlaneTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(EarlierPlaneTest, TheEarlierCrossingWinsWhicheverComesFirst)
{
    ColliderScene scene;
    NiNodePtr higher = new NiNode;
    higher->SetTranslate(NiPoint3(0.0f, 0.0f, 0.5f));
    scene.m_root->AttachChild(higher);
    scene.m_root->Update(0.0f);
    NiPSysPlanarCollider* low = MakePlane(scene.m_object, 4.0f, 1.0f);
    NiPSysPlanarCollider* high = MakePlane(higher, 4.0f, 1.0f);
    if (GetParam())
    {
        scene.Chain({low, high});
    }
    else
    {
        scene.Chain({high, low});
    }
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    scene.m_manager->Update(0.5f, scene.Data());
    EXPECT_FLOAT_EQ(scene.LastUpdate(a), 0.125f);
    EXPECT_NEAR(scene.Position(a).z, 0.5f, 1e-5f);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, 4.0f), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, EarlierPlaneTest, ::testing::Bool());

TEST(NiPSysCollidersTest, ContactInsideTheRectangleCollidesAtTheStartAndStopsTheChain)
{
    Scene scene;
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 0.0005f), NiPoint3(0.5f, 0.0f, -2.0f));
    NiPointer<NiPSysPlanarCollider> plane = MakePlane(nullptr, 4.0f, 1.0f);
    auto* sphere = new NiPSysSphericalCollider;
    sphere->SetRadius(5.0f);
    plane->SetNext(sphere);
    plane->PrepareUpdate();
    float end = 3.0f;
    EXPECT_EQ(plane->Test(2.0f, end, scene.Data(), a), plane);
    EXPECT_EQ(end, 2.0f);
    EXPECT_EQ(plane->GetCollisionTime(), 2.0f);
    // The sphere, which the particle would leave, was never asked.
    EXPECT_EQ(sphere->GetCollisionTime(), 0.0f);

    // A contact at the update time moving into the plane only loses its normal part: no bounce.
    plane->Resolve(2.0f, scene.Data(), a);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.5f, 0.0f, 0.0f), 0.0f);
}

TEST(NiPSysCollidersTest, ColliderWithoutManagerWorksInTheSystemsSpace)
{
    Scene scene;
    scene.m_object->SetTranslate(NiPoint3(0.0f, 0.0f, 5.0f));
    scene.m_root->Update(0.0f);
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    NiPointer<NiPSysPlanarCollider> plane = MakePlane(scene.m_object, 4.0f, 1.0f);
    plane->PrepareUpdate();
    float end = 0.5f;
    EXPECT_EQ(plane->Test(0.0f, end, scene.Data(), a), plane);
    EXPECT_FLOAT_EQ(end, 0.25f);
    plane->Resolve(0.5f, scene.Data(), a);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 0.0f, 4.0f), 1e-6f);
}

struct SphereCase
{
    const char* what;
    NiPoint3 position;
    NiPoint3 velocity;
    bool hits;
    float time;
    NiPoint3 point;
};

class SphereTest : public ::testing::TestWithParam<SphereCase>
{
};

// A sphere of radius 1 on an object scaled by 2, at (1, 0, 0); window [0, 1].
TEST_P(SphereTest, FindsWhereTheParticleMeetsTheSurface)
{
    const SphereCase c = GetParam();
    ColliderScene scene;
    scene.m_object->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    scene.m_object->SetScale(2.0f);
    scene.m_root->Update(0.0f);
    auto* sphere = new NiPSysSphericalCollider;
    sphere->SetColliderObj(scene.m_object);
    scene.Chain({sphere});
    const uint16_t a = scene.Add(c.position, c.velocity);
    sphere->PrepareUpdate();
    EXPECT_FLOAT_EQ(sphere->GetScaledRadius(), 2.0f);
    float end = 1.0f;
    NiPSysCollider* hit = sphere->Test(0.0f, end, scene.Data(), a);
    EXPECT_EQ(hit != nullptr, c.hits) << c.what;
    if (c.hits && hit != nullptr)
    {
        EXPECT_NEAR(end, c.time, 1e-5f) << c.what;
        EXPECT_POINT_NEAR(sphere->GetCollisionPoint(), c.point, 1e-5f) << c.what;
    }
    else
    {
        EXPECT_EQ(end, 1.0f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SphereTest,
    ::testing::Values(SphereCase{"leaving from inside", NiPoint3(1.0f, 0.0f, 0.0f),
                                 NiPoint3(4.0f, 0.0f, 0.0f), true, 0.5f, NiPoint3(3.0f, 0.0f, 0.0f)},
                      SphereCase{"entering from outside", NiPoint3(1.0f, 5.0f, 0.0f),
                                 NiPoint3(0.0f, -6.0f, 0.0f), true, 0.5f, NiPoint3(1.0f, 2.0f, 0.0f)},
                      SphereCase{"outside moving away", NiPoint3(4.0f, 0.0f, 0.0f),
                                 NiPoint3(1.0f, 0.0f, 0.0f), false, 0.0f, kNone},
                      SphereCase{"outside passing by", NiPoint3(-5.0f, 3.0f, 0.0f),
                                 NiPoint3(10.0f, 0.0f, 0.0f), false, 0.0f, kNone},
                      SphereCase{"too late in the window", NiPoint3(1.0f, 9.0f, 0.0f),
                                 NiPoint3(0.0f, -6.0f, 0.0f), false, 0.0f, kNone},
                      SphereCase{"on the surface", NiPoint3(3.0f, 0.0f, 0.0f), NiPoint3(-1.0f, 0.0f, 0.0f),
                                 false, 0.0f, kNone},
                      SphereCase{"inside at rest", NiPoint3(1.5f, 0.0f, 0.0f), kNone, false, 0.0f, kNone}));

TEST(NiPSysCollidersTest, SphereBouncesAlongItsNormal)
{
    ColliderScene scene;
    auto* sphere = new NiPSysSphericalCollider;
    sphere->SetRadius(2.0f);
    sphere->SetBounce(0.5f);
    scene.Chain({sphere});
    // Without an object the sphere sits at the system's origin with its own radius.
    const uint16_t a = scene.Add(NiPoint3(0.0f, 5.0f, 0.0f), NiPoint3(0.0f, -6.0f, 0.0f));
    scene.m_manager->Update(1.0f, scene.Data());
    EXPECT_FLOAT_EQ(scene.LastUpdate(a), 0.5f);
    EXPECT_POINT_NEAR(scene.Position(a), NiPoint3(0.0f, 2.0f, 0.0f), 1e-5f);
    EXPECT_POINT_NEAR(scene.Velocity(a), NiPoint3(0.0f, 3.0f, 0.0f), 1e-5f);
}

TEST(NiPSysCollidersTest, DieOnCollideSpawnsFirstAndTestsTheMovedParticleToo)
{
    ColliderScene scene;
    auto* spawn = new RecordingSpawn;
    scene.m_system->AddModifier(spawn);
    NiPSysPlanarCollider* plane = MakePlane(scene.m_object, 10.0f, 1.0f);
    plane->SetSpawnOnCollide(true);
    plane->SetDieOnCollide(true);
    plane->SetSpawnModifier(spawn);
    scene.Chain({plane});
    scene.Add(NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f));
    scene.Add(NiPoint3(1.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -8.0f));
    const uint16_t keeps = scene.Add(NiPoint3(1.0f, 0.0f, 3.0f), NiPoint3(0.0f, 0.0f, 1.0f), 0.0f);
    scene.Data()->GetParticleInfo()[keeps].m_usTag = 7;
    scene.m_manager->Update(0.5f, scene.Data());

    ASSERT_EQ(spawn->m_calls.size(), 2u);
    EXPECT_EQ(spawn->m_calls[0].time, 0.5f);
    EXPECT_FLOAT_EQ(spawn->m_calls[0].spawnTime, 0.25f);
    EXPECT_EQ(spawn->m_calls[0].source, 0u);
    EXPECT_EQ(spawn->m_calls[0].liveCount, 3u);
    EXPECT_FLOAT_EQ(spawn->m_calls[1].spawnTime, 0.125f);
    ASSERT_EQ(scene.Data()->GetActiveVertexCount(), 1u);
    EXPECT_EQ(scene.Data()->GetParticleInfo()[0].m_usTag, 7u);
    EXPECT_EQ(scene.LastUpdate(0), 0.0f);
}

TEST(NiPSysCollidersTest, ShapesFollowTheirObjectAndAreReusedWhenNothingMoved)
{
    ColliderScene scene;
    NiPSysPlanarCollider* plane = MakePlane(scene.m_object, 4.0f, 1.0f);
    scene.Chain({plane});
    scene.Add(NiPoint3(0.0f, 0.0f, 9.0f), kNone);
    plane->PrepareUpdate();
    EXPECT_POINT_NEAR(plane->GetPlaneNormal(), NiPoint3(0.0f, 0.0f, 1.0f), 1e-6f);
    EXPECT_EQ(plane->GetPlaneConstant(), 0.0f);

    scene.m_object->SetTranslate(NiPoint3(0.0f, 0.0f, 2.0f));
    scene.m_root->Update(0.0f);
    plane->SetWidth(100.0f);
    plane->PrepareUpdate();
    EXPECT_FLOAT_EQ(plane->GetPlaneConstant(), 2.0f);

    // Nothing moved: the rectangle is not recomputed, so the new height waits.
    plane->SetHeight(0.0f);
    plane->PrepareUpdate();
    float end = 1.0f;
    scene.Position(0) = NiPoint3(0.0f, 1.0f, 3.0f);
    scene.Velocity(0) = NiPoint3(0.0f, 0.0f, -2.0f);
    EXPECT_EQ(plane->Test(0.0f, end, scene.Data(), 0), plane);

    scene.m_object->SetScale(3.0f);
    scene.m_root->Update(0.0f);
    plane->PrepareUpdate();
    end = 1.0f;
    EXPECT_EQ(plane->Test(0.0f, end, scene.Data(), 0), nullptr);
}

TEST(NiPSysCollidersTest, RemoveColliderUnlinksItAndClearsItsManager)
{
    ColliderScene scene;
    NiPSysPlanarCollider* first = MakePlane(nullptr, 1.0f, 1.0f);
    NiPointer<NiPSysSphericalCollider> middle = new NiPSysSphericalCollider;
    NiPSysPlanarCollider* last = MakePlane(nullptr, 2.0f, 1.0f);
    scene.Chain({first, middle, last});
    scene.m_manager->RemoveCollider(middle);
    EXPECT_EQ(first->GetNext(), last);
    EXPECT_EQ(middle->GetManager(), nullptr);
    EXPECT_EQ(middle->GetNext(), nullptr);
    NiPointer<NiPSysPlanarCollider> stranger = MakePlane(nullptr, 1.0f, 1.0f);
    scene.m_manager->RemoveCollider(stranger);
    EXPECT_EQ(scene.m_manager->GetColliders(), first);
    scene.m_manager->RemoveCollider(first);
    EXPECT_EQ(scene.m_manager->GetColliders(), last);
}

TEST(NiPSysCollidersTest, ManagerWithoutCollidersOnlySetsTheStartTime)
{
    ColliderScene scene;
    scene.m_system->DoUpdate(1.5f);
    const uint16_t a = scene.Add(NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, 0.0f, -4.0f), 1.0f);
    scene.m_manager->Update(2.0f, scene.Data());
    EXPECT_EQ(scene.LastUpdate(a), 1.5f);
}
} // namespace

namespace
{
TEST(NiPSysCollidersTest, ColliderOutlivingItsManagerForgetsIt)
{
    NiPointer<NiPSysSphericalCollider> kept = new NiPSysSphericalCollider;
    {
        NiPSysColliderManagerPtr manager = new NiPSysColliderManager("colliders", kept);
        kept->SetManager(manager);
        NiPointer<NiPSysSphericalCollider> replaced = new NiPSysSphericalCollider;
        NiPSysColliderManagerPtr other = new NiPSysColliderManager("other", replaced);
        replaced->SetManager(other);
        other->SetColliders(nullptr);
        EXPECT_EQ(replaced->GetManager(), nullptr);
    }
    EXPECT_EQ(kept->GetManager(), nullptr);
    // Still usable on its own, in the system's space.
    kept->PrepareUpdate();
    EXPECT_EQ(kept->GetScaledRadius(), 1.0f);
}
} // namespace
