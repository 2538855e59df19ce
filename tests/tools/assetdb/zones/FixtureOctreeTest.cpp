#include "tools/assetdb/zones/FixtureOctree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using tessmor::AxisBox;
using tessmor::FixtureOctree;
using tessmor::FixturePlacement;
using tessmor::OctreeNode;

FixturePlacement* Placement(float x0, float y0, float z0, float x1, float y1, float z1)
{
    auto* p = new FixturePlacement;
    p->box.min[0] = x0;
    p->box.min[1] = y0;
    p->box.min[2] = z0;
    p->box.max[0] = x1;
    p->box.max[1] = y1;
    p->box.max[2] = z1;
    return p;
}

FixturePlacement* Point(float x, float y, float z)
{
    return Placement(x, y, z, x, y, z);
}

int Bits(uint8_t mask)
{
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n += (mask >> i) & 1;
    return n;
}

// Walks the whole tree and reports the first broken rule; counts the placements seen.
std::string CheckNode(const FixtureOctree& tree, const OctreeNode* node, size_t& seen)
{
    if ((node->childNodeMask & node->childObjectMask) != 0)
        return "a slot is both node and placement";
    if (node->objects == nullptr && node->childNodeMask == 0)
        return "an empty node stays in the tree";
    int slotted = 0;
    if (const FixturePlacement* head = node->objects)
    {
        const FixturePlacement* p = head;
        int guard = 0;
        do
        {
            if (++guard > 1000000)
                return "ring does not close";
            if (p->owner != node)
                return "ring member with another owner";
            if (p->next->previous != p || p->previous->next != p)
                return "ring links disagree";
            if (!FixtureOctree::LooselyFits(p->box, *node))
                return "placement does not loosely fit its owner";
            if (p->slot >= 0)
            {
                ++slotted;
                if ((node->childObjectMask & (1u << p->slot)) == 0 || node->children[p->slot].object != p)
                    return "slot placement without its slot";
            }
            // A placement in two rings would disagree with one of them about its owner.
            ++seen;
            p = p->next;
        } while (p != head);
    }
    if (slotted != Bits(node->childObjectMask))
        return "object mask bit without a ring member";
    for (int i = 0; i < 8; ++i)
    {
        if ((node->childNodeMask & (1u << i)) == 0)
            continue;
        const OctreeNode* child = node->children[i].node;
        if (child->parent != node || child->indexInParent != i)
            return "child does not point back";
        if (child->size != node->size * 0.5f)
            return "child size";
        for (int a = 0; a < 3; ++a)
        {
            const float expected = node->centre[a] + ((i >> a) & 1 ? 0.25f : -0.25f) * node->size;
            // A grown root's centre is rounded on its own path; allow for that far out.
            if (std::fabs(child->centre[a] - expected) > 1e-6f * std::fmax(std::fabs(expected), node->size))
                return "child centre";
        }
        std::string problem = CheckNode(tree, child, seen);
        if (!problem.empty())
            return problem;
    }
    return "";
}

std::string CheckTree(const FixtureOctree& tree, size_t expectedCount)
{
    size_t seen = 0;
    if (tree.root == nullptr)
        return expectedCount == 0 ? "" : "empty tree with placements";
    if (tree.root->parent != nullptr || tree.root->indexInParent != 255)
        return "root links";
    std::string problem = CheckNode(tree, tree.root, seen);
    if (problem.empty() && seen != expectedCount)
        problem = "placement count " + std::to_string(seen);
    return problem;
}

TEST(FixtureOctreeTest, APointBoxMakesARootOfAQuarterUnitAndStaysInItsRing)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    FixturePlacement* p = Point(10, 20, 30);
    ASSERT_TRUE(tree.Insert(p));
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.root->size, 0.25f);
    EXPECT_EQ(tree.root->centre[0], 10.0f);
    EXPECT_EQ(tree.root->centre[1], 20.0f);
    EXPECT_EQ(tree.root->centre[2], 30.0f);
    EXPECT_EQ(p->owner, tree.root);
    EXPECT_EQ(p->slot, -1);
    EXPECT_EQ(tree.root->childObjectMask, 0);
    EXPECT_EQ(CheckTree(tree, 1), "");
}

