// The red-black tree core: ordering, balance and the anchor's bookkeeping under random
// insertions and erasures, checked against std::multiset.
#include "QNSTL/RBTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

using qnstl::RBTreeNodeBase;

namespace
{
struct IntNode : RBTreeNodeBase
{
    int value = 0;
};

int ValueOf(const RBTreeNodeBase* node)
{
    return static_cast<const IntNode*>(node)->value;
}

// A minimal ordered multiset over the core, as a container instantiation would build it.
class IntTree
{
public:
    IntTree() { qnstl::RBTreeResetAnchor(&m_anchor); }

    IntNode* Insert(int value)
    {
        auto node = std::make_unique<IntNode>();
        node->value = value;
        RBTreeNodeBase* parent = &m_anchor;
        RBTreeNodeBase* current = m_anchor.mpNodeParent;
        bool left = true;
        while (current)
        {
            parent = current;
            left = value < ValueOf(current);
            current = left ? current->mpNodeLeft : current->mpNodeRight;
        }
        const int side = (parent == &m_anchor || left) ? qnstl::kRBTreeSideLeft : qnstl::kRBTreeSideRight;
        qnstl::RBTreeInsert(parent, node.get(), &m_anchor, side);
        m_nodes.push_back(std::move(node));
        return m_nodes.back().get();
    }

    void Erase(IntNode* node)
    {
        qnstl::RBTreeErase(node, &m_anchor);
        for (auto& owned : m_nodes)
            if (owned.get() == node)
            {
                owned = std::move(m_nodes.back());
                m_nodes.pop_back();
                break;
            }
    }

    std::vector<int> InOrder() const
    {
        std::vector<int> values;
        for (const RBTreeNodeBase* n = m_anchor.mpNodeLeft; n != &m_anchor; n = qnstl::RBTreeIncrement(n))
            values.push_back(ValueOf(n));
        return values;
    }

    std::vector<int> ReverseOrder() const
    {
        std::vector<int> values;
        for (const RBTreeNodeBase* n = qnstl::RBTreeDecrement(&m_anchor); n != &m_anchor;
             n = (n == m_anchor.mpNodeLeft) ? &m_anchor : qnstl::RBTreeDecrement(n))
            values.push_back(ValueOf(n));
        return values;
    }

    // Checks the red-black rules and the anchor; returns the black height of the subtree.
    int CheckSubtree(const RBTreeNodeBase* node, const RBTreeNodeBase* parent) const
    {
        if (!node)
            return 1;
        EXPECT_EQ(node->mpNodeParent, parent);
        if (node->mColor == qnstl::kRBTreeColorRed)
        {
            EXPECT_TRUE(!node->mpNodeLeft || node->mpNodeLeft->mColor == qnstl::kRBTreeColorBlack);
            EXPECT_TRUE(!node->mpNodeRight || node->mpNodeRight->mColor == qnstl::kRBTreeColorBlack);
        }
        const int left = CheckSubtree(node->mpNodeLeft, node);
        const int right = CheckSubtree(node->mpNodeRight, node);
        EXPECT_EQ(left, right);
        return left + (node->mColor == qnstl::kRBTreeColorBlack ? 1 : 0);
    }

    void Check() const
    {
        const RBTreeNodeBase* root = m_anchor.mpNodeParent;
        if (!root)
        {
            EXPECT_EQ(m_anchor.mpNodeLeft, &m_anchor);
            EXPECT_EQ(m_anchor.mpNodeRight, &m_anchor);
            return;
        }
        EXPECT_EQ(root->mColor, qnstl::kRBTreeColorBlack);
        CheckSubtree(root, &m_anchor);
        EXPECT_EQ(m_anchor.mpNodeLeft, qnstl::RBTreeGetMinChild(root));
        EXPECT_EQ(m_anchor.mpNodeRight, qnstl::RBTreeGetMaxChild(root));
    }

    const RBTreeNodeBase& Anchor() const { return m_anchor; }

private:
    RBTreeNodeBase m_anchor;
    std::vector<std::unique_ptr<IntNode>> m_nodes;
};
} // namespace

TEST(RBTree, ErasingTheOnlyNodeEmptiesTheAnchor)
{
    IntTree tree;
    IntNode* const only = tree.Insert(5);
    EXPECT_EQ(tree.Anchor().mpNodeParent, only);
    tree.Erase(only);
    EXPECT_EQ(tree.Anchor().mpNodeParent, nullptr);
    EXPECT_EQ(tree.Anchor().mpNodeLeft, &tree.Anchor());
    EXPECT_EQ(tree.Anchor().mpNodeRight, &tree.Anchor());
}

TEST(RBTree, StepsAroundTheAnchorAtBothEnds)
{
    IntTree tree;
    for (int v : {4, 1, 9, 7})
        tree.Insert(v);
    const RBTreeNodeBase* const largest = qnstl::RBTreeDecrement(&tree.Anchor());
    EXPECT_EQ(ValueOf(largest), 9);
    EXPECT_EQ(qnstl::RBTreeIncrement(largest), &tree.Anchor());
}

TEST(RBTree, RootThatIsTheRightmostNodeStepsToTheAnchor)
{
    IntTree tree;
    tree.Insert(2);
    tree.Insert(1);
    const RBTreeNodeBase* const root = tree.Anchor().mpNodeParent;
    ASSERT_EQ(root, tree.Anchor().mpNodeRight);
    EXPECT_EQ(qnstl::RBTreeIncrement(root), &tree.Anchor());
}

TEST(RBTree, BlackCountCountsThePathInclusively)
{
    IntTree tree;
    for (int v = 0; v < 15; ++v)
        tree.Insert(v);
    const RBTreeNodeBase* const root = tree.Anchor().mpNodeParent;
    const RBTreeNodeBase* const leftmost = tree.Anchor().mpNodeLeft;
    uint32_t expected = 0;
    for (const RBTreeNodeBase* n = leftmost;; n = n->mpNodeParent)
    {
        expected += n->mColor == qnstl::kRBTreeColorBlack ? 1 : 0;
        if (n == root)
            break;
    }
    EXPECT_EQ(qnstl::RBTreeBlackCount(root, leftmost), expected);
    EXPECT_EQ(qnstl::RBTreeBlackCount(root, root), 1u);
    EXPECT_EQ(qnstl::RBTreeBlackCount(root, nullptr), 0u);
}

TEST(RBTree, RandomInsertsAndErasesKeepOrderAndBalance)
{
    std::mt19937 rng(1234);
    IntTree tree;
    std::multiset<int> reference;
    std::vector<IntNode*> live;

    for (int step = 0; step < 4000; ++step)
    {
        const bool insert = live.empty() || rng() % 3 != 0;
        if (insert)
        {
            const int value = static_cast<int>(rng() % 200);
            live.push_back(tree.Insert(value));
            reference.insert(value);
        }
        else
        {
            const size_t pick = rng() % live.size();
            IntNode* const node = live[pick];
            reference.erase(reference.find(node->value));
            tree.Erase(node);
            live[pick] = live.back();
            live.pop_back();
        }
        if (step % 97 == 0)
            tree.Check();
    }
    tree.Check();
    EXPECT_EQ(tree.InOrder(), std::vector<int>(reference.begin(), reference.end()));
    EXPECT_EQ(tree.ReverseOrder(), std::vector<int>(reference.rbegin(), reference.rend()));

    while (!live.empty())
    {
        tree.Erase(live.back());
        live.pop_back();
    }
    tree.Check();
    EXPECT_TRUE(tree.InOrder().empty());
}
