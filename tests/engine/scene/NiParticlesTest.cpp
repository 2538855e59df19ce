// Particles: the live count and particle removal, volatile data, the lights-only effect state,
// drawing, and the file forms (current, and old files whose quaternions become angles and axes),
// including live counts beyond the vertex count and arrays cut short.
#include "engine/scene/NiParticles.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class ParticlesTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

// Three particles at x = 0, 1, 2 with colours and sizes that tell them apart.
NiParticlesDataPtr ThreeParticles()
{
    NiParticlesDataPtr data = new NiParticlesData(
        3, geomtest::EngineArray(std::vector<NiPoint3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), nullptr,
        geomtest::EngineArray(std::vector<NiColorA>{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}), nullptr,
        geomtest::EngineArray(std::vector<float>{0.0f, 0.5f, 1.0f}),
        geomtest::EngineArray(std::vector<NiPoint3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    data->GetSizes()[2] = 7.0f;
    return data;
}

TEST_F(ParticlesTest, NewDataIsVolatileWithUnitRadiiAndSizes)
{
    NiParticlesDataPtr data = ThreeParticles();
    EXPECT_EQ(data->GetConsistency(), NiGeometryData::VOLATILE);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(data->GetRadii()[i], 1.0f);
    }
    EXPECT_EQ(data->GetSizes()[0], 1.0f);
    EXPECT_EQ(NiParticlesDataPtr(new NiParticlesData)->GetConsistency(), NiGeometryData::VOLATILE);
}

TEST_F(ParticlesTest, LiveCountNeverPassesTheVertexCount)
{
    NiParticlesDataPtr data = ThreeParticles();
    data->SetActiveVertexCount(9);
    EXPECT_EQ(data->GetActiveVertexCount(), 3);
    data->SetActiveVertexCount(1);
    EXPECT_EQ(data->GetActiveVertexCount(), 1);
}

TEST_F(ParticlesTest, RemovingAParticleMovesTheLastLiveOneIntoItsSlot)
{
    NiParticlesDataPtr data = ThreeParticles();
    data->RemoveParticle(0);
    EXPECT_EQ(data->GetActiveVertexCount(), 2);
    EXPECT_EQ(data->GetVertices()[0], NiPoint3(2, 0, 0));
    EXPECT_EQ(data->GetColors()[0], NiColorA(2, 0, 0, 1));
    EXPECT_EQ(data->GetSizes()[0], 7.0f);
    EXPECT_EQ(data->GetRotationAngles()[0], 1.0f);
    EXPECT_EQ(data->GetRotationAxes()[0], NiPoint3(0, 0, 1));

    // The last live particle only lowers the count; a slot past the live ones is left alone.
    data->RemoveParticle(1);
    EXPECT_EQ(data->GetActiveVertexCount(), 1);
    EXPECT_EQ(data->GetVertices()[1], NiPoint3(1, 0, 0));
    data->RemoveParticle(2);
    EXPECT_EQ(data->GetActiveVertexCount(), 1);
}

TEST_F(ParticlesTest, ParticleDataStaysVolatileWithoutControllers)
{
    NiParticlesDataPtr data = ThreeParticles();
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
    data->SetConsistency(NiGeometryData::STATIC);
    NiParticlesPtr particles = new NiParticles(data);
    particles->UpdateDataConsistency(false);
    EXPECT_EQ(data->GetConsistency(), NiGeometryData::VOLATILE);
    EXPECT_EQ(data->GetDirtyFlags(), NiGeometryData::VERTEX_MASK);
}

TEST_F(ParticlesTest, DrawsAsParticlesAndClonesShareTheData)
{
    NiParticlesPtr particles = new NiParticles(ThreeParticles());
    TestRenderer renderer;
    particles->RenderImmediate(&renderer);
    ASSERT_EQ(renderer.GetDraws().size(), 1u);
    EXPECT_EQ(renderer.GetDraws()[0].kind, "Particles");
    NiParticlesPtr clone = static_cast<NiParticles*>(particles->Clone());
    EXPECT_EQ(clone->GetModelData(), particles->GetModelData());
    EXPECT_TRUE(clone->IsEqual(particles));
}

TEST_F(ParticlesTest, RoundTripsEveryArrayAndTheLiveCount)
{
    NiParticlesDataPtr data = ThreeParticles();
    data->SetRotations(geomtest::EngineArray(
        std::vector<NiQuaternion>{{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}}));
    data->GetRadii()[1] = 3.0f;
    data->SetActiveVertexCount(2);
    NiParticlesPtr particles = new NiParticles(data);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({particles})));
    auto* loaded = NiDynamicCast(NiParticles, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(particles));
    auto* loadedData = NiDynamicCast(NiParticlesData, loaded->GetModelData());
    ASSERT_NE(loadedData, nullptr);
    EXPECT_TRUE(loadedData->IsEqual(data));
    EXPECT_EQ(loadedData->GetActiveVertexCount(), 2);
    EXPECT_EQ(loadedData->GetRadii()[1], 3.0f);
    ASSERT_NE(loadedData->GetRotations(), nullptr);
    EXPECT_EQ(loadedData->GetRotations()[1], NiQuaternion(0, 1, 0, 0));
}

