// The HLSL program writer: a whole vertex program byte for byte, the writer's rules one by one,
// repeatable output, refusals (no links, a cycle, a fragment without a body), the link-variable
// operations, and generated programs that the HLSL compiler accepts.
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "platform/d3dx/D3DXShader.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestGPUProgramCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string S = "//---------------------------------------------------------------------------\n";

// An HLSL cache for Direct3D 9 that keeps the text it is given and answers a program for it.
class RecordingCache : public gpucachetest::TestGPUProgramCache
{
public:
    explicit RecordingCache(const char* profile) : TestGPUProgramCache("", 1, false, false, profile)
    {
        m_language = "hlsl";
        m_platform = "DX9";
    }

    NiGPUProgram* GenerateProgram(const NiFixedString& name, const char* source,
                                  NiMaterialResourceArray& descriptors) override
    {
        m_names.emplace_back(name);
        m_texts.emplace_back(source);
        m_uniformCounts.push_back(descriptors.GetSize());
        m_program = new gpucachetest::TestGPUProgram(source);
        return m_program;
    }

    std::vector<std::string> m_names;
    std::vector<std::string> m_texts;
    std::vector<uint32_t> m_uniformCounts;
    NiGPUProgramPtr m_program;
};

struct Value
{
    const char* type;
    const char* semantic;
    const char* variable;
    uint32_t count = 1;
    const char* defaultValue = nullptr;
};

NiMaterialFragmentNodePtr MakeFragment(const char* name, const char* description, const char* code,
                                       std::initializer_list<Value> inputs,
                                       std::initializer_list<Value> outputs,
                                       const char* targets = "vs_3_0/ps_3_0")
{
    NiMaterialFragmentNodePtr node = new NiMaterialFragmentNode;
    node->SetName(name);
    node->SetType("Vertex/Pixel");
    node->SetDescription(description);
    for (const Value& v : inputs)
    {
        NiMaterialResource* r = node->AddInputResource(v.type, v.semantic, "", v.variable);
        r->SetCount(v.count);
        if (v.defaultValue != nullptr)
        {
            r->SetDefaultValue(v.defaultValue);
        }
    }
    for (const Value& v : outputs)
    {
        node->AddOutputResource(v.type, v.semantic, "", v.variable, v.count);
    }
    NiFragmentCodeBlockPtr block = new NiFragmentCodeBlock;
    block->SetLanguage("hlsl/Cg");
    block->SetPlatforms("DX9");
    block->SetTargets(targets);
    block->SetText(code);
    node->AddCodeBlock(block);
    return node;
}

