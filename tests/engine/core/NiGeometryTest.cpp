// Geometry objects: the material list, consistency from controllers and skins, transform baking,
// world bounds, cloning, draw ranges and the geometry stream fields of every layout.
#include "engine/core/NiGeometry.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiMath.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/TestRenderer.h"

#include <memory>

namespace
{
using geomtest::EngineArray;

using GeometryTest = EngineTest;

NiTriShapePtr MakeSquare()
{
    return new NiTriShape(4, EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0, 0, 2,
                          EngineArray(geomtest::SquareTriangles()));
}

class DataController : public NiTimeController
{
public:
    explicit DataController(bool changesData) : m_changesData(changesData) {}
    void Update(float) override {}
    bool IsTargetValid(NiObjectNET*) const override { return true; }
    bool ChangesGeometryData() const override { return m_changesData; }
    void OnPreDisplay() override { ++m_preDisplays; }

    bool m_changesData;
    int m_preDisplays = 0;
};

void ExpectPointNear(const NiPoint3& actual, const NiPoint3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(GeometryTest, ANewGeometryDrawsEverythingWithNoMaterial)
{
    NiTriShapePtr shape = MakeSquare();
    EXPECT_EQ(shape->GetFirstDrawnTriangle(), 0);
    EXPECT_EQ(shape->GetDrawnTriangleCount(), 0xFFFF);
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);
    EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
    EXPECT_TRUE(shape->GetDefaultMaterialNeedsUpdateFlag());
    shape->SetDrawRange(1, 5);
    EXPECT_EQ(shape->GetFirstDrawnTriangle(), 1);
    EXPECT_EQ(shape->GetDrawnTriangleCount(), 5);
}

TEST_F(GeometryTest, TheDrawRangeIsCutToTheDataTriangles)
{
    NiTriShapePtr shape = MakeSquare();
    const struct
    {
        uint16_t first;
        uint16_t count;
        uint16_t drawn;
    } cases[] = {{0, 0xFFFF, 2}, {1, 0xFFFF, 1}, {2, 0xFFFF, 0}, {7, 1, 0}, {0, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases)
    {
        shape->SetDrawRange(c.first, c.count);
        EXPECT_EQ(shape->GetDrawnTriangles(), c.drawn) << c.first << " " << c.count;
    }
}

TEST_F(GeometryTest, ApplyingAMaterialTwiceKeepsOneInstance)
{
    NiTriShapePtr shape = MakeSquare();
    NiMaterialPtr a = new NiSingleShaderMaterial(NiFixedString("A"));
    EXPECT_TRUE(shape->ApplyMaterial(a, 7));
    EXPECT_FALSE(shape->ApplyMaterial(a, 9));
    EXPECT_FALSE(shape->ApplyMaterial(nullptr));
    ASSERT_EQ(shape->GetMaterialCount(), 1u);
    EXPECT_EQ(shape->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 7u);
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);

    EXPECT_TRUE(shape->ApplyAndSetActiveMaterial(a, 11));
    EXPECT_EQ(shape->GetMaterialCount(), 1u);
    EXPECT_EQ(shape->GetActiveMaterial(), a);
    EXPECT_EQ(shape->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 7u);
    EXPECT_TRUE(shape->ApplyAndSetActiveMaterial(nullptr));
    EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
}

TEST_F(GeometryTest, RemovingMaterialsMovesTheLastIntoTheGap)
{
    NiTriShapePtr shape = MakeSquare();
    NiMaterialPtr a = new NiSingleShaderMaterial(NiFixedString("A"));
    NiMaterialPtr b = new NiSingleShaderMaterial(NiFixedString("B"));
    NiMaterialPtr c = new NiSingleShaderMaterial(NiFixedString("C"));
    shape->ApplyMaterial(a);
    shape->ApplyMaterial(b);
    shape->ApplyAndSetActiveMaterial(c);
    EXPECT_EQ(shape->GetActiveMaterialIndex(), 2);

    // The active last instance moves into the removed place and stays active.
    EXPECT_TRUE(shape->RemoveMaterial(a));
    EXPECT_EQ(shape->GetActiveMaterialIndex(), 0);
    EXPECT_EQ(shape->GetActiveMaterial(), c);
    EXPECT_EQ(shape->GetMaterialInstanceAt(1)->GetMaterial(), b);

    EXPECT_TRUE(shape->RemoveMaterial(c));
    EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);
    EXPECT_FALSE(shape->RemoveMaterial(c));
    EXPECT_FALSE(shape->SetActiveMaterial(a));
    EXPECT_TRUE(shape->SetActiveMaterial(b));
    EXPECT_TRUE(shape->IsMaterialApplied(b));
    EXPECT_FALSE(shape->IsMaterialApplied(nullptr));
}

