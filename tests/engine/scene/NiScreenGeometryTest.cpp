// Older-style screen drawing objects: the element pool, screen geometry data with empty element
// slots, screen polygons with their property links, the screen-space camera and its cloned
// lists; streaming at the current and an old file version, refused malformed data, comparison
// and cloning.
#include "engine/scene/NiScreenGeometry.h"
#include "engine/scene/NiScreenGeometryData.h"
#include "engine/scene/NiScreenPolygon.h"
#include "engine/scene/NiScreenSpaceCamera.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
class ScreenGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

constexpr uint32_t kCurrentVersion = 0x14030009;
constexpr uint32_t kOldScreenVersion = 0x0A010000;

bool Contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// A file whose one object is the given record, at the given version.
std::vector<uint8_t> OneObjectFile(const char* className, const std::vector<uint8_t>& record,
                                   uint32_t version)
{
    niftest::NifBytes b;
    b.Header(version, 1).U16(1).Text(className).U16(0);
    if (version >= 0x14020005)
    {
        b.U32(static_cast<uint32_t>(record.size()));
    }
    if (version >= 0x14010001)
    {
        b.U32(0).U32(0);
    }
    b.U32(0).Bytes(record).U32(1).U32(0);
    return b.Get();
}

// An empty triangle-list part (no vertices, no triangles) of the given version.
niftest::NifBytes EmptyTriShapePart(uint32_t version)
{
    geomtest::TriShapeDataRecord record;
    niftest::NifBytes bytes;
    record.Write(bytes, version);
    return bytes;
}

std::vector<std::string> ScreenViewerLines(NiObject& object)
{
    NiViewerStringsArray lines;
    object.GetViewerStrings(&lines);
    std::vector<std::string> text;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        text.emplace_back(lines.GetAt(i));
        NiFree(lines.GetAt(i));
    }
    return text;
}

bool HasViewerLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---------------------------------------------------------------------------------------------
// Element pool

TEST_F(ScreenGeometryTest, ThePoolGrowsByDoublingBlocksAndNeverStacksAnElementTwice)
{
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), 0u);
    NiScreenGeometryData::ScreenElement* first = NiScreenGeometryData::TakeElement();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), 7u);
    first->m_usNumVertices = 2;
    first->m_pkVertex = static_cast<NiPoint2*>(NiMalloc(2 * sizeof(NiPoint2)));
    NiScreenGeometryData::ReturnElement(first);
    NiScreenGeometryData::ReturnElement(first);
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), 8u);
    EXPECT_EQ(first->m_pkVertex, nullptr);
    EXPECT_EQ(first->m_usNumVertices, 0);

    std::vector<NiScreenGeometryData::ScreenElement*> taken;
    for (int i = 0; i < 9; ++i)
    {
        taken.push_back(NiScreenGeometryData::TakeElement());
        ASSERT_NE(taken.back(), nullptr);
    }
    // The ninth element came from a second block of 16.
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), 15u);
    for (NiScreenGeometryData::ScreenElement* element : taken)
    {
        NiScreenGeometryData::ReturnElement(element);
    }
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), 24u);
}

// ---------------------------------------------------------------------------------------------
// Screen geometry data

const std::vector<NiPoint2> kSquare = {NiPoint2(0, 0), NiPoint2(0, 1), NiPoint2(1, 1), NiPoint2(1, 0)};
const std::vector<NiColorA> kColors = {NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 0, 1, 1),
                                       NiColorA(1, 1, 1, 0.5f)};
// Two sets of four coordinates, set by set.
const std::vector<NiPoint2> kTwoSets = {NiPoint2(0, 0), NiPoint2(0, 1),    NiPoint2(1, 1),
                                        NiPoint2(1, 0), NiPoint2(0.5f, 0), NiPoint2(0.5f, 1),
                                        NiPoint2(1, 1), NiPoint2(1, 0.5f)};

NiScreenGeometryDataPtr MakeGappedData()
{
    NiScreenGeometryDataPtr data = new NiScreenGeometryData;
    data->SetPixelAccurate(true);
    EXPECT_TRUE(data->SetElement(0, 4, kSquare.data(), kColors.data(), 0, nullptr));
    EXPECT_TRUE(data->SetElement(2, 4, kSquare.data(), nullptr, 2, kTwoSets.data()));
    return data;
}