class MaterialProgramWriterTest : public EngineTest
{
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Engine storage: made after start-up and released before shutdown.
        m_uniforms = std::make_unique<NiMaterialResourceArray>();
        UseCache("vs_3_0");
    }
    void TearDown() override
    {
        m_uniforms.reset();
        m_graph = nullptr;
        m_cache = nullptr;
        EngineTest::TearDown();
    }

    void UseCache(const char* profile)
    {
        m_graph = nullptr;
        m_cache = new RecordingCache(profile);
        m_graph = new NiMaterialProgramGraph(m_cache);
    }

    NiMaterialResourceProducerNode* AddProducer(const char* name, const char* kind)
    {
        NiMaterialResourceProducerNode* node = new NiMaterialResourceProducerNode(name, kind);
        m_graph->AddNode(node);
        return node;
    }
    NiMaterialResourceConsumerNode* AddConsumer(const char* name, const char* kind)
    {
        NiMaterialResourceConsumerNode* node = new NiMaterialResourceConsumerNode(name, kind);
        m_graph->AddNode(node);
        return node;
    }
    NiMaterialFragmentNode* Add(NiMaterialFragmentNodePtr node)
    {
        m_graph->AddNode(node);
        return node;
    }
    void Link(NiMaterialNode* from, const char* output, NiMaterialNode* to, const char* input)
    {
        ASSERT_TRUE(m_graph->ConnectByNames(from, output, to, input)) << output << " -> " << input;
    }

    // The vertex program of an unlit geometry in replace mode: transform and project.
    void BuildVertexExample(const char* transformCode, const char* projectCode)
    {
        m_graph->SetDescription("DESC LINE 1\nDESC LINE 2");
        NiMaterialResourceProducerNode* in = AddProducer("VertexIn", "Vertex");
        in->AddOutputResource("float3", "Position", "Local", "Position");
        NiMaterialResourceProducerNode* uniforms = AddProducer("Uniforms", "Uniform");
        uniforms->AddOutputResource("float4x4", "World", "", "g_World", 1,
                                    NiMaterialResource::SOURCE_PREDEFINED);
        uniforms->AddOutputResource("float4x4", "ViewProj", "", "g_ViewProj", 1,
                                    NiMaterialResource::SOURCE_PREDEFINED);
        AddProducer("Statics", "Static");
        NiMaterialResourceConsumerNode* out = AddConsumer("VertexOut", "Vertex");
        out->AddInputResource("float4", "Position", "World", "PosProjected");
        NiMaterialFragmentNode* transform = Add(MakeFragment(
            "TransformPosition", "DTP", transformCode,
            {{"float3", "Position", "Position"}, {"float4x4", "", "World"}}, {{"float4", "", "WorldPos"}}));
        NiMaterialFragmentNode* project =
            Add(MakeFragment("ProjectPositionWorldToProj", "DPP", projectCode,
                             {{"float4", "", "WorldPosition"}, {"float4x4", "", "ViewProjection"}},
                             {{"float4", "", "ProjPos"}}));
        Link(in, "Position", transform, "Position");
        Link(uniforms, "g_World", transform, "World");
        Link(uniforms, "g_ViewProj", project, "ViewProjection");
        Link(transform, "WorldPos", project, "WorldPosition");
        Link(project, "ProjPos", out, "PosProjected");
    }

    std::string Write(const char* name = "program")
    {
        m_cache->m_texts.clear();
        if (m_graph->WriteProgram(name, 0, *m_uniforms) == nullptr || m_cache->m_texts.empty())
        {
            return "(none)";
        }
        return m_cache->m_texts.back();
    }

    // The main function's body between "Output Out;\n" and "    return Out;".
    static std::string MainBody(const std::string& text)
    {
        const size_t begin = text.find("    Output Out;\n");
        const size_t end = text.find("    return Out;\n");
        if (begin == std::string::npos || end == std::string::npos)
        {
            return "(no main)";
        }
        return text.substr(begin + 16, end - begin - 16);
    }
    static std::string Section(const std::string& text, const char* from, const char* to)
    {
        const size_t begin = text.find(from);
        const size_t end = text.find(to, begin);
        return begin == std::string::npos || end == std::string::npos ? "(none)"
                                                                      : text.substr(begin, end - begin);
    }

    NiPointer<RecordingCache> m_cache;
    NiMaterialProgramGraphPtr m_graph;
    std::unique_ptr<NiMaterialResourceArray> m_uniforms;
};

