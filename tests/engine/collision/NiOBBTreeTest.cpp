// Oriented-box trees: leaf and node boxes, the bin-size rule, lazy world boxes, tests, finds with
// their callbacks, picks, and a large tree against a brute-force loop over its leaves.
#include "engine/collision/NiOBBTree.h"

#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiMovingPrimitives.h"
#include "engine/collision/NiPick.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
class OBBTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }
};

// A flat grid of n x n squares (two triangles each) in the plane z = height.
struct Grid
{
    std::vector<NiPoint3> model;
    std::vector<NiPoint3> world;
    std::vector<uint16_t> triangles;

    Grid(int n, float size, float height, const NiPoint3& offset = NiPoint3::ZERO)
    {
        for (int y = 0; y <= n; ++y)
        {
            for (int x = 0; x <= n; ++x)
            {
                model.emplace_back(x * size + offset.x, y * size + offset.y,
                                   height + offset.z + 0.01f * ((x * 7 + y * 3) % 5));
            }
        }
        world = model;
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                const uint16_t a = static_cast<uint16_t>(y * (n + 1) + x);
                const uint16_t b = static_cast<uint16_t>(a + 1);
                const uint16_t c = static_cast<uint16_t>(a + n + 1);
                const uint16_t d = static_cast<uint16_t>(c + 1);
                triangles.insert(triangles.end(), {a, b, c, c, b, d});
            }
        }
    }
    uint32_t Count() const { return static_cast<uint32_t>(triangles.size() / 3); }
};

TEST_F(OBBTreeTest, ALeafBoxLiesInItsTrianglesPlane)
{
    const std::vector<NiPoint3> model = {NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 2, 0)};
    std::vector<NiPoint3> world = model;
    const uint16_t list[] = {0, 1, 2};
    NiOBBTreeRoot root(1, list, model.data(), world.data(), 1);
    ASSERT_TRUE(root.GetRootNode()->IsLeaf());
    const NiBox& box = root.GetRootNode()->GetModelBox();
    EXPECT_EQ(box.m_akAxis[0], NiPoint3(1, 0, 0));
    EXPECT_EQ(box.m_akAxis[1], NiPoint3(0, 1, 0));
    EXPECT_EQ(box.m_akAxis[2], NiPoint3(0, 0, 1));
    EXPECT_FLOAT_EQ(box.m_afExtent[0], 1.0f);
    EXPECT_FLOAT_EQ(box.m_afExtent[1], 1.0f);
    EXPECT_FLOAT_EQ(box.m_afExtent[2], 0.0f);
    EXPECT_NEAR(box.m_kCenter.x, 1.0f, 1e-6f);
    EXPECT_NEAR(box.m_kCenter.y, 1.0f, 1e-6f);
    EXPECT_EQ(box.m_kCenter.z, 0.0f);
    // A flat box answers with its flat axis wherever the point lies.
    EXPECT_EQ(NiOBBTreeNode::BoxNormalAtPoint(box, NiPoint3(5, -3, 9)), NiPoint3(0, 0, 1));
}

TEST_F(OBBTreeTest, TheBinSizeDecidesWhetherTwoTrianglesSplit)
{
    Grid grid(1, 1.0f, 0.0f);
    NiOBBTreeRoot split(grid.Count(), grid.triangles.data(), grid.model.data(), grid.world.data(), 1);
    const NiOBBTreeNode* top = split.GetRootNode();
    ASSERT_FALSE(top->IsLeaf());
    ASSERT_NE(top->GetLeft(), nullptr);
    EXPECT_TRUE(top->GetLeft()->IsLeaf());
    EXPECT_TRUE(top->GetRight()->IsLeaf());
    NiOBBTreeRoot bin(grid.Count(), grid.triangles.data(), grid.model.data(), grid.world.data(), 2);
    EXPECT_FALSE(bin.GetRootNode()->IsLeaf());
    EXPECT_EQ(bin.GetRootNode()->GetLeft(), nullptr);
    EXPECT_EQ(bin.GetRootNode()->GetRight(), nullptr);
}

TEST_F(OBBTreeTest, TheChangeCounterCountsRealTransformChangesOnly)
{
    Grid grid(2, 1.0f, 0.0f);
    NiOBBTreeRoot root(grid.Count(), grid.triangles.data(), grid.model.data(), grid.world.data(), 1);
    EXPECT_FALSE(root.TestCollision(&root, nullptr, nullptr, -1, -1));
    NiTransform moved;
    moved.m_Translate = NiPoint3(0, 0, 3);
    root.SetWorldTransform(moved);
    root.SetWorldTransform(moved);
    EXPECT_EQ(root.GetChangeCount(), 1u);
    EXPECT_TRUE(root.GetDirty());
}

