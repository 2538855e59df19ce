// Material nodes: resources added and found by variable, copies of plain, fragment, producer and
// consumer nodes, and the choice of a fragment's code block.
#include "engine/materials/NiMaterialNode.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

namespace
{
using MaterialNodeTest = EngineTest;

NiFragmentCodeBlockPtr MakeBlock(const char* language, const char* platforms, const char* targets,
                                 const char* text)
{
    NiFragmentCodeBlockPtr block = new NiFragmentCodeBlock;
    block->SetLanguage(language);
    block->SetPlatforms(platforms);
    block->SetTargets(targets);
    block->SetText(text);
    return block;
}

TEST_F(MaterialNodeTest, OutputResourcesAreOnePerVariableInputsRepeat)
{
    NiMaterialNodePtr node = new NiMaterialNode;
    NiMaterialResource* first =
        node->AddOutputResource("float4", "Position", "World", "WorldPos", 1, 0, 0, 0);
    NiMaterialResource* again = node->AddOutputResource("float3", "Normal", "View", "WorldPos", 4, 2, 3, 7);
    EXPECT_EQ(first, again);
    EXPECT_STREQ(again->GetType(), "float4") << "the first resource is returned unchanged";
    EXPECT_EQ(again->GetCount(), 1u);
    EXPECT_EQ(node->GetOutputCount(), 1);

    NiMaterialResource* object = node->AddOutputResource("float4x4", "World", "", "g_World", 2, 1, 3, 5);
    EXPECT_EQ(object->GetCount(), 2u);
    EXPECT_EQ(object->GetSource(), 1u);
    EXPECT_EQ(object->GetObjectType(), 3u);
    EXPECT_EQ(object->GetObjectIndex(), 5u);

    NiMaterialResource* in1 = node->AddInputResource("float3", "Normal", "Local", "Normal");
    NiMaterialResource* in2 = node->AddInputResource("float3", "Normal", "Local", "Normal");
    EXPECT_NE(in1, in2);
    EXPECT_EQ(node->GetInputCount(), 2);
    EXPECT_EQ(node->GetInputResource("Normal"), in1);
    EXPECT_EQ(in1->GetCount(), 1u);
    EXPECT_EQ(in1->GetSource(), 0u);
    EXPECT_EQ(in1->GetObjectIndex(), 0u);
    EXPECT_EQ(in1->GetObjectType(), 0u);
    EXPECT_EQ(node->GetInputResource("normal"), nullptr) << "variables match exactly";
    EXPECT_EQ(node->GetOutputResource("Normal"), nullptr) << "outputs are a list of their own";

    NiMaterialResource* constant = node->AddOutputConstant("float", "(0.05)");
    EXPECT_EQ(constant->GetSource(), 3u);
    EXPECT_STREQ(constant->GetDefaultValue(), "(0.05)");
    EXPECT_FALSE(constant->GetVariable().Exists());
    EXPECT_NE(node->AddOutputConstant("float", "(0.05)"), constant);
    EXPECT_EQ(node->GetOutputResource(NiFixedString()), constant)
        << "an empty variable finds the first empty one";
}

TEST_F(MaterialNodeTest, ContainsResourceComparesObjectsNotNames)
{
    NiMaterialNodePtr node = new NiMaterialNode;
    NiMaterialResource* input = node->AddInputResource("float", "", "", "Value");
    NiMaterialResource* output = node->AddOutputResource("float", "", "", "Value");
    NiMaterialResourcePtr stranger = input->Clone();
    EXPECT_TRUE(node->ContainsResource(input));
    EXPECT_TRUE(node->ContainsInputResource(input));
    EXPECT_FALSE(node->ContainsOutputResource(input));
    EXPECT_TRUE(node->ContainsResource(output));
    EXPECT_FALSE(node->ContainsResource(stranger));
    EXPECT_FALSE(node->ContainsResource(nullptr));
}

TEST_F(MaterialNodeTest, FragmentCloneHasNewResourcesAndSharedCodeBlocks)
{
    NiMaterialFragmentNodePtr fragment = new NiMaterialFragmentNode;
    fragment->SetType("Vertex");
    fragment->SetName("TransformNormal");
    fragment->SetDescription("Turns a normal into world space.");
    NiMaterialResourcePtr normal = new NiMaterialResource;
    normal->SetType("float3");
    normal->SetVariable("Normal");
    normal->SetDefaultValue("(0.0, 0.0, 1.0)");
    fragment->AddInput(normal);
    NiMaterialResourcePtr world = new NiMaterialResource;
    world->SetType("float3");
    world->SetVariable("WorldNrm");
    fragment->AddOutput(world);
    NiFragmentCodeBlockPtr block = MakeBlock("hlsl/Cg", "DX9", "vs_1_1", "WorldNrm = Normal;");
    fragment->AddCodeBlock(block);
    const uint32_t blockRefs = block->GetRefCount();

    NiMaterialNodePtr clone = fragment->Clone();
    ASSERT_TRUE(clone->IsKindOf(&NiMaterialFragmentNode::ms_RTTI));
    auto* copy = static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(clone));
    EXPECT_STREQ(copy->GetName(), "TransformNormal");
    EXPECT_STREQ(copy->GetType(), "Vertex");
    EXPECT_STREQ(copy->GetDescription(), "Turns a normal into world space.");
    ASSERT_EQ(copy->GetInputCount(), 1);
    ASSERT_EQ(copy->GetOutputCount(), 1);
    EXPECT_NE(copy->GetInputAt(0), normal);
    EXPECT_EQ(copy->GetInputAt(0)->GetVariable(), normal->GetVariable());
    EXPECT_EQ(copy->GetInputAt(0)->GetDefaultValue(), normal->GetDefaultValue());
    EXPECT_NE(copy->GetOutputAt(0), world);
    EXPECT_EQ(copy->GetOutputAt(0)->GetType(), world->GetType());
    ASSERT_EQ(copy->GetCodeBlockCount(), 1);
    EXPECT_EQ(copy->GetCodeBlockAt(0), block);
    EXPECT_EQ(block->GetRefCount(), blockRefs + 1);