TEST_F(MaterialProgramWriterTest, VertexProgramIsWrittenByteForByte)
{
    BuildVertexExample("CTP", "CPP");
    const std::string expected =
        "/*\nShader description:\nDESC LINE 1\nDESC LINE 2\n*/\n\n" + S + "// Constant variables:\n" + S +
        "\n"
        "float4x4 g_World;\n"
        "float4x4 g_ViewProj;\n" +
        S + "// Functions:\n" + S +
        "\n"
        "/*\nDTP\n*/\n\n"
        "void TransformPosition(float3 Position,\n"
        "    float4x4 World,\n"
        "    out float4 WorldPos)\n"
        "{\nCTP\n}\n" +
        S +
        "/*\nDPP\n*/\n\n"
        "void ProjectPositionWorldToProj(float4 WorldPosition,\n"
        "    float4x4 ViewProjection,\n"
        "    out float4 ProjPos)\n"
        "{\nCPP\n}\n" +
        S + S + "// Input:\n" + S +
        "\n"
        "struct Input\n{\n"
        "    float3 Position : POSITION0;\n"
        "\n};\n\n" +
        S + "// Output:\n" + S +
        "\n"
        "struct Output\n{\n"
        "    float4 PosProjected : POSITION0;\n"
        "\n};\n\n" +
        S + "// Main():\n" + S +
        "\n"
        "Output Main(Input In)\n{\n    Output Out;\n"
        "\t// Function call #0\n"
        "    float4 WorldPos_CallOut0;\n"
        "    TransformPosition(In.Position, g_World, WorldPos_CallOut0);\n"
        "\n"
        "\t// Function call #1\n"
        "    ProjectPositionWorldToProj(WorldPos_CallOut0, g_ViewProj, Out.PosProjected);\n"
        "\n"
        "    return Out;\n}\n\n";
    NiGPUProgram* program = m_graph->WriteProgram("00000000-00000000-02000000-00000000", 0, *m_uniforms);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program, m_cache->m_program);
    ASSERT_EQ(m_cache->m_texts.size(), 1u);
    EXPECT_EQ(m_cache->m_texts[0], expected);
    EXPECT_EQ(m_cache->m_names[0], "00000000-00000000-02000000-00000000");
    ASSERT_EQ(m_uniforms->GetSize(), 2u);
    EXPECT_STREQ(m_uniforms->GetAt(0)->GetVariable(), "g_World");
    EXPECT_STREQ(m_uniforms->GetAt(1)->GetVariable(), "g_ViewProj");
    EXPECT_EQ(m_cache->m_uniformCounts[0], 2u);
    // Every link now holds the expression through which its value is read.
    std::vector<std::string> variables;
    for (uint32_t i = 0; i < m_graph->GetLinkCount(); ++i)
    {
        variables.emplace_back(m_graph->GetLinkAt(i)->GetVariableName());
    }
    EXPECT_EQ(variables, (std::vector<std::string>{"In.Position", "g_World", "g_ViewProj",
                                                   "WorldPos_CallOut0", "Out.PosProjected"}));
}

TEST_F(MaterialProgramWriterTest, WritingTwiceGivesTheSameText)
{
    BuildVertexExample("CTP", "CPP");
    const std::string first = Write();
    // A stale uniform from the caller is dropped, not kept.
    m_uniforms->Add(new NiMaterialResource);
    const std::string second = Write();
    EXPECT_NE(first, "(none)");
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_uniforms->GetSize(), 2u);
}

