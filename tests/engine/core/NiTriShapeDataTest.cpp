// Triangle lists: normals from faces with shared-normal groups, the shared-normal rules, dynamic
// active counts, dropped lists and the stream fields of lists and shared normals.
#include "engine/core/NiTriShapeData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShapeDynamicData.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

namespace
{
using geomtest::EngineArray;

using TriShapeDataTest = EngineTest;

void ExpectPositionNear(const NiPoint3& actual, const NiPoint3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Two triangles folded along the x axis: one in the z = 0 plane, one in the y = 0 plane,
// sharing no vertex; vertex 2 and vertex 5 sit at the same place.
NiTriShapeDataPtr MakeFold()
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(0, 0, 0), NiPoint3(0, 0, 1), NiPoint3(1, 0, 0)};
    const std::vector<uint16_t> triangles = {0, 1, 2, 3, 4, 5};
    return new NiTriShapeData(6, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 2,
                              EngineArray(triangles));
}

TEST_F(TriShapeDataTest, NormalsComeFromTheFacesAndMarkTheData)
{
    NiTriShapeDataPtr data = MakeFold();
    data->CalculateNormals();
    ASSERT_NE(data->GetNormals(), nullptr);
    ExpectPositionNear(data->GetNormals()[0], NiPoint3(0, 0, 1));
    ExpectPositionNear(data->GetNormals()[2], NiPoint3(0, 0, 1));
    ExpectPositionNear(data->GetNormals()[4], NiPoint3(0, 1, 0));
    EXPECT_EQ(data->GetDirtyFlags() & NiGeometryData::NORMAL_MASK, NiGeometryData::NORMAL_MASK);
}

TEST_F(TriShapeDataTest, SharedVerticesGetOneNormal)
{
    NiTriShapeDataPtr data = MakeFold();
    data->AddSharedNormal(1, 5);
    data->CalculateNormals();
    const NiPoint3 expected = NiPoint3(0, 1, 1) * 0.70710677f;
    ExpectPositionNear(data->GetNormals()[1], expected);
    ExpectPositionNear(data->GetNormals()[5], expected);
    ExpectPositionNear(data->GetNormals()[0], NiPoint3(0, 0, 1));
}

TEST_F(TriShapeDataTest, AVertexNoTriangleUsesTakesTheNormalOfItsGroup)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(5, 5, 5)};
    const std::vector<uint16_t> triangles = {0, 1, 2};
    NiTriShapeDataPtr data = new NiTriShapeData(4, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 1,
                                                EngineArray(triangles));
    data->AddSharedNormal(3, 2);
    data->CalculateNormals();
    ExpectPositionNear(data->GetNormals()[3], NiPoint3(0, 0, 1));
    EXPECT_EQ(data->GetNormals()[3], data->GetNormals()[2]);
}

TEST_F(TriShapeDataTest, GroupsMergeAndRepeatsChangeNothing)
{
    NiTriShapeDataPtr data = MakeFold();
    data->AddSharedNormal(2, 2);
    EXPECT_EQ(data->GetSharedNormals(), nullptr);
    data->AddSharedNormal(0, 3);
    data->AddSharedNormal(3, 4);
    const NiTriShapeData::SharedNormalArray* shared = data->GetSharedNormals();
    ASSERT_NE(shared, nullptr);
    // Vertex 0's list holds both others of its group.
    ASSERT_EQ(shared[0].m_usCount, 2);
    EXPECT_EQ(shared[4].m_usCount, 2);
    EXPECT_EQ(shared[3].m_usCount, 2);
    const uint16_t* before = shared[0].m_pusIndices;
    data->AddSharedNormal(4, 0);
    EXPECT_EQ(data->GetSharedNormals()[0].m_pusIndices, before);
    EXPECT_EQ(data->GetSharedNormals()[1].m_usCount, 0);
}

TEST_F(TriShapeDataTest, SharedNormalsOfAnotherVertexCountAreIgnoredThenDiscarded)
{
    NiTriShapeDataPtr data = MakeFold();
    data->AddSharedNormal(1, 5);
    data->Replace(3, data->GetVertices(), nullptr, nullptr, nullptr, 0, 0);
    data->SetTriangles(1, data->GetTriList());
    EXPECT_EQ(data->GetSharedNormalsArraySize(), 6);
    data->CalculateNormals();
    ExpectPositionNear(data->GetNormals()[1], NiPoint3(0, 0, 1));
    data->AddSharedNormal(0, 1);
    EXPECT_EQ(data->GetSharedNormalsArraySize(), 3);
    EXPECT_EQ(data->GetSharedNormals()[0].m_usCount, 1);
}