    copy->GetInputAt(0)->SetVariable("Changed");
    EXPECT_STREQ(normal->GetVariable(), "Normal") << "the prototype keeps its own resources";
}

TEST_F(MaterialNodeTest, ProducerAndConsumerClonesArePlainNodesWithoutKind)
{
    NiMaterialResourceProducerNodePtr producer = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
    producer->AddOutputResource("float4x4", "WorldViewProj", "", "g_WorldViewProj");
    NiMaterialResourceConsumerNodePtr consumer = new NiMaterialResourceConsumerNode("PixelOut", "Pixel");
    consumer->AddInputResource("float4", "Color", "", "Color0");
    EXPECT_STREQ(producer->GetKind(), "Uniform");
    EXPECT_STREQ(consumer->GetName(), "PixelOut");

    for (NiMaterialNode* node :
         {static_cast<NiMaterialNode*>(producer), static_cast<NiMaterialNode*>(consumer)})
    {
        NiMaterialNodePtr clone = node->Clone();
        EXPECT_EQ(clone->GetRTTI(), &NiMaterialNode::ms_RTTI);
        EXPECT_EQ(clone->GetName(), node->GetName());
        EXPECT_EQ(clone->GetInputCount(), node->GetInputCount());
        EXPECT_EQ(clone->GetOutputCount(), node->GetOutputCount());
    }
    EXPECT_STREQ(producer->GetRTTI()->GetName(), "NiMaterialResourceProducerNode");
    EXPECT_EQ(producer->GetRTTI()->GetBaseRTTI(), &NiMaterialNode::ms_RTTI);
    EXPECT_EQ(NiMaterialNode::ms_RTTI.GetBaseRTTI(), nullptr);
}

TEST_F(MaterialNodeTest, CodeBlockChoiceGoesByTargetFirstThenBlockOrder)
{
    NiMaterialFragmentNodePtr fragment = new NiMaterialFragmentNode;
    NiFragmentCodeBlockPtr low = MakeBlock("hlsl/Cg", "DX9", "ps_2_0", "four taps");
    NiFragmentCodeBlockPtr high =
        MakeBlock("hlsl/Cg", "DX9/D3D10/Xenon/PS3", "ps_3_0/ps_4_0", "sixteen taps");
    fragment->AddCodeBlock(low);
    fragment->AddCodeBlock(high);

    struct Case
    {
        const char* language;
        const char* platform;
        std::vector<const char*> targets;
        NiFragmentCodeBlock* expected;
    };
    const Case cases[] = {
        {"hlsl", "DX9", {"ps_3_0", "ps_2_0"}, high},
        {"hlsl", "DX9", {"ps_2_0"}, low},
        {"hlsl", "DX9", {"ps_2_b", "ps_2_0"}, low},
        {"HLSL", "dx9", {"PS_3_0"}, high},
        {"hlsl", "DX9", {"ps_2"}, low},
        {"hlsl", "D3D10", {"ps_2_0", "ps_4_0"}, high},
        {"glsl", "DX9", {"ps_2_0"}, nullptr},
        {"hlsl", "DX8", {"ps_2_0"}, nullptr},
        {"hlsl", "DX9", {"vs_3_0"}, nullptr},
        {"hlsl", "DX9", {}, nullptr},
        {nullptr, "DX9", {"ps_2_0"}, nullptr},
        {"hlsl", "", {"ps_2_0"}, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fragment->FindCodeBlock(c.language, c.platform, c.targets.data(),
                                          static_cast<uint32_t>(c.targets.size())),
                  c.expected)
            << (c.language ? c.language : "(null)") << " " << c.platform << " "
            << (c.targets.empty() ? "(none)" : c.targets[0]);
    }
    NiMaterialFragmentNodePtr empty = new NiMaterialFragmentNode;
    const char* target = "ps_2_0";
    EXPECT_EQ(empty->FindCodeBlock("hlsl", "DX9", &target, 1), nullptr);
    EXPECT_EQ(fragment->FindCodeBlock("hlsl", "DX9", nullptr, 3), nullptr);
}

TEST_F(MaterialNodeTest, NewFragmentPartsStartEmptyWithRoomForTheirTexts)
{
    NiMaterialFragmentNodePtr fragment = new NiMaterialFragmentNode;
    EXPECT_FALSE(fragment->GetName().Exists());
    EXPECT_EQ(fragment->GetCodeBlockCount(), 0);
    EXPECT_TRUE(fragment->GetDescription().IsEmpty());
    EXPECT_EQ(fragment->GetDescription().GetBlockSize(), 512u);
    NiFragmentCodeBlockPtr block = new NiFragmentCodeBlock;
    EXPECT_EQ(block->GetText().GetBlockSize(), 512u);
    EXPECT_FALSE(block->GetTargets().Exists());
}
} // namespace
