// Object-pair tests: bounds standing in for missing volumes, the volume-against-triangles path,
// triangle pairs, and the contact-callback rule of the finds.
#include "engine/collision/NiCollisionPairTests.h"

#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiBound.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CollisionPairTestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }
};

int g_calls = 0;
int32_t g_answer = 0;
int32_t CountingCallback(NiContactRecord&)
{
    ++g_calls;
    return g_answer;
}

// A square of two triangles in the plane z = height, spanning [0, 2] in x and y.
NiPointer<NiTriShape> Square(float height)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, height), NiPoint3(2, 0, height),
                                             NiPoint3(0, 2, height), NiPoint3(2, 2, height)};
    const std::vector<uint16_t> list = {0, 1, 2, 2, 1, 3};
    NiPointer<NiTriShape> shape =
        new NiTriShape(new NiTriShapeData(4, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0,
                                          0, 2, geomtest::EngineArray(list)));
    shape->Update(0.0f);
    return shape;
}

TEST_F(CollisionPairTestsTest, ObjectsWithoutVolumesFallBackToTheirBounds)
{
    NiPointer<NiTriShape> a = Square(0.0f);
    NiPointer<NiTriShape> b = Square(0.0f);
    b->SetTranslate(NiPoint3(2.0f * a->GetWorldBound().GetRadius(), 0, 0));
    b->Update(0.0f);
    NiCollisionData* da = new NiCollisionData(a);
    NiCollisionData* db = new NiCollisionData(b);
    EXPECT_TRUE(NiCollisionPairTests::TestCollisionABV(1.0f, a, b));
    b->SetTranslate(NiPoint3(10, 0, 0));
    b->Update(0.0f);
    EXPECT_FALSE(NiCollisionPairTests::TestCollisionABV(1.0f, a, b));
    // One side's volume meets the other's bound.
    da->SetModelSpaceABV(new NiSphereBV(NiPoint3(1, 1, 0), 1.0f));
    db->SetWorldVelocity(NiPoint3(-10, 0, 0));
    EXPECT_TRUE(NiCollisionPairTests::TestCollisionABV(1.0f, a, b));
    float time = -1.0f;
    NiPoint3 point;
    NiPoint3 na;
    NiPoint3 nb;
    ASSERT_TRUE(NiCollisionPairTests::FindCollisionABV(na, nb, 1.0f, a, b, time, point));
    EXPECT_GT(time, 0.0f);
    EXPECT_NEAR(na.x, 1.0f, 1e-3f);
}

TEST_F(CollisionPairTestsTest, AVolumeAgainstAFallingSquareOfTriangles)
{
    NiPointer<NiTriShape> square = Square(3.0f);
    NiPointer<NiNode> ball = new NiNode;
    ball->Update(0.0f);
    NiCollisionData* ds = new NiCollisionData(square);
    ds->SetCollisionMode(NiCollisionData::USE_TRI);
    ds->SetWorldVelocity(NiPoint3(0, 0, -1));
    NiCollisionData* dv = new NiCollisionData(ball);
    dv->SetCollisionMode(NiCollisionData::USE_ABV);
    dv->SetModelSpaceABV(new NiSphereBV(NiPoint3(1, 1, 0), 1.0f));
    bool found = false;
    // Both sides always propagate: the first touching triangle ends the test.
    EXPECT_TRUE(NiCollisionPairTests::TestCollisionABVTriangles(2.1f, ball, square, found));
    EXPECT_TRUE(found);
    found = false;
    EXPECT_FALSE(NiCollisionPairTests::TestCollisionABVTriangles(1.9f, square, ball, found));
    EXPECT_FALSE(found);

    NiContactRecord record;
    record.m_pkTopObjectA = record.m_pkObjectA = ball;
    record.m_pkTopObjectB = record.m_pkObjectB = square;
    dv->SetCollideCallback(&CountingCallback);
    g_calls = 0;
    g_answer = 2;
    found = false;
    // A callback answering 2 stops the pair, not the query.
    EXPECT_EQ(NiCollisionPairTests::FindCollisionABVTriangles(3.0f, ball, square, record, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(g_calls, 1);
    EXPECT_NEAR(record.m_fTime, 2.0f, 2e-3f);
    g_answer = 1;
    EXPECT_EQ(NiCollisionPairTests::FindCollisionABVTriangles(3.0f, ball, square, record, found), 1);

    // Propagating on success on both sides: no callback is consulted.
    ds->SetPropagationMode(NiCollisionData::PROPAGATE_ON_SUCCESS);
    dv->SetPropagationMode(NiCollisionData::PROPAGATE_ON_SUCCESS);
    g_calls = 0;
    EXPECT_EQ(NiCollisionPairTests::FindCollisionABVTriangles(3.0f, ball, square, record, found), 0);
    EXPECT_EQ(g_calls, 0);
}

TEST_F(CollisionPairTestsTest, TrianglePairsAndTrees)
{
    NiPointer<NiTriShape> low = Square(0.0f);
    NiPointer<NiTriShape> high = Square(2.0f);
    NiCollisionData* dl = new NiCollisionData(low);
    NiCollisionData* dh = new NiCollisionData(high);
    dh->SetWorldVelocity(NiPoint3(0, 0, -1));
    for (NiCollisionData* d : {dl, dh})
    {
        d->SetCollisionMode(NiCollisionData::USE_TRI);
        d->CreateWorldVertices();
        d->UpdateWorldVertices();
    }
    bool found = false;
    EXPECT_FALSE(NiCollisionPairTests::TestCollisionTriangles(1.5f, low, high, found));
    EXPECT_TRUE(NiCollisionPairTests::TestCollisionTriangles(2.5f, low, high, found));
    EXPECT_TRUE(found);

    NiContactRecord record;
    record.m_pkTopObjectA = record.m_pkObjectA = low;
    record.m_pkTopObjectB = record.m_pkObjectB = high;
    dl->SetCollideCallback(&CountingCallback);
    g_calls = 0;
    g_answer = 0;
    found = false;
    EXPECT_EQ(NiCollisionPairTests::FindCollisionTriangles(2.5f, low, high, record, found), 0);
    EXPECT_TRUE(found);
    EXPECT_GE(g_calls, 1);

    dl->CreateOBBTree(1);
    dh->CreateOBBTree(1);
    EXPECT_FALSE(NiCollisionPairTests::TestCollisionOBB(1.5f, *dl, *dh, -1, -1));
    EXPECT_TRUE(NiCollisionPairTests::TestCollisionOBB(2.5f, *dl, *dh, -1, -1));
}

TEST_F(CollisionPairTestsTest, RaysAgainstAWorldBound)
{
    NiPointer<NiTriShape> square = Square(0.0f);
    const NiPoint3 centre = square->GetWorldBound().GetCenter();
    EXPECT_TRUE(
        NiCollisionPairTests::RayHitsWorldBound(centre + NiPoint3(0, 0, 10), NiPoint3(0, 0, -1), *square));
    EXPECT_FALSE(
        NiCollisionPairTests::RayHitsWorldBound(centre + NiPoint3(0, 0, 10), NiPoint3(0, 0, 1), *square));
    EXPECT_TRUE(NiCollisionPairTests::RayHitsWorldBound(centre, NiPoint3(0, 0, 1), *square));
    EXPECT_FALSE(
        NiCollisionPairTests::RayHitsWorldBound(centre + NiPoint3(5, 0, 10), NiPoint3(0, 0, -1), *square));
}
} // namespace
