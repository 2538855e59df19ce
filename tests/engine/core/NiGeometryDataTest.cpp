// Geometry data: array creation and replacement, unique ids, vertex ordering, exact scene-file
// round trips, older file layouts, object-group storage and refusal of malformed records.
#include "engine/core/NiGeometryData.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <set>

namespace
{
using geomtest::EngineArray;
using geomtest::TriShapeDataRecord;

using GeometryDataTest = EngineTest;

constexpr uint32_t kCurrent = 0x14030009;

NiTriShapeDataPtr MakeSquareData()
{
    return new NiTriShapeData(4, EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0, 0, 2,
                              EngineArray(geomtest::SquareTriangles()));
}

// A data object with every kind of array: three normal blocks, colours and two texture sets.
NiTriShapeDataPtr MakeFullData()
{
    std::vector<NiPoint3> normals;
    for (int i = 0; i < 12; ++i)
    {
        normals.emplace_back(static_cast<float>(i), 0.5f, -1.0f);
    }
    std::vector<NiColorA> colors = {NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 0, 1, 1),
                                    NiColorA(0.5f, 0.5f, 0.5f, 0.25f)};
    std::vector<NiPoint2> textures;
    for (int i = 0; i < 8; ++i)
    {
        textures.emplace_back(static_cast<float>(i) * 0.125f, 1.0f - static_cast<float>(i) * 0.125f);
    }
    NiTriShapeDataPtr data = new NiTriShapeData(
        4, EngineArray(geomtest::SquarePositions()), EngineArray(normals), EngineArray(colors),
        EngineArray(textures), 2, 0x1000, 2, EngineArray(geomtest::SquareTriangles()));
    data->SetKeepFlags(NiGeometryData::KEEP_XYZ | NiGeometryData::KEEP_INDICES);
    data->SetCompressFlags(3);
    data->SetConsistency(NiGeometryData::STATIC);
    data->AddSharedNormal(1, 3);
    return data;
}