struct Collected
{
    static std::vector<NiContactRecord>* s_records;
    static int32_t s_answer;
    static int32_t Callback(NiContactRecord& record)
    {
        s_records->push_back(record);
        return s_answer;
    }
};
std::vector<NiContactRecord>* Collected::s_records = nullptr;
int32_t Collected::s_answer = 0;

TEST_F(OBBTreeTest, ALargeTreeFindsTheSameTriangleContactsAsABruteForceLoop)
{
    // A bumpy floor of 3200 triangles and a small falling patch of 32.
    Grid floor(40, 1.0f, 0.0f);
    Grid patch(4, 0.7f, 0.5f, NiPoint3(10.2f, 7.3f, 0.0f));
    NiOBBTreeRoot a(floor.Count(), floor.triangles.data(), floor.model.data(), floor.world.data(), 1);
    NiOBBTreeRoot b(patch.Count(), patch.triangles.data(), patch.model.data(), patch.world.data(), 1);
    a.SetTime(1.0f);
    b.SetTime(1.0f);
    b.SetVelocity(NiPoint3(0.3f, 0.1f, -1.0f));

    NiPointer<NiNode> topA = new NiNode;
    NiPointer<NiNode> topB = new NiNode;
    NiCollisionData* data = new NiCollisionData(topA);
    data->SetCollideCallback(&Collected::Callback);
    std::vector<NiContactRecord> records;
    Collected::s_records = &records;
    Collected::s_answer = 0;
    bool found = false;
    EXPECT_EQ(a.FindCollisions(&b, topA, topB, nullptr, nullptr, -1, -1, found), 0);
    EXPECT_TRUE(found);
    // A triangle is named by its three vertex pointers.
    using Key = std::pair<std::vector<const NiPoint3*>, std::vector<const NiPoint3*>>;
    auto key = [](NiPoint3* const* ta, NiPoint3* const* tb) {
        return Key({ta[0], ta[1], ta[2]}, {tb[0], tb[1], tb[2]});
    };
    std::set<Key> tree;
    for (const NiContactRecord& r : records)
    {
        ASSERT_NE(r.m_ppkTriangleA, nullptr);
        tree.insert(key(r.m_ppkTriangleA, r.m_ppkTriangleB));
    }

    std::vector<std::unique_ptr<NiOBBTreeLeaf>> leavesA;
    std::vector<std::unique_ptr<NiOBBTreeLeaf>> leavesB;
    for (uint32_t i = 0; i < floor.Count(); ++i)
    {
        leavesA.emplace_back(
            new NiOBBTreeLeaf(i, &a, floor.triangles.data(), floor.model.data(), floor.world.data()));
    }
    for (uint32_t j = 0; j < patch.Count(); ++j)
    {
        leavesB.emplace_back(
            new NiOBBTreeLeaf(j, &b, patch.triangles.data(), patch.model.data(), patch.world.data()));
    }
    std::set<Key> brute;
    for (const auto& la : leavesA)
    {
        for (const auto& lb : leavesB)
        {
            float time = 0.0f;
            NiPoint3 point;
            if (NiMovingPrimitives::TestMovingBoxes(la->GetWorldBox(), a.GetVelocity(), lb->GetWorldBox(),
                                                    b.GetVelocity(), 1.0f) &&
                FindSweptEdgeContact(*lb, *la, time, point))
            {
                brute.insert(key(la->GetTriangle(), lb->GetTriangle()));
            }
        }
    }
    EXPECT_FALSE(brute.empty());
    EXPECT_EQ(tree, brute);
    EXPECT_EQ(records.size(), tree.size());
    EXPECT_TRUE(a.TestCollision(&b, nullptr, nullptr, -1, -1));
}

// Triangles of varied sizes and turns scattered over a square, each vertex drawn at random.
struct Soup
{
    std::vector<NiPoint3> model;
    std::vector<NiPoint3> world;
    std::vector<uint16_t> triangles;

    Soup(std::mt19937& random, int count, float side, float largest, const NiPoint3& offset)
    {
        std::uniform_real_distribution<float> place(0.0f, side);
        std::uniform_real_distribution<float> spread(-largest, largest);
        for (int t = 0; t < count; ++t)
        {
            const NiPoint3 centre = offset + NiPoint3(place(random), place(random), 0.1f * place(random));
            for (int v = 0; v < 3; ++v)
            {
                triangles.push_back(static_cast<uint16_t>(model.size()));
                model.push_back(centre + NiPoint3(spread(random), spread(random), 0.5f * spread(random)));
            }
        }
        world = model;
    }
    uint32_t Count() const { return static_cast<uint32_t>(triangles.size() / 3); }
};