TEST(FixtureOctreeTest, AFiveUnitBoxMakesARootOfEight)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    ASSERT_TRUE(tree.Insert(Placement(100, 100, 0, 105, 102, 1)));
    EXPECT_EQ(tree.root->size, 8.0f);
    EXPECT_EQ(CheckTree(tree, 1), "");
}

TEST(FixtureOctreeTest, AFarPlacementGrowsTheRootByDoubling)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    ASSERT_TRUE(tree.Insert(Placement(0, 0, 0, 5, 1, 1)));
    ASSERT_EQ(tree.root->size, 8.0f);
    ASSERT_TRUE(tree.Insert(Point(1000, 0, 0)));
    const float size = tree.root->size;
    EXPECT_GT(size, 1000.0f);
    EXPECT_EQ(std::exp2(std::round(std::log2(size / 8.0f))), size / 8.0f) << "a power-of-two multiple";
    EXPECT_EQ(CheckTree(tree, 2), "");
}

TEST(FixtureOctreeTest, TwoPlacementsInOneOctantShareANewChildNode)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    // A 60-unit box gives a root of 64 around 64, 64, 0 that keeps it in its ring.
    FixturePlacement* big = Placement(34, 34, -2, 94, 94, 2);
    ASSERT_TRUE(tree.Insert(big));
    OctreeNode* root = tree.root;
    ASSERT_EQ(root->size, 64.0f);
    FixturePlacement* a = Point(40, 40, 1);
    ASSERT_TRUE(tree.Insert(a));
    EXPECT_EQ(a->owner, root);
    EXPECT_GE(a->slot, 0) << "a lone placement sits in its octant slot";
    const int octant = a->slot;
    FixturePlacement* b = Point(44, 44, 1);
    ASSERT_TRUE(tree.Insert(b));
    EXPECT_EQ(root->childObjectMask & (1 << octant), 0);
    ASSERT_NE(root->childNodeMask & (1 << octant), 0);
    const OctreeNode* child = root->children[octant].node;
    EXPECT_EQ(child->size, 32.0f);
    EXPECT_NE(a->owner, root);
    EXPECT_NE(b->owner, root);
    EXPECT_EQ(CheckTree(tree, 3), "");
}

TEST(FixtureOctreeTest, AnUpdateThatStillFitsItsOwnerStartsThereAndPrunesNothing)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    ASSERT_TRUE(tree.Insert(Placement(34, 34, -2, 94, 94, 2)));
    FixturePlacement* a = Point(40, 40, 1);
    FixturePlacement* b = Point(44, 44, 1);
    ASSERT_TRUE(tree.Insert(a));
    ASSERT_TRUE(tree.Insert(b));
    OctreeNode* owner = a->owner;
    a->box.min[2] = a->box.max[2] = 1.5f;
    ASSERT_TRUE(tree.Update(a));
    EXPECT_EQ(a->owner, owner);
    EXPECT_GE(a->slot, 0);
    EXPECT_EQ(CheckTree(tree, 3), "");
}

