// The shadow-write and blur node libraries: which fragments each holds and where, what a look-up
// by name finds, how the libraries differ, and the resources the programs rely on.
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/core/NiInit.h"
#include "engine/materials/NiFragmentCodeBlock.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace shadowlibrarytest
{
std::string Text(const NiFixedString& text)
{
    const char* chars = text;
    return chars != nullptr ? chars : "";
}

const NiMaterialFragmentNode* At(const NiFragmentNodeLibrary* library, uint32_t position)
{
    return static_cast<const NiMaterialFragmentNode*>(library->GetNodeAt(position - 1));
}

class ShadowFragmentLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_directional = NiCreateDirectionalShadowWriteNodeLibrary();
        m_spot = NiCreateSpotShadowWriteNodeLibrary();
        m_point = NiCreatePointShadowWriteNodeLibrary();
        m_blur = NiCreateVSMBlurNodeLibrary();
    }
    void TearDown() override
    {
        m_directional = nullptr;
        m_spot = nullptr;
        m_point = nullptr;
        m_blur = nullptr;
        NiShutdown();
    }

    NiFragmentNodeLibraryPtr m_directional;
    NiFragmentNodeLibraryPtr m_spot;
    NiFragmentNodeLibraryPtr m_point;
    NiFragmentNodeLibraryPtr m_blur;
};

TEST_F(ShadowFragmentLibrariesTest, CountsVersionsAndEveryFragmentsOneCodeBlock)
{
    EXPECT_EQ(m_directional->GetNodeCount(), 46u);
    EXPECT_EQ(m_spot->GetNodeCount(), 46u);
    EXPECT_EQ(m_point->GetNodeCount(), 45u);
    EXPECT_EQ(m_blur->GetNodeCount(), 45u);
    for (const NiFragmentNodeLibrary* library :
         {static_cast<NiFragmentNodeLibrary*>(m_directional), static_cast<NiFragmentNodeLibrary*>(m_spot),
          static_cast<NiFragmentNodeLibrary*>(m_point), static_cast<NiFragmentNodeLibrary*>(m_blur)})
    {
        EXPECT_EQ(library->GetVersion(), 1u);
        for (uint32_t i = 1; i <= library->GetNodeCount(); ++i)
        {
            const NiMaterialFragmentNode* fragment = At(library, i);
            SCOPED_TRACE(Text(fragment->GetName()));
            ASSERT_EQ(fragment->GetCodeBlockCount(), 1u);
            const NiFragmentCodeBlock* block = fragment->GetCodeBlockAt(0);
            EXPECT_EQ(Text(block->GetLanguage()), "hlsl/Cg");
            EXPECT_EQ(Text(block->GetPlatforms()), "D3D10/DX9/Xenon/PS3");
            EXPECT_FALSE(std::string(block->GetText().c_str()).empty());
        }
    }
}

TEST_F(ShadowFragmentLibrariesTest, PositionsOfTheTailFragmentsInEachLibrary)
{
    struct Row
    {
        const char* name;
        uint32_t directional, point, blur; // 0: not held
    };
    const Row rows[] = {
        {"TransformPosition", 1, 1, 1},
        {"CalculateViewVector", 6, 6, 6},
        {"AddFloat4", 7, 7, 7},
        {"NormalizeFloat4", 26, 26, 26},
        {"NormalizeFloat2", 27, 27, 27},
        {"NormalizeFloat3", 28, 28, 28},
        {"MultiplyAddFloat3", 29, 29, 29},
        {"Float3ToFloat", 33, 33, 33},
        {"WriteDepthToColor", 34, 34, 35},
        {"WriteVSMDepthToColor", 35, 0, 36},
        {"TeeFloat4", 36, 35, 37},
        {"TextureRGBSample", 37, 36, 41},
        {"TextureRGBASample", 38, 37, 38},
        {"TextureRGBProjectSample", 39, 38, 39},
        {"TextureRGBCubeSample", 40, 39, 40},
        {"SplitColorAndOpacity", 41, 40, 0},
        {"ApplyAlphaTest", 42, 41, 0},
        {"BlurColor", 0, 0, 34},
        {"TexTransformApply", 0, 0, 42},
        {"ProjectTextureCoordinates", 0, 0, 43},
        {"HorzBlurSample", 0, 0, 44},
        {"VertBlurSample", 0, 0, 45},
    };
    const auto positionOf = [](const NiFragmentNodeLibrary* library, const char* name) -> uint32_t
    {
        for (uint32_t i = 1; i <= library->GetNodeCount(); ++i)
        {
            if (Text(At(library, i)->GetName()) == name)
            {
                return i;
            }
        }
        return 0;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(positionOf(m_directional, row.name), row.directional);
        EXPECT_EQ(positionOf(m_spot, row.name), row.directional);
        EXPECT_EQ(positionOf(m_point, row.name), row.point);
        EXPECT_EQ(positionOf(m_blur, row.name), row.blur);
        EXPECT_EQ(m_point->GetFragmentNode(NiFixedString(row.name)) != nullptr, row.point != 0);
        EXPECT_EQ(m_blur->GetFragmentNode(NiFixedString(row.name)) != nullptr, row.blur != 0);
    }
}