TEST_F(ScreenGeometryTest, AnEmptySlotIsSavedAsAZeroCountAndLoadsBackAsAGap)
{
    NiScreenGeometryDataPtr data = MakeGappedData();
    ASSERT_EQ(data->GetElementArraySize(), 3u);
    ASSERT_EQ(data->GetElementCount(), 2u);
    NiScreenGeometryPtr geometry = new NiScreenGeometry(data);
    const std::vector<uint8_t> bytes = niftest::SaveScene({geometry});

    // Pixel accurate, E = 3, element 0 (vertices and colours, no sets), element 1 as a lone 0.
    niftest::NifBytes expected;
    expected.U8(1).U32(3).U16(4).U8(1);
    for (const NiPoint2& p : kSquare)
    {
        expected.F32(p.x).F32(p.y);
    }
    expected.U8(1);
    for (const NiColorA& c : kColors)
    {
        expected.F32(c.r).F32(c.g).F32(c.b).F32(c.a);
    }
    expected.U16(0).U16(0).U16(4).U8(1);
    EXPECT_TRUE(Contains(bytes, expected.Get()));

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loadedGeometry = NiDynamicCast(NiScreenGeometry, stream.GetObjectAt(0));
    ASSERT_NE(loadedGeometry, nullptr);
    auto* loaded = NiDynamicCast(NiScreenGeometryData, loadedGeometry->GetModelData());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetElementArraySize(), 3u);
    EXPECT_EQ(loaded->GetElement(1), nullptr);
    ASSERT_NE(loaded->GetElement(2), nullptr);
    EXPECT_EQ(loaded->GetElement(2)->m_usNumTextureSets, 2);
    EXPECT_EQ(loaded->GetElement(2)->m_pkColor, nullptr);
    EXPECT_EQ(loaded->GetElement(2)->m_pkTexture[5], NiPoint2(0.5f, 1));
    EXPECT_TRUE(loaded->GetPixelAccurate());
    EXPECT_TRUE(loaded->IsEqual(data));
    EXPECT_TRUE(loadedGeometry->IsEqual(geometry));
    EXPECT_EQ(niftest::SaveScene({loadedGeometry}), bytes);
}

TEST_F(ScreenGeometryTest, ATrailingEmptySlotKeepsTheUsedSize)
{
    NiScreenGeometryDataPtr data = MakeGappedData();
    data->SetElement(3, 4, kSquare.data(), nullptr, 0, nullptr);
    data->RemoveElement(3);
    ASSERT_EQ(data->GetElementArraySize(), 3u);
    data->RemoveElement(2);
    ASSERT_EQ(data->GetElementArraySize(), 2u);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = NiDynamicCast(NiScreenGeometryData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetElementArraySize(), 2u);
    EXPECT_EQ(loaded->GetElementCount(), 1u);
    EXPECT_TRUE(loaded->IsEqual(data));
}

TEST_F(ScreenGeometryTest, ElementsThatDifferMakeTheDataUnequal)
{
    NiScreenGeometryDataPtr a = MakeGappedData();
    const struct
    {
        const char* name;
        void (*change)(NiScreenGeometryData&);
    } cases[] = {
        {"pixel accuracy", [](NiScreenGeometryData& d) { d.SetPixelAccurate(false); }},
        {"an emptied slot", [](NiScreenGeometryData& d) { d.RemoveElement(0); }},
        {"colours dropped",
         [](NiScreenGeometryData& d) { d.SetElement(0, 4, kSquare.data(), nullptr, 0, nullptr); }},
        {"one coordinate",
         [](NiScreenGeometryData& d)
         {
             std::vector<NiPoint2> sets = kTwoSets;
             sets[7] = NiPoint2(9, 9);
             d.SetElement(2, 4, kSquare.data(), nullptr, 2, sets.data());
         }},
    };
    const uint32_t freeBefore = NiScreenGeometryData::GetFreeElementCount();
    for (const auto& c : cases)
    {
        NiScreenGeometryDataPtr b = MakeGappedData();
        EXPECT_TRUE(a->IsEqual(b)) << c.name;
        c.change(*b);
        EXPECT_FALSE(a->IsEqual(b)) << c.name;
    }
    // Replaced and removed elements all went back to the pool.
    EXPECT_EQ(NiScreenGeometryData::GetFreeElementCount(), freeBefore);
}

