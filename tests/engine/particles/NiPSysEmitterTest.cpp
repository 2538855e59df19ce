// Emission: the draw sequence of each volume emitter, exact directions, life-span cut-off, full
// data, and volumes placed by a turned and scaled emitter object.
#include "engine/particles/NiPSysEmitter.h"
#include "ParticleTestSupport.h"
#include "core/threads/Rand15.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const NiColorA kWhite(1.0f, 1.0f, 1.0f, 1.0f);

float U(int r)
{
    return static_cast<float>(r) * 3.0518509e-5f;
}
float S(int r)
{
    return static_cast<float>(r) * 6.1037019e-5f - 1.0f;
}

enum class Kind
{
    Box,
    Cylinder,
    Sphere
};

NiPSysVolumeEmitter* MakeEmitter(Kind kind)
{
    // speed 3 +- 1, declination 0.4 +- 0.2, planar 1.0 +- 0.5, radius 0.5 +- 0.1, life 4 +- 1
    switch (kind)
    {
    case Kind::Box:
        return new NiPSysBoxEmitter("box", nullptr, 2.0f, 3.0f, 4.0f, 3.0f, 2.0f, 0.4f, 0.2f, 1.0f, 0.5f,
                                    kWhite, 0.5f, 4.0f, 2.0f, 0.1f);
    case Kind::Cylinder:
        return new NiPSysCylinderEmitter("cylinder", nullptr, 2.0f, 3.0f, 3.0f, 2.0f, 0.4f, 0.2f, 1.0f, 0.5f,
                                         kWhite, 0.5f, 4.0f, 2.0f, 0.1f);
    case Kind::Sphere:
        return new NiPSysSphereEmitter("sphere", nullptr, 2.0f, 3.0f, 2.0f, 0.4f, 0.2f, 1.0f, 0.5f, kWhite,
                                       0.5f, 4.0f, 2.0f, 0.1f);
    }
    return nullptr;
}

NiPoint3 ExpectedLocal(Kind kind, float u1, float u2, float u3)
{
    switch (kind)
    {
    case Kind::Box:
        return NiPoint3((u3 - 0.5f) * 2.0f, (u2 - 0.5f) * 3.0f, (u1 - 0.5f) * 4.0f);
    case Kind::Cylinder:
    {
        const float rho = 2.0f * u1;
        const float phi = NI_TWO_PI * u2;
        return NiPoint3(NiCos(phi) * rho, SinF(phi) * rho, (u3 - 0.5f) * 3.0f);
    }
    case Kind::Sphere:
    {
        const float rho = 2.0f * u1;
        const float phi = NI_TWO_PI * u2;
        const float theta = NI_TWO_PI * u3;
        return NiPoint3(SinF(theta) * NiCos(phi) * rho, SinF(theta) * SinF(phi) * rho, NiCos(theta) * rho);
    }
    }
    return {};
}
} // namespace

TEST(NiPSysEmitterTest, EachVolumeDrawsInItsOrder)
{
    for (Kind kind : {Kind::Box, Kind::Cylinder, Kind::Sphere})
    {
        NiParticleSystemPtr system = new NiParticleSystem(4, true, false, false);
        NiPSysVolumeEmitter* emitter = MakeEmitter(kind);
        system->AddModifier(emitter);
        Rand15Seed(77);
        int r[8];
        for (int& value : r)
        {
            value = Rand15();
        }
        Rand15Seed(77);
        const float ages[] = {0.25f};
        emitter->EmitParticles(10.0f, 1, ages);

        NiPSysData* data = system->GetPSysData();
        ASSERT_EQ(data->GetNumAddedParticles(), 1);
        const NiParticleInfo& info = data->GetParticleInfo()[0];
        const float life = (U(r[0]) - 0.5f) * 2.0f + 4.0f;
        const float speed = (U(r[1]) - 0.5f) * 2.0f + 3.0f;
        const float declination = 0.2f * S(r[2]) + 0.4f;
        const float planar = 0.5f * S(r[3]) + 1.0f;
        const NiPoint3 local = ExpectedLocal(kind, U(r[4]), U(r[5]), U(r[6]));
        EXPECT_EQ(info.m_fLifeSpan, life);
        EXPECT_NEAR(info.m_kVelocity.x, NiCos(planar) * SinF(declination) * speed, 1e-5f);
        EXPECT_NEAR(info.m_kVelocity.y, SinF(planar) * SinF(declination) * speed, 1e-5f);
        EXPECT_NEAR(info.m_kVelocity.z, NiCos(declination) * speed, 1e-5f);
        EXPECT_NEAR(data->GetVertices()[0].x, local.x, 1e-5f);
        EXPECT_NEAR(data->GetVertices()[0].y, local.y, 1e-5f);
        EXPECT_NEAR(data->GetVertices()[0].z, local.z, 1e-5f);
        EXPECT_NEAR(data->GetRadii()[0], 0.1f * S(r[7]) + 0.5f, 1e-6f);
        EXPECT_EQ(data->GetSizes()[0], 1.0f);
        EXPECT_EQ(data->GetColors()[0], kWhite);
        EXPECT_EQ(info.m_fAge, 0.25f);
        EXPECT_EQ(info.m_fLastUpdate, 9.75f);
        EXPECT_EQ(info.m_usGeneration, 0);
    }
}