TEST_F(OBBTreeTest, ATurnedTreeOfVariedTrianglesFindsTheBruteForceContactsWithTheirTimesAndPoints)
{
    std::mt19937 random(197);
    Soup floor(random, 900, 30.0f, 1.2f, NiPoint3::ZERO);
    Soup patch(random, 40, 3.0f, 0.6f, NiPoint3(12.0f, 14.0f, 1.5f));
    // Floor A stands turned, scaled and moved in the world, so every box it meets is refreshed.
    NiPointer<NiNode> objectA = new NiNode;
    NiMatrix3 turn;
    turn.MakeZRotation(0.6f);
    objectA->SetRotate(turn);
    objectA->SetTranslate(NiPoint3(3.0f, -2.0f, 0.0f));
    objectA->SetScale(1.25f);
    objectA->Update(0.0f);
    const NiTransform& placed = objectA->GetWorldTransform();
    for (size_t i = 0; i < floor.model.size(); ++i)
    {
        floor.world[i] = placed * floor.model[i];
    }
    NiOBBTreeRoot a(floor.Count(), floor.triangles.data(), floor.model.data(), floor.world.data(), 1);
    NiOBBTreeRoot b(patch.Count(), patch.triangles.data(), patch.model.data(), patch.world.data(), 1);
    a.SetWorldTransform(placed);
    a.SetTime(1.5f);
    b.SetTime(1.5f);
    a.SetVelocity(NiPoint3(0.0f, 0.2f, 0.1f));
    b.SetVelocity(NiPoint3(0.4f, -0.3f, -1.2f));

    NiPointer<NiNode> topA = new NiNode;
    NiCollisionData* data = new NiCollisionData(topA);
    data->SetCollideCallback(&Collected::Callback);
    std::vector<NiContactRecord> records;
    Collected::s_records = &records;
    Collected::s_answer = 0;
    bool found = false;
    EXPECT_EQ(a.FindCollisions(&b, topA, nullptr, objectA, nullptr, -1, -1, found), 0);

    using Key = std::pair<const NiPoint3*, const NiPoint3*>;
    using Contact = std::tuple<float, float, float, float>;
    std::map<Key, Contact> tree;
    for (const NiContactRecord& r : records)
    {
        ASSERT_NE(r.m_ppkTriangleA, nullptr);
        tree[{r.m_ppkTriangleA[0], r.m_ppkTriangleB[0]}] = {r.m_fTime, r.m_kPoint.x, r.m_kPoint.y,
                                                            r.m_kPoint.z};
    }
    std::map<Key, Contact> brute;
    std::vector<std::unique_ptr<NiOBBTreeLeaf>> leavesB;
    for (uint32_t j = 0; j < patch.Count(); ++j)
    {
        leavesB.emplace_back(
            new NiOBBTreeLeaf(j, &b, patch.triangles.data(), patch.model.data(), patch.world.data()));
    }
    for (uint32_t i = 0; i < floor.Count(); ++i)
    {
        NiOBBTreeLeaf leafA(i, &a, floor.triangles.data(), floor.model.data(), floor.world.data());
        leafA.Refresh(objectA, a.GetChangeCount());
        for (const auto& leafB : leavesB)
        {
            float time = 0.0f;
            NiPoint3 point;
            if (NiMovingPrimitives::TestMovingBoxes(leafA.GetWorldBox(), a.GetVelocity(),
                                                    leafB->GetWorldBox(), b.GetVelocity(), 1.5f) &&
                FindSweptEdgeContact(*leafB, leafA, time, point))
            {
                brute[{leafA.GetTriangle()[0], leafB->GetTriangle()[0]}] = {time, point.x, point.y, point.z};
            }
        }
    }
    EXPECT_GT(brute.size(), 3u);
    EXPECT_EQ(found, !brute.empty());
    EXPECT_EQ(tree, brute);
    EXPECT_EQ(records.size(), tree.size());
}

