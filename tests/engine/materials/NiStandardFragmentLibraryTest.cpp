// The standard fragment library: its 68 fragments against the reference table, the choice of code
// block per program target, and every fragment placed by the program writer into a minimal
// program for each profile its targets allow and compiled through the D3DX substitute.
#include "engine/materials/NiStandardFragmentLibrary.h"
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiStandardMaterial.h"
#include "platform/d3dx/D3DXShader.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/materials/StandardFragmentTable.h"
#include "tests/support/TestGPUProgramCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Text(const NiFixedString& text)
{
    const char* chars = text;
    return chars != nullptr ? chars : "";
}

class StandardFragmentLibraryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_library = NiStandardMaterial::CreateStandardNodeLibrary();
    }
    void TearDown() override
    {
        m_library = nullptr;
        EngineTest::TearDown();
    }

    NiMaterialFragmentNode* Prototype(const char* name) const
    {
        for (uint32_t i = 0; i < m_library->GetNodeCount(); ++i)
        {
            NiMaterialNode* node = m_library->GetNodeAt(i);
            if (node != nullptr && node->GetName().Equals(name))
            {
                return static_cast<NiMaterialFragmentNode*>(node);
            }
        }
        return nullptr;
    }

    NiFragmentNodeLibraryPtr m_library;
};

TEST_F(StandardFragmentLibraryTest, MatchesTheReferenceTableInOrder)
{
    const std::vector<standardfragments::Fragment> reference = standardfragments::ReferenceTable();
    ASSERT_EQ(reference.size(), 68u);
    EXPECT_EQ(m_library->GetVersion(), 1);
    ASSERT_EQ(m_library->GetNodeCount(), reference.size());
    for (uint32_t i = 0; i < reference.size(); ++i)
    {
        const standardfragments::Fragment& expected = reference[i];
        SCOPED_TRACE("#" + std::to_string(i + 1) + " " + expected.name);
        NiMaterialNode* node = m_library->GetNodeAt(i);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->IsKindOf(&NiMaterialFragmentNode::ms_RTTI));
        const auto* fragment = static_cast<NiMaterialFragmentNode*>(node);
        EXPECT_EQ(Text(fragment->GetName()), expected.name);
        EXPECT_EQ(Text(fragment->GetType()), expected.kind);
        EXPECT_FALSE(fragment->GetDescription().IsEmpty());

        std::vector<standardfragments::Resource> actual;
        for (uint32_t r = 0; r < fragment->GetInputCount(); ++r)
        {
            const NiMaterialResource* res = fragment->GetInputAt(r);
            actual.push_back({true, Text(res->GetType()), Text(res->GetSemantic()), Text(res->GetLabel()),
                              Text(res->GetVariable()), Text(res->GetDefaultValue()), res->GetCount()});
            EXPECT_EQ(res->GetSource(), 0u);
            EXPECT_EQ(res->GetObjectType(), 0u);
            EXPECT_EQ(res->GetObjectIndex(), 0u);
        }
        for (uint32_t r = 0; r < fragment->GetOutputCount(); ++r)
        {
            const NiMaterialResource* res = fragment->GetOutputAt(r);
            actual.push_back({false, Text(res->GetType()), Text(res->GetSemantic()), Text(res->GetLabel()),
                              Text(res->GetVariable()), Text(res->GetDefaultValue()), res->GetCount()});
        }
        ASSERT_EQ(actual.size(), expected.resources.size());
        for (size_t r = 0; r < actual.size(); ++r)
        {
            const standardfragments::Resource& e = expected.resources[r];
            const standardfragments::Resource& a = actual[r];
            SCOPED_TRACE(e.variable);
            EXPECT_EQ(a.input, e.input);
            EXPECT_EQ(a.type, e.type);
            EXPECT_EQ(a.semantic, e.semantic);
            EXPECT_EQ(a.label, e.label);
            EXPECT_EQ(a.variable, e.variable);
            EXPECT_EQ(a.defaultValue, e.defaultValue);
            EXPECT_EQ(a.count, e.count);
        }

        ASSERT_EQ(fragment->GetCodeBlockCount(), expected.blocks.size());
        for (uint32_t b = 0; b < fragment->GetCodeBlockCount(); ++b)
        {
            const NiFragmentCodeBlock* block = fragment->GetCodeBlockAt(b);
            EXPECT_EQ(Text(block->GetLanguage()), "hlsl/Cg");
            EXPECT_EQ(Text(block->GetPlatforms()), expected.blocks[b].first);
            EXPECT_EQ(Text(block->GetTargets()), expected.blocks[b].second);
            EXPECT_FALSE(block->GetText().IsEmpty());
            EXPECT_STREQ(NiGetStandardFragmentCode(expected.name.c_str(), b), block->GetText().c_str());
        }
    }
}