TEST_F(TriShapeDataTest, LargeGroupsOutgrowThePoolChunks)
{
    std::vector<NiPoint3> positions(40, NiPoint3(0, 0, 0));
    NiTriShapeDataPtr data =
        new NiTriShapeData(40, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    for (uint16_t i = 1; i < 40; ++i)
    {
        data->AddSharedNormal(0, i);
    }
    for (uint16_t i = 0; i < 40; ++i)
    {
        ASSERT_EQ(data->GetSharedNormals()[i].m_usCount, 39) << i;
    }
    // In group order: vertex 0's list, then vertex 0 itself.
    EXPECT_EQ(data->GetSharedNormals()[39].m_pusIndices[37], 38);
    EXPECT_EQ(data->GetSharedNormals()[39].m_pusIndices[38], 0);
}

TEST_F(TriShapeDataTest, DynamicDataUsesOnlyItsActiveTriangles)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(0, 0, 0), NiPoint3(0, 0, 1), NiPoint3(1, 0, 0)};
    const std::vector<uint16_t> triangles = {0, 1, 2, 3, 4, 5};
    NiTriShapeDynamicDataPtr data = new NiTriShapeDynamicData(6, EngineArray(positions), nullptr, nullptr,
                                                              nullptr, 0, 0, 2, EngineArray(triangles));
    EXPECT_EQ(data->GetActiveVertexCount(), 0);
    EXPECT_EQ(data->GetActiveTriangleCount(), 0);
    EXPECT_EQ(data->GetBound().GetRadius(), 0.0f);
    data->SetActiveVertexCount(4);
    data->SetActiveTriangleCount(1);
    data->CalculateNormals();
    ExpectPositionNear(data->GetNormals()[1], NiPoint3(0, 0, 1));
    // The second triangle is not active and vertex 4 lies beyond the active vertices.
    EXPECT_EQ(data->GetNormals()[4], NiPoint3(0, 0, 0));
    EXPECT_EQ(data->GetNormals()[5], NiPoint3(0, 0, 0));

    uint16_t primitives = 0;
    const uint16_t* lengths = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(data->GetIndexData(primitives, lengths, indices, count), 1u);
    EXPECT_EQ(count, 3u);
    data->SetActiveTriangleCount(9);
    EXPECT_EQ(data->GetActiveTriangleCount(), 2);
}

TEST_F(TriShapeDataTest, DynamicActiveCountsRoundTrip)
{
    const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3};
    NiTriShapeDynamicDataPtr data =
        new NiTriShapeDynamicData(4, EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0,
                                  0, 2, EngineArray(triangles));
    data->SetActiveVertexCount(3);
    data->SetActiveTriangleCount(1);
    const std::vector<uint8_t> bytes = niftest::SaveScene({data});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiTriShapeDynamicData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetActiveVertexCount(), 3);
    EXPECT_EQ(loaded->GetActiveTriangleCount(), 1);
    EXPECT_TRUE(loaded->IsEqual(data));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(TriShapeDataTest, DroppedListsKeepTheCountAndGiveNoIndices)
{
    NiTriShapeDataPtr data = MakeFold();
    data->DropTriangles(2);
    EXPECT_EQ(data->GetTriList(), nullptr);
    EXPECT_EQ(data->GetTriListLength(), 6u);
    uint16_t a = 9;
    uint16_t b = 9;
    uint16_t c = 9;
    data->GetTriangleIndices(1, a, b, c);
    EXPECT_EQ(a + b + c, 0);
    data->CalculateNormals();
    EXPECT_EQ(data->GetNormals()[0], NiPoint3(0, 0, 0));
    // Written without a list, read back the same.
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    EXPECT_EQ(loaded->GetTriList(), nullptr);
    EXPECT_EQ(loaded->GetTriangleCount(), 2);
    EXPECT_TRUE(loaded->IsEqual(data));
}

TEST_F(TriShapeDataTest, ListLengthZeroWithTheListFlagReadsNoIndices)
{
    geomtest::TriShapeDataRecord record;
    record.m_vertexCount = 4;
    record.m_positions = geomtest::SquarePositions();
    record.m_triangles = 0;
    record.m_listLength = 0;
    record.m_hasList = true;
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(record, 0x14030009)));
    auto* loaded = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTriList(), nullptr);
}

TEST_F(TriShapeDataTest, SharedNormalsAreReadEntryByEntry)
{
    geomtest::TriShapeDataRecord record;
    record.m_vertexCount = 4;
    record.m_positions = geomtest::SquarePositions();
    record.m_triangles = 2;
    record.m_listLength = 6;
    record.m_hasList = true;
    record.m_list = geomtest::SquareTriangles();
    record.m_shared = {{3}, {}, {}, {0}};
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(record, 0x14030009)));
    auto* loaded = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSharedNormalsArraySize(), 4);
    EXPECT_EQ(loaded->GetSharedNormals()[1].m_usCount, 0);
    EXPECT_EQ(loaded->GetSharedNormals()[3].m_pusIndices[0], 0);
    loaded->CalculateNormals();
    EXPECT_EQ(loaded->GetNormals()[0], loaded->GetNormals()[3]);
}
} // namespace

namespace
{
TEST_F(TriShapeDataTest, ViewerLinesFollowTheClassOrder)
{
    NiTriShapeDataPtr data = MakeFold();
    NiViewerStringsArray strings(0, 8);
    data->GetViewerStrings(&strings);
    std::vector<std::string> labels;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        const std::string line = strings.GetAt(i);
        labels.push_back(line.substr(0, line.find(" = ")));
        NiFree(strings.GetAt(i));
    }
    const std::vector<std::string> expected = {"--- NiObject ---",
                                               "this",
                                               "m_uiRefCount",
                                               "--- NiGeometryData ---",
                                               "m_usVertices",
                                               "m_usActiveVertices",
                                               "m_pkVertex",
                                               "m_pkNormal",
                                               "NormalBinormalTangent",
                                               "m_kBound",
                                               "m_pkColor",
                                               "Num Texture Sets",
                                               "m_pkTexture",
                                               "m_usDirtyFlags",
                                               "m_ucKeepFlags",
                                               "m_ucCompressFlags",
                                               "m_spAdditionalGeomData",
                                               "--- NiTriBasedGeomData ---",
                                               "m_usTriangles",
                                               "m_usActiveTriangles",
                                               "--- NiTriShapeData ---",
                                               "m_uiTriListLength",
                                               "m_pusTriList"};
    EXPECT_EQ(labels, expected);
}
} // namespace