TEST_F(GeometryTest, StateChangesMarkEveryMaterialForUpdate)
{
    NiTriShapePtr shape = MakeSquare();
    NiMaterialPtr a = new NiSingleShaderMaterial(NiFixedString("A"));
    NiMaterialPtr b = new NiSingleShaderMaterial(NiFixedString("B"));
    shape->ApplyMaterial(a);
    shape->ApplyMaterial(b);
    shape->SetMaterialNeedsUpdate(false);
    EXPECT_EQ(shape->GetMaterialInstanceAt(1)->GetMaterialNeedsUpdate(), NiMaterialInstance::NO_UPDATE);
    shape->UpdateProperties();
    EXPECT_NE(shape->GetPropertyState(), nullptr);
    EXPECT_EQ(shape->GetMaterialInstanceAt(0)->GetMaterialNeedsUpdate(), NiMaterialInstance::NEEDS_UPDATE);
    shape->SetMaterialNeedsUpdate(false);
    shape->UpdateEffectsDownward(nullptr);
    EXPECT_EQ(shape->GetMaterialInstanceAt(1)->GetMaterialNeedsUpdate(), NiMaterialInstance::NEEDS_UPDATE);
}

TEST_F(GeometryTest, DataConsistencyFollowsControllersAndSkins)
{
    struct Case
    {
        const char* name;
        bool dataController;
        bool skinned;
        bool partitioned;
        // -1 no renderer, else the renderer's flags.
        int32_t rendererFlags;
        uint16_t expected;
    };
    const Case cases[] = {
        {"rigid", false, false, false, -1, NiGeometryData::STATIC},
        {"controller changing vertices", true, false, false, -1, NiGeometryData::VOLATILE},
        {"controller changing vertices, partitioned skin", true, true, true, -1, NiGeometryData::VOLATILE},
        {"skin without partition", false, true, false, -1, NiGeometryData::VOLATILE},
        {"partitioned skin, no renderer", false, true, true, -1, NiGeometryData::STATIC},
        {"partitioned skin, renderer skins on the device", false, true, true,
         static_cast<int32_t>(NiRenderer::CAPS_HARDWARESKINNING), NiGeometryData::STATIC},
        {"partitioned skin, renderer without device skinning", false, true, true,
         static_cast<int32_t>(NiRenderer::CAPS_NONPOW2_TEXT), NiGeometryData::VOLATILE},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<TestRenderer> renderer;
        if (c.rendererFlags >= 0)
        {
            renderer = std::make_unique<TestRenderer>(64, 64, static_cast<uint32_t>(c.rendererFlags));
        }
        NiTriShapePtr shape = MakeSquare();
        NiGeometryData* data = shape->GetModelData();
        data->MarkAsChanged(0x0005);
        data->SetConsistency(NiGeometryData::VOLATILE);
        shape->PrependController(new DataController(c.dataController));
        if (c.skinned)
        {
            NiSkinInstancePtr skin = new NiSkinInstance;
            if (c.partitioned)
            {
                skin->SetSkinPartition(new NiSkinPartition);
            }
            shape->SetSkinInstance(skin);
        }
        shape->UpdateDataConsistency(false);
        EXPECT_EQ(data->GetConsistency(), c.expected) << c.name;
        EXPECT_EQ(data->GetDirtyFlags(), 0x0005) << c.name;
    }
}

TEST_F(GeometryTest, SkinnedGeometryTakesPartInSelectiveUpdates)
{
    NiTriShapePtr shape = MakeSquare();
    shape->SetSkinInstance(new NiSkinInstance);
    bool selective = false;
    bool rigid = true;
    shape->SetSelectiveUpdateFlags(selective, false, rigid);
    EXPECT_TRUE(selective);
    EXPECT_FALSE(rigid);
    EXPECT_TRUE(shape->GetSelectiveUpdate());
    EXPECT_TRUE(shape->GetSelectiveUpdateTransforms());
}

TEST_F(GeometryTest, RenderImmediateTellsEveryController)
{
    NiTriShapePtr shape = MakeSquare();
    auto* first = new DataController(false);
    auto* second = new DataController(false);
    shape->PrependController(first);
    shape->PrependController(second);
    shape->RenderImmediate(nullptr);
    EXPECT_EQ(first->m_preDisplays, 1);
    EXPECT_EQ(second->m_preDisplays, 1);
}