TEST_F(StandardFragmentLibraryTest, EveryCallGetsANewLibrary)
{
    NiFragmentNodeLibraryPtr other = NiStandardMaterial::CreateStandardNodeLibrary();
    EXPECT_NE(other, m_library);
    EXPECT_NE(other->GetNodeAt(0), m_library->GetNodeAt(0));
    EXPECT_EQ(other->GetNodeCount(), m_library->GetNodeCount());
    EXPECT_EQ(NiGetStandardFragmentCode("NoSuchFragment"), nullptr);
    EXPECT_EQ(NiGetStandardFragmentCode("Light", 1), nullptr);
    EXPECT_NE(NiGetStandardFragmentCode("SpotPCFShadowMap", 1), nullptr);
}

TEST_F(StandardFragmentLibraryTest, CodeBlockFollowsTheProgramTarget)
{
    const char* ps20[] = {"ps_2_0"};
    const char* ps30[] = {"ps_3_0"};
    // A vs_2_0 program asks for every target a vs_2_0 device runs.
    const std::vector<const char*> vs20 =
        NiD3DGPUProgramCache::GetAcceptableProfiles(NiD3DGPUProgramCache::PROGRAM_VERTEX, "vs_2_0");
    ASSERT_FALSE(vs20.empty());
    for (const char* name : {"PCFShadowMap", "SpotPCFShadowMap"})
    {
        SCOPED_TRACE(name);
        const NiMaterialFragmentNode* fragment = Prototype(name);
        ASSERT_NE(fragment, nullptr);
        const NiFragmentCodeBlock* low = fragment->FindCodeBlock("hlsl", "DX9", ps20, 1);
        const NiFragmentCodeBlock* high = fragment->FindCodeBlock("hlsl", "DX9", ps30, 1);
        ASSERT_NE(low, nullptr);
        ASSERT_NE(high, nullptr);
        EXPECT_EQ(low, fragment->GetCodeBlockAt(0));
        EXPECT_EQ(high, fragment->GetCodeBlockAt(1));
        // Four taps against sixteen.
        const std::string lowText = low->GetText().c_str();
        const std::string highText = high->GetText().c_str();
        auto taps = [](const std::string& text)
        {
            size_t count = 0;
            for (size_t at = text.find("tex2D("); at != std::string::npos; at = text.find("tex2D(", at + 1))
            {
                ++count;
            }
            return count;
        };
        EXPECT_EQ(taps(lowText), 4u);
        EXPECT_EQ(taps(highText), 16u);
        // Another platform than DX9 has only the higher block.
        EXPECT_EQ(fragment->FindCodeBlock("hlsl", "D3D10", ps20, 1), nullptr);
    }
    // A vertex program finds nothing in the pixel-only fragments, and a body in all the others.
    const std::vector<standardfragments::Fragment> reference = standardfragments::ReferenceTable();
    for (const standardfragments::Fragment& entry : reference)
    {
        const NiMaterialFragmentNode* fragment = Prototype(entry.name.c_str());
        ASSERT_NE(fragment, nullptr) << entry.name;
        const bool pixelOnly = entry.blocks[0].second.find("vs_") == std::string::npos;
        EXPECT_EQ(fragment->FindCodeBlock("hlsl", "DX9", vs20.data(), static_cast<uint32_t>(vs20.size())) ==
                      nullptr,
                  pixelOnly)
            << entry.name;
    }
}

// A Direct3D 9 HLSL cache that compiles each program through the D3DX substitute for its profile,
// accepting the targets a device of that profile accepts.
class CompilingCache : public gpucachetest::TestGPUProgramCache
{
public:
    CompilingCache(NiD3DGPUProgramCache::ProgramType type, const char* profile)
        : TestGPUProgramCache("", 1, false, false, profile)
    {
        m_language = "hlsl";
        m_platform = "DX9";
        GetAcceptedProfileArray().RemoveAll();
        for (const char* accepted : NiD3DGPUProgramCache::GetAcceptableProfiles(type, profile))
        {
            GetAcceptedProfileArray().Add(NiFixedString(accepted));
        }
    }

