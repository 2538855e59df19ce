// Screen elements: growth of the polygon, vertex and index arrays, handles that survive removals,
// per-polygon access and its refusals, texture sets kept apart across changes, streaming with
// the table checks of file data, cloning, and the overlay the renderer lays out for a texture.
#include "engine/core/NiScreenElements.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using ScreenElementsTest = EngineTest;

void ExpectRectangle(const NiScreenElementsData& data, int32_t handle, float left, float top, float width,
                     float height)
{
    float l = -1.0f;
    float t = -1.0f;
    float w = -1.0f;
    float h = -1.0f;
    ASSERT_TRUE(data.GetRectangle(handle, l, t, w, h)) << handle;
    EXPECT_FLOAT_EQ(l, left) << handle;
    EXPECT_FLOAT_EQ(t, top) << handle;
    EXPECT_FLOAT_EQ(w, width) << handle;
    EXPECT_FLOAT_EQ(h, height) << handle;
}

// Every triangle of a polygon uses only that polygon's vertices, in the two-triangle fan.
void ExpectFan(const NiScreenElementsData& data, int32_t handle)
{
    const NiScreenElementsData::NiPolygon* polygon = data.GetPolygon(handle);
    ASSERT_NE(polygon, nullptr) << handle;
    const uint16_t* indices = data.GetIndices(handle);
    ASSERT_NE(indices, nullptr) << handle;
    const uint16_t v = polygon->m_usVOffset;
    const std::vector<uint16_t> expected = {v, uint16_t(v + 1), uint16_t(v + 2),
                                            v, uint16_t(v + 2), uint16_t(v + 3)};
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), expected) << handle;
}

TEST_F(ScreenElementsTest, ANewDataObjectHoldsExactlyOneQuad)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(true, 1, 0, 0);
    EXPECT_EQ(data->GetMaxPolygons(), 1);
    EXPECT_EQ(data->GetMaxVertices(), 4);
    EXPECT_EQ(data->GetMaxIndices(), 6);
    EXPECT_EQ(data->GetVertexGrowBy(), 1);
    EXPECT_EQ(data->GetIndexGrowBy(), 3);
    EXPECT_EQ(data->GetVertexCount(), 0);
    EXPECT_EQ(data->GetTriangleCount(), 0);
    EXPECT_EQ(data->GetNormals(), nullptr);
    ASSERT_NE(data->GetColors(), nullptr);
    EXPECT_EQ(data->GetColors()[3], NiColorA(0, 0, 0, 0));
    EXPECT_EQ(data->GetTextureSets(), 1);

    EXPECT_EQ(data->Insert(), 0);
    EXPECT_EQ(data->GetMaxPolygons(), 1);
    EXPECT_EQ(data->GetMaxVertices(), 4);
    EXPECT_EQ(data->GetMaxIndices(), 6);
    EXPECT_EQ(data->GetVertexCount(), 4);
    EXPECT_EQ(data->GetTriangleCount(), 2);
    EXPECT_EQ(data->GetTriListLength(), 6u);
    EXPECT_EQ(data->GetDirtyFlags() & NiGeometryData::VERTEX_MASK, NiGeometryData::VERTEX_MASK);
    ExpectFan(*data, 0);
}

TEST_F(ScreenElementsTest, TheSecondInsertGrowsByTheGrowthRule)
{
    // New maximum = old + step x (floor((needed - old) / step + 0.5) + 1).
    const struct
    {
        int32_t vertexGrowBy;
        int32_t triangleGrowBy;
        uint16_t maxVertices;
        uint16_t maxIndices;
    } cases[] = {{1, 1, 9, 15}, {4, 2, 12, 18}, {3, 1, 10, 15}, {16, 8, 20, 30}, {-5, 0, 9, 15}};
    for (const auto& c : cases)
    {
        NiScreenElementsDataPtr data = new NiScreenElementsData(false, 0, c.vertexGrowBy, c.triangleGrowBy);
        ASSERT_EQ(data->Insert(), 0);
        ASSERT_EQ(data->Insert(), 1);
        EXPECT_EQ(data->GetMaxPolygons(), 2) << c.vertexGrowBy;
        EXPECT_EQ(data->GetMaxVertices(), c.maxVertices) << c.vertexGrowBy;
        EXPECT_EQ(data->GetMaxIndices(), c.maxIndices) << c.triangleGrowBy;
        EXPECT_EQ(data->GetVertexCount(), 8);
        ExpectFan(*data, 0);
        ExpectFan(*data, 1);
    }
}