// The descents' box check takes shortcuts for distant and deeply overlapping pairs; over boxes of
// every shape (flat leaves, degenerate ones, thin and thick nodes) placed apart, touching and
// overlapping, it answers exactly as the moving box test does.
TEST_F(OBBTreeTest, TheDescentsBoxCheckAnswersAsTheMovingBoxTest)
{
    std::mt19937 random(1971);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    auto point = [&](float size) { return NiPoint3(unit(random), unit(random), unit(random)) * size; };
    struct Shape
    {
        std::vector<NiPoint3> model;
        std::vector<NiPoint3> world;
        std::vector<uint16_t> triangles;
        std::unique_ptr<NiOBBTreeRoot> root;
    };
    auto make = [&](const NiPoint3& centre, float size)
    {
        Shape shape;
        const int count = 1 + static_cast<int>(share(random) * 3.0f);
        const float flatten = share(random) < 0.3f ? 0.0f : 1.0f;
        for (int t = 0; t < count; ++t)
        {
            for (int v = 0; v < 3; ++v)
            {
                shape.triangles.push_back(static_cast<uint16_t>(shape.model.size()));
                NiPoint3 p = centre + point(size);
                p.z = centre.z + (p.z - centre.z) * flatten;
                shape.model.push_back(p);
            }
        }
        if (share(random) < 0.1f)
        {
            // A collinear triangle: its leaf frame loses two axes.
            shape.model[2] = shape.model[0] + (shape.model[1] - shape.model[0]) * 0.5f;
        }
        shape.world = shape.model;
        shape.root = std::make_unique<NiOBBTreeRoot>(count, shape.triangles.data(), shape.model.data(),
                                                     shape.world.data(), 1);
        return shape;
    };
    int met = 0;
    int apart = 0;
    for (int trial = 0; trial < 6000; ++trial)
    {
        const float sizeA = 0.05f + 3.0f * share(random);
        const float sizeB = 0.05f + 3.0f * share(random);
        const NiPoint3 far = NiPoint3(40.0f, -25.0f, 7.0f) * share(random);
        Shape a = make(far, sizeA);
        Shape b = make(far + point(0.9f * (sizeA + sizeB)), sizeB);
        const float time = share(random) < 0.2f ? 0.0f : 2.0f * share(random);
        a.root->SetTime(time);
        b.root->SetTime(time);
        a.root->SetVelocity(share(random) < 0.3f ? NiPoint3::ZERO : point(3.0f));
        b.root->SetVelocity(point(3.0f));
        const NiOBBTreeNode& nodeA = *a.root->GetRootNode();
        const NiOBBTreeNode& nodeB = *b.root->GetRootNode();
        const bool expected = NiMovingPrimitives::TestMovingBoxes(
            nodeA.GetWorldBox(), a.root->GetVelocity(), nodeB.GetWorldBox(), b.root->GetVelocity(), time);
        ASSERT_EQ(nodeA.WorldBoxesMeet(nodeB), expected) << "trial " << trial;
        (expected ? met : apart) += 1;
    }
    EXPECT_GT(met, 1000);
    EXPECT_GT(apart, 1000);
}

TEST_F(OBBTreeTest, DepthZeroReportsOneBoxContactAtTheBoxCentresMidpoint)
{
    Grid first(2, 1.0f, 0.0f);
    Grid second(2, 1.0f, 0.0f, NiPoint3(1.0f, 0.0f, 0.0f));
    NiOBBTreeRoot a(first.Count(), first.triangles.data(), first.model.data(), first.world.data(), 1);
    NiOBBTreeRoot b(second.Count(), second.triangles.data(), second.model.data(), second.world.data(), 1);
    NiPointer<NiNode> topA = new NiNode;
    NiPointer<NiNode> topB = new NiNode;
    NiCollisionData* data = new NiCollisionData(topB);
    data->SetCollideCallback(&Collected::Callback);
    std::vector<NiContactRecord> records;
    Collected::s_records = &records;
    Collected::s_answer = 0;
    bool found = false;
    EXPECT_TRUE(a.TestCollision(&b, nullptr, nullptr, 0, 3));
    EXPECT_EQ(a.FindCollisions(&b, topA, topB, nullptr, nullptr, 0, 3, found), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_fTime, 0.0f);
    const NiPoint3 mid =
        (a.GetRootNode()->GetWorldBox().m_kCenter + b.GetRootNode()->GetWorldBox().m_kCenter) * 0.5f;
    EXPECT_EQ(records[0].m_kPoint, mid);
    EXPECT_EQ(records[0].m_ppkTriangleA, nullptr);
    // Side B's callback sees the record from its side.
    EXPECT_EQ(records[0].m_pkTopObjectA, topB);
}

struct CallbackCase
{
    int32_t answerA;
    int32_t answerB;
    int32_t expected;
};

int32_t AnswerTwo(NiContactRecord&)
{
    return 2;
}
int32_t AnswerOne(NiContactRecord&)
{
    return 1;
}
int32_t AnswerZero(NiContactRecord&)
{
    return 0;
}