// Each rule of the writer on the smallest graph that shows it.
TEST_F(MaterialProgramWriterTest, WriterRulesTable)
{
    struct Case
    {
        const char* what;
        void (*build)(MaterialProgramWriterTest&);
        const char* sectionFrom;
        const char* sectionTo;
        std::string expected;
    };
    const Case cases[] = {
        {"two copies of one fragment give one function and two calls",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* in = t.AddProducer("VertexIn", "Vertex");
             in->AddOutputResource("float4", "Color", "", "Diffuse");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("PixelOut", "Pixel");
             out->AddInputResource("float4", "Color", "", "Color");
             NiMaterialFragmentNodePtr proto = MakeFragment(
                 "Halve", "", "Result = Value * 0.5;", {{"float4", "", "Value"}}, {{"float4", "", "Result"}});
             NiMaterialFragmentNode* a =
                 t.Add(static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(proto->Clone())));
             NiMaterialFragmentNode* b =
                 t.Add(static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(proto->Clone())));
             t.Link(in, "Diffuse", a, "Value");
             t.Link(a, "Result", b, "Value");
             t.Link(b, "Result", out, "Color");
         },
         "// Functions:", "// Input:",
         "// Functions:\n" + S +
             "\n/*\n\n*/\n\nvoid Halve(float4 Value,\n    out float4 Result)\n{\nResult = Value * "
             "0.5;\n}\n" +
             S + S},
        {"the calls of the two copies", nullptr, "\t// Function call #0", "    return Out;",
         "\t// Function call #0\n    float4 Result_CallOut0;\n    Halve(In.Diffuse, Result_CallOut0);\n\n"
         "\t// Function call #1\n    Halve(Result_CallOut0, Out.Color);\n\n"},
        {"a producer feeding the consumer writes one assignment and no call",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* in = t.AddProducer("VertexOut", "Vertex");
             in->AddOutputResource("float4", "Position", "", "PosProjected");
             in->AddOutputResource("float4", "Color", "", "DiffuseColor");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("PixelOut", "Pixel");
             out->AddInputResource("float4", "Color", "", "Color");
             t.Link(in, "DiffuseColor", out, "Color");
         },
         "    Output Out;\n", "    return Out;", "    Output Out;\n    Out.Color = In.DiffuseColor;\n"},
        {"a literal is written in place and declares nothing",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* statics = t.AddProducer("Statics", "Static");
             NiMaterialResource* literal = statics->AddOutputConstant("float", "(0.05)");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("PixelOut", "Pixel");
             out->AddInputResource("float4", "Color", "", "Color");
             NiMaterialFragmentNode* f = t.Add(MakeFragment(
                 "Spread", "", "Result = Amount;", {{"float", "", "Amount"}}, {{"float4", "", "Result"}}));
             ASSERT_TRUE(t.m_graph->ConnectToInputByName(f, "Amount", literal));
             t.Link(f, "Result", out, "Color");
         },
         "// Constant variables:", "// Functions:", "// Constant variables:\n" + S + "\n" + S},
        {"the literal's call", nullptr, "    Spread(", "\n\n", "    Spread(float(0.05), Out.Color);"},
        {"an input without a link takes its own default value",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceConsumerNode* out = t.AddConsumer("PixelOut", "Pixel");
             out->AddInputResource("float4", "Color", "", "Color");
             NiMaterialFragmentNode* f =
                 t.Add(MakeFragment("Spread", "", "Result = Amount;", {{"float", "", "Amount", 1, "(1.0)"}},
                                    {{"float4", "", "Result"}}));
             t.Link(f, "Result", out, "Color");
         },
         "    Spread(", "\n\n", "    Spread(float(1.0), Out.Color);"},
        {"uniform counts other than 1 are bracketed",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* uniforms = t.AddProducer("Uniforms", "Uniform");
             uniforms->AddOutputResource("float4x3", "BoneMatrix3", "", "g_Bones", 30);
             uniforms->AddOutputResource("float4", "EyePos", "", "g_EyePos", 1);
             NiMaterialResourceConsumerNode* out = t.AddConsumer("VertexOut", "Vertex");
             out->AddInputResource("float4", "Position", "", "Position");
             t.Link(uniforms, "g_EyePos", out, "Position");
         },
         "float4x3", "// Functions:", "float4x3 g_Bones[30];\nfloat4 g_EyePos;\n" + S},
        {"struct members sort by semantic order and count per semantic",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* in = t.AddProducer("VertexIn", "Vertex");
             in->AddOutputResource("float2", "TexCoord", "", "UVSet0");
             in->AddOutputResource("float2", "TexCoord", "", "UVSet1");
             in->AddOutputResource("float3", "Normal", "", "Normal");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("VertexOut", "Vertex");
             out->AddInputResource("float2", "TexCoord", "", "UVSet0");
             t.Link(in, "UVSet0", out, "UVSet0");
         },
         "struct Input", "};",
         "struct Input\n{\n    float3 Normal : NORMAL0;\n    float2 UVSet0 : TEXCOORD0;\n"
         "    float2 UVSet1 : TEXCOORD1;\n\n"},
        {"a call past column 79 continues on a new line",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* in = t.AddProducer("VertexIn", "Vertex");
             in->AddOutputResource("float4", "Position", "", "Position");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("VertexOut", "Vertex");
             out->AddInputResource("float4", "Position", "", "PosProjectedFromAFarAwayPlace");
             NiMaterialFragmentNode* f = t.Add(MakeFragment(
                 "ProjectPositionWorldToProj", "", "ProjPos = WorldPosition;",
                 {{"float4", "", "WorldPosition"}, {"float4", "", "Another"}}, {{"float4", "", "ProjPos"}}));
             t.Link(in, "Position", f, "WorldPosition");
             t.Link(in, "Position", f, "Another");
             t.Link(f, "ProjPos", out, "PosProjectedFromAFarAwayPlace");
         },
         "    ProjectPositionWorldToProj(", ");",
         "    ProjectPositionWorldToProj(In.Position, In.Position, \n        "
         "Out.PosProjectedFromAFarAwayPlace"},
        {"an output nobody reads becomes a numbered temporary",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceProducerNode* in = t.AddProducer("VertexIn", "Vertex");
             in->AddOutputResource("float4", "Position", "", "Position");
             NiMaterialResourceConsumerNode* out = t.AddConsumer("VertexOut", "Vertex");
             out->AddInputResource("float4", "Position", "", "Position");
             NiMaterialFragmentNode* previous = nullptr;
             for (int i = 0; i < 4; ++i)
             {
                 NiMaterialFragmentNode* f =
                     t.Add(MakeFragment("Step", "", "Out = In; WorldPos = In;", {{"float4", "", "In"}},
                                        {{"float4", "", "Out"}, {"float4", "", "WorldPos"}}));
                 if (previous == nullptr)
                 {
                     t.Link(in, "Position", f, "In");
                 }
                 else
                 {
                     t.Link(previous, "Out", f, "In");
                 }
                 previous = f;
             }
             t.Link(previous, "Out", out, "Position");
         },
         "\t// Function call #3", "\n\n",
         "\t// Function call #3\n    float4 WorldPos_CallOut3;\n    Step(Out_CallOut2, Out.Position, "
         "WorldPos_CallOut3);"},
        {"a function name starting with a digit gets a leading underscore",
         [](MaterialProgramWriterTest& t)
         {
             NiMaterialResourceConsumerNode* out = t.AddConsumer("PixelOut", "Pixel");
             out->AddInputResource("float4", "Color", "", "Color");
             NiMaterialFragmentNode* f =
                 t.Add(MakeFragment("9thOrderLighting", "", "Result = 1;", {}, {{"float4", "", "Result"}}));
             t.Link(f, "Result", out, "Color");
         },
         "void ", "\n}", "void _9thOrderLighting(out float4 Result)\n{\nResult = 1;"},
        {"its call", nullptr, "    _9th", ");", "    _9thOrderLighting(Out.Color"},
    };
    std::string text;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.build != nullptr)
        {
            m_graph->Clear();
            c.build(*this);
            text = Write();
        }
        EXPECT_EQ(Section(text, c.sectionFrom, c.sectionTo), c.expected) << text;
    }
}