TEST_F(ScreenElementsTest, RemovingAMiddlePolygonKeepsTheOthersIntact)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(true, 1, 4, 2);
    int32_t handles[4];
    for (int i = 0; i < 4; ++i)
    {
        handles[i] = data->Insert();
        ASSERT_EQ(handles[i], i);
        ASSERT_TRUE(data->SetRectangle(handles[i], 10.0f * i, 1.0f, 5.0f, 2.0f));
        ASSERT_TRUE(data->SetColors(handles[i], NiColorA(0.1f * i, 0, 0, 1)));
        ASSERT_TRUE(data->SetTextures(handles[i], 0.0f, 0.0f, float(i), 1.0f));
    }
    data->ClearDirtyFlags();

    ASSERT_TRUE(data->Remove(1));
    EXPECT_FALSE(data->IsValid(1));
    EXPECT_EQ(data->GetNumPolygons(), 3);
    EXPECT_EQ(data->GetVertexCount(), 12);
    EXPECT_EQ(data->GetTriangleCount(), 6);
    EXPECT_EQ(data->GetTriListLength(), 18u);
    EXPECT_EQ(data->GetDirtyFlags(), NiGeometryData::DIRTY_MASK);
    EXPECT_TRUE(data->GetBoundNeedsUpdate());
    for (int i : {0, 2, 3})
    {
        EXPECT_TRUE(data->IsValid(i));
        ExpectRectangle(*data, i, 10.0f * i, 1.0f, 5.0f, 2.0f);
        NiColorA color;
        ASSERT_TRUE(data->GetColor(i, 3, color));
        EXPECT_EQ(color, NiColorA(0.1f * i, 0, 0, 1));
        NiPoint2 corner;
        ASSERT_TRUE(data->GetTexture(i, 2, 0, corner));
        EXPECT_EQ(corner, NiPoint2(float(i), 1.0f));
        ExpectFan(*data, i);
    }
    // The triangles of the last polygon still name its own vertices.
    const uint16_t* indices = data->GetIndices(3);
    EXPECT_EQ(data->GetVertices()[indices[2]], NiPoint3(35.0f, 3.0f, 0.0f));

    // The freed handle is the lowest free one, and the new quad goes to the end.
    EXPECT_EQ(data->Insert(), 1);
    EXPECT_EQ(data->GetPolygon(1)->m_usVOffset, 12);
    ExpectFan(*data, 1);
    ExpectRectangle(*data, 3, 30.0f, 1.0f, 5.0f, 2.0f);
}

TEST_F(ScreenElementsTest, RemovingTheLastAndTheOnlyPolygon)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(false, 0, 1, 1);
    ASSERT_EQ(data->Insert(), 0);
    ASSERT_EQ(data->Insert(), 1);
    ASSERT_TRUE(data->SetRectangle(0, 1, 2, 3, 4));
    ASSERT_TRUE(data->Remove(1));
    EXPECT_EQ(data->GetVertexCount(), 4);
    EXPECT_EQ(data->GetTriangleCount(), 2);
    ExpectRectangle(*data, 0, 1, 2, 3, 4);
    ASSERT_TRUE(data->Remove(0));
    EXPECT_EQ(data->GetNumPolygons(), 0);
    EXPECT_EQ(data->GetVertexCount(), 0);
    EXPECT_EQ(data->GetTriangleCount(), 0);
    EXPECT_EQ(data->GetTriListLength(), 0u);
    // Capacities never shrink.
    EXPECT_EQ(data->GetMaxPolygons(), 2);
    EXPECT_EQ(data->GetMaxVertices(), 9);
}