TEST_F(GeometryDataTest, ConstructionAdoptsArraysAndBoundsThePositions)
{
    NiTriShapeDataPtr data = MakeSquareData();
    EXPECT_EQ(data->GetVertexCount(), 4);
    EXPECT_EQ(data->GetActiveVertexCount(), 4);
    EXPECT_EQ(data->GetTriangleCount(), 2);
    EXPECT_EQ(data->GetTriListLength(), 6u);
    EXPECT_EQ(data->GetBound().GetCenter(), NiPoint3(0.5f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(data->GetBound().GetRadius(), 0.70710677f);
}

TEST_F(GeometryDataTest, UniqueIdsIncreaseByOneAndWrapAtSixteenBits)
{
    NiTriShapeDataPtr first = new NiTriShapeData;
    NiTriShapeDataPtr second = new NiTriShapeData;
    EXPECT_EQ(static_cast<uint16_t>(second->GetID() - first->GetID()), 1);
    uint16_t last = second->GetID();
    for (uint32_t i = 0; i < 65535; ++i)
    {
        NiTriShapeDataPtr data = new NiTriShapeData;
        last = data->GetID();
    }
    // 65536 ids after the first one the counter has come round to it again.
    EXPECT_EQ(last, first->GetID());
}

TEST_F(GeometryDataTest, TextureSetsBeyondTheCountAreNull)
{
    NiTriShapeDataPtr data = MakeFullData();
    EXPECT_EQ(data->GetTextureSets(), 2);
    EXPECT_EQ(data->GetTextureSet(0), data->GetTextures());
    EXPECT_EQ(data->GetTextureSet(1), data->GetTextures() + 4);
    EXPECT_EQ(data->GetTextureSet(2), nullptr);
    EXPECT_EQ(MakeSquareData()->GetTextureSet(0), nullptr);
}

TEST_F(GeometryDataTest, CreateFunctionsAllocateAndInitialiseTheirArrays)
{
    NiTriShapeDataPtr data = MakeSquareData();
    data->CreateColors(true);
    EXPECT_EQ(data->GetColors()[3], NiColorA(0, 0, 0, 1));
    data->SetNormalBinormalTangentMethod(0x1000);
    data->CreateNormals(true);
    EXPECT_EQ(data->GetNormalVectorCount(), 12u);
    EXPECT_EQ(data->GetNormals()[11], NiPoint3(0, 0, 0));
    data->CreateTextures(true, 3);
    EXPECT_EQ(data->GetTextureSets(), 3);
    EXPECT_EQ(data->GetTextureSet(2)[3], NiPoint2(0, 0));
    const std::vector<NiPoint2> extra = {NiPoint2(1, 2), NiPoint2(3, 4), NiPoint2(5, 6), NiPoint2(7, 8)};
    data->AppendTextureSet(extra.data());
    EXPECT_EQ(data->GetTextureSets(), 4);
    EXPECT_EQ(data->GetTextureSet(3)[2], NiPoint2(5, 6));
    EXPECT_EQ(data->GetTextureSet(0)[0], NiPoint2(0, 0));
}

TEST_F(GeometryDataTest, ChangingTheMethodKeepsNormalsAndZeroesTheNewBlocks)
{
    NiTriShapeDataPtr data = MakeSquareData();
    data->CreateNormals(false);
    for (int i = 0; i < 4; ++i)
    {
        data->GetNormals()[i] = NiPoint3(0, 0, static_cast<float>(i));
    }
    data->SetNormalBinormalTangentMethod(0x2000);
    EXPECT_EQ(data->GetNormalBinormalTangentMethod(), 0x2000);
    EXPECT_EQ(data->GetNormals()[3], NiPoint3(0, 0, 3));
    EXPECT_EQ(data->GetNormals()[4], NiPoint3(0, 0, 0));
    EXPECT_EQ(data->GetNormals()[11], NiPoint3(0, 0, 0));
    EXPECT_TRUE(data->ContainsVertexData(NiGeometryData::SEMANTIC_TANGENT));
}

TEST_F(GeometryDataTest, ReplaceKeepsTheMiddleDataFlagsAndRecomputesTheBound)
{
    NiTriShapeDataPtr data = MakeFullData();
    NiPoint3* positions = data->GetVertices();
    std::vector<NiPoint3> moved = {NiPoint3(0, 0, 0), NiPoint3(4, 0, 0)};
    data->Replace(2, EngineArray(moved), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_NE(data->GetVertices(), positions);
    EXPECT_EQ(data->GetVertexCount(), 2);
    EXPECT_EQ(data->GetNormals(), nullptr);
    EXPECT_EQ(data->GetTextureSets(), 0);
    EXPECT_EQ(data->GetBound().GetCenter(), NiPoint3(2, 0, 0));
    EXPECT_FLOAT_EQ(data->GetBound().GetRadius(), 2.0f);
}

TEST_F(GeometryDataTest, ContainsVertexDataAnswersBySemantic)
{
    NiTriShapeDataPtr data = MakeFullData();
    struct Case
    {
        uint32_t semantic;
        bool expected;
    };
    const Case cases[] = {{0, true},  {3, true},  {4, true},  {5, true},  {6, true},
                          {7, false}, {13, true}, {14, true}, {1, false}, {15, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(data->ContainsVertexData(c.semantic), c.expected) << c.semantic;
    }
    EXPECT_FALSE(MakeSquareData()->ContainsVertexData(NiGeometryData::SEMANTIC_NORMAL));
}

TEST_F(GeometryDataTest, BuildVertexOrderSortsByTheChosenComponents)
{
    const std::vector<NiPoint3> positions = {NiPoint3(2, 0, 0), NiPoint3(1, 5, 0), NiPoint3(2, 0, 0),
                                             NiPoint3(1, 4, 0), NiPoint3(0, 9, 9)};
    const std::vector<NiColorA> colors = {NiColorA(0, 0, 0, 1), NiColorA(0, 0, 0, 0), NiColorA(0, 0, 0, 0),
                                          NiColorA(0, 0, 0, 0), NiColorA(0, 0, 0, 0)};
    NiTriShapeDataPtr data = new NiTriShapeData(5, EngineArray(positions), nullptr, EngineArray(colors),
                                                nullptr, 0, 0, 0, nullptr);
    uint16_t* order = nullptr;
    uint16_t* inverse = nullptr;
    data->BuildVertexOrder(NiGeometryData::ORDER_POSITION | NiGeometryData::ORDER_COLOR, order, inverse);
    ASSERT_NE(order, nullptr);
    // Positions first, then the colour breaks the tie of vertices 0 and 2.
    const std::vector<uint16_t> expected = {4, 3, 1, 2, 0};
    EXPECT_EQ(std::vector<uint16_t>(order, order + 5), expected);
    for (uint16_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(inverse[order[i]], i);
    }
    NiFree(order);
    NiFree(inverse);
}

TEST_F(GeometryDataTest, BuildVertexOrderOfManyVerticesIsAPermutationInOrder)
{
    std::vector<NiPoint3> positions;
    for (int i = 0; i < 500; ++i)
    {
        positions.emplace_back(static_cast<float>((i * 37) % 101), static_cast<float>(i % 3), 0.0f);
    }
    NiTriShapeDataPtr data =
        new NiTriShapeData(500, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    uint16_t* order = nullptr;
    uint16_t* inverse = nullptr;
    data->BuildVertexOrder(NiGeometryData::ORDER_POSITION, order, inverse);
    std::set<uint16_t> seen(order, order + 500);
    EXPECT_EQ(seen.size(), 500u);
    for (int i = 1; i < 500; ++i)
    {
        const NiPoint3& a = positions[order[i - 1]];
        const NiPoint3& b = positions[order[i]];
        EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y <= b.y)) << i;
    }
    NiFree(order);
    NiFree(inverse);
}

// ---------------------------------------------------------------------------------------------
// Scene files

TEST_F(GeometryDataTest, FullDataRoundTripsByteForByte)
{
    NiTriShapePtr shape = new NiTriShape(MakeFullData());
    shape->SetName("Square");
    const std::vector<uint8_t> bytes = niftest::SaveScene({shape});
    ASSERT_FALSE(bytes.empty());

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiTriShape, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(shape));
    auto* data = NiDynamicCast(NiTriShapeData, loaded->GetModelData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNormalVectorCount(), 12u);
    EXPECT_EQ(data->GetNormals()[11], NiPoint3(11, 0.5f, -1));
    EXPECT_EQ(data->GetKeepFlags(), NiGeometryData::KEEP_XYZ | NiGeometryData::KEEP_INDICES);
    EXPECT_EQ(data->GetCompressFlags(), 3);
    EXPECT_EQ(data->GetConsistency(), NiGeometryData::STATIC);
    ASSERT_EQ(data->GetSharedNormalsArraySize(), 4);
    EXPECT_EQ(data->GetSharedNormals()[3].m_usCount, 1);
    EXPECT_EQ(data->GetSharedNormals()[3].m_pusIndices[0], 1);
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(GeometryDataTest, DirtyFlagsAreNeverWritten)
{
    NiTriShapeDataPtr data = MakeSquareData();
    data->SetConsistency(NiGeometryData::VOLATILE);
    data->MarkAsChanged(NiGeometryData::NORMAL_MASK | NiGeometryData::VERTEX_MASK);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = static_cast<NiGeometryData*>(stream.GetObjectAt(0));
    EXPECT_EQ(loaded->GetConsistencyWord(), NiGeometryData::VOLATILE);
    EXPECT_EQ(loaded->GetDirtyFlags(), 0);
}

TEST_F(GeometryDataTest, WritingWithoutCoordinatesClearsTheSetCount)
{
    NiTriShapeDataPtr data = MakeSquareData();
    data->CreateTextures(false, 2);
    data->Replace(4, data->GetVertices(), nullptr, nullptr, nullptr, 2, 0);
    EXPECT_EQ(data->GetTextureSets(), 2);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    EXPECT_EQ(data->GetTextureSets(), 0);
    auto* loaded = static_cast<NiGeometryData*>(stream.GetObjectAt(0));
    EXPECT_EQ(loaded->GetTextureSets(), 0);
    EXPECT_EQ(loaded->GetTextures(), nullptr);
}

TEST_F(GeometryDataTest, DataDifferingOnlyInColoursIsNotEqual)
{
    NiTriShapeDataPtr plain = MakeSquareData();
    NiTriShapeDataPtr coloured = MakeSquareData();
    EXPECT_TRUE(plain->IsEqual(coloured));
    coloured->CreateColors(true);
    EXPECT_FALSE(plain->IsEqual(coloured));
    EXPECT_FALSE(coloured->IsEqual(plain));
}

TriShapeDataRecord SquareRecord()
{
    TriShapeDataRecord record;
    record.m_vertexCount = 4;
    record.m_positions = geomtest::SquarePositions();
    record.m_boundCenter = NiPoint3(0.5f, 0.5f, 0);
    record.m_boundRadius = 0.75f;
    record.m_consistency = NiGeometryData::STATIC;
    record.m_triangles = 2;
    record.m_listLength = 6;
    record.m_hasList = true;
    record.m_list = geomtest::SquareTriangles();
    return record;
}

TEST_F(GeometryDataTest, OlderLayoutsAreRead)
{
    // 10.1.0.113: group index in the object part, no additional-data link; 10.2.0.0: the data's
    // own group index; 10.3.0.7 on: the link; 20.1.0.1 on: string and size tables.
    for (uint32_t version : {0x0A010071u, 0x0A020000u, 0x0A030007u, 0x14000004u, 0x14020007u, kCurrent})
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(SquareRecord(), version)))
            << std::hex << version << " " << stream.GetLastErrorMessage();
        auto* data = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetVertexCount(), 4);
        EXPECT_EQ(data->GetVertices()[2], NiPoint3(1, 1, 0));
        EXPECT_FLOAT_EQ(data->GetBound().GetRadius(), 0.75f);
        EXPECT_EQ(data->GetTriList()[5], 3);
        EXPECT_EQ(data->GetGroup(), nullptr);
    }
}

