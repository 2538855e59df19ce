// Collision traversal: which pairs a query visits under the propagation and collision modes,
// switch nodes without collision data, callbacks that stop the query, and subtree preparation.
#include "engine/collision/NiCollisionTraversal.h"

#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/scene/NiSwitchNode.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
using Data = NiCollisionData;

class CollisionTraversalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
        s_pairs.clear();
        s_answer = 0;
    }
    void TearDown() override { NiShutdown(); }

    static std::set<std::pair<NiAVObject*, NiAVObject*>> s_pairs;
    static int32_t s_answer;

    static int32_t Record(NiContactRecord& record)
    {
        NiAVObject* a = record.m_pkObjectA;
        NiAVObject* b = record.m_pkObjectB;
        s_pairs.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        return s_answer;
    }

    // Collision data with a sphere around the origin, recording every contact.
    static Data* Attach(NiAVObject* object, Data::CollisionMode mode, Data::PropagationMode propagation)
    {
        Data* data = new Data(object);
        data->SetCollisionMode(mode);
        data->SetPropagationMode(propagation);
        data->SetModelSpaceABV(new NiSphereBV(NiPoint3(0, 0, 0), 1.0f));
        data->SetCollideCallback(&Record);
        return data;
    }

    // Tests the object against a volume-only ball near its first vertices.
    static void TestAgainstABall(NiAVObject* object)
    {
        NiPointer<NiNode> ball = new NiNode;
        ball->SetTranslate(NiPoint3(0.5f, 0.5f, 0.5f));
        ball->Update(0.0f);
        Attach(ball, Data::USE_ABV, Data::PROPAGATE_NEVER);
        NiCollisionSide a(object, object, -1, 1);
        NiCollisionSide b(ball, ball, -1, 1);
        NiCollisionTraversal::TestCollisionsBetween(a, b, 1.0f);
    }

    static std::pair<NiAVObject*, NiAVObject*> Pair(NiAVObject* a, NiAVObject* b)
    {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }
};
std::set<std::pair<NiAVObject*, NiAVObject*>> CollisionTraversalTest::s_pairs;
int32_t CollisionTraversalTest::s_answer = 0;

struct ModeCase
{
    const char* name;
    Data::CollisionMode topMode;
    Data::PropagationMode topPropagation;
    bool topPair;
    bool childPair;
};

TEST_F(CollisionTraversalTest, PropagationAndCollisionModesDecideWhichPairsAreVisited)
{
    const ModeCase cases[] = {
        {"never", Data::USE_ABV, Data::PROPAGATE_NEVER, true, false},
        {"always", Data::USE_ABV, Data::PROPAGATE_ALWAYS, true, true},
        {"pass-through", Data::NOTEST, Data::PROPAGATE_ALWAYS, false, true},
        {"untested and closed", Data::NOTEST, Data::PROPAGATE_NEVER, false, false},
        {"bound", Data::USE_NIBOUND, Data::PROPAGATE_ALWAYS, true, true},
    };
    for (const ModeCase& c : cases)
    {
        s_pairs.clear();
        NiPointer<NiNode> topA = new NiNode;
        NiPointer<NiNode> childA = new NiNode;
        topA->AttachChild(childA);
        NiPointer<NiNode> topB = new NiNode;
        topA->Update(0.0f);
        topB->Update(0.0f);
        Attach(topA, c.topMode, c.topPropagation);
        Attach(childA, Data::USE_ABV, Data::PROPAGATE_NEVER);
        Attach(topB, Data::USE_ABV, Data::PROPAGATE_NEVER);
        NiCollisionSide a(topA, topA, -1, 1);
        NiCollisionSide b(topB, topB, -1, 1);
        EXPECT_EQ(NiCollisionTraversal::FindCollisionsBetween(a, b, 1.0f), 0) << c.name;
        EXPECT_EQ(s_pairs.count(Pair(topA, topB)) == 1, c.topPair) << c.name;
        EXPECT_EQ(s_pairs.count(Pair(childA, topB)) == 1, c.childPair) << c.name;
    }
}

