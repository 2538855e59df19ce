// Pick nodes: kinds and type records, the object quad with and without rotation about the view
// direction, the terrain cell of a hit, and an object node outliving its object.
#include "render/terrain/QMCollisionNode.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiTriShapeData.h"
#include "world/data/WorldCoordinates.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{
class PickNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

QMSpriteQuad MakeCollisionQuad(float rotation)
{
    QMSpriteQuad quad;
    quad.corners[0] = NiPoint3(1.0f, 2.0f, 3.0f);
    quad.corners[1] = NiPoint3(-4.0f, 0.5f, 2.0f);
    quad.corners[2] = NiPoint3(0.0f, -1.0f, 7.0f);
    quad.corners[3] = NiPoint3(2.5f, 2.5f, -1.0f);
    quad.uvs[0] = NiPoint2(0.0f, 0.0f);
    quad.uvs[1] = NiPoint2(1.0f, 0.0f);
    quad.uvs[2] = NiPoint2(0.0f, 1.0f);
    quad.uvs[3] = NiPoint2(1.0f, 1.0f);
    quad.rotation = rotation;
    return quad;
}

TEST_F(PickNodeTest, KindsAndTypeRecords)
{
    NiPointer<QMCollisionNode> plain = new QMCollisionNode;
    NiPointer<QMCollisionNode> terrain = new QMTerrainCollisionNode(0, new NiTriShapeData);
    NiPointer<QMCollisionNode> stencil = new QMStencilCollisionNode(new NiTriShapeData);
    const QMSpriteQuad quad = MakeCollisionQuad(0.0f);
    NiPointer<QMCollisionNode> object =
        CreateObjectCollisionNode(&quad, nullptr, NiPoint3(0, 0, 1)).operator->();
    struct Case
    {
        QMCollisionNode* node;
        int32_t kind;
        const char* name;
    };
    for (const Case& c :
         {Case{plain, 4, "QMCollisionNode"}, Case{object, 0, "QMObjectCollisionNode"},
          Case{terrain, 1, "QMTerrainCollisionNode"}, Case{stencil, 2, "QMStencilCollisionNode"}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node->GetKind(), c.kind);
        EXPECT_EQ(std::string(c.node->GetRTTI()->GetName()), c.name);
        EXPECT_TRUE(NiIsKindOfClass(QMCollisionNode, c.node));
        EXPECT_TRUE(NiIsKindOfClass(NiTriShape, c.node));
    }
}

TEST_F(PickNodeTest, UnrotatedQuadKeepsItsCornersAndTriangles)
{
    const QMSpriteQuad quad = MakeCollisionQuad(0.0f);
    NiPointer<QMObjectCollisionNode> node =
        CreateObjectCollisionNode(&quad, nullptr, NiPoint3(0.6f, 0.0f, 0.8f));
    ASSERT_NE(node, nullptr);
    auto* const data = static_cast<NiTriShapeData*>(node->GetModelData());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetVertexCount(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(data->GetVertices()[i], quad.corners[i]);
        EXPECT_EQ(data->GetTextures()[i].x, quad.uvs[i].x);
        EXPECT_EQ(data->GetTextures()[i].y, quad.uvs[i].y);
    }
    EXPECT_EQ(data->GetNormals(), nullptr);
    EXPECT_EQ(data->GetColors(), nullptr);
    uint16_t a = 0, b = 0, c = 0;
    data->GetTriangleIndices(0, a, b, c);
    EXPECT_EQ((std::array<uint16_t, 3>{a, b, c}), (std::array<uint16_t, 3>{0, 2, 1}));
    data->GetTriangleIndices(1, a, b, c);
    EXPECT_EQ((std::array<uint16_t, 3>{a, b, c}), (std::array<uint16_t, 3>{1, 2, 3}));
}

TEST_F(PickNodeTest, HalfTurnReflectsEachCornerThroughTheViewAxis)
{
    const NiPoint3 axis(0.6f, 0.0f, 0.8f);
    const QMSpriteQuad quad = MakeCollisionQuad(3.14159265f);
    NiPointer<QMObjectCollisionNode> node = CreateObjectCollisionNode(&quad, nullptr, axis);
    ASSERT_NE(node, nullptr);
    const NiPoint3* const vertices = node->GetModelData()->GetVertices();
    for (int i = 0; i < 4; ++i)
    {
        const NiPoint3& v = quad.corners[i];
        const NiPoint3 expected = axis * (2.0f * v.Dot(axis)) - v;
        EXPECT_NEAR(vertices[i].x, expected.x, 1e-5f);
        EXPECT_NEAR(vertices[i].y, expected.y, 1e-5f);
        EXPECT_NEAR(vertices[i].z, expected.z, 1e-5f);
    }
}

TEST_F(PickNodeTest, NoQuadGivesNoNode)
{
    EXPECT_EQ(CreateObjectCollisionNode(nullptr, nullptr, NiPoint3(0, 0, 1)), nullptr);
}

TEST_F(PickNodeTest, TerrainHitNamesTheCellInsideTheChunk)
{
    NiPointer<QMTerrainCollisionNode> node =
        new QMTerrainCollisionNode(MakeChunkKey(64, 96, 2), new NiTriShapeData);
    EXPECT_EQ(node->GetChunkKey(), (2u << 20) | (2u << 10) | 3u);
    int32_t x = 0, y = 0;
    node->GetHitCell(31.9f, 0.2f, x, y);
    EXPECT_EQ(x, 95);
    EXPECT_EQ(y, 96);
}

TEST_F(PickNodeTest, ObjectNodeDoesNotKeepItsObjectAlive)
{
    auto object = std::make_shared<QMObject>();
    const QMSpriteQuad quad = MakeCollisionQuad(0.0f);
    NiPointer<QMObjectCollisionNode> node = CreateObjectCollisionNode(&quad, object, NiPoint3(0, 0, 1));
    EXPECT_EQ(node->GetObject(), object);
    std::weak_ptr<QMObject> watch = object;
    object.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(node->GetObject(), nullptr);
}
} // namespace