TEST_F(MaterialProgramWriterTest, RefusedGraphsWriteNothing)
{
    // No link at all: nothing happens, not even the emptying of the uniform set.
    AddProducer("Uniforms", "Uniform")->AddOutputResource("float4", "EyePos", "", "g_EyePos");
    m_uniforms->Add(new NiMaterialResource);
    EXPECT_EQ(m_graph->WriteProgram("a", 0, *m_uniforms), nullptr);
    EXPECT_EQ(m_uniforms->GetSize(), 1u);

    // Two fragments feeding each other never become ready.
    m_graph->Clear();
    NiMaterialFragmentNode* a =
        Add(MakeFragment("A", "", "o = i;", {{"float4", "", "i"}}, {{"float4", "", "o"}}));
    NiMaterialFragmentNode* b =
        Add(MakeFragment("B", "", "o = i;", {{"float4", "", "i"}}, {{"float4", "", "o"}}));
    Link(a, "o", b, "i");
    Link(b, "o", a, "i");
    EXPECT_EQ(Write(), "(none)");

    // A link from a node that is not in the graph.
    m_graph->Clear();
    NiMaterialFragmentNodePtr outside = MakeFragment("Outside", "", "o = 1;", {}, {{"float4", "", "o"}});
    NiMaterialFragmentNode* inside =
        Add(MakeFragment("Inside", "", "o = i;", {{"float4", "", "i"}}, {{"float4", "", "o"}}));
    Link(outside, "o", inside, "i");
    EXPECT_EQ(Write(), "(none)");

    // A fragment whose only body is for other targets.
    m_graph->Clear();
    NiMaterialResourceConsumerNode* out = AddConsumer("PixelOut", "Pixel");
    out->AddInputResource("float4", "Color", "", "Color");
    NiMaterialFragmentNode* f = Add(MakeFragment("Old", "", "o = 1;", {}, {{"float4", "", "o"}}, "ps_1_1"));
    Link(f, "o", out, "Color");
    EXPECT_EQ(Write(), "(none)");
    EXPECT_TRUE(m_cache->m_texts.empty());
}