TEST_F(ScreenElementsTest, InvalidHandlesAreRefusedEverywhere)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(true, 1, 1, 1);
    ASSERT_EQ(data->Insert(), 0);
    ASSERT_TRUE(data->Remove(0));
    for (int32_t handle : {0, -1, 1, 1000})
    {
        EXPECT_FALSE(data->IsValid(handle));
        EXPECT_FALSE(data->Remove(handle));
        EXPECT_FALSE(data->SetRectangle(handle, 0, 0, 1, 1));
        EXPECT_FALSE(data->SetColors(handle, NiColorA(1, 1, 1, 1)));
        EXPECT_FALSE(data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_FALSE(data->SetVertex(handle, 0, NiPoint2(1, 1)));
        EXPECT_EQ(data->GetNumVertices(handle), 0);
        EXPECT_EQ(data->GetPolygon(handle), nullptr);
        EXPECT_EQ(data->GetIndices(handle), nullptr);
        EXPECT_EQ(data->GetVertexArray(handle), nullptr);
    }
}

TEST_F(ScreenElementsTest, AccessOutsideThePolygonOrToAMissingArrayIsRefused)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(false, 1, 1, 1);
    const int32_t h = data->Insert();
    data->ClearDirtyFlags();
    // No colours and no normals in this data.
    EXPECT_FALSE(data->SetColors(h, NiColorA(1, 1, 1, 1)));
    EXPECT_FALSE(data->SetColor(h, 0, NiColorA(1, 1, 1, 1)));
    EXPECT_FALSE(data->SetNormals(h, NiPoint3(0, 0, 1)));
    EXPECT_EQ(data->GetColorArray(h), nullptr);
    // A vertex beyond the polygon and a texture set beyond the count.
    EXPECT_FALSE(data->SetVertex(h, 4, NiPoint2(1, 1)));
    EXPECT_FALSE(data->SetTexture(h, 0, 1, NiPoint2(1, 1)));
    EXPECT_EQ(data->GetDirtyFlags(), 0);

    EXPECT_TRUE(data->SetVertex(h, 3, NiPoint2(7, 8)));
    EXPECT_EQ(data->GetVertexArray(h)[3], NiPoint3(7, 8, 0));
    EXPECT_TRUE(data->SetTexture(h, 3, 0, NiPoint2(0.5f, 0.25f)));
    EXPECT_EQ(data->GetDirtyFlags(), NiGeometryData::VERTEX_MASK | NiGeometryData::TEXTURE_MASK);
}

TEST_F(ScreenElementsTest, RectanglesAndTextureRectanglesFollowTheCornerOrder)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(true, 2, 1, 1);
    const int32_t h = data->Insert();
    ASSERT_TRUE(data->SetRectangle(h, 10, 20, 30, 40));
    const NiPoint3* corners = data->GetVertexArray(h);
    EXPECT_EQ(corners[0], NiPoint3(10, 20, 0));
    EXPECT_EQ(corners[1], NiPoint3(10, 60, 0));
    EXPECT_EQ(corners[2], NiPoint3(40, 60, 0));
    EXPECT_EQ(corners[3], NiPoint3(40, 20, 0));
    ASSERT_TRUE(data->SetTextures(h, 0.1f, 0.2f, 0.3f, 0.4f));
    NiPoint2 t[4];
    ASSERT_TRUE(data->GetTextures(h, 0, t[0], t[1], t[2], t[3]));
    EXPECT_EQ(t[0], NiPoint2(0.1f, 0.2f));
    EXPECT_EQ(t[1], NiPoint2(0.1f, 0.4f));
    EXPECT_EQ(t[2], NiPoint2(0.3f, 0.4f));
    EXPECT_EQ(t[3], NiPoint2(0.3f, 0.2f));

    data->UpdateBound();
    EXPECT_FALSE(data->GetBoundNeedsUpdate());
    EXPECT_EQ(data->GetBound().GetCenter(), NiPoint3(25, 40, 0));
}

