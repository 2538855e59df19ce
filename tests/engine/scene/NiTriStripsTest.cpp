// Triangle strips: the triangle walk and its winding, normals that skip degenerate triangles,
// index data, the strip stream fields with their checks, round trips and registration.
#include "engine/core/NiTriStrips.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace
{
using geomtest::EngineArray;

class TriStripsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }
};

// A strip of five vertices along a zig-zag in the z = 0 plane (three triangles), then a strip
// that repeats an index (one degenerate triangle and one real one).
NiTriStripsDataPtr MakeStrips()
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0),
                                             NiPoint3(1, 1, 0), NiPoint3(2, 0, 0), NiPoint3(5, 5, 5),
                                             NiPoint3(5, 5, 6), NiPoint3(6, 5, 5)};
    const std::vector<uint16_t> lengths = {5, 4};
    const std::vector<uint16_t> lists = {0, 1, 2, 3, 4, 5, 5, 6, 7};
    return new NiTriStripsData(8, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 5, 2,
                               EngineArray(lengths), EngineArray(lists));
}

TEST_F(TriStripsTest, TrianglesAtOddPositionsSwapTheirFirstTwoIndices)
{
    NiTriStripsDataPtr data = MakeStrips();
    const struct
    {
        uint16_t triangle;
        uint16_t i0, i1, i2;
    } cases[] = {{0, 0, 1, 2}, {1, 2, 1, 3}, {2, 2, 3, 4}, {3, 5, 5, 6}, {4, 6, 5, 7}, {5, 0, 0, 0}};
    for (const auto& c : cases)
    {
        uint16_t i0 = 9;
        uint16_t i1 = 9;
        uint16_t i2 = 9;
        data->GetTriangleIndices(c.triangle, i0, i1, i2);
        EXPECT_EQ(i0, c.i0) << c.triangle;
        EXPECT_EQ(i1, c.i1) << c.triangle;
        EXPECT_EQ(i2, c.i2) << c.triangle;
    }
}

TEST_F(TriStripsTest, DegenerateTrianglesAddNothingToTheNormals)
{
    NiTriStripsDataPtr data = MakeStrips();
    data->CalculateNormals();
    ASSERT_NE(data->GetNormals(), nullptr);
    // The zig-zag strip keeps one winding, so all its normals point the same way.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(data->GetNormals()[i].z, -1.0f, 1e-3f) << i;
    }
    // Only (5, 7, 6) of the second strip has a face: vertex 5 is not doubled by the degenerate one.
    const NiPoint3 n5 = data->GetNormals()[5];
    EXPECT_EQ(n5, data->GetNormals()[6]);
    EXPECT_EQ(n5, data->GetNormals()[7]);
    EXPECT_NEAR(n5.SqrLength(), 1.0f, 1e-3f);
    EXPECT_EQ(data->GetDirtyFlags() & NiGeometryData::NORMAL_MASK, NiGeometryData::NORMAL_MASK);
}