TEST_F(ScreenGeometryTest, OldFilesLoadTheSameElementFields)
{
    niftest::NifBytes record = EmptyTriShapePart(kOldScreenVersion);
    record.U8(0)
        .U32(2)
        .U16(0)
        .U16(2)
        .U8(1)
        .F32(1)
        .F32(2)
        .F32(3)
        .F32(4)
        .U8(0)
        .U16(1)
        .F32(0.5f)
        .F32(0.25f)
        .F32(0.75f)
        .F32(1);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OneObjectFile("NiScreenGeometryData", record.Get(), kOldScreenVersion)))
        << stream.GetLastErrorMessage();
    auto* data = NiDynamicCast(NiScreenGeometryData, stream.GetObjectAt(0));
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->GetPixelAccurate());
    EXPECT_EQ(data->GetElementArraySize(), 2u);
    EXPECT_EQ(data->GetElement(0), nullptr);
    const NiScreenGeometryData::ScreenElement* element = data->GetElement(1);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_usNumVertices, 2);
    EXPECT_EQ(element->m_pkVertex[1], NiPoint2(3, 4));
    EXPECT_EQ(element->m_pkColor, nullptr);
    EXPECT_EQ(element->m_pkTexture[1], NiPoint2(0.75f, 1));
}

TEST_F(ScreenGeometryTest, ElementCountsBeyondTheDataFailTheLoad)
{
    const auto file = [](const std::function<void(niftest::NifBytes&)>& fields)
    {
        niftest::NifBytes record = EmptyTriShapePart(kCurrentVersion);
        fields(record);
        return OneObjectFile("NiScreenGeometryData", record.Get(), kCurrentVersion);
    };
    const struct
    {
        const char* name;
        std::function<void(niftest::NifBytes&)> fields;
    } cases[] = {
        {"more elements than a 16-bit array holds", [](niftest::NifBytes& b) { b.U8(0).U32(0x10000); }},
        {"more elements than bytes", [](niftest::NifBytes& b) { b.U8(0).U32(1000).U16(0); }},
        {"vertices past the end", [](niftest::NifBytes& b) { b.U8(0).U32(1).U16(500).U8(1).F32(0); }},
        {"colours past the end", [](niftest::NifBytes& b) { b.U8(0).U32(1).U16(1).U8(0).U8(1).F32(0); }},
        {"texture sets past the end",
         [](niftest::NifBytes& b) { b.U8(0).U32(1).U16(100).U8(0).U8(0).U16(0xFFFF).F32(0); }},
        {"cut inside an element", [](niftest::NifBytes& b) { b.U8(0).U32(2).U16(0).U8(1); }},
    };
    for (const auto& c : cases)
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, file(c.fields))) << c.name;
    }
}

TEST_F(ScreenGeometryTest, ScreenGeometryClonesShareTheData)
{
    NiScreenGeometryPtr geometry = new NiScreenGeometry(MakeGappedData());
    geometry->SetUserWord(7);
    NiObjectPtr clone = geometry->Clone();
    auto* copy = NiDynamicCast(NiScreenGeometry, static_cast<NiObject*>(clone));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<NiScreenGeometry*>(geometry));
    EXPECT_EQ(copy->GetModelData(), geometry->GetModelData());
    EXPECT_EQ(copy->GetUserWord(), 7u);
}

TEST_F(ScreenGeometryTest, DataViewerLinesCountThePresentElements)
{
    NiScreenGeometryDataPtr data = MakeGappedData();
    const std::vector<std::string> lines = ScreenViewerLines(*data);
    EXPECT_TRUE(HasViewerLine(lines, "--- NiScreenGeometryData ---"));
    EXPECT_TRUE(HasViewerLine(lines, "m_bPixelAccurate = true"));
    EXPECT_TRUE(HasViewerLine(lines, "Num Elements = 2"));
}

// ---------------------------------------------------------------------------------------------
// Screen polygons

const std::vector<NiPoint3> kTriangle = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};