TEST_F(ScreenElementsTest, ResizeScalesPositionsOnlyForPositiveFactors)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(false, 0, 1, 1);
    const int32_t h = data->Insert();
    ASSERT_TRUE(data->SetRectangle(h, 1, 2, 3, 4));
    data->UpdateBound();
    data->ClearDirtyFlags();
    for (const auto& factors : {std::pair{0.0f, 1.0f}, std::pair{1.0f, -2.0f}, std::pair{-1.0f, -1.0f}})
    {
        EXPECT_FALSE(data->Resize(factors.first, factors.second));
    }
    ExpectRectangle(*data, h, 1, 2, 3, 4);
    EXPECT_EQ(data->GetDirtyFlags(), 0);
    EXPECT_FALSE(data->GetBoundNeedsUpdate());
    EXPECT_TRUE(data->Resize(2.0f, 0.5f));
    ExpectRectangle(*data, h, 2, 1, 6, 2);
    EXPECT_EQ(data->GetDirtyFlags(), NiGeometryData::VERTEX_MASK);
    EXPECT_TRUE(data->GetBoundNeedsUpdate());
}

TEST_F(ScreenElementsTest, TextureSetsStayApartAsPolygonsComeAndGo)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(false, 2, 1, 1);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(data->Insert(), i);
        for (uint16_t set = 0; set < 2; ++set)
        {
            const float base = 100.0f * set + 10.0f * i;
            ASSERT_TRUE(data->SetTextures(i, set, NiPoint2(base, 0), NiPoint2(base, 1), NiPoint2(base, 2),
                                          NiPoint2(base, 3)));
        }
    }
    const auto expectSets = [&](std::vector<int> live)
    {
        for (int i : live)
        {
            for (uint16_t set = 0; set < 2; ++set)
            {
                const NiPoint2* coordinates = data->GetTextureArray(i, set);
                ASSERT_NE(coordinates, nullptr);
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_EQ(coordinates[k], NiPoint2(100.0f * set + 10.0f * i, float(k)))
                        << i << " " << set;
                }
            }
        }
        // Set 1 starts right after the vertices in use.
        EXPECT_EQ(data->GetTextureSet(1), data->GetTextures() + data->GetVertexCount());
    };
    expectSets({0, 1, 2});
    ASSERT_TRUE(data->Remove(0));
    expectSets({1, 2});
    ASSERT_TRUE(data->Remove(2));
    expectSets({1});
    EXPECT_EQ(data->Insert(), 0);
    expectSets({1});
}

TEST_F(ScreenElementsTest, InsertStopsAtTheSixteenBitIndexLimit)
{
    NiScreenElementsDataPtr data = new NiScreenElementsData(false, 0, 4000, 2000);
    data->SetPolygonGrowBy(1000);
    int32_t inserted = 0;
    while (data->Insert() != NiScreenElementsData::kInvalidHandle)
    {
        ++inserted;
        ASSERT_LE(inserted, 20000);
    }
    // 3 indices a triangle, two triangles a quad, at most 65535 indices.
    EXPECT_EQ(inserted, 65535 / 6);
    EXPECT_EQ(data->GetTriListLength(), 6u * inserted);
    EXPECT_TRUE(data->Remove(inserted - 1));
    EXPECT_EQ(data->Insert(), inserted - 1);
}

