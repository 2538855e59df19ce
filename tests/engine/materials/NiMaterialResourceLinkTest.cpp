// Material resource links: the pointers they keep, the references they hold, and their variable
// name.
#include "engine/materials/NiMaterialResourceLink.h"
#include "engine/core/NiMaterialResource.h"
#include "engine/materials/NiMaterialNode.h"

#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
class MaterialResourceLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_sourceResource = new NiMaterialResource;
        m_targetResource = new NiMaterialResource;
        m_sourceNode = new NiMaterialNode;
        m_targetNode = new NiMaterialNode;
        m_sourceNode->AddOutput(m_sourceResource);
        m_targetNode->AddInput(m_targetResource);
    }
    void TearDown() override
    {
        m_sourceResource = nullptr;
        m_targetResource = nullptr;
        m_sourceNode = nullptr;
        m_targetNode = nullptr;
        NiShutdown();
    }

    NiMaterialResourcePtr m_sourceResource;
    NiMaterialResourcePtr m_targetResource;
    NiMaterialNodePtr m_sourceNode;
    NiMaterialNodePtr m_targetNode;
};
} // namespace

TEST_F(MaterialResourceLinkTest, NewLinkReturnsThePointersItWasGivenAndNoName)
{
    NiMaterialResourceLinkPtr link =
        new NiMaterialResourceLink(m_sourceResource, m_sourceNode, m_targetResource, m_targetNode);
    EXPECT_EQ(link->GetSourceResource(), m_sourceResource);
    EXPECT_EQ(link->GetTargetResource(), m_targetResource);
    EXPECT_EQ(link->GetSourceNode(), m_sourceNode);
    EXPECT_EQ(link->GetTargetNode(), m_targetNode);
    EXPECT_FALSE(link->GetVariableName().Exists());
    EXPECT_TRUE(m_sourceNode->ContainsResource(link->GetSourceResource()));
    EXPECT_FALSE(m_sourceNode->ContainsResource(link->GetTargetResource()));
}

TEST_F(MaterialResourceLinkTest, LinkHoldsOneReferenceOnEachNodeAndResourceUntilReleased)
{
    // Each resource is already held by the test and by its node; each node by the test.
    const uint32_t resourceBase = m_sourceResource->GetRefCount();
    const uint32_t nodeBase = m_sourceNode->GetRefCount();
    const int32_t liveBefore = NiRefObject::GetTotalObjectCount();
    NiMaterialResourceLinkPtr link =
        new NiMaterialResourceLink(m_sourceResource, m_sourceNode, m_targetResource, m_targetNode);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), liveBefore + 1);
    EXPECT_EQ(link->GetRefCount(), 1u);
    EXPECT_EQ(m_sourceResource->GetRefCount(), resourceBase + 1);
    EXPECT_EQ(m_targetResource->GetRefCount(), resourceBase + 1);
    EXPECT_EQ(m_sourceNode->GetRefCount(), nodeBase + 1);
    EXPECT_EQ(m_targetNode->GetRefCount(), nodeBase + 1);

    link = nullptr;
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), liveBefore);
    EXPECT_EQ(m_sourceResource->GetRefCount(), resourceBase);
    EXPECT_EQ(m_targetResource->GetRefCount(), resourceBase);
    EXPECT_EQ(m_sourceNode->GetRefCount(), nodeBase);
    EXPECT_EQ(m_targetNode->GetRefCount(), nodeBase);
}

TEST_F(MaterialResourceLinkTest, LinkKeepsItsNodesAliveAfterOtherHoldersLetGo)
{
    NiMaterialResourceLinkPtr link =
        new NiMaterialResourceLink(m_sourceResource, m_sourceNode, m_targetResource, nullptr);
    NiMaterialNode* node = m_sourceNode;
    m_sourceNode = nullptr;
    EXPECT_EQ(node->GetRefCount(), 1u);
    EXPECT_EQ(link->GetTargetNode(), nullptr);
    const int32_t liveBefore = NiRefObject::GetTotalObjectCount();
    link = nullptr; // frees the link and the node it alone kept
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), liveBefore - 2);
}

TEST_F(MaterialResourceLinkTest, SettingTheSameNameKeepsCountsAndAnotherNameReleasesTheOld)
{
    NiMaterialResourceLinkPtr link =
        new NiMaterialResourceLink(m_sourceResource, m_sourceNode, m_targetResource, m_targetNode);
    NiFixedString first("vLocalColor");
    link->SetVariableName(first);
    const uint32_t held = NiGlobalStringTable::GetRefCount(first);
    link->SetVariableName(first);
    link->SetVariableName(NiFixedString("vLocalColor"));
    EXPECT_EQ(NiGlobalStringTable::GetRefCount(first), held);
    EXPECT_STREQ(link->GetVariableName(), "vLocalColor");

    link->SetVariableName(NiFixedString("vOther"));
    EXPECT_EQ(NiGlobalStringTable::GetRefCount(first), held - 1);
    EXPECT_STREQ(link->GetVariableName(), "vOther");
}
