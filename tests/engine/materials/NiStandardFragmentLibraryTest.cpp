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
#include "tests/engine/materials/StandardFragmentPrograms.h"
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
            const bool compiled = standardfragments::CompileInMinimalProgram(
                *m_library, entry.name.c_str(), profile.vertex, profile.name, report);
            // The 30-bone palette takes 90 constant registers, a ps_2_0 program has 32: the
            // fragment is meant for vertex programs, and the compiler says why it refuses.
            if (entry.name == "TransformSkinnedPosition" && std::strcmp(profile.name, "ps_2_0") == 0)
            {
                EXPECT_FALSE(compiled);
                EXPECT_NE(report.find("too many c registers"), std::string::npos) << report;
                continue;
            }
            EXPECT_TRUE(compiled) << entry.name << " for " << profile.name << ":\n" << report;
        }
    }
}

TEST_F(StandardFragmentLibraryTest, PixelOnlyFragmentsHaveNoVertexProgram)
{
    std::string report;
    EXPECT_FALSE(
        standardfragments::CompileInMinimalProgram(*m_library, "TextureRGBSample", true, "vs_3_0", report));
    EXPECT_FALSE(
        standardfragments::CompileInMinimalProgram(*m_library, "ApplyAlphaTest", true, "vs_3_0", report));
    EXPECT_TRUE(standardfragments::CompileInMinimalProgram(*m_library, "Light", true, "vs_3_0", report))
        << report;
}
} // namespace
