// Program graphs: the type rule for links, each connect operation with nodes inside and outside
// the graph, links into one input by occurrence, and releasing everything on Clear.
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestGPUProgramCache.h"

#include <gtest/gtest.h>

namespace
{
class MaterialProgramGraphTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_cache = new gpucachetest::TestGPUProgramCache("");
        m_graph = new NiMaterialProgramGraph(m_cache);
    }
    void TearDown() override
    {
        m_graph = nullptr;
        m_cache = nullptr;
        EngineTest::TearDown();
    }

    // A node with one input "In" and one output "Out" of the given types.
    NiMaterialNodePtr MakeNode(const char* name, const char* inputType, const char* outputType)
    {
        NiMaterialNodePtr node = new NiMaterialFragmentNode;
        node->SetName(name);
        node->AddInputResource(inputType, "", "", "In");
        node->AddOutputResource(outputType, "", "", "Out");
        return node;
    }

    NiPointer<NiGPUProgramCache> m_cache;
    NiMaterialProgramGraphPtr m_graph;
};

TEST_F(MaterialProgramGraphTest, NewGraphTakesThePlatformOfItsCache)
{
    EXPECT_STREQ(m_graph->GetPlatform(), "TEST");
    EXPECT_EQ(m_graph->GetProgramCache(), m_cache);
    EXPECT_EQ(m_graph->GetNodeCount(), 0);
    EXPECT_EQ(m_graph->GetLinkCount(), 0);
    EXPECT_EQ(m_graph->GetDescription().GetBlockSize(), 512u);
}

TEST_F(MaterialProgramGraphTest, OnlyEqualTypesAndNarrowingFloatsConvert)
{
    struct Case
    {
        const char* output;
        const char* input;
        bool converts;
    };
    const Case cases[] = {
        {"float4", "float4", true},
        {"float4", "float3", true},
        {"float4", "float2", true},
        {"float4", "float", true},
        {"float3", "float2", true},
        {"float3", "float", true},
        {"float2", "float", true},
        {"float3", "float4", false},
        {"float2", "float3", false},
        {"float", "float2", false},
        {"float4x4", "float4x4", true},
        {"float4x4", "float4", false},
        {"int", "float", false},
        {"float", "int", false},
        {"bool", "bool", true},
        {"sampler2D", "sampler2D", true},
        {"sampler2D", "samplerCUBE", false},
        {"Float4", "float3", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_graph->CanConvertType(c.output, c.input), c.converts) << c.output << " -> " << c.input;

        NiMaterialNodePtr from = MakeNode("From", "float", c.output);
        NiMaterialNodePtr to = MakeNode("To", c.input, "float");
        m_graph->AddNode(from);
        m_graph->AddNode(to);
        EXPECT_EQ(m_graph->Connect(to->GetInputAt(0), from->GetOutputAt(0)), c.converts);
        EXPECT_EQ(m_graph->GetLinkCount(), c.converts ? 1 : 0) << "a refused link leaves none";
        m_graph->Clear();
    }
}

TEST_F(MaterialProgramGraphTest, ConnectNeedsBothResourcesOnNodesOfTheGraph)
{
    NiMaterialNodePtr inside = MakeNode("Inside", "float4", "float4");
    NiMaterialNodePtr outside = MakeNode("Outside", "float4", "float4");
    m_graph->AddNode(inside);
    EXPECT_FALSE(m_graph->Connect(inside->GetInputAt(0), outside->GetOutputAt(0)));
    EXPECT_FALSE(m_graph->Connect(outside->GetInputAt(0), inside->GetOutputAt(0)));
    EXPECT_FALSE(m_graph->Connect(nullptr, inside->GetOutputAt(0)));
    EXPECT_EQ(m_graph->GetLinkCount(), 0);

    m_graph->AddNode(outside);
    ASSERT_TRUE(m_graph->Connect(inside->GetInputAt(0), outside->GetOutputAt(0)));
    NiMaterialResourceLink* link = m_graph->GetLinkAt(0);
    EXPECT_EQ(link->GetSourceResource(), outside->GetOutputAt(0));
    EXPECT_EQ(link->GetSourceNode(), outside);
    EXPECT_EQ(link->GetTargetResource(), inside->GetInputAt(0));
    EXPECT_EQ(link->GetTargetNode(), inside);
    EXPECT_EQ(m_graph->FindNodeContaining(outside->GetInputAt(0)), outside);
    EXPECT_EQ(m_graph->GetNodeByName("Inside"), inside);
    EXPECT_EQ(m_graph->GetNodeByName("inside"), nullptr);
}

TEST_F(MaterialProgramGraphTest, ConnectByNamesWorksBetweenNodesNeverAdded)
{
    NiMaterialNodePtr source = MakeNode("Source", "float", "float3");
    NiMaterialNodePtr destination = MakeNode("Destination", "float2", "float");
    EXPECT_TRUE(m_graph->ConnectByNames(source, "Out", destination, "In"));
    EXPECT_FALSE(m_graph->ConnectByNames(source, "In", destination, "In"))
        << "outputs are looked up as outputs";
    EXPECT_FALSE(m_graph->ConnectByNames(source, "Out", destination, "Missing"));
    EXPECT_FALSE(m_graph->ConnectByNames(nullptr, "Out", destination, "In"));
    ASSERT_EQ(m_graph->GetLinkCount(), 1);
    EXPECT_EQ(m_graph->GetLinkAt(0)->GetSourceNode(), source);
    EXPECT_EQ(m_graph->GetLinkAt(0)->GetTargetNode(), destination);
    EXPECT_EQ(m_graph->GetNodeCount(), 0);
}