TEST(NiPSysEmitterTest, ZeroVariationsGiveTheExactDirection)
{
    struct Case
    {
        float m_declination;
        float m_planar;
        NiPoint3 m_direction;
    };
    for (const Case& c : {Case{0.0f, 0.0f, {0.0f, 0.0f, 1.0f}}, Case{NI_HALF_PI, 0.0f, {1.0f, 0.0f, 0.0f}},
                          Case{NI_HALF_PI, NI_HALF_PI, {0.0f, 1.0f, 0.0f}}})
    {
        NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
        auto* emitter = new NiPSysSphereEmitter("sphere", nullptr, 0.0f, 5.0f, 0.0f, c.m_declination, 0.0f,
                                                c.m_planar, 0.0f, kWhite, 0.75f, 2.0f, 0.0f, 0.0f);
        system->AddModifier(emitter);
        const float ages[] = {0.0f};
        emitter->EmitParticles(0.0f, 1, ages);
        const NiParticleInfo& info = system->GetPSysData()->GetParticleInfo()[0];
        EXPECT_NEAR(info.m_kVelocity.x, 5.0f * c.m_direction.x, 1e-5f);
        EXPECT_NEAR(info.m_kVelocity.y, 5.0f * c.m_direction.y, 1e-5f);
        EXPECT_NEAR(info.m_kVelocity.z, 5.0f * c.m_direction.z, 1e-5f);
        EXPECT_EQ(system->GetPSysData()->GetRadii()[0], 0.75f);
        EXPECT_EQ(info.m_fLifeSpan, 2.0f);
        EXPECT_EQ(system->GetPSysData()->GetVertices()[0], NiPoint3(0.0f, 0.0f, 0.0f));
    }
}

TEST(NiPSysEmitterTest, AgeAtTheLifeSpanEmitsOneStepAboveDoesNot)
{
    NiParticleSystemPtr system = new NiParticleSystem(4, false, false, false);
    auto* emitter = new NiPSysBoxEmitter("box", nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         kWhite, 1.0f, 2.0f, 0.0f, 0.0f);
    system->AddModifier(emitter);
    const float ages[] = {2.0f, std::nextafter(2.0f, 3.0f), 0.0f};
    emitter->EmitParticles(5.0f, 3, ages);
    NiPSysData* data = system->GetPSysData();
    ASSERT_EQ(data->GetNumAddedParticles(), 2);
    EXPECT_EQ(data->GetParticleInfo()[0].m_fAge, 2.0f);
    EXPECT_EQ(data->GetParticleInfo()[1].m_fAge, 0.0f);
    emitter->EmitParticles(5.0f, 0, ages);
    EXPECT_EQ(data->GetNumAddedParticles(), 2);
}

TEST(NiPSysEmitterTest, FullDataEndsTheBatch)
{
    NiParticleSystemPtr system = new NiParticleSystem(12, false, false, false);
    auto* emitter = new NiPSysBoxEmitter("box", nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         kWhite, 1.0f, 9.0f, 0.0f, 0.0f);
    system->AddModifier(emitter);
    psystest::FillLive(system->GetPSysData(), 2);
    const std::vector<float> ages(15, 0.0f);
    emitter->EmitParticles(0.0f, 15, ages.data());
    EXPECT_EQ(system->GetPSysData()->GetNumAddedParticles(), 10);
}

TEST(NiPSysEmitterTest, TurnedAndScaledObjectSpreadsAlongItsAxes)
{
    NiNodePtr root = new NiNode;
    NiParticleSystemPtr system = new NiParticleSystem(64, false, false, false);
    NiNodePtr object = new NiNode;
    root->AttachChild(system);
    root->AttachChild(object);
    NiMatrix3 turn;
    turn.MakeZRotation(NI_HALF_PI);
    object->SetRotate(turn);
    object->SetScale(2.0f);
    root->Update(0.0f);
    auto* emitter = new NiPSysBoxEmitter("box", object, 4.0f, 0.0f, 0.0f, 3.0f, 0.0f, NI_HALF_PI, 0.0f, 0.0f,
                                         0.0f, kWhite, 1.0f, 9.0f, 0.0f, 0.0f);
    system->AddModifier(emitter);
    Rand15Seed(5);
    // Emitted along the object's X, which the turn carries onto the system's Y axis.
    const NiPoint3 turned = turn * NiPoint3(3.0f, 0.0f, 0.0f);
    ASSERT_NEAR(std::fabs(turned.y), 3.0f, 1e-5f);
    const std::vector<float> ages(64, 0.0f);
    emitter->EmitParticles(0.0f, 64, ages.data());
    NiPSysData* data = system->GetPSysData();
    float widest = 0.0f;
    for (uint16_t i = 0; i < 64; ++i)
    {
        const NiPoint3& p = data->GetVertices()[i];
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(p.y), 4.0f + 1e-5f);
        widest = std::max(widest, std::fabs(p.y));
        const NiPoint3& v = data->GetParticleInfo()[i].m_kVelocity;
        EXPECT_NEAR(v.x, 0.0f, 1e-5f);
        EXPECT_NEAR(v.y, turned.y, 1e-5f);
    }
    // Half the width times the object's scale: the spread doubles, the speed does not.
    EXPECT_GT(widest, 3.0f);
}
