// Interior nodes: child slots and parent links, bound merging in the three downward passes and
// the upward pass, ApplyTransform, selective-update flags, and a deep graph updated selectively.
#include "engine/core/NiNode.h"

#include "tests/engine/core/SceneTestObjects.h"

#include <cmath>
#include <vector>

namespace
{
using scenetest::SceneTest;
using scenetest::TestController;
using scenetest::TestLeaf;
using scenetest::TestProperty;

using NodeTest = SceneTest;

TEST_F(NodeTest, NewNodeCarriesTheNodeMarker)
{
    NiNodePtr node = new NiNode(3);
    EXPECT_EQ(node->GetFlags(), 0x0110);
    EXPECT_TRUE(node->IsNode());
    EXPECT_EQ(node->GetChildCapacity(), 3u);
    EXPECT_EQ(node->GetArrayCount(), 0u);
}

TEST_F(NodeTest, AttachingAChildOfAnotherParentMovesIt)
{
    NiNodePtr first = new NiNode;
    NiNodePtr second = new NiNode;
    NiPointer<TestLeaf> a = new TestLeaf;
    NiPointer<TestLeaf> b = new TestLeaf;
    first->AttachChild(a);
    first->AttachChild(b);
    second->AttachChild(a);
    EXPECT_EQ(a->GetParent(), second);
    EXPECT_EQ(first->GetAt(0), nullptr);
    EXPECT_EQ(first->GetArrayCount(), 2u);
    EXPECT_EQ(first->GetChildCount(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2u);
}

TEST_F(NodeTest, MovingAChildWhoseOnlyOwnerWasItsParentKeepsItAlive)
{
    NiNodePtr first = new NiNode;
    NiNodePtr second = new NiNode;
    auto* leaf = new TestLeaf;
    first->AttachChild(leaf);
    second->AttachChild(leaf);
    EXPECT_EQ(second->GetAt(0), leaf);
    EXPECT_EQ(leaf->GetRefCount(), 1u);
}

TEST_F(NodeTest, FirstAvailableFillsAHoleOtherwiseAppends)
{
    NiNodePtr node = new NiNode;
    NiPointer<TestLeaf> children[3] = {new TestLeaf, new TestLeaf, new TestLeaf};
    for (auto& child : children)
    {
        node->AttachChild(child);
    }
    NiAVObjectPtr removed = node->DetachChild(children[1]);
    EXPECT_EQ(removed, children[1]);
    EXPECT_EQ(children[1]->GetParent(), nullptr);

    NiPointer<TestLeaf> filler = new TestLeaf;
    node->AttachChild(filler, true);
    EXPECT_EQ(node->GetAt(1), filler);
    node->DetachChild(filler);
    NiPointer<TestLeaf> appended = new TestLeaf;
    node->AttachChild(appended, false);
    EXPECT_EQ(node->GetAt(3), appended);
    EXPECT_EQ(node->GetArrayCount(), 4u);
}

TEST_F(NodeTest, DetachingTheLastChildShortensTheUsedSizeAMiddleOneLeavesAHole)
{
    NiNodePtr node = new NiNode;
    NiPointer<TestLeaf> children[3] = {new TestLeaf, new TestLeaf, new TestLeaf};
    for (auto& child : children)
    {
        node->AttachChild(child);
    }
    node->DetachChild(children[2]);
    EXPECT_EQ(node->GetArrayCount(), 2u);
    node->DetachChildAt(0);
    EXPECT_EQ(node->GetArrayCount(), 2u);
    EXPECT_EQ(node->GetAt(0), nullptr);
    EXPECT_EQ(node->DetachChildAt(0), nullptr);
    EXPECT_EQ(node->DetachChildAt(7), nullptr);
    EXPECT_EQ(node->DetachChild(children[2]), nullptr);
}

TEST_F(NodeTest, ChildrenDetachInAnyOrderAndAStrangerIsLeftAlone)
{
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
    for (const auto& order : orders)
    {
        NiNodePtr node = new NiNode;
        std::vector<NiPointer<TestLeaf>> children;
        for (int i = 0; i < 6; ++i)
        {
            children.push_back(new TestLeaf);
            node->AttachChild(children.back());
        }
        // A child moved in from the front and one set into a hole keep their new places.
        node->DetachChild(children[1]);
        node->AttachChild(children[1], true);
        node->SetAt(2, nullptr);
        node->SetAt(2, children[2]);
        for (const size_t i : order)
        {
            EXPECT_EQ(node->DetachChild(children[i]), children[i]) << i;
            EXPECT_EQ(children[i]->GetParent(), nullptr);
            EXPECT_EQ(node->DetachChild(children[i]), nullptr) << "detached twice " << i;
        }
        EXPECT_EQ(node->GetChildCount(), 0u);
    }

    // The stranger's slot hint points at another node's child; nothing holds the stranger, so
    // the search must neither detach that child nor take and drop the stranger's only reference.
    NiNodePtr node = new NiNode;
    NiPointer<TestLeaf> only = new TestLeaf;
    node->AttachChild(only);
    TestLeaf stranger;
    EXPECT_EQ(node->DetachChild(&stranger), nullptr);
    EXPECT_EQ(stranger.GetRefCount(), 0u);
    EXPECT_EQ(only->GetParent(), node);
}

TEST_F(NodeTest, SetAtBeyondTheCapacityGrowsTheArray)
{
    NiNodePtr node = new NiNode(2);
    NiPointer<TestLeaf> child = new TestLeaf;
    EXPECT_EQ(node->SetAt(5, child), nullptr);
    EXPECT_EQ(node->GetChildCapacity(), 6u);
    EXPECT_EQ(node->GetArrayCount(), 6u);
    for (uint32_t i = 2; i < 5; ++i)
    {
        EXPECT_EQ(node->GetAt(i), nullptr);
    }
    EXPECT_EQ(child->GetParent(), node);

    NiPointer<TestLeaf> replacement = new TestLeaf;
    NiAVObjectPtr previous = node->SetAt(5, replacement);
    EXPECT_EQ(previous, child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(replacement->GetParent(), node);
}

TEST_F(NodeTest, DestroyingANodeReleasesAndUnparentsItsChildren)
{
    NiPointer<TestLeaf> kept = new TestLeaf;
    {
        NiNodePtr node = new NiNode;
        node->AttachChild(kept);
        node->AttachChild(new TestLeaf);
    }
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1u);
}

TEST_F(NodeTest, DownwardPassMergesChildBoundsAndKeepsTheCentreWithoutThem)
{
    NiNodePtr node = new NiNode;
    NiPointer<TestLeaf> a = new TestLeaf(1.0f);
    NiPointer<TestLeaf> b = new TestLeaf(1.0f);
    b->SetTranslate(NiPoint3(4.0f, 0.0f, 0.0f));
    node->AttachChild(a);
    node->AttachChild(new TestLeaf(0.0f)); // no bound: not merged
    node->AttachChild(b);
    node->Update(0.0f);
    EXPECT_EQ(node->GetWorldBound().GetCenter(), NiPoint3(2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(node->GetWorldBound().GetRadius(), 3.0f);

    a->m_modelBound.SetRadius(0.0f);
    b->m_modelBound.SetRadius(0.0f);
    node->Update(0.0f);
    EXPECT_FLOAT_EQ(node->GetWorldBound().GetRadius(), 0.0f);
    EXPECT_EQ(node->GetWorldBound().GetCenter(), NiPoint3(2.0f, 0.0f, 0.0f));

    NiNodePtr empty = new NiNode;
    empty->Update(0.0f);
    EXPECT_FLOAT_EQ(empty->GetWorldBound().GetRadius(), 0.0f);
}

TEST_F(NodeTest, UpwardPassCarriesAChildsChangeToTheRoot)
{
    NiNodePtr root = new NiNode;
    NiNodePtr middle = new NiNode;
    NiPointer<TestLeaf> leaf = new TestLeaf(1.0f);
    root->AttachChild(middle);
    middle->AttachChild(leaf);
    root->Update(0.0f);
    leaf->SetTranslate(NiPoint3(0.0f, 10.0f, 0.0f));
    leaf->Update(0.0f);
    EXPECT_EQ(root->GetWorldBound().GetCenter(), NiPoint3(0.0f, 10.0f, 0.0f));
}

TEST_F(NodeTest, RigidPassCarriesTheModelBoundInsteadOfMerging)
{
    NiNodePtr root = new NiNode;
    NiNodePtr rigid = new NiNode;
    NiPointer<TestLeaf> leaf = new TestLeaf(1.0f);
    leaf->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    root->AttachChild(rigid);
    rigid->AttachChild(leaf);
    root->Update(0.0f);
    root->UpdateNodeBound();
    EXPECT_EQ(rigid->GetModelBound().GetCenter(), NiPoint3(1.0f, 0.0f, 0.0f));

    rigid->SetTranslate(NiPoint3(0.0f, 5.0f, 0.0f));
    rigid->SetScale(2.0f);
    rigid->SetFlags(static_cast<uint16_t>(rigid->GetFlags() | NiAVObject::SELECTIVE_XFORMS_MASK));
    rigid->UpdateRigidDownwardPass(0.0f);
    EXPECT_EQ(rigid->GetWorldBound().GetCenter(), NiPoint3(2.0f, 5.0f, 0.0f));
    EXPECT_FLOAT_EQ(rigid->GetWorldBound().GetRadius(), 2.0f);
    // The leaf was not selected: its world data is stale.
    EXPECT_EQ(leaf->GetWorldTranslate(), NiPoint3(1.0f, 0.0f, 0.0f));
}

TEST_F(NodeTest, ApplyTransformCarriesTheTransformIntoTheLocalFrame)
{
    NiNodePtr node = new NiNode;
    NiMatrix3 local;
    local.MakeZRotation(1.5707964f);
    node->SetRotate(local);
    node->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    node->SetScale(2.0f);
    NiPointer<TestLeaf> leaf = new TestLeaf;
    node->AttachChild(leaf);

    NiMatrix3 identity;
    identity.MakeIdentity();
    const NiPoint3 translation(0.0f, 4.0f, 0.0f);
    node->ApplyTransform(identity, translation, false);
    EXPECT_TRUE(leaf->m_appliedOnLeft);
    EXPECT_EQ(leaf->m_appliedTranslation, translation);

    node->ApplyTransform(identity, translation, true);
    // L^T x (R l + t - l) / s with R = I: (0,4,0) turned a quarter about z, halved.
    EXPECT_NEAR(std::fabs(leaf->m_appliedTranslation.x), 2.0f, 1e-5f);
    EXPECT_NEAR(leaf->m_appliedTranslation.y, 0.0f, 1e-5f);
    EXPECT_NEAR(leaf->m_appliedRotation.GetEntry(0, 0), 1.0f, 1e-6f);
    EXPECT_TRUE(leaf->m_appliedOnLeft);
    EXPECT_EQ(node->GetTranslate(), NiPoint3(1.0f, 0.0f, 0.0f));
}

TEST_F(NodeTest, GetObjectByNameSearchesChildrenInIndexOrder)
{
    NiNodePtr root = new NiNode;
    NiNodePtr first = new NiNode;
    NiPointer<TestLeaf> deep = new TestLeaf;
    NiPointer<TestLeaf> shallow = new TestLeaf;
    deep->SetName("target");
    shallow->SetName("target");
    root->SetAt(1, first);
    first->AttachChild(deep);
    root->AttachChild(shallow);
    EXPECT_EQ(root->GetObjectByName(NiFixedString("target")), deep);
    EXPECT_EQ(root->GetObjectByName(NiFixedString()), nullptr);
    EXPECT_EQ(root->GetObjectByName(NiFixedString("absent")), nullptr);
}

TEST_F(NodeTest, NodeSelectiveUpdateFlags)
{
    NiNodePtr root = new NiNode;
    NiNodePtr moving = new NiNode;
    NiNodePtr still = new NiNode;
    NiPointer<TestLeaf> animated = new TestLeaf;
    NiPointer<TestLeaf> quiet = new TestLeaf;
    root->AttachChild(moving);
    root->AttachChild(still);
    moving->AttachChild(animated);
    still->AttachChild(quiet);
    (new TestController(true))->SetTarget(moving);
    NiPropertyPtr property = new TestProperty(NiProperty::MATERIAL);
    still->AttachProperty(property);
    (new TestController)->SetTarget(property);

    bool selective = false;
    bool rigid = true;
    EXPECT_FALSE(root->SetSelectiveUpdateFlags(selective, false, rigid));
    EXPECT_TRUE(selective);
    EXPECT_FALSE(rigid); // the moving node reports non-rigid upward
    EXPECT_EQ(root->GetFlags() & 0x1E, 0x02);

    // The moving node keeps its own rigid bit but makes its subtree update transforms.
    EXPECT_EQ(moving->GetFlags() & 0x1E, 0x02 | 0x04 | 0x10);
    EXPECT_EQ(animated->GetFlags() & 0x1E, 0x02 | 0x04 | 0x10);
    EXPECT_EQ(still->GetFlags() & 0x1E, 0x02 | 0x08 | 0x10);
    EXPECT_EQ(quiet->GetFlags() & 0x1E, 0x10);
}

TEST_F(NodeTest, DeepGraphUpdatedSelectivelyTouchesOnlyTheAnimatedPath)
{
    // A root with two chains of depth 6; a controller moves the top of the first chain.
    NiNodePtr root = new NiNode;
    std::vector<NiNode*> chains[2];
    NiPointer<TestLeaf> leaves[2] = {new TestLeaf(1.0f), new TestLeaf(1.0f)};
    for (int c = 0; c < 2; ++c)
    {
        NiNode* parent = root;
        for (int depth = 0; depth < 6; ++depth)
        {
            auto* node = new NiNode;
            node->SetTranslate(NiPoint3(0.0f, 1.0f, 0.0f));
            parent->AttachChild(node);
            chains[c].push_back(node);
            parent = node;
        }
        parent->AttachChild(leaves[c]);
    }
    NiPointer<TestController> mover = new TestController(true);
    mover->m_moveTarget = true;
    mover->SetTarget(chains[0][0]);

    root->Update(0.0f); // the controller puts the chain's top at x = 0
    root->UpdateNodeBound();
    bool selective = false;
    bool rigid = true;
    root->SetSelectiveUpdateFlags(selective, false, rigid);
    EXPECT_FALSE(leaves[1]->GetSelectiveUpdate());
    EXPECT_TRUE(leaves[0]->GetSelectiveUpdate());
    const int quietUpdates = leaves[1]->m_worldUpdates;
    const int movedUpdates = leaves[0]->m_worldUpdates;

    root->UpdateSelected(3.0f);
    ASSERT_EQ(mover->m_updates.size(), 2u);
    EXPECT_FLOAT_EQ(mover->m_updates.back(), 3.0f);
    EXPECT_EQ(leaves[0]->GetWorldTranslate(), NiPoint3(3.0f, 5.0f, 0.0f));
    EXPECT_EQ(leaves[0]->m_worldUpdates, movedUpdates + 1);
    EXPECT_EQ(leaves[1]->m_worldUpdates, quietUpdates);
    EXPECT_EQ(leaves[1]->GetWorldTranslate(), NiPoint3(0.0f, 6.0f, 0.0f));
    // The root's bound still holds both leaves.
    const NiBound& bound = root->GetWorldBound();
    EXPECT_GE(bound.GetRadius() + 1e-4f,
              (leaves[0]->GetWorldTranslate() - bound.GetCenter()).Length() + 1.0f);
    EXPECT_GE(bound.GetRadius() + 1e-4f,
              (leaves[1]->GetWorldTranslate() - bound.GetCenter()).Length() + 1.0f);
}

TEST_F(NodeTest, EqualityComparesSlotsAndViewerLinesShowVisibility)
{
    NiNodePtr a = new NiNode;
    NiNodePtr b = new NiNode;
    a->SetAt(1, new TestLeaf);
    b->SetAt(1, new TestLeaf);
    EXPECT_TRUE(a->IsEqual(b));
    b->SetAt(0, new TestLeaf);
    EXPECT_FALSE(a->IsEqual(b));

    NiPointer<TestLeaf> leaf = new TestLeaf(1.0f);
    a->AttachChild(leaf);
    a->Update(0.0f);
    auto lines = scenetest::TakeViewerStrings(a);
    EXPECT_TRUE(scenetest::Contains(lines, "--- NiNode ---"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_bVisual = true"));
}
} // namespace