TEST_F(MaterialProgramWriterTest, LinkVariablesAreSetIntoAndFromResources)
{
    NiMaterialFragmentNode* a = Add(MakeFragment("A", "", "", {}, {{"float4", "", "o"}}));
    NiMaterialFragmentNode* b =
        Add(MakeFragment("B", "", "", {{"float4", "", "i"}, {"float4", "", "j"}}, {}));
    Link(a, "o", b, "i");
    Link(a, "o", b, "j");
    m_graph->SetLinkVariablesInto(b->GetInputResource("i"), "first");
    EXPECT_STREQ(m_graph->GetLinkAt(0)->GetVariableName(), "first");
    EXPECT_FALSE(m_graph->GetLinkAt(1)->GetVariableName().Exists());
    m_graph->SetLinkVariablesFrom(a->GetOutputResource("o"), "second", false);
    EXPECT_STREQ(m_graph->GetLinkAt(0)->GetVariableName(), "first");
    EXPECT_STREQ(m_graph->GetLinkAt(1)->GetVariableName(), "second");
    m_graph->SetLinkVariablesFrom(a->GetOutputResource("o"), "third", true);
    EXPECT_STREQ(m_graph->GetLinkAt(0)->GetVariableName(), "third");
    EXPECT_STREQ(m_graph->GetLinkAt(1)->GetVariableName(), "third");
}

bool Compiles(const std::string& text, const char* profile, std::string& errors)
{
    namespace dx = plat::d3dx;
    dx::Buffer* code = nullptr;
    dx::Buffer* messages = nullptr;
    const dx::Result result = dx::D3DXCompileShader(text.c_str(), static_cast<uint32_t>(text.size()), nullptr,
                                                    nullptr, "Main", profile, 0, &code, &messages, nullptr);
    if (messages != nullptr)
    {
        errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    if (code != nullptr)
    {
        code->Release();
    }
    return result == dx::kOk;
}

TEST_F(MaterialProgramWriterTest, WrittenProgramsCompile)
{
    BuildVertexExample("WorldPos = mul(float4(Position, 1.0), World);",
                       "ProjPos = mul(WorldPosition, ViewProjection);");
    const std::string vertex = Write();
    std::string errors;
    EXPECT_TRUE(Compiles(vertex, "vs_3_0", errors)) << errors << vertex;

    UseCache("ps_3_0");
    NiMaterialResourceProducerNode* in = AddProducer("VertexOut", "Vertex");
    in->AddOutputResource("float4", "Position", "", "PosProjected");
    in->AddOutputResource("float4", "Color", "", "DiffuseColor");
    NiMaterialResourceConsumerNode* out = AddConsumer("PixelOut", "Pixel");
    out->AddInputResource("float4", "Color", "", "Color");
    NiMaterialResourceProducerNode* statics = AddProducer("Statics", "Static");
    NiMaterialResource* half = statics->AddOutputConstant("float", "(0.5)");
    NiMaterialFragmentNode* scale =
        Add(MakeFragment("9thScale", "Scales a colour.", "Result = Value * Amount;",
                         {{"float4", "", "Value"}, {"float", "", "Amount"}}, {{"float4", "", "Result"}}));
    Link(in, "DiffuseColor", scale, "Value");
    ASSERT_TRUE(m_graph->ConnectToInputByName(scale, "Amount", half));
    Link(scale, "Result", out, "Color");
    const std::string pixel = Write();
    EXPECT_NE(pixel.find("    float4 PosProjected : POSITION0;\n"), std::string::npos) << pixel;
    EXPECT_TRUE(Compiles(pixel, "ps_3_0", errors)) << errors << pixel;
}
} // namespace