TEST_F(ShadowFragmentLibrariesTest, SecondCopiesOfTheConversionsAreNeverFoundByName)
{
    const char* names[4] = {"FloatToFloat3", "FloatToFloat4", "Float4ToFloat", "Float3ToFloat"};
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(names[k]);
        for (const auto& [library, first, second] :
             {std::tuple{static_cast<NiFragmentNodeLibrary*>(m_directional), 30u + k, 43u + k},
              std::tuple{static_cast<NiFragmentNodeLibrary*>(m_point), 30u + k, 42u + k}})
        {
            ASSERT_EQ(Text(At(library, second)->GetName()), names[k]);
            const NiMaterialFragmentNode* original = At(library, first);
            const NiMaterialFragmentNode* copy = At(library, second);
            EXPECT_NE(original, copy);
            // The look-up's clone shares its code block with the first copy only.
            NiMaterialNodePtr found = library->GetFragmentNode(NiFixedString(names[k]));
            ASSERT_NE(found, nullptr);
            const auto* clone =
                static_cast<const NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(found));
            EXPECT_EQ(clone->GetCodeBlockAt(0), original->GetCodeBlockAt(0));
            EXPECT_NE(clone->GetCodeBlockAt(0), copy->GetCodeBlockAt(0));
            EXPECT_EQ(std::string(copy->GetCodeBlockAt(0)->GetText().c_str()),
                      std::string(original->GetCodeBlockAt(0)->GetText().c_str()));
        }
    }
    // Names compare exactly.
    EXPECT_EQ(m_directional->GetFragmentNode(NiFixedString("floattofloat3")), nullptr);
    // The blur library holds each name once.
    for (uint32_t i = 1; i <= m_blur->GetNodeCount(); ++i)
    {
        for (uint32_t j = i + 1; j <= m_blur->GetNodeCount(); ++j)
        {
            EXPECT_NE(Text(At(m_blur, i)->GetName()), Text(At(m_blur, j)->GetName()));
        }
    }
}

TEST_F(ShadowFragmentLibrariesTest, TheSpotLibraryEqualsTheDirectionalOne)
{
    ASSERT_EQ(m_spot->GetNodeCount(), m_directional->GetNodeCount());
    for (uint32_t i = 1; i <= m_spot->GetNodeCount(); ++i)
    {
        const NiMaterialFragmentNode* a = At(m_directional, i);
        const NiMaterialFragmentNode* b = At(m_spot, i);
        SCOPED_TRACE(Text(a->GetName()));
        EXPECT_NE(a, b);
        EXPECT_EQ(Text(a->GetName()), Text(b->GetName()));
        EXPECT_EQ(Text(a->GetType()), Text(b->GetType()));
        ASSERT_EQ(a->GetInputCount(), b->GetInputCount());
        ASSERT_EQ(a->GetOutputCount(), b->GetOutputCount());
        const auto same = [](const NiMaterialResource* x, const NiMaterialResource* y)
        {
            EXPECT_EQ(Text(x->GetType()), Text(y->GetType()));
            EXPECT_EQ(Text(x->GetSemantic()), Text(y->GetSemantic()));
            EXPECT_EQ(Text(x->GetLabel()), Text(y->GetLabel()));
            EXPECT_EQ(Text(x->GetVariable()), Text(y->GetVariable()));
            EXPECT_EQ(Text(x->GetDefaultValue()), Text(y->GetDefaultValue()));
            EXPECT_EQ(x->GetCount(), y->GetCount());
        };
        for (uint32_t r = 0; r < a->GetInputCount(); ++r)
        {
            same(a->GetInputAt(r), b->GetInputAt(r));
        }
        for (uint32_t r = 0; r < a->GetOutputCount(); ++r)
        {
            same(a->GetOutputAt(r), b->GetOutputAt(r));
        }
        EXPECT_EQ(Text(a->GetCodeBlockAt(0)->GetTargets()), Text(b->GetCodeBlockAt(0)->GetTargets()));
    }
}