TEST(FixtureOctreeTest, MovingALeafsOnlyPlacementAwayReleasesTheEmptyBranch)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    FixturePlacement* big = Placement(34, 34, -2, 94, 94, 2);
    FixturePlacement* a = Point(40, 40, 1);
    FixturePlacement* b = Point(40.5f, 40.5f, 1);
    FixturePlacement* c = Point(90, 90, 1);
    for (FixturePlacement* p : {big, a, b, c})
        ASSERT_TRUE(tree.Insert(p));
    // a and b split down to small nodes; take both away to the far corner.
    const OctreeNode* root = tree.root;
    int nodesBefore = Bits(root->childNodeMask);
    ASSERT_GE(nodesBefore, 1);
    for (FixturePlacement* p : {a, b})
    {
        p->box.min[0] = p->box.max[0] = 88;
        p->box.min[1] = p->box.max[1] = 88;
        ASSERT_TRUE(tree.Update(p));
        ASSERT_EQ(CheckTree(tree, 4), "");
    }
    // Nothing is left of the branch near (40, 40), the root's octant 4 (low x and y, high z).
    const int lowOctant = 4;
    EXPECT_EQ(tree.root->childNodeMask & (1 << lowOctant), 0);
    EXPECT_EQ(tree.root->childObjectMask & (1 << lowOctant), 0);
}

TEST(FixtureOctreeTest, TheRootCollapsesOntoItsOnlyOccupiedChild)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    FixturePlacement* wide = Placement(0, 0, 0, 5, 1, 1);
    FixturePlacement* far = Point(1000, 0, 0);
    ASSERT_TRUE(tree.Insert(wide));
    ASSERT_TRUE(tree.Insert(far));
    const float grown = tree.root->size;
    ASSERT_GT(grown, 1000.0f);
    // Move the first next to the far one: the branch it leaves is pruned and the grown root is
    // left with one child node and nothing of its own.
    for (int a = 0; a < 3; ++a)
    {
        wide->box.min[a] = a == 0 ? 990.0f : 0.0f;
        wide->box.max[a] = a == 0 ? 990.0f : 0.0f;
    }
    ASSERT_TRUE(tree.Update(wide));
    EXPECT_LT(tree.root->size, grown);
    EXPECT_EQ(CheckTree(tree, 2), "");
}

TEST(FixtureOctreeTest, ClearDeletesEveryPlacementAndEmptiesTheTree)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(
            tree.Insert(Point(static_cast<float>(i * 37 % 500), static_cast<float>(i * 11 % 300), 0)));
    tree.Clear();
    EXPECT_EQ(tree.root, nullptr);
    // The pool hands its nodes out again.
    ASSERT_TRUE(tree.Insert(Point(1, 2, 3)));
    EXPECT_EQ(CheckTree(tree, 1), "");
}

TEST(FixtureOctreeTest, BoxesThatWouldGrowTheRootForeverAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    for (FixturePlacement* bad : {Point(nan, 0, 0), Point(0, inf, 0), Point(0, 0, 3e38f)})
    {
        EXPECT_FALSE(tree.Insert(bad));
        delete bad;
    }
    EXPECT_EQ(tree.root, nullptr);
    FixturePlacement* good = Point(1, 1, 1);
    ASSERT_TRUE(tree.Insert(good));
    good->box.max[0] = nan;
    EXPECT_FALSE(tree.Update(good));
    EXPECT_EQ(good->owner, tree.root) << "a refused update leaves the placement where it was";
    good->box.max[0] = 1;
    EXPECT_EQ(CheckTree(tree, 1), "");
}