TEST_F(OBBTreeTest, CallbackResultsCombine)
{
    NiCollisionData::Callback answers[] = {&AnswerZero, &AnswerOne, &AnswerTwo};
    const CallbackCase cases[] = {{2, 0, 2}, {1, 0, 1}, {0, 0, 0}, {0, 1, 1}, {1, 2, 2}};
    for (const CallbackCase& c : cases)
    {
        NiPointer<NiNode> topA = new NiNode;
        NiPointer<NiNode> topB = new NiNode;
        (new NiCollisionData(topA))->SetCollideCallback(answers[c.answerA]);
        (new NiCollisionData(topB))->SetCollideCallback(answers[c.answerB]);
        NiContactRecord record;
        record.m_pkTopObjectA = topA;
        record.m_pkTopObjectB = topB;
        EXPECT_EQ(NiOBBTreeNode::InvokeCollisionCallbacks(record), c.expected) << c.answerA << c.answerB;
    }
    // Without a collision object on the top object, the scene object's callback answers; a null
    // top object skips its side.
    NiPointer<NiNode> bare = new NiNode;
    NiPointer<NiNode> scene = new NiNode;
    (new NiCollisionData(scene))->SetCollideCallback(&AnswerOne);
    NiContactRecord record;
    record.m_pkTopObjectA = bare;
    record.m_pkObjectA = scene;
    EXPECT_EQ(NiOBBTreeNode::InvokeCollisionCallbacks(record), 1);
    record.m_pkTopObjectA = nullptr;
    EXPECT_EQ(NiOBBTreeNode::InvokeCollisionCallbacks(record), 0);
}

TEST_F(OBBTreeTest, RaysAgainstBoxesAndATreePick)
{
    NiBox box;
    EXPECT_TRUE(NiOBBTreeNode::TestRayBox(NiPoint3(-5, 0, 0), box, NiPoint3(1, 0, 0)));
    EXPECT_FALSE(NiOBBTreeNode::TestRayBox(NiPoint3(-5, 2, 0), box, NiPoint3(1, 0, 0)));
    EXPECT_TRUE(NiOBBTreeNode::TestRayBox(NiPoint3(0.5f, 0, 0), box, NiPoint3(0, 1, 0)));
    float distance = 0.0f;
    NiPoint3 normal;
    ASSERT_TRUE(NiOBBTreeNode::FindRayBox(NiPoint3(-5, 0, 0), box, NiPoint3(1, 0, 0), distance, normal));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_EQ(normal, NiPoint3(-1, 0, 0));

    Grid grid(4, 1.0f, 0.0f);
    NiOBBTreeRoot root(grid.Count(), grid.triangles.data(), grid.model.data(), grid.world.data(), 1);
    NiPointer<NiNode> object = new NiNode;
    NiPick pick;
    pick.SetWantNormal(true);
    bool hit = false;
    EXPECT_EQ(root.Pick(NiPoint3(1.5f, 2.5f, 10.0f), NiPoint3(0, 0, -1), pick, hit, object), 0);
    ASSERT_GE(pick.GetHitArray().GetUsed(), 1u);
    const NiPick::Hit& first = *pick.GetHitArray().GetHit(0);
    EXPECT_NEAR(first.m_kHitPoint.x, 1.5f, 1e-5f);
    EXPECT_NEAR(first.m_kHitNormal.z, 1.0f, 1e-3f);
}

TEST_F(OBBTreeTest, CollisionDataBuildsNoTreeWithoutTriangles)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    const std::vector<uint16_t> degenerate = {0, 0, 1};
    NiPointer<NiTriShape> shape =
        new NiTriShape(new NiTriShapeData(3, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0,
                                          0, 1, geomtest::EngineArray(degenerate)));
    shape->Update(0.0f);
    NiCollisionData* data = new NiCollisionData(shape);
    data->CreateOBBTree(1);
    EXPECT_EQ(data->GetOBBTree(), nullptr);

    const std::vector<uint16_t> one = {0, 1, 2};
    NiPointer<NiTriShape> single = new NiTriShape(new NiTriShapeData(
        3, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 1, geomtest::EngineArray(one)));
    single->Update(0.0f);
    NiCollisionData* singleData = new NiCollisionData(single);
    singleData->CreateOBBTree(1);
    ASSERT_NE(singleData->GetOBBTree(), nullptr);
    EXPECT_TRUE(singleData->GetOBBTree()->GetRootNode()->IsLeaf());
}
} // namespace