TEST_F(TriStripsTest, IndexCountIsTwoPerStripPlusTheTriangles)
{
    const std::vector<uint16_t> lengths = {2, 3};
    const std::vector<uint16_t> lists = {0, 1, 0, 1, 2};
    NiTriStripsDataPtr data =
        new NiTriStripsData(3, EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0, 0, 1,
                            2, EngineArray(lengths), EngineArray(lists));
    uint16_t primitives = 0;
    const uint16_t* stripLengths = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(data->GetIndexData(primitives, stripLengths, indices, count), 5u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(primitives, 2);
    EXPECT_EQ(stripLengths[1], 3);
    EXPECT_EQ(data->GetBlockAllocationSize(), 12u * 3u + 2u * (2u + 4u + 1u));
}

TEST_F(TriStripsTest, StripsRoundTripByteForByte)
{
    NiTriStripsPtr strips = new NiTriStrips(MakeStrips());
    strips->SetName("Fence");
    const std::vector<uint8_t> bytes = niftest::SaveScene({strips});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiTriStrips, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(strips));
    NiPoint3* p0 = nullptr;
    NiPoint3* p1 = nullptr;
    NiPoint3* p2 = nullptr;
    loaded->GetTriangleVertices(1, p0, p1, p2);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(*p0, NiPoint3(1, 0, 0));
    EXPECT_EQ(*p2, NiPoint3(1, 1, 0));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(TriStripsTest, DroppedListsKeepTheLengths)
{
    NiTriStripsDataPtr data = MakeStrips();
    data->DropStripLists(2, data->GetStripLengths());
    EXPECT_EQ(data->GetStripLists(), nullptr);
    EXPECT_EQ(data->GetStripLengths()[0], 5);
    uint16_t i0 = 9;
    uint16_t i1 = 9;
    uint16_t i2 = 9;
    data->GetTriangleIndices(0, i0, i1, i2);
    EXPECT_EQ(i0 + i1 + i2, 0);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = NiDynamicCast(NiTriStripsData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStripLists(), nullptr);
    EXPECT_TRUE(loaded->IsEqual(data));
}

// The strip fields after a square's vertex data: triangle count, strip count, then the rest.
std::vector<uint8_t> StripsFile(uint16_t triangles, const std::vector<uint8_t>& stripFields,
                                uint32_t groupIndex = 0, const std::vector<uint32_t>& groups = {})
{
    geomtest::TriShapeDataRecord record;
    record.m_groupIndex = groupIndex;
    record.m_vertexCount = 4;
    record.m_positions = geomtest::SquarePositions();
    niftest::NifBytes body;
    // The vertex part of a triangle-list record, without the list fields.
    niftest::NifBytes full;
    record.Write(full, 0x14030009);
    const std::vector<uint8_t>& all = full.Get();
    body.Bytes(std::vector<uint8_t>(all.begin(), all.end() - 2 - 4 - 1 - 2));
    body.U16(triangles).Bytes(stripFields);
    niftest::NifBytes b;
    b.Header(0x14030009, 1).U16(1).Text("NiTriStripsData").U16(0).U32(static_cast<uint32_t>(body.Size()));
    b.U32(0).U32(0).U32(static_cast<uint32_t>(groups.size()));
    for (uint32_t size : groups)
    {
        b.U32(size);
    }
    b.Bytes(body.Get()).U32(1).U32(0);
    return b.Get();
}

TEST_F(TriStripsTest, AStripCountOfZeroStreamsOnlyTheCounts)
{
    NiTriStripsDataPtr data = new NiTriStripsData;
    const std::vector<uint8_t> bytes = niftest::SaveScene({data});
    niftest::NifBytes counts;
    counts.U16(0);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, StripsFile(0, counts.Get())));
    auto* loaded = NiDynamicCast(NiTriStripsData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStripCount(), 0);
    EXPECT_EQ(loaded->GetStripLengths(), nullptr);
    // An empty strip object ends with its two zero counts.
    ASSERT_GE(bytes.size(), 12u);
    const std::vector<uint8_t> end(bytes.end() - 12, bytes.end() - 8);
    EXPECT_EQ(end, std::vector<uint8_t>({0, 0, 0, 0}));
}

TEST_F(TriStripsTest, StripListsCarvedFromAGroupStayInsideIt)
{
    niftest::NifBytes fields;
    fields.U16(1).U16(4).U8(1).U16(0).U16(1).U16(3).U16(2);
    NiStream stream;
    // Positions take 48 bytes, the length 2 and the list 8: the size a save gives the group.
    ASSERT_TRUE(LoadBytes(stream, StripsFile(2, fields.Get(), 1, {58})));
    auto* loaded = NiDynamicCast(NiTriStripsData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    NiObjectGroup* group = loaded->GetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_uiRefCount, 3u);
    const char* begin = static_cast<const char*>(group->m_pvBuffer);
    const char* lists = reinterpret_cast<const char*>(loaded->GetStripLists());
    EXPECT_EQ(lists, begin + 50);
    EXPECT_EQ(group->GetUsedBytes(), 58u);
    EXPECT_EQ(loaded->GetBlockAllocationSize(), 58u);
    uint16_t i0 = 0;
    uint16_t i1 = 0;
    uint16_t i2 = 0;
    loaded->GetTriangleIndices(1, i0, i1, i2);
    EXPECT_EQ(i0, 3);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 2);
}

TEST_F(TriStripsTest, MalformedStripsFailTheLoad)
{
    struct Case
    {
        const char* name;
        uint16_t triangles;
        std::vector<uint16_t> fields;
    };
    const Case cases[] = {
        {"lengths short of the list", 2, {1, 3, 1, 0, 1, 2}},
        {"length below two", 1, {2, 1, 4, 1, 0, 1, 2, 3, 0}},
        {"index beyond the vertices", 2, {1, 4, 1, 0, 1, 2, 4}},
        {"triangle count beyond the strips", 3, {1, 4, 1, 0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        niftest::NifBytes fields;
        fields.U16(c.fields[0]);
        for (size_t i = 1; i < c.fields.size(); ++i)
        {
            // The has-lists byte follows the lengths.
            if (i == 1u + c.fields[0])
            {
                fields.U8(static_cast<uint8_t>(c.fields[i]));
            }
            else
            {
                fields.U16(c.fields[i]);
            }
        }
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, StripsFile(c.triangles, fields.Get()))) << c.name;
        EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE) << c.name;
    }
}
} // namespace