TEST(FixtureOctreeTest, InvariantsHoldThroughRandomInsertsAndUpdates)
{
    std::mt19937 random(131);
    std::uniform_real_distribution<float> where(0.0f, 4096.0f);
    std::uniform_real_distribution<float> height(-300.0f, 300.0f);
    std::uniform_real_distribution<float> extent(0.0f, 40.0f);
    std::uniform_int_distribution<int> coin(0, 99);
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    std::vector<FixturePlacement*> placed;
    auto setBox = [&](FixturePlacement* p)
    {
        const float x = where(random), y = where(random), z = height(random);
        // Mostly points and small boxes, so that slots, splits and prunes all happen.
        const float e = coin(random) < 50 ? 0.0f : extent(random);
        p->box.min[0] = x;
        p->box.min[1] = y;
        p->box.min[2] = z;
        p->box.max[0] = x + e;
        p->box.max[1] = y + e * 0.5f;
        p->box.max[2] = z + e * 0.25f;
    };
    for (int step = 0; step < 10000; ++step)
    {
        if (placed.empty() || coin(random) < 40)
        {
            FixturePlacement* p = new FixturePlacement;
            setBox(p);
            ASSERT_TRUE(tree.Insert(p));
            placed.push_back(p);
        }
        else
        {
            FixturePlacement* p = placed[static_cast<size_t>(coin(random)) * placed.size() / 100];
            if (coin(random) < 30)
            {
                // A small move, mostly within the old owner.
                for (int a = 0; a < 3; ++a)
                {
                    p->box.min[a] += 0.5f;
                    p->box.max[a] += 0.5f;
                }
            }
            else
            {
                setBox(p);
            }
            ASSERT_TRUE(tree.Update(p));
        }
        const std::string problem = CheckTree(tree, placed.size());
        ASSERT_EQ(problem, "") << "after step " << step;
    }
}

TEST(FixtureOctreeTest, PlacementsFarFromTheOriginStillLooselyFitTheirOwners)
{
    // Float spacing near two billion is 256 units, far coarser than the nodes made near the
    // region's own coordinates: rounded child geometry must not take a placement in.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> where(0.0f, 65535.0f);
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    ASSERT_TRUE(tree.Insert(Point(100, 100, 5)));
    for (size_t i = 1; i < 300; ++i)
    {
        const float z = i % 3 == 0 ? 2147483648.0f : i % 3 == 1 ? -1.5e9f : where(random);
        ASSERT_TRUE(tree.Insert(Point(where(random), where(random), z)));
        ASSERT_EQ(CheckTree(tree, i + 1), "") << i;
    }
}

TEST(FixtureOctreeTest, FlaggedCollectionOfAnEmptyTreeIsEmpty)
{
    FixtureOctree tree;
    std::vector<FixturePlacement*> out;
    EXPECT_FALSE(tree.CollectFlaggedPlacements(out));
    EXPECT_TRUE(out.empty());
}

TEST(FixtureOctreeTest, FlaggedCollectionVisitsRingsThenChildNodesFromOctantSevenDown)
{
    FixtureOctree tree;
    tree.minNodeSize = 2.0f;
    // The root's own placements: two wide boxes that cross the middle.
    FixturePlacement* rootFirst = Placement(34, 34, -2, 94, 94, 2);
    FixturePlacement* rootSecond = Placement(35, 35, -2, 93, 93, 2);
    FixturePlacement* unflagged = Placement(36, 36, -2, 92, 92, 2);
    // Pairs in the low and in the high octant, so that both become child nodes.
    FixturePlacement* low1 = Point(40, 40, 1);
    FixturePlacement* low2 = Point(44, 44, 1);
    FixturePlacement* high1 = Point(88, 88, 1);
    FixturePlacement* high2 = Point(84, 84, 1);
    // A lone placement in a slot of the root.
    FixturePlacement* slotted = Point(88, 40, 1);
    for (FixturePlacement* p : {rootFirst, rootSecond, unflagged, low1, low2, high1, high2, slotted})
    {
        p->flag23 = p != unflagged;
        ASSERT_TRUE(tree.Insert(p));
    }
    ASSERT_EQ(CheckTree(tree, 8), "");
    ASSERT_EQ(slotted->owner, tree.root);
    ASSERT_GE(slotted->slot, 0);

    std::vector<FixturePlacement*> out;
    EXPECT_FALSE(tree.CollectFlaggedPlacements(out));
    // The root's ring in ring order, then the high octant's placements, then the low one's.
    std::vector<FixturePlacement*> expected = {rootFirst, rootSecond, slotted};
    auto ringOf = [](const OctreeNode* node, std::vector<FixturePlacement*>& into)
    {
        const FixturePlacement* head = node->objects;
        const FixturePlacement* p = head;
        do
        {
            into.push_back(const_cast<FixturePlacement*>(p));
            p = p->next;
        } while (p != head);
    };
    std::vector<FixturePlacement*> highRing, lowRing;
    ringOf(high1->owner, highRing);
    ringOf(low1->owner, lowRing);
    ASSERT_EQ(high1->owner, high2->owner);
    ASSERT_EQ(low1->owner, low2->owner);
    expected.insert(expected.end(), highRing.begin(), highRing.end());
    expected.insert(expected.end(), lowRing.begin(), lowRing.end());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out.size(), 7u) << "the slot placement once, the unflagged one not at all";
}