TEST_F(GeometryDataTest, ArraysCarvedFromAGroupStayInsideIt)
{
    TriShapeDataRecord record = SquareRecord();
    record.m_groupIndex = 1;
    record.m_colors.assign(4, NiColorA(1, 1, 1, 1));
    // Positions (48 bytes) and colours (64 bytes) fit exactly.
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(record, kCurrent, {112})));
    auto* data = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    ASSERT_NE(data, nullptr);
    NiObjectGroup* group = data->GetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_uiRefCount, 2u);
    const char* begin = static_cast<const char*>(group->m_pvBuffer);
    EXPECT_EQ(reinterpret_cast<const char*>(data->GetVertices()), begin);
    EXPECT_EQ(reinterpret_cast<const char*>(data->GetColors()), begin + 48);
    EXPECT_EQ(data->GetColors()[3], NiColorA(1, 1, 1, 1));
    // A save writes the group again, sized by the arrays, and the data under its index.
    const std::vector<uint8_t> saved = niftest::SaveScene({data});
    EXPECT_EQ(saved, geomtest::TriShapeDataFile(record, kCurrent, {112}));
}

TEST_F(GeometryDataTest, AGroupTooSmallLeavesTheRestOnTheHeap)
{
    TriShapeDataRecord record = SquareRecord();
    record.m_groupIndex = 1;
    record.m_colors.assign(4, NiColorA(0, 1, 0, 1));
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(record, kCurrent, {60})));
    auto* data = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    ASSERT_NE(data, nullptr);
    NiObjectGroup* group = data->GetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_uiRefCount, 1u);
    EXPECT_LE(group->GetUsedBytes(), group->m_uiSize);
    const char* begin = static_cast<const char*>(group->m_pvBuffer);
    const char* colors = reinterpret_cast<const char*>(data->GetColors());
    EXPECT_TRUE(colors < begin || colors >= begin + group->m_uiSize);
    EXPECT_EQ(data->GetColors()[2], NiColorA(0, 1, 0, 1));
}