    NiGPUProgram* GenerateProgram(const NiFixedString&, const char* source, NiMaterialResourceArray&) override
    {
        namespace dx = plat::d3dx;
        m_source = source;
        m_errors.clear();
        dx::Buffer* code = nullptr;
        dx::Buffer* messages = nullptr;
        const dx::Result result =
            dx::D3DXCompileShader(source, static_cast<uint32_t>(std::strlen(source)), nullptr, nullptr,
                                  "Main", GetProfile(), 0, &code, &messages, nullptr);
        if (messages != nullptr)
        {
            m_errors.assign(static_cast<const char*>(messages->GetBufferPointer()),
                            messages->GetBufferSize());
            messages->Release();
        }
        if (code != nullptr)
        {
            code->Release();
        }
        if (result != dx::kOk)
        {
            return nullptr;
        }
        m_program = new gpucachetest::TestGPUProgram("");
        return m_program;
    }

    std::string m_source;
    std::string m_errors;
    NiGPUProgramPtr m_program;
};

// The smallest program around one fragment: every input fed by a constant of its type, the
// outputs left to the writer's temporaries, and the program's own input and output.
bool CompileInMinimalProgram(NiFragmentNodeLibrary& library, const char* fragmentName, bool vertex,
                             const char* profile, std::string& report)
{
    NiPointer<CompilingCache> cache = new CompilingCache(
        vertex ? NiD3DGPUProgramCache::PROGRAM_VERTEX : NiD3DGPUProgramCache::PROGRAM_PIXEL, profile);
    NiMaterialProgramGraphPtr graph = new NiMaterialProgramGraph(cache);
    graph->SetDescription(fragmentName);
    NiMaterialResourceProducerNode* in =
        new NiMaterialResourceProducerNode(vertex ? "VertexIn" : "VertexOut", "Vertex");
    graph->AddNode(in);
    NiMaterialResource* position = in->AddOutputResource("float4", "Position", "", "PosProjected");
    NiMaterialResourceProducerNode* uniforms = new NiMaterialResourceProducerNode("Uniforms", "Uniform");
    graph->AddNode(uniforms);
    NiMaterialNodePtr fragment = library.GetFragmentNode(fragmentName);
    if (fragment == nullptr)
    {
        report = "not in the library";
        return false;
    }
    graph->AddNode(fragment);
    NiMaterialResourceConsumerNode* out =
        new NiMaterialResourceConsumerNode(vertex ? "VertexOut" : "PixelOut", vertex ? "Vertex" : "Pixel");
    graph->AddNode(out);
    NiMaterialResource* result = vertex ? out->AddInputResource("float4", "Position", "", "PosProjected")
                                        : out->AddInputResource("float4", "Color", "", "Color");
    for (uint32_t i = 0; i < fragment->GetInputCount(); ++i)
    {
        const NiMaterialResource* input = fragment->GetInputAt(i);
        NiMaterialResource* constant = uniforms->AddOutputResource(
            input->GetType(), input->GetSemantic(), "",
            NiFixedString(("g_" + Text(input->GetVariable())).c_str()), input->GetCount());
        if (!graph->ConnectToInputByName(fragment, input->GetVariable(), constant))
        {
            report = "no link for " + Text(input->GetVariable());
            return false;
        }
    }
    if (!graph->Connect(result, position))
    {
        report = "no link to the program's output";
        return false;
    }
    NiMaterialResourceArray written;
    const bool compiled = graph->WriteProgram(fragmentName, vertex ? 0 : 1, written) != nullptr;
    report = cache->m_errors + "\n" + cache->m_source;
    return compiled;
}

TEST_F(StandardFragmentLibraryTest, EveryFragmentCompilesForEachProfileItsTargetsAllow)
{
    const std::vector<standardfragments::Fragment> reference = standardfragments::ReferenceTable();
    for (const standardfragments::Fragment& entry : reference)
    {
        const bool vertexToo = entry.blocks[0].second.find("vs_1_1") != std::string::npos;
        struct Profile
        {
            const char* name;
            bool vertex;
        };
        for (const Profile& profile :
             {Profile{"vs_3_0", true}, Profile{"ps_2_0", false}, Profile{"ps_3_0", false}})
        {
            if (profile.vertex && !vertexToo)
            {
                continue;
            }
            std::string report;
            EXPECT_TRUE(
                CompileInMinimalProgram(*m_library, entry.name.c_str(), profile.vertex, profile.name, report))
                << entry.name << " for " << profile.name << ":\n"
                << report;
        }
    }
}

TEST_F(StandardFragmentLibraryTest, PixelOnlyFragmentsHaveNoVertexProgram)
{
    std::string report;
    EXPECT_FALSE(CompileInMinimalProgram(*m_library, "TextureRGBSample", true, "vs_3_0", report));
    EXPECT_FALSE(CompileInMinimalProgram(*m_library, "ApplyAlphaTest", true, "vs_3_0", report));
    EXPECT_TRUE(CompileInMinimalProgram(*m_library, "Light", true, "vs_3_0", report)) << report;
}
} // namespace
