#include "tools/assetdb/character/TangentFrames.h"

#include "engine/core/NiTriShapeData.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using geomtest::EngineArray;

struct Mesh
{
    std::vector<NiPoint3> positions;
    std::vector<NiPoint2> uv;
    std::vector<uint16_t> triangles;
    bool normalsUp = true;
};

NiPointer<NiTriShapeData> Data(const Mesh& mesh)
{
    std::vector<NiPoint3> normals(mesh.positions.size(), NiPoint3(0, 0, 1));
    return new NiTriShapeData(static_cast<uint16_t>(mesh.positions.size()), EngineArray(mesh.positions),
                              mesh.normalsUp ? EngineArray(normals) : nullptr, nullptr, EngineArray(mesh.uv),
                              1, 0, static_cast<uint16_t>(mesh.triangles.size() / 3),
                              EngineArray(mesh.triangles));
}

// Tangent of new vertex i (the third block of the normals array).
NiPoint3 TangentOf(const NiTriShapeData& data, uint32_t i)
{
    return data.GetNormals()[2u * data.GetVertexCount() + i];
}

TEST(TangentFrames, AFlatQuadWithOneMappingKeepsItsFourVertices)
{
    Mesh quad{geomtest::SquarePositions(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, geomtest::SquareTriangles()};
    NiPointer<NiTriShapeData> data = Data(quad);
    ASSERT_TRUE(tessmor::BuildTangentFrames(data, 0));
    EXPECT_EQ(data->GetVertexCount(), 4);
    EXPECT_EQ(data->GetNormalBinormalTangentMethod(), 0x4000);
    EXPECT_EQ(data->GetTextureSets(), 1);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const NiPoint3 t = TangentOf(*data, i);
        const NiPoint3 b = data->GetNormals()[4 + i];
        EXPECT_NEAR(t.x, 1.0f, 1e-5f);
        EXPECT_NEAR(t.y, 0.0f, 1e-5f);
        EXPECT_NEAR(b.y, 1.0f, 1e-5f);
        EXPECT_NEAR(data->GetNormals()[i].z, 1.0f, 1e-6f);
    }
    const std::vector<uint16_t> list(data->GetTriList(), data->GetTriList() + 6);
    // The welded vertices are numbered in corner order: 0, 1, 2, then 3 for the fourth corner.
    EXPECT_EQ(list, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

// Two triangles around vertex 0: the second maps u the other way round (mirrored art).
Mesh MirroredFan()
{
    return Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, -1}},
                {0, 1, 2, 0, 3, 4}};
}

TEST(TangentFrames, AMirroredMappingSplitsTheSharedVertex)
{
    NiPointer<NiTriShapeData> data = Data(MirroredFan());
    ASSERT_TRUE(tessmor::BuildTangentFrames(data, 0));
    EXPECT_EQ(data->GetVertexCount(), 6);
    const uint16_t* list = data->GetTriList();
    EXPECT_NE(list[0], list[3]);
    EXPECT_EQ(data->GetVertices()[list[0]], NiPoint3(0, 0, 0));
    EXPECT_EQ(data->GetVertices()[list[3]], NiPoint3(0, 0, 0));
    EXPECT_NEAR(TangentOf(*data, list[0]).x, 1.0f, 1e-5f);
    EXPECT_NEAR(TangentOf(*data, list[3]).x, -1.0f, 1e-5f);
}

// Two triangles around vertex 0; the second's mapping is the first's turned by `degrees` in the
// plane (the same handedness).
Mesh TurnedFan(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    auto turned = [&](float x, float y)
    { return NiPoint2(std::cos(a) * x + std::sin(a) * y, -std::sin(a) * x + std::cos(a) * y); };
    return Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                {{0, 0}, {1, 0}, {0, 1}, turned(-1, 0), turned(0, -1)},
                {0, 1, 2, 0, 3, 4}};
}

TEST(TangentFrames, TangentsMoreThanAQuarterTurnApartSplit)
{
    NiPointer<NiTriShapeData> split = Data(TurnedFan(135.0f));
    ASSERT_TRUE(tessmor::BuildTangentFrames(split, 0));
    EXPECT_EQ(split->GetVertexCount(), 6);
    EXPECT_NE(split->GetTriList()[0], split->GetTriList()[3]);

    // A gentle turn keeps vertex 0 in one piece, its frame smoothed between the two faces.
    NiPointer<NiTriShapeData> joined = Data(TurnedFan(20.0f));
    ASSERT_TRUE(tessmor::BuildTangentFrames(joined, 0));
    EXPECT_EQ(joined->GetVertexCount(), 5);
    ASSERT_EQ(joined->GetTriList()[0], joined->GetTriList()[3]);
    const NiPoint3 t = TangentOf(*joined, joined->GetTriList()[0]);
    EXPECT_NEAR(std::atan2(t.y, t.x) * 180.0f / 3.14159265f, 10.0f, 0.01f) << "halfway between the faces";
}