TEST_F(GeometryDataTest, TheGroupOutlivesTheStreamUntilItsLastArrayGoes)
{
    TriShapeDataRecord record = SquareRecord();
    record.m_groupIndex = 1;
    NiTriShapeDataPtr data;
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, geomtest::TriShapeDataFile(record, kCurrent, {48})));
        data = NiDynamicCast(NiTriShapeData, stream.GetObjectAt(0));
    }
    ASSERT_NE(data, nullptr);
    // The stream is gone; the positions still live in the group block.
    EXPECT_EQ(data->GetVertices()[1], NiPoint3(1, 0, 0));
    data->Replace(4, nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(data->GetVertices(), nullptr);
}

struct BadRecordCase
{
    const char* name;
    void (*change)(TriShapeDataRecord& record);
    std::vector<uint32_t> groups;
};

TEST_F(GeometryDataTest, MalformedRecordsFailTheLoad)
{
    const BadRecordCase cases[] = {
        {"list shorter than the triangles",
         [](TriShapeDataRecord& r)
         {
             r.m_listLength = 3;
             r.m_list.resize(3);
         },
         {}},
        {"index beyond the vertices", [](TriShapeDataRecord& r) { r.m_list[4] = 4; }, {}},
        {"triangle count beyond the list", [](TriShapeDataRecord& r) { r.m_triangles = 3; }, {}},
        {"shared index beyond the vertices",
         [](TriShapeDataRecord& r) {
             r.m_shared = {{1}, {7}, {}, {}};
         },
         {}},
        {"shared list longer than the vertices",
         [](TriShapeDataRecord& r) {
             r.m_shared = {{1, 2, 3, 1, 2}, {}, {}, {}};
         },
         {}},
        {"group index beyond the groups", [](TriShapeDataRecord& r) { r.m_groupIndex = 2; }, {48}},
        {"more vertices than bytes", [](TriShapeDataRecord& r) { r.m_vertexCount = 60000; }, {}},
        {"texture sets without their bytes", [](TriShapeDataRecord& r) { r.m_dataFlags = 63; }, {}},
    };
    for (const BadRecordCase& c : cases)
    {
        TriShapeDataRecord record = SquareRecord();
        c.change(record);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, geomtest::TriShapeDataFile(record, kCurrent, c.groups))) << c.name;
        EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE) << c.name;
        EXPECT_EQ(stream.GetObjectCount(), 0u) << c.name;
    }
}

TEST_F(GeometryDataTest, TruncatedRecordsFailAtEveryLength)
{
    const std::vector<uint8_t> whole = geomtest::TriShapeDataFile(SquareRecord(), 0x14010001);
    for (size_t size = 60; size < whole.size(); ++size)
    {
        NiStream stream;
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(LoadBytes(stream, cut)) << size;
    }
}

TEST_F(GeometryDataTest, AdditionalDataLinkRoundTrips)
{
    NiTriShapeDataPtr data = MakeSquareData();
    NiAdditionalGeometryDataPtr extra = new NiAdditionalGeometryData;
    extra->SetVertexCount(4);
    data->SetAdditionalGeometryData(extra);
    const std::vector<uint8_t> bytes = niftest::SaveScene({data});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = static_cast<NiGeometryData*>(stream.GetObjectAt(0));
    ASSERT_NE(loaded->GetAdditionalGeometryData(), nullptr);
    EXPECT_EQ(loaded->GetAdditionalGeometryData()->GetVertexCount(), 4);
    EXPECT_TRUE(loaded->IsEqual(data));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}
} // namespace