TEST_F(ScreenElementsTest, ClonesShareTheData)
{
    NiScreenElementsPtr elements = new NiScreenElements(new NiScreenElementsData(false, 1, 1, 1));
    elements->Insert();
    NiObjectPtr clone = elements->Clone();
    auto* copy = NiDynamicCast(NiScreenElements, static_cast<NiObject*>(clone));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<NiScreenElements*>(elements));
    EXPECT_EQ(copy->GetScreenElementsData(), elements->GetScreenElementsData());
}

TEST_F(ScreenElementsTest, AShapeOverOtherDataAnswersAsForInvalidHandles)
{
    NiScreenElementsPtr elements = new NiScreenElements;
    elements->SetModelData(new NiTriShapeData);
    EXPECT_EQ(elements->GetScreenElementsData(), nullptr);
    EXPECT_EQ(elements->Insert(), NiScreenElementsData::kInvalidHandle);
    EXPECT_FALSE(elements->SetRectangle(0, 0, 0, 1, 1));
}

// ---------------------------------------------------------------------------------------------
// Streaming

NiScreenElementsPtr MakeOverlay()
{
    NiScreenElementsPtr elements = new NiScreenElements(new NiScreenElementsData(true, 1, 2, 1));
    for (int i = 0; i < 3; ++i)
    {
        const int32_t h = elements->Insert();
        elements->SetRectangle(h, 0.1f * i, 0.2f, 0.05f, 0.1f);
        elements->SetColors(h, NiColorA(1, 0.5f, 0.25f, 1));
        elements->SetTextures(h, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    // A hole in the handles: 0 is free, 1 and 2 are live.
    elements->Remove(0);
    elements->UpdateBound();
    return elements;
}

TEST_F(ScreenElementsTest, ScreenElementsRoundTripThroughAFile)
{
    NiScreenElementsPtr elements = MakeOverlay();
    const std::vector<uint8_t> bytes = niftest::SaveScene({elements});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiScreenElements, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    NiScreenElementsData* data = loaded->GetScreenElementsData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsEqual(elements->GetScreenElementsData()));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
    EXPECT_FALSE(data->IsValid(0));
    ExpectRectangle(*data, 2, 0.2f, 0.2f, 0.05f, 0.1f);

    // The loaded arrays hold the room the maxima promise: inserting writes inside them.
    EXPECT_EQ(data->Insert(), 0);
    EXPECT_EQ(data->Insert(), 3);
    EXPECT_TRUE(data->SetRectangle(3, 9, 9, 1, 1));
    EXPECT_TRUE(data->SetColors(3, NiColorA(0, 1, 0, 1)));
    ExpectRectangle(*data, 1, 0.1f, 0.2f, 0.05f, 0.1f);
    ExpectFan(*data, 3);
}

// A file of one NiScreenElementsData: a three-vertex, one-triangle polygon over the base record,
// then the screen-element fields as given.
struct ScreenFields
{
    uint16_t maxPolygons = 1;
    std::vector<uint16_t> records = {3, 0, 1, 0};
    std::vector<uint16_t> indexer = {0};
    uint16_t polygonGrowBy = 1;
    uint16_t polygons = 1;
    uint16_t maxVertices = 3;
    uint16_t vertexGrowBy = 1;
    uint16_t maxIndices = 3;
    uint16_t indexGrowBy = 3;
};

std::vector<uint8_t> TriangleFile(const ScreenFields& f, uint32_t version = 0x14030009,
                                  std::vector<uint16_t> list = {0, 1, 2})
{
    geomtest::TriShapeDataRecord record;
    record.m_vertexCount = 3;
    record.m_positions = {NiPoint3(0, 0, 0), NiPoint3(0, 1, 0), NiPoint3(1, 1, 0)};
    record.m_colors = {NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 0, 1, 1)};
    record.m_boundRadius = 1.0f;
    record.m_triangles = 1;
    record.m_listLength = 3;
    record.m_hasList = true;
    record.m_list = list;
    niftest::NifBytes body;
    record.Write(body, version);
    body.U16(f.maxPolygons);
    for (uint16_t v : f.records)
    {
        body.U16(v);
    }
    for (uint16_t v : f.indexer)
    {
        body.U16(v);
    }
    body.U16(f.polygonGrowBy).U16(f.polygons).U16(f.maxVertices).U16(f.vertexGrowBy).U16(f.maxIndices);
    body.U16(f.indexGrowBy);

    niftest::NifBytes b;
    b.Header(version, 1).U16(1).Text("NiScreenElementsData").U16(0);
    if (version >= 0x14020005)
    {
        b.U32(static_cast<uint32_t>(body.Size()));
    }
    if (version >= 0x14010001)
    {
        b.U32(0).U32(0);
    }
    b.U32(0).Bytes(body.Get()).U32(1).U32(0);
    return b.Get();
}