TEST_F(ScreenGeometryTest, APolygonWithoutCoordinatesOrColoursSavesTwoFalseFlagsAndTwelveLinks)
{
    NiScreenPolygonPtr polygon = new NiScreenPolygon(3, kTriangle.data(), nullptr, nullptr);
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    polygon->AttachProperty(alpha);
    const std::vector<uint8_t> bytes = niftest::SaveScene({polygon});

    niftest::NifBytes expected;
    expected.U16(3);
    for (const NiPoint3& p : kTriangle)
    {
        expected.F32(p.x).F32(p.y).F32(p.z);
    }
    expected.U8(0).U8(0).U32(12);
    const auto at = std::search(bytes.begin(), bytes.end(), expected.Get().begin(), expected.Get().end());
    ASSERT_NE(at, bytes.end());

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiScreenPolygon, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetVertexCount(), 3);
    EXPECT_EQ(loaded->GetVertices()[1], NiPoint3(1, 0, 0));
    EXPECT_EQ(loaded->GetTextures(), nullptr);
    EXPECT_EQ(loaded->GetColors(), nullptr);
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        NiProperty* mine = polygon->GetPropertyState()->GetProperty(type);
        NiProperty* theirs = loaded->GetPropertyState()->GetProperty(type);
        ASSERT_EQ(mine == nullptr, theirs == nullptr) << type;
        if (mine != nullptr)
        {
            EXPECT_TRUE(mine->IsEqual(theirs)) << type;
        }
    }
    auto* loadedAlpha =
        static_cast<NiAlphaProperty*>(loaded->GetPropertyState()->GetProperty(NiProperty::ALPHA));
    EXPECT_TRUE(loadedAlpha->GetAlphaBlending());
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(ScreenGeometryTest, PolygonsCompareTheirArraysAndTheSamePropertyObjects)
{
    const std::vector<NiPoint2> uv = {NiPoint2(0, 0), NiPoint2(1, 0), NiPoint2(0, 1)};
    NiScreenPolygonPtr a = new NiScreenPolygon(3, kTriangle.data(), uv.data(), nullptr);
    NiScreenPolygonPtr b = new NiScreenPolygon(3, kTriangle.data(), uv.data(), nullptr);
    EXPECT_TRUE(a->IsEqual(b));
    b->AttachProperty(new NiAlphaProperty);
    EXPECT_FALSE(a->IsEqual(b));

    NiScreenPolygonPtr noCoordinates = new NiScreenPolygon(3, kTriangle.data(), nullptr, nullptr);
    EXPECT_FALSE(a->IsEqual(noCoordinates));
    NiScreenPolygonPtr shorter = new NiScreenPolygon(2, kTriangle.data(), uv.data(), nullptr);
    EXPECT_FALSE(a->IsEqual(shorter));
}

TEST_F(ScreenGeometryTest, AClonedPolygonHasTheSourcePropertiesAndNoVertices)
{
    NiScreenPolygonPtr polygon = new NiScreenPolygon(3, kTriangle.data(), nullptr, kColors.data());
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    polygon->AttachProperty(alpha);
    NiObjectPtr clone = polygon->Clone();
    auto* copy = NiDynamicCast(NiScreenPolygon, static_cast<NiObject*>(clone));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVertexCount(), 0);
    EXPECT_EQ(copy->GetVertices(), nullptr);
    EXPECT_NE(copy->GetPropertyState(), polygon->GetPropertyState());
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        EXPECT_EQ(copy->GetPropertyState()->GetProperty(type),
                  polygon->GetPropertyState()->GetProperty(type));
    }
}

TEST_F(ScreenGeometryTest, OldPolygonFilesLinkWhatTheyName)
{
    // Group index, two vertices with coordinates and colours, and no property links.
    niftest::NifBytes record;
    record.U32(0).U16(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    record.U8(1).F32(0).F32(0).F32(1).F32(1);
    record.U8(1).F32(1).F32(0).F32(0).F32(1).F32(0).F32(1).F32(0).F32(1);
    record.U32(0);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OneObjectFile("NiScreenPolygon", record.Get(), kOldScreenVersion)))
        << stream.GetLastErrorMessage();
    auto* polygon = NiDynamicCast(NiScreenPolygon, stream.GetObjectAt(0));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetVertices()[1], NiPoint3(4, 5, 6));
    EXPECT_EQ(polygon->GetTextures()[1], NiPoint2(1, 1));
    EXPECT_EQ(polygon->GetColors()[1], NiColorA(0, 1, 0, 1));
    EXPECT_EQ(polygon->GetPropertyState()->GetProperty(NiProperty::ALPHA),
              NiPropertyState::GetDefaultProperty(NiProperty::ALPHA));

    const struct
    {
        const char* name;
        std::vector<uint8_t> record;
    } broken[] = {
        {"vertices past the end", niftest::NifBytes().U32(0).U16(50).F32(1).Get()},
        {"links past the end", niftest::NifBytes().U32(0).U16(0).U8(0).U8(0).U32(1000).U32(0).Get()},
        {"a link to no object", niftest::NifBytes().U32(0).U16(0).U8(0).U8(0).U32(1).U32(5).Get()},
    };
    for (const auto& c : broken)
    {
        NiStream bad;
        EXPECT_FALSE(LoadBytes(bad, OneObjectFile("NiScreenPolygon", c.record, kOldScreenVersion))) << c.name;
    }
}