TEST_F(CollisionTraversalTest, ACallbackAnsweringOneStopsTheQuery)
{
    NiPointer<NiNode> topA = new NiNode;
    for (int i = 0; i < 3; ++i)
    {
        NiNode* child = new NiNode;
        topA->AttachChild(child);
        Attach(child, Data::USE_ABV, Data::PROPAGATE_NEVER);
    }
    NiPointer<NiNode> topB = new NiNode;
    topA->Update(0.0f);
    topB->Update(0.0f);
    Attach(topB, Data::USE_ABV, Data::PROPAGATE_NEVER);
    s_answer = 1;
    NiCollisionSide a(topA, topA, -1, 1);
    NiCollisionSide b(topB, topB, -1, 1);
    EXPECT_EQ(NiCollisionTraversal::FindCollisionsBetween(a, b, 1.0f), 1);
    EXPECT_EQ(s_pairs.size(), 1u);
    s_pairs.clear();
    s_answer = 0;
    EXPECT_EQ(NiCollisionTraversal::FindCollisionsBetween(a, b, 1.0f), 0);
    EXPECT_EQ(s_pairs.size(), 3u);
}

TEST_F(CollisionTraversalTest, ASwitchNodeWithoutDataVisitsOnlyItsActiveChild)
{
    NiPointer<NiNode> root = new NiNode;
    NiSwitchNode* switchNode = new NiSwitchNode;
    root->AttachChild(switchNode);
    NiNode* first = new NiNode;
    NiNode* second = new NiNode;
    switchNode->AttachChild(first);
    switchNode->AttachChild(second);
    switchNode->SetIndex(1);
    root->Update(0.0f);
    Attach(first, Data::USE_ABV, Data::PROPAGATE_NEVER);
    Attach(second, Data::USE_ABV, Data::PROPAGATE_NEVER);
    NiPointer<NiNode> other = new NiNode;
    other->Update(0.0f);
    Attach(other, Data::USE_ABV, Data::PROPAGATE_NEVER);
    NiCollisionSide a(root, root, -1, 1);
    NiCollisionSide b(other, other, -1, 1);
    EXPECT_EQ(NiCollisionTraversal::FindCollisionsBetween(a, b, 1.0f), 0);
    EXPECT_EQ(s_pairs.size(), 1u);
    EXPECT_EQ(s_pairs.count(Pair(second, other)), 1u);
    EXPECT_TRUE(NiCollisionTraversal::TestCollisionsBetween(a, b, 1.0f));
}

TEST_F(CollisionTraversalTest, TestsReportTheLastPairsOutcome)
{
    NiPointer<NiNode> topA = new NiNode;
    NiPointer<NiNode> topB = new NiNode;
    topB->SetTranslate(NiPoint3(10, 0, 0));
    topA->Update(0.0f);
    topB->Update(0.0f);
    Attach(topA, Data::USE_ABV, Data::PROPAGATE_NEVER);
    Data* db = Attach(topB, Data::USE_ABV, Data::PROPAGATE_NEVER);
    NiCollisionSide a(topA, topA, -1, 1);
    NiCollisionSide b(topB, topB, -1, 1);
    EXPECT_FALSE(NiCollisionTraversal::TestCollisionsBetween(a, b, 1.0f));
    NiCollisionTraversal::SetVelocityBelow(topB, NiPoint3(-10, 0, 0));
    EXPECT_EQ(db->GetLocalVelocity(), NiPoint3(-10, 0, 0));
    EXPECT_TRUE(NiCollisionTraversal::TestCollisionsBetween(a, b, 1.0f));
    // Either side untested: never tested.
    db->SetCollisionMode(Data::NOTEST);
    EXPECT_FALSE(NiCollisionTraversal::TestCollisionsBetween(a, b, 1.0f));
    EXPECT_EQ(NiCollisionTraversal::CombinedCollisionMode(Data::USE_OBB, Data::USE_ABV), 5);
    EXPECT_EQ(NiCollisionTraversal::CombinedCollisionMode(Data::USE_OBB, Data::NOTEST), 0);
}