TEST_F(GeometryTest, ApplyTransformBakesPositionsNormalsAndBound)
{
    NiTriShapePtr shape = MakeSquare();
    shape->CalculateNormals();
    NiMatrix3 rotation;
    rotation.MakeXRotation(NI_HALF_PI);
    shape->ApplyTransform(rotation, NiPoint3(0, 0, 5), false);
    NiGeometryData* data = shape->GetModelData();
    ExpectPointNear(data->GetVertices()[2], rotation * NiPoint3(1, 1, 0) + NiPoint3(0, 0, 5));
    ExpectPointNear(data->GetNormals()[0], rotation * NiPoint3(0, 0, 1));
    ExpectPointNear(data->GetBound().GetCenter(), rotation * NiPoint3(0.5f, 0.5f, 0) + NiPoint3(0, 0, 5));
}

TEST_F(GeometryTest, ApplyTransformOnTheLeftWorksThroughTheLocalFrame)
{
    // A change applied on the left of the local transform gives the same world positions as
    // changing the local transform itself.
    NiTriShapePtr shape = MakeSquare();
    NiMatrix3 local;
    local.MakeZRotation(0.5f);
    shape->SetRotate(local);
    shape->SetTranslate(NiPoint3(1, 2, 3));
    shape->SetScale(2.0f);
    shape->Update(0.0f);
    NiMatrix3 rotation;
    rotation.MakeYRotation(0.3f);
    const NiPoint3 translation(4, 0, -1);
    const NiPoint3 expected =
        rotation * (shape->GetWorldTransform().m_Rotate * NiPoint3(1, 1, 0) * 2.0f + NiPoint3(1, 2, 3)) +
        translation;
    shape->ApplyTransform(rotation, translation, true);
    shape->Update(0.0f);
    const NiTransform& world = shape->GetWorldTransform();
    ExpectPointNear(world.m_Rotate * shape->GetModelData()->GetVertices()[2] * world.m_fScale +
                        world.m_Translate,
                    expected);
}

TEST_F(GeometryTest, WorldBoundCarriesTheModelBound)
{
    NiTriShapePtr shape = MakeSquare();
    shape->SetTranslate(NiPoint3(10, 0, 0));
    shape->SetScale(3.0f);
    shape->Update(0.0f);
    ExpectPointNear(shape->GetWorldBound().GetCenter(), NiPoint3(11.5f, 1.5f, 0));
    EXPECT_FLOAT_EQ(shape->GetWorldBound().GetRadius(), 3.0f * 0.70710677f);
}

TEST_F(GeometryTest, AcloneSharesTheDataAndCopiesTheMaterials)
{
    NiNodePtr root = new NiNode;
    NiTriShapePtr shape = MakeSquare();
    root->AttachChild(shape);
    NiMaterialPtr a = new NiSingleShaderMaterial(NiFixedString("A"));
    NiMaterialPtr b = new NiSingleShaderMaterial(NiFixedString("B"));
    shape->ApplyMaterial(a, 3);
    shape->ApplyAndSetActiveMaterial(b, 4);
    shape->SetUserWord(77);
    shape->SetDefaultMaterialNeedsUpdateFlag(false);
    NiNodePtr copy = static_cast<NiNode*>(root->Clone());
    auto* clone = NiDynamicCast(NiTriShape, copy->GetAt(0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, shape);
    EXPECT_EQ(clone->GetModelData(), shape->GetModelData());
    ASSERT_EQ(clone->GetMaterialCount(), 2u);
    EXPECT_NE(clone->GetMaterialInstanceAt(0), shape->GetMaterialInstanceAt(0));
    EXPECT_EQ(clone->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 3u);
    EXPECT_EQ(clone->GetActiveMaterial(), b);
    EXPECT_EQ(clone->GetUserWord(), 77u);
    EXPECT_FALSE(clone->GetDefaultMaterialNeedsUpdateFlag());
    EXPECT_TRUE(clone->IsEqual(shape));
}

TEST_F(GeometryTest, ShapeWithMaterialsRoundTripsByteForByte)
{
    NiMaterialPtr a = new NiSingleShaderMaterial(NiFixedString("Stone"));
    NiMaterialPtr b = new NiSingleShaderMaterial(NiFixedString("Moss"));
    NiTriShapePtr shape = MakeSquare();
    shape->SetName("Wall");
    shape->ApplyMaterial(a, 5);
    shape->ApplyAndSetActiveMaterial(b);
    shape->SetDefaultMaterialNeedsUpdateFlag(false);
    const std::vector<uint8_t> bytes = niftest::SaveScene({shape});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiTriShape, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetMaterialCount(), 2u);
    EXPECT_EQ(loaded->GetMaterialInstanceAt(0)->GetMaterial(), a);
    EXPECT_EQ(loaded->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 5u);
    EXPECT_EQ(loaded->GetActiveMaterial(), b);
    EXPECT_FALSE(loaded->GetDefaultMaterialNeedsUpdateFlag());
    EXPECT_TRUE(loaded->IsEqual(shape));
    EXPECT_EQ(niftest::SaveScene({loaded}), bytes);
}