TEST_F(MaterialProgramGraphTest, ConnectOutputByNameAcceptsAnInputOutsideTheGraph)
{
    NiMaterialNodePtr source = MakeNode("Source", "float", "float4");
    NiMaterialNodePtr elsewhere = MakeNode("Elsewhere", "float4", "float");
    m_graph->AddNode(source);
    ASSERT_TRUE(m_graph->ConnectOutputByName(source, "Out", elsewhere->GetInputAt(0)));
    EXPECT_EQ(m_graph->GetLinkAt(0)->GetTargetNode(), nullptr);
    EXPECT_EQ(m_graph->GetLinkAt(0)->GetTargetResource(), elsewhere->GetInputAt(0));
    EXPECT_FALSE(m_graph->ConnectOutputByName(source, "Missing", elsewhere->GetInputAt(0)));
    EXPECT_FALSE(m_graph->ConnectOutputByName(source, "Out", nullptr));
}

TEST_F(MaterialProgramGraphTest, ConnectToInputByNameNeedsTheOutputsNodeInTheGraph)
{
    NiMaterialNodePtr destination = MakeNode("Destination", "float3", "float");
    NiMaterialNodePtr source = MakeNode("Source", "float", "float3");
    EXPECT_FALSE(m_graph->ConnectToInputByName(destination, "In", source->GetOutputAt(0)));
    m_graph->AddNode(source);
    EXPECT_TRUE(m_graph->ConnectToInputByName(destination, "In", source->GetOutputAt(0)));
    EXPECT_FALSE(m_graph->ConnectToInputByName(destination, "Out", source->GetOutputAt(0)));
    ASSERT_EQ(m_graph->GetLinkCount(), 1);
    EXPECT_EQ(m_graph->GetLinkAt(0)->GetTargetNode(), destination);
}

TEST_F(MaterialProgramGraphTest, TwoLinksIntoOneInputAreFoundByOccurrence)
{
    NiMaterialNodePtr first = MakeNode("First", "float", "float4");
    NiMaterialNodePtr second = MakeNode("Second", "float", "float4");
    NiMaterialNodePtr sink = MakeNode("Sink", "float4", "float");
    m_graph->AddNode(first);
    m_graph->AddNode(second);
    m_graph->AddNode(sink);
    ASSERT_TRUE(m_graph->Connect(sink->GetInputAt(0), first->GetOutputAt(0)));
    ASSERT_TRUE(m_graph->Connect(sink->GetInputAt(0), second->GetOutputAt(0)));
    NiMaterialResource* input = sink->GetInputAt(0);
    EXPECT_EQ(m_graph->FindLinkToResource(input, 0), m_graph->GetLinkAt(0));
    EXPECT_EQ(m_graph->FindLinkToResource(input, 1), m_graph->GetLinkAt(1));
    EXPECT_EQ(m_graph->FindLinkToResource(input, 2), nullptr);
    EXPECT_EQ(m_graph->FindLinkFromResource(second->GetOutputAt(0), 0), m_graph->GetLinkAt(1));
    EXPECT_EQ(m_graph->FindLinkFromResource(second->GetOutputAt(0), 1), nullptr);
    EXPECT_EQ(m_graph->FindLinkFromResource(input, 0), nullptr);
}

TEST_F(MaterialProgramGraphTest, AddLinkRefusesNullAndUnconvertibleLinks)
{
    EXPECT_FALSE(m_graph->AddLink(nullptr));
    NiMaterialNodePtr a = MakeNode("A", "int", "int");
    NiMaterialResourceLinkPtr missing = new NiMaterialResourceLink(a->GetOutputAt(0), a, nullptr, a);
    EXPECT_FALSE(m_graph->AddLink(missing));
    NiMaterialResourceLinkPtr wrong = new NiMaterialResourceLink(
        a->GetOutputAt(0), a, MakeNode("B", "float", "float")->GetInputAt(0), nullptr);
    EXPECT_FALSE(m_graph->AddLink(wrong));
    EXPECT_EQ(m_graph->GetLinkCount(), 0);
}

TEST_F(MaterialProgramGraphTest, ClearReleasesEveryNodeAndLink)
{
    const int32_t before = NiRefObject::GetTotalObjectCount();
    {
        NiMaterialNodePtr producer = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
        NiMaterialNodePtr consumer = new NiMaterialResourceConsumerNode("PixelOut", "Pixel");
        m_graph->AddNode(producer);
        m_graph->AddNode(consumer);
        for (int i = 0; i < 25; ++i)
        {
            NiMaterialNodePtr fragment = MakeNode("Step", "float4", "float4");
            m_graph->AddNode(fragment);
            m_graph->Connect(fragment->GetInputAt(0),
                             producer->AddOutputResource("float4", "", "", "g_Colour"));
        }
        m_graph->ConnectToInputByName(
            consumer, consumer->AddInputResource("float4", "Color", "", "Color")->GetVariable(),
            producer->GetOutputAt(0));
    }
    EXPECT_EQ(m_graph->GetNodeCount(), 27);
    EXPECT_EQ(m_graph->GetLinkCount(), 26);
    EXPECT_GT(NiRefObject::GetTotalObjectCount(), before);
    m_graph->Clear();
    EXPECT_EQ(m_graph->GetNodeCount(), 0);
    EXPECT_EQ(m_graph->GetLinkCount(), 0);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}
} // namespace