TEST_F(ScreenElementsTest, FileDataWithSmallMaximaAndAThreeVertexPolygon)
{
    for (uint32_t version : {0x14030009u, 0x0A010000u})
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, TriangleFile(ScreenFields(), version))) << stream.GetLastErrorMessage();
        auto* data = NiDynamicCast(NiScreenElementsData, stream.GetObjectAt(0));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetNumVertices(0), 3);
        EXPECT_EQ(data->GetNumTriangles(0), 1);
        // Corner forms need four vertices.
        EXPECT_FALSE(data->SetRectangle(0, 0, 0, 1, 1));
        EXPECT_FALSE(data->SetColors(0, NiColorA(), NiColorA(), NiColorA(), NiColorA()));
        EXPECT_FALSE(data->SetVertex(0, 3, NiPoint2(1, 1)));
        EXPECT_TRUE(data->SetVertex(0, 2, NiPoint2(5, 5)));
        EXPECT_TRUE(data->SetColors(0, NiColorA(1, 1, 1, 1)));

        // Growing past maxima of exactly the stored sizes.
        EXPECT_EQ(data->Insert(), 1);
        EXPECT_EQ(data->GetVertexCount(), 7);
        EXPECT_TRUE(data->SetColors(1, NiColorA(0, 0, 0, 1)));
        EXPECT_EQ(data->GetColors()[2], NiColorA(1, 1, 1, 1));
        EXPECT_EQ(data->GetVertices()[2], NiPoint3(5, 5, 0));
        ExpectFan(*data, 1);
        EXPECT_TRUE(data->Remove(0));
        EXPECT_EQ(data->GetPolygon(1)->m_usVOffset, 0);
        ExpectFan(*data, 1);
    }
}

TEST_F(ScreenElementsTest, InconsistentTablesFailTheLoad)
{
    struct Case
    {
        const char* name;
        ScreenFields fields;
    };
    std::vector<Case> cases;
    {
        ScreenFields f;
        f.polygons = 2;
        cases.push_back({"more polygons than the maximum", f});
    }
    {
        ScreenFields f;
        f.maxVertices = 2;
        cases.push_back({"maximum vertices below the vertices in use", f});
    }
    {
        ScreenFields f;
        f.maxIndices = 2;
        cases.push_back({"maximum indices below the list", f});
    }
    {
        ScreenFields f;
        f.records = {4, 0, 1, 0};
        cases.push_back({"polygon vertices beyond the vertices in use", f});
    }
    {
        ScreenFields f;
        f.records = {3, 1, 1, 0};
        cases.push_back({"polygon starting past its place", f});
    }
    {
        ScreenFields f;
        f.records = {3, 0, 2, 0};
        cases.push_back({"polygon triangles beyond the list", f});
    }
    {
        ScreenFields f;
        f.indexer = {1};
        cases.push_back({"handle bound to a missing polygon", f});
    }
    {
        ScreenFields f;
        f.indexer = {0xFFFF};
        cases.push_back({"polygon without a handle", f});
    }
    {
        ScreenFields f;
        f.maxPolygons = 2;
        f.records = {3, 0, 1, 0, 0, 0, 0, 0};
        f.indexer = {0, 0};
        cases.push_back({"two handles for one polygon", f});
    }
    {
        ScreenFields f;
        f.maxPolygons = 0x4000;
        f.records.clear();
        f.indexer.clear();
        cases.push_back({"tables longer than the file", f});
    }
    for (const Case& c : cases)
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, TriangleFile(c.fields))) << c.name;
        EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE) << c.name;
    }
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, TriangleFile(ScreenFields(), 0x14030009, {0, 1, 3})))
        << "index past vertices";
}