TEST_F(ParticlesTest, MissingRadiiAndSizesReadBackAsOnes)
{
    NiParticlesDataPtr data = ThreeParticles();
    data->SetRadii(nullptr);
    data->SetSizes(nullptr);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = NiDynamicCast(NiParticlesData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetRadii(), nullptr);
    ASSERT_NE(loaded->GetSizes(), nullptr);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded->GetRadii()[i], 1.0f);
        EXPECT_EQ(loaded->GetSizes()[i], 1.0f);
    }
}

// The particle fields of an old (10.2.0.0) file after two vertices.
struct OldParticles
{
    uint16_t m_active = 2;
    bool m_hasRadii = false;
    uint32_t m_radiiStored = 0;
    std::vector<NiQuaternion> m_rotations;
};

std::vector<uint8_t> OldParticlesFile(const OldParticles& p)
{
    constexpr uint32_t kVersion = 0x0A020000;
    niftest::NifBytes body;
    body.U32(0).U16(2).U8(0).U8(0).U8(1);
    body.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
    body.U16(0).U8(0).F32(0.5f).F32(0).F32(0).F32(0.5f).U8(0).U16(NiGeometryData::VOLATILE);
    body.U8(p.m_hasRadii ? 1 : 0);
    for (uint32_t i = 0; i < p.m_radiiStored; ++i)
    {
        body.F32(2.0f);
    }
    if (p.m_radiiStored < 2 && p.m_hasRadii)
    {
        // A radius array cut short ends the file.
        niftest::NifBytes file;
        file.Header(kVersion, 1).U16(1).Text("NiParticlesData").U16(0).U32(0).Bytes(body.Get());
        return file.Get();
    }
    body.U16(p.m_active).U8(0).U8(p.m_rotations.empty() ? 0 : 1);
    for (const NiQuaternion& q : p.m_rotations)
    {
        body.F32(q.GetW()).F32(q.GetX()).F32(q.GetY()).F32(q.GetZ());
    }
    niftest::NifBytes file;
    file.Header(kVersion, 1).U16(1).Text("NiParticlesData").U16(0).U32(0).Bytes(body.Get());
    file.U32(1).U32(0);
    return file.Get();
}

TEST_F(ParticlesTest, OldFilesTurnQuaternionsIntoAnglesAndAxes)
{
    OldParticles old;
    const float half = std::sqrt(0.5f);
    old.m_rotations = {{half, 0, 0, half}, {1, 0, 0, 0}};
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OldParticlesFile(old)));
    auto* data = NiDynamicCast(NiParticlesData, stream.GetObjectAt(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetRotations(), nullptr);
    ASSERT_NE(data->GetRotationAngles(), nullptr);
    ASSERT_NE(data->GetRotationAxes(), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        float angle = 0.0f;
        NiPoint3 axis;
        old.m_rotations[i].ToAngleAxis(angle, axis);
        EXPECT_FLOAT_EQ(data->GetRotationAngles()[i], angle) << i;
        EXPECT_EQ(data->GetRotationAxes()[i], axis) << i;
    }
    EXPECT_NEAR(data->GetRotationAngles()[0], 1.5707964f, 1e-5f);
    EXPECT_EQ(data->GetRadii()[1], 1.0f);
}

TEST_F(ParticlesTest, LiveCountsFromFilesAreCappedAndShortArraysRefused)
{
    struct Case
    {
        const char* m_name;
        OldParticles m_fields;
        bool m_loads;
        uint16_t m_active;
    };
    const Case cases[] = {
        {"live count as stored", {1, true, 2, {}}, true, 1},
        {"live count past the vertices", {60000, false, 0, {}}, true, 2},
        {"radii cut short", {2, true, 1, {}}, false, 0},
    };
    for (const Case& c : cases)
    {
        NiStream stream;
        ASSERT_EQ(LoadBytes(stream, OldParticlesFile(c.m_fields)), c.m_loads) << c.m_name;
        if (!c.m_loads)
        {
            EXPECT_EQ(stream.GetObjectCount(), 0u) << c.m_name;
            continue;
        }
        auto* data = NiDynamicCast(NiParticlesData, stream.GetObjectAt(0));
        ASSERT_NE(data, nullptr) << c.m_name;
        EXPECT_EQ(data->GetActiveVertexCount(), c.m_active) << c.m_name;
    }
}
} // namespace