TEST(TangentFrames, CornersOfADegenerateTriangleBorrowALaterFrame)
{
    // Triangle 0 has two corners at the same place; vertex 0 is used again by a good triangle.
    Mesh mesh{
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, {0, 1, 2, 0, 1, 3}};
    NiPointer<NiTriShapeData> data = Data(mesh);
    ASSERT_TRUE(tessmor::BuildTangentFrames(data, 0));
    const uint16_t* list = data->GetTriList();
    EXPECT_EQ(list[0], list[3]) << "vertex 0 borrowed the good triangle's frame and welded";
    EXPECT_EQ(list[1], list[4]);
    // Vertex 2 is only in the degenerate triangle: it keeps its (zero) face frame.
    const NiPoint3 lone = TangentOf(*data, list[2]);
    EXPECT_EQ(lone, NiPoint3(0, 0, 0));
}

TEST(TangentFrames, TwoInputVerticesNeverWeld)
{
    // Vertices 0 and 4 coincide with equal normals and mappings, yet stay apart.
    Mesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}},
              {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}},
              {0, 1, 2, 4, 3, 2}};
    NiPointer<NiTriShapeData> data = Data(mesh);
    ASSERT_TRUE(tessmor::BuildTangentFrames(data, 0));
    EXPECT_EQ(data->GetVertexCount(), 5);
    EXPECT_NE(data->GetTriList()[0], data->GetTriList()[3]);
}

TEST(TangentFrames, ASetIndexAtTheSetCountChangesNothing)
{
    NiPointer<NiTriShapeData> data = Data(MirroredFan());
    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    EXPECT_FALSE(tessmor::BuildTangentFrames(data, 1));
    EXPECT_EQ(data->GetVertices(), positions);
    EXPECT_EQ(data->GetNormals(), normals);
    EXPECT_EQ(data->GetVertexCount(), 5);
    EXPECT_EQ(data->GetNormalBinormalTangentMethod(), 0);
    EXPECT_FALSE(tessmor::BuildTangentFrames(nullptr, 0));
}

TEST(TangentFrames, DataWithoutNormalsGetsAFrameArray)
{
    Mesh quad{
        geomtest::SquarePositions(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, geomtest::SquareTriangles(), false};
    NiPointer<NiTriShapeData> data = Data(quad);
    ASSERT_TRUE(tessmor::BuildTangentFrames(data, 0));
    ASSERT_NE(data->GetNormals(), nullptr);
    EXPECT_EQ(data->GetNormalVectorCount(), 3u * data->GetVertexCount());
}

TEST(TangentFrames, ATriangleNamingAMissingVertexIsRefused)
{
    Mesh quad{geomtest::SquarePositions(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 9}};
    NiPointer<NiTriShapeData> data = Data(quad);
    EXPECT_FALSE(tessmor::BuildTangentFrames(data, 0));
    EXPECT_EQ(data->GetTriList()[5], 9);
}

// Disjoint triangles in one plane with one linear mapping, covering `vertexCount` vertices; with
// `mirror` the first two triangles share vertex 0 under mirrored mappings.
Mesh ManyTriangles(uint32_t vertexCount, bool mirror)
{
    Mesh mesh = MirroredFan();
    if (!mirror)
    {
        mesh.uv[3] = {-1, 0};
    }
    for (uint32_t v = 5; v < vertexCount; ++v)
    {
        const float x = 10.0f * static_cast<float>(v / 3);
        const uint32_t k = v % 3;
        const NiPoint3 p(x + (k == 1 ? 1.0f : 0.0f), k == 2 ? 1.0f : 0.0f, 0.0f);
        mesh.positions.push_back(p);
        mesh.uv.emplace_back(p.x, p.y);
    }
    for (uint32_t v = 6; v + 2 < vertexCount; v += 3)
    {
        mesh.triangles.insert(mesh.triangles.end(), {static_cast<uint16_t>(v), static_cast<uint16_t>(v + 1),
                                                     static_cast<uint16_t>(v + 2)});
    }
    // Vertex 5 joins a triangle with its neighbours.
    mesh.triangles.insert(mesh.triangles.end(), {5, 6, 7});
    return mesh;
}

TEST(TangentFrames, AResultBeyondSixteenBitIndicesIsRefusedAndTheDataKept)
{
    NiPointer<NiTriShapeData> fits = Data(ManyTriangles(65535, false));
    ASSERT_TRUE(tessmor::BuildTangentFrames(fits, 0));
    EXPECT_EQ(fits->GetVertexCount(), 65535);

    NiPointer<NiTriShapeData> data = Data(ManyTriangles(65535, true));
    const std::vector<uint16_t> before(data->GetTriList(),
                                       data->GetTriList() + 3u * data->GetTriangleCount());
    const NiPoint3* positions = data->GetVertices();
    EXPECT_FALSE(tessmor::BuildTangentFrames(data, 0)) << "one split vertex makes 65536";
    EXPECT_EQ(data->GetVertices(), positions);
    EXPECT_EQ(data->GetVertexCount(), 65535);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data->GetTriList()));
}
} // namespace