TEST_F(CollisionTraversalTest, SubtreeOperationsAttachDataAndBuildTrees)
{
    std::vector<NiPoint3> positions;
    for (int i = 0; i < 26; ++i)
    {
        positions.emplace_back(static_cast<float>(i % 6), static_cast<float>(i / 6), 0.0f);
    }
    const std::vector<uint16_t> list = {0, 1, 6, 6, 1, 7};
    NiPointer<NiNode> root = new NiNode;
    NiTriShape* shape =
        new NiTriShape(new NiTriShapeData(26, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0,
                                          0, 2, geomtest::EngineArray(list)));
    NiTriShape* kept =
        new NiTriShape(new NiTriShapeData(26, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0,
                                          0, 2, geomtest::EngineArray(list)));
    root->AttachChild(shape);
    root->AttachChild(kept);
    root->Update(0.0f);
    Data* existing = new Data(kept);
    existing->SetCollisionMode(Data::USE_ABV);
    EXPECT_TRUE(NiCollisionTraversal::HasCollisionDataBelow(root, true));
    EXPECT_FALSE(NiCollisionTraversal::HasCollisionDataBelow(root, false));
    NiCollisionTraversal::AttachCollisionDataBelow(root, Data::USE_TRI);
    auto* attached = NiDynamicCast(Data, shape->GetCollisionObject());
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->GetCollisionMode(), Data::USE_TRI);
    EXPECT_EQ(attached->GetPropagationMode(), Data::PROPAGATE_NEVER);
    EXPECT_EQ(existing->GetCollisionMode(), Data::USE_ABV);
    NiCollisionTraversal::CreateOBBTreesBelow(root, 1);
    EXPECT_NE(attached->GetOBBTree(), nullptr);
    NiCollisionTraversal::DestroyOBBTreesBelow(root);
    EXPECT_EQ(attached->GetOBBTree(), nullptr);
    NiCollisionTraversal::DestroyWorldVerticesBelow(root);
    EXPECT_EQ(attached->GetWorldVertices(), nullptr);

    // Triangles against a volume: the 26-vertex geometry gets a fitted box for the pre-test.
    EXPECT_EQ(attached->GetModelSpaceABV(), nullptr);
    TestAgainstABall(shape);
    ASSERT_NE(attached->GetModelSpaceABV(), nullptr);
    EXPECT_EQ(attached->GetModelSpaceABV()->Type(), NiBoundingVolume::BOX_BV);
}

// A triangle geometry without a model volume gets a box fitted to its vertices for the pre-test
// only above 25 vertices.
TEST_F(CollisionTraversalTest, OnlyMoreThanTwentyFiveVerticesGetAFittedBox)
{
    for (const uint16_t count : {uint16_t{25}, uint16_t{26}})
    {
        std::vector<NiPoint3> positions;
        for (int i = 0; i < count; ++i)
            positions.emplace_back(static_cast<float>(i % 6), static_cast<float>(i / 6), 0.0f);
        const std::vector<uint16_t> list = {0, 1, 6, 6, 1, 7};
        NiPointer<NiTriShape> shape =
            new NiTriShape(new NiTriShapeData(count, geomtest::EngineArray(positions), nullptr, nullptr,
                                              nullptr, 0, 0, 2, geomtest::EngineArray(list)));
        shape->Update(0.0f);
        Data* data = new Data(shape);
        data->SetCollisionMode(Data::USE_TRI);
        TestAgainstABall(shape);
        EXPECT_EQ(data->GetModelSpaceABV() != nullptr, count > 25) << count << " vertices";
    }
}
} // namespace