TEST_F(ShadowFragmentLibrariesTest, ResourcesTheProgramsRelyOn)
{
    // Only the bone palettes are arrays.
    for (uint32_t i = 1; i <= m_directional->GetNodeCount(); ++i)
    {
        const NiMaterialFragmentNode* fragment = At(m_directional, i);
        for (uint32_t r = 0; r < fragment->GetInputCount(); ++r)
        {
            const NiMaterialResource* input = fragment->GetInputAt(r);
            uint32_t expected = 1;
            if (Text(input->GetVariable()) == "Bones")
            {
                expected = Text(fragment->GetName()) == "TransformSkinnedPosition" ? 30 : 4;
            }
            EXPECT_EQ(input->GetCount(), expected) << Text(fragment->GetName());
        }
    }
    // The point depth write reads only the view vector; the directional one also the projection.
    const NiMaterialFragmentNode* pointWrite = At(m_point, 34);
    ASSERT_EQ(pointWrite->GetInputCount(), 1u);
    EXPECT_EQ(Text(pointWrite->GetInputAt(0)->GetVariable()), "WorldViewVector");
    const NiMaterialFragmentNode* directionalWrite = At(m_directional, 34);
    ASSERT_EQ(directionalWrite->GetInputCount(), 2u);
    EXPECT_EQ(Text(directionalWrite->GetInputAt(0)->GetVariable()), "WorldPosProjected");
    // The blur samples read the map size through the predefined constant's semantic.
    const NiMaterialFragmentNode* horizontal = At(m_blur, 44);
    ASSERT_EQ(horizontal->GetInputCount(), 5u);
    EXPECT_EQ(Text(horizontal->GetInputAt(3)->GetSemantic()), "TexSizeBase");
    EXPECT_EQ(Text(horizontal->GetCodeBlockAt(0)->GetTargets()), "ps_2_0/vs_4_0/ps_4_0");
    // The blur samplers return four channels and do not clamp unless asked.
    const NiMaterialFragmentNode* rgb = At(m_blur, 41);
    EXPECT_EQ(Text(rgb->GetOutputAt(0)->GetType()), "float4");
    EXPECT_EQ(Text(rgb->GetInputAt(2)->GetDefaultValue()), "(false)");
    EXPECT_EQ(Text(At(m_directional, 37)->GetOutputAt(0)->GetType()), "float3");
    EXPECT_EQ(Text(At(m_directional, 37)->GetInputAt(2)->GetDefaultValue()), "(true)");
}

TEST_F(ShadowFragmentLibrariesTest, PixelOnlyFragmentsHaveNoBlockForAVertexProfile)
{
    const char* vertexProfiles[] = {"vs_1_1", "vs_2_0", "vs_3_0"};
    for (const char* name : {"WriteDepthToColor", "WriteVSMDepthToColor", "TextureRGBSample",
                             "ApplyAlphaTest", "FloatToFloat3", "MultiplyAddFloat3"})
    {
        NiMaterialNodePtr node = m_directional->GetFragmentNode(NiFixedString(name));
        ASSERT_NE(node, nullptr) << name;
        const auto* fragment = static_cast<const NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(node));
        for (const char* profile : vertexProfiles)
        {
            EXPECT_EQ(fragment->FindCodeBlock("hlsl", "DX9", &profile, 1), nullptr) << name << " " << profile;
        }
        const char* pixel = "ps_2_0";
        EXPECT_NE(fragment->FindCodeBlock("hlsl", "DX9", &pixel, 1), nullptr) << name;
    }
}
} // namespace shadowlibrarytest
