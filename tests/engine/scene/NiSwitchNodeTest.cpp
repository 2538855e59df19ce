// Switch nodes: the active child, update passes limited to it, stale children brought up to date
// when culled or when bounds are rebuilt, detaching, and the file form.
#include "engine/scene/NiSwitchNode.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace
{
class SwitchNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

// A child that counts its downward passes and remembers their arguments.
class CountingChildNode : public NiNode
{
public:
    void UpdateDownwardPass(float time, bool updateControllers) override
    {
        ++m_passes;
        m_time = time;
        m_controllers = updateControllers;
        NiNode::UpdateDownwardPass(time, updateControllers);
    }
    int m_passes = 0;
    float m_time = -1.0f;
    bool m_controllers = false;
};

struct Switch
{
    NiSwitchNodePtr m_node = new NiSwitchNode;
    CountingChildNode* m_children[3] = {new CountingChildNode, new CountingChildNode, new CountingChildNode};

    Switch()
    {
        for (int i = 0; i < 3; ++i)
        {
            m_children[i]->SetTranslate(NiPoint3(static_cast<float>(10 * i), 0, 0));
            m_children[i]->SetWorldBound(NiBound(NiPoint3(0, 0, 0), 0.0f));
            m_node->AttachChild(m_children[i]);
        }
    }
};

TEST_F(SwitchNodeTest, WithoutAnActiveChildNothingIsUpdatedAndTheBoundStays)
{
    Switch s;
    s.m_node->SetWorldBound(NiBound(NiPoint3(1, 2, 3), 4.0f));
    s.m_node->Update(1.0f);
    for (CountingChildNode* child : s.m_children)
    {
        EXPECT_EQ(child->m_passes, 0);
    }
    EXPECT_EQ(s.m_node->GetWorldBound(), NiBound(NiPoint3(1, 2, 3), 4.0f));
    EXPECT_EQ(s.m_node->PrepareVisibleChild(), nullptr);
    s.m_node->UpdateWorldBound();
    EXPECT_EQ(s.m_node->GetWorldBound(), NiBound(NiPoint3(1, 2, 3), 0.0f));
}

TEST_F(SwitchNodeTest, OnlyTheActiveChildIsUpdatedAndLendsItsBound)
{
    Switch s;
    s.m_node->SetIndex(1);
    s.m_node->Update(2.0f);
    EXPECT_EQ(s.m_children[0]->m_passes, 0);
    EXPECT_EQ(s.m_children[1]->m_passes, 1);
    EXPECT_EQ(s.m_node->GetWorldBound(), s.m_children[1]->GetWorldBound());
    EXPECT_EQ(s.m_node->GetChildRevision(1), s.m_node->GetUpdateRevision());
    EXPECT_EQ(s.m_node->GetChildRevision(0), 0u);
}

TEST_F(SwitchNodeTest, AStaleChildCatchesUpWhenFirstCulledAndOnlyThen)
{
    Switch s;
    s.m_node->SetIndex(0);
    s.m_node->Update(1.0f);
    s.m_node->Update(2.0f, false);
    s.m_node->Update(3.0f, false);
    s.m_node->SetIndex(2);
    EXPECT_EQ(s.m_children[2]->m_passes, 0);
    EXPECT_EQ(s.m_node->PrepareVisibleChild(), s.m_children[2]);
    EXPECT_EQ(s.m_children[2]->m_passes, 1);
    EXPECT_FLOAT_EQ(s.m_children[2]->m_time, 3.0f);
    EXPECT_FALSE(s.m_children[2]->m_controllers);
    EXPECT_EQ(s.m_node->PrepareVisibleChild(), s.m_children[2]);
    EXPECT_EQ(s.m_children[2]->m_passes, 1) << "already current";
    s.m_children[2]->SetAppCulled(true);
    EXPECT_EQ(s.m_node->PrepareVisibleChild(), nullptr);
}

TEST_F(SwitchNodeTest, NodeBoundUpdatesStaleChildrenInEitherMode)
{
    for (const bool onlyActive : {true, false})
    {
        Switch s;
        s.m_node->SetUpdateOnlyActiveChild(onlyActive);
        s.m_node->SetIndex(0);
        s.m_node->Update(5.0f);
        const int before = s.m_children[1]->m_passes;
        s.m_node->UpdateNodeBound();
        EXPECT_EQ(s.m_children[1]->m_passes, before + 1) << onlyActive;
        s.m_node->UpdateNodeBound();
        EXPECT_EQ(s.m_children[1]->m_passes, before + 1) << "current after the first rebuild";
    }
}

TEST_F(SwitchNodeTest, DetachingTheActiveChildClearsTheIndex)
{
    Switch s;
    s.m_node->SetIndex(1);
    s.m_node->DetachChild(s.m_children[0]);
    EXPECT_EQ(s.m_node->GetIndex(), 1);
    s.m_node->DetachChildAt(1);
    EXPECT_EQ(s.m_node->GetIndex(), -1);
    s.m_node->SetIndex(7);
    EXPECT_EQ(s.m_node->GetIndex(), -1) << "out-of-range indices are ignored";
    s.m_node->SetIndex(2);
    EXPECT_EQ(s.m_node->GetIndex(), 2);
    EXPECT_EQ(s.m_node->GetUpdateRevision(), 1u);
}

TEST_F(SwitchNodeTest, RoundTripsSetsTheControllerBitAndClonesWithFreshRevisions)
{
    Switch s;
    s.m_node->SetIndex(2);
    s.m_node->SetUpdateOnlyActiveChild(false);
    s.m_node->Update(1.0f, false);
    std::vector<uint8_t> bytes = niftest::SaveScene({s.m_node});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* loaded = NiDynamicCast(NiSwitchNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(s.m_node->IsEqual(loaded));
    EXPECT_EQ(loaded->GetIndex(), 2);
    EXPECT_TRUE(loaded->GetUpdateControllers());

    NiSwitchNodePtr clone = static_cast<NiSwitchNode*>(s.m_node->Clone());
    EXPECT_TRUE(clone->IsEqual(s.m_node));
    EXPECT_EQ(clone->GetUpdateRevision(), 1u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(clone->GetChildRevision(i), 0u);
    }

    // A lone switch node's index is the last four bytes before the top-level list.
    NiSwitchNodePtr lone = new NiSwitchNode;
    bytes = niftest::SaveScene({lone});
    bytes[bytes.size() - 12] = 9;
    bytes[bytes.size() - 11] = 0;
    bytes[bytes.size() - 10] = 0;
    bytes[bytes.size() - 9] = 0;
    NiStream bad;
    ASSERT_TRUE(LoadBytes(bad, bytes));
    EXPECT_EQ(static_cast<NiSwitchNode*>(bad.GetObjectAt(0))->GetIndex(), -1)
        << "an index naming no child reads as none";
}
} // namespace