bool BoxesOverlap(const AxisBox& a, const float qMin[3], const float qMax[3])
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(qMax[i] > a.min[i]) || !(a.max[i] > qMin[i]))
            return false;
    }
    return true;
}

TEST(FixtureOctreeTest, BoxQueryOfAnEmptyTreeOrBeyondTheRootFindsNothing)
{
    FixtureOctree tree;
    const float lo[3] = {-1e6f, -1e6f, -1e6f};
    const float hi[3] = {1e6f, 1e6f, 1e6f};
    std::vector<FixturePlacement*> out;
    tree.CollectOverlapping(lo, hi, out);
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(tree.Insert(Placement(0, 0, 0, 3, 3, 3)));
    const float farLo[3] = {500, 0, 0};
    const float farHi[3] = {600, 3, 3};
    tree.CollectOverlapping(farLo, farHi, out);
    EXPECT_TRUE(out.empty());
    tree.CollectOverlapping(lo, hi, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(FixtureOctreeTest, BoxQueryLeavesOutPlacementsThatOnlyTouchAFace)
{
    FixtureOctree tree;
    FixturePlacement* left = Placement(0, 0, 0, 2, 2, 2);
    FixturePlacement* right = Placement(4, 0, 0, 6, 2, 2);
    ASSERT_TRUE(tree.Insert(left));
    ASSERT_TRUE(tree.Insert(right));
    const float lo[3] = {2, 0, 0};
    const float hi[3] = {4, 2, 2};
    std::vector<FixturePlacement*> out;
    tree.CollectOverlapping(lo, hi, out);
    EXPECT_TRUE(out.empty());

    const float wideLo[3] = {1.5f, 1, 1};
    const float wideHi[3] = {4.5f, 1.5f, 1.5f};
    tree.CollectOverlapping(wideLo, wideHi, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(FixtureOctreeTest, BoxQueryFindsWhatABruteForceScanFinds)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> where(-300.0f, 300.0f);
    std::uniform_real_distribution<float> extent(0.0f, 40.0f);
    FixtureOctree tree;
    std::vector<FixturePlacement*> all;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = where(rng), y = where(rng), z = where(rng);
        // Some tiny, some large, so placements sit at many depths.
        const float e = i % 10 == 0 ? extent(rng) * 5.0f : extent(rng) * 0.1f;
        FixturePlacement* p = Placement(x, y, z, x + e, y + e * 0.5f, z + e);
        ASSERT_TRUE(tree.Insert(p));
        all.push_back(p);
    }
    ASSERT_EQ(CheckTree(tree, all.size()), "");
    size_t hits = 0;
    for (int q = 0; q < 300; ++q)
    {
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = where(rng) * 1.3f;
            hi[a] = lo[a] + extent(rng) * (q % 3 == 0 ? 4.0f : 1.0f);
        }
        std::vector<FixturePlacement*> out;
        tree.CollectOverlapping(lo, hi, out);
        std::vector<FixturePlacement*> expected;
        for (FixturePlacement* p : all)
        {
            if (BoxesOverlap(p->box, lo, hi))
                expected.push_back(p);
        }
        std::sort(out.begin(), out.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(out, expected) << "query " << q;
        hits += out.size();
    }
    EXPECT_GT(hits, 100u) << "the queries should find something to compare";
}
} // namespace