TEST_F(ScreenElementsTest, ZeroGrowthStepsFromAFileStillMakeRoom)
{
    ScreenFields f;
    f.polygonGrowBy = 0;
    f.vertexGrowBy = 0;
    f.indexGrowBy = 0;
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, TriangleFile(f)));
    auto* data = NiDynamicCast(NiScreenElementsData, stream.GetObjectAt(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetPolygonGrowBy(), 1);
    EXPECT_EQ(data->GetVertexGrowBy(), 1);
    EXPECT_EQ(data->GetIndexGrowBy(), 3);
    EXPECT_EQ(data->Insert(), 1);
    ExpectFan(*data, 1);
}

TEST_F(ScreenElementsTest, ViewerLinesListTheTables)
{
    NiScreenElementsPtr elements = MakeOverlay();
    NiViewerStringsArray lines;
    elements->GetViewerStrings(&lines);
    elements->GetScreenElementsData()->GetViewerStrings(&lines);
    std::vector<std::string> text;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        text.emplace_back(lines.GetAt(i));
        NiFree(lines.GetAt(i));
    }
    for (const char* line : {"--- NiScreenElementsData ---", "--- NiScreenElements ---", "m_usPQuantity = 2",
                             "m_usMaxPQuantity = 3", "m_usVGrowBy = 2", "m_usIGrowBy = 3"})
    {
        EXPECT_NE(std::find(text.begin(), text.end(), line), text.end()) << line;
    }
}

TEST_F(ScreenElementsTest, BothClassesAreRegistered)
{
    for (const char* name : {"NiScreenElements", "NiScreenElementsData"})
    {
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(name, create)) << name;
        NiObjectPtr object = create();
        EXPECT_STREQ(object->GetRTTI()->GetName(), name);
    }
}

// ---------------------------------------------------------------------------------------------
// The renderer's overlay for a texture

TEST_F(ScreenElementsTest, TheRendererLaysOutATexturedQuadInBufferFractions)
{
    TestRenderer renderer(640, 480);
    const struct
    {
        NiRenderer::Corner corner;
        float left;
        float top;
    } cases[] = {{NiRenderer::CORNER_TOP_LEFT, 10.0f / 640, 20.0f / 480},
                 {NiRenderer::CORNER_BOTTOM_RIGHT, 566.0f / 640, 428.0f / 480}};
    for (const auto& c : cases)
    {
        NiScreenElementsPtr elements =
            renderer.CreateScreenElementsForTexture(64, 32, 10, 20, c.corner, false);
        ASSERT_NE(elements, nullptr);
        NiScreenElementsData* data = elements->GetScreenElementsData();
        ASSERT_TRUE(data->IsValid(0));
        ExpectRectangle(*data, 0, c.left, c.top, 64.0f / 640, 32.0f / 480);
        NiPoint2 t[4];
        ASSERT_TRUE(data->GetTextures(0, 0, t[0], t[1], t[2], t[3]));
        EXPECT_EQ(t[0], NiPoint2(0, 0));
        EXPECT_EQ(t[2], NiPoint2(1, 1));
        NiColorA color;
        ASSERT_TRUE(data->GetColor(0, 2, color));
        EXPECT_EQ(color, NiColorA(1, 1, 1, 1));
        EXPECT_FALSE(data->GetBoundNeedsUpdate());
    }
}
} // namespace