TEST_F(ScreenGeometryTest, PolygonViewerLinesNameEachPropertyClass)
{
    NiScreenPolygonPtr polygon = new NiScreenPolygon(3, kTriangle.data(), nullptr, nullptr);
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    polygon->AttachProperty(alpha);
    const std::vector<std::string> lines = ScreenViewerLines(*polygon);
    EXPECT_TRUE(HasViewerLine(lines, "--- NiScreenPolygon ---"));
    EXPECT_TRUE(HasViewerLine(lines, "m_usVertices = 3"));
    const std::string alphaLine = "NiAlphaProperty = ";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.rfind(alphaLine, 0) == 0; }),
              1);
}

// ---------------------------------------------------------------------------------------------
// Screen-space camera

TEST_F(ScreenGeometryTest, TheScreenSpaceCameraIsOrthographicAndStreamsAsACamera)
{
    NiScreenSpaceCameraPtr camera = new NiScreenSpaceCamera;
    EXPECT_TRUE(camera->GetViewFrustum().m_bOrtho);
    camera->AddScreenPolygon(new NiScreenPolygon(3, kTriangle.data(), nullptr, nullptr));
    const std::vector<uint8_t> bytes = niftest::SaveScene({camera});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiScreenSpaceCamera, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetViewFrustum().m_bOrtho);
    EXPECT_TRUE(loaded->IsEqual(camera));
    // The lists are not part of the file.
    EXPECT_EQ(loaded->GetScreenPolygons().GetEffectiveSize(), 0u);
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

TEST_F(ScreenGeometryTest, ACameraCloneHoldsClonesOfBothListsAtTheSameIndices)
{
    NiScreenSpaceCameraPtr camera = new NiScreenSpaceCamera;
    NiScreenPolygonPtr polygon = new NiScreenPolygon(3, kTriangle.data(), nullptr, nullptr);
    NiNodePtr node = new NiNode;
    camera->GetScreenPolygons().SetAt(1, polygon);
    camera->AddScreenObject(node);
    NiCloningProcess cloning;
    NiObjectPtr clone = camera->Clone(cloning);
    camera->ProcessClone(cloning);
    auto* copy = NiDynamicCast(NiScreenSpaceCamera, static_cast<NiObject*>(clone));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetScreenPolygons().GetAt(0), nullptr);
    NiScreenPolygon* polygonClone = copy->GetScreenPolygons().GetAt(1);
    ASSERT_NE(polygonClone, nullptr);
    EXPECT_NE(polygonClone, polygon);
    EXPECT_EQ(cloning.FindClone(polygon), polygonClone);
    NiAVObject* nodeClone = copy->GetScreenObjects().GetAt(0);
    ASSERT_NE(nodeClone, nullptr);
    EXPECT_NE(nodeClone, node);
    EXPECT_TRUE(cloning.IsProcessed(polygon));
    EXPECT_TRUE(cloning.IsProcessed(node));
    EXPECT_TRUE(copy->GetViewFrustum().m_bOrtho);
}

TEST_F(ScreenGeometryTest, TheFourClassesAreRegistered)
{
    for (const char* name :
         {"NiScreenSpaceCamera", "NiScreenGeometry", "NiScreenGeometryData", "NiScreenPolygon"})
    {
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(name, create)) << name;
        NiObjectPtr object = create();
        EXPECT_STREQ(object->GetRTTI()->GetName(), name);
    }
}
} // namespace