// One NiTriShape record (name index 0 as given) followed by its data as object 1.
std::vector<uint8_t> ShapeFile(uint32_t version, const std::vector<uint8_t>& geometryFields,
                               const std::vector<std::string>& strings)
{
    niftest::NifBytes shape;
    if (version <= 0x0A010071)
    {
        shape.U32(0); // the object part's group index
    }
    if (version >= 0x14010001)
    {
        shape.U32(0xFFFFFFFF);
    }
    else
    {
        shape.U32(0);
    }
    shape.U32(0).U32(0xFFFFFFFF).U16(0x0010);
    shape.F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        shape.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    shape.F32(1).U32(0).U32(0xFFFFFFFF);
    shape.U32(1).U32(0xFFFFFFFF).Bytes(geometryFields);

    geomtest::TriShapeDataRecord record;
    record.m_vertexCount = 4;
    record.m_positions = geomtest::SquarePositions();
    record.m_triangles = 2;
    record.m_listLength = 6;
    record.m_hasList = true;
    record.m_list = geomtest::SquareTriangles();
    niftest::NifBytes data;
    record.Write(data, version);

    niftest::NifBytes b;
    b.Header(version, 2).U16(2).Text("NiTriShape").Text("NiTriShapeData").U16(0).U16(1);
    if (version >= 0x14020005)
    {
        b.U32(static_cast<uint32_t>(shape.Size())).U32(static_cast<uint32_t>(data.Size()));
    }
    if (version >= 0x14010001)
    {
        uint32_t longest = 0;
        for (const std::string& text : strings)
        {
            longest = std::max<uint32_t>(longest, static_cast<uint32_t>(text.size()));
        }
        b.U32(static_cast<uint32_t>(strings.size())).U32(longest);
        for (const std::string& text : strings)
        {
            b.Text(text);
        }
    }
    b.U32(0).Bytes(shape.Get()).Bytes(data.Get()).U32(1).U32(0);
    return b.Get();
}

TEST_F(GeometryTest, ZeroMaterialsLeaveNoneActiveWhateverTheFileSays)
{
    niftest::NifBytes fields;
    fields.U32(0).U32(3).U8(1);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, ShapeFile(0x14030009, fields.Get(), {}))) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(NiTriShape, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetActiveMaterialIndex(), -1);
    EXPECT_EQ(loaded->GetMaterialCount(), 0u);
    ASSERT_NE(loaded->GetModelData(), nullptr);
    EXPECT_EQ(loaded->GetModelData()->GetVertexCount(), 4);
}

TEST_F(GeometryTest, OlderLayoutsOfTheMaterialFieldsAreRead)
{
    NiMaterialPtr stone = new NiSingleShaderMaterial(NiFixedString("Stone"));
    struct Case
    {
        const char* name;
        uint32_t version;
        std::vector<uint8_t> fields;
        std::vector<std::string> strings;
        bool expectMaterial;
        bool expectFlag;
    };
    niftest::NifBytes oldNamed;
    oldNamed.U8(1).Text("Stone").U32(6);
    niftest::NifBytes indexed;
    indexed.U8(1).U32(0).U32(6);
    niftest::NifBytes noShader;
    noShader.U8(0);
    niftest::NifBytes noFlag;
    noFlag.U32(1).U32(0).U32(6).U32(0);
    niftest::NifBytes unknown;
    unknown.U32(1).U32(0).U32(6).U32(0).U8(0);
    const Case cases[] = {
        {"shader name as text", 0x14000004, oldNamed.Get(), {}, true, true},
        {"shader name as string index", 0x14010003, indexed.Get(), {"Stone"}, true, true},
        {"no shader", 0x0A010071, noShader.Get(), {}, false, true},
        {"material list without the flag byte", 0x14020005, noFlag.Get(), {"Stone"}, true, true},
        {"unknown material name", 0x14030009, unknown.Get(), {"Marble"}, false, false},
    };
    for (const Case& c : cases)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, ShapeFile(c.version, c.fields, c.strings))) << c.name;
        auto* loaded = NiDynamicCast(NiTriShape, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(loaded->GetMaterialCount(), c.expectMaterial ? 1u : 0u) << c.name;
        if (c.expectMaterial)
        {
            EXPECT_EQ(loaded->GetActiveMaterial(), stone) << c.name;
            EXPECT_EQ(loaded->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 6u) << c.name;
        }
        EXPECT_EQ(loaded->GetDefaultMaterialNeedsUpdateFlag(), c.expectFlag) << c.name;
    }
}

TEST_F(GeometryTest, AMaterialCountBeyondTheFileFailsTheLoad)
{
    niftest::NifBytes fields;
    fields.U32(0x10000000).U32(0).U8(1);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, ShapeFile(0x14030009, fields.Get(), {})));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
}
} // namespace
