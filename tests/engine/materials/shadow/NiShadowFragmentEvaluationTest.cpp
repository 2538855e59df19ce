// Shadow-write and blur fragments computed on the OpenGL device: each is wrapped in a pixel
// program fed by literals and constants, one pixel is drawn into a floating-point target and the
// value read back is compared with the fragment's formula.
#include "engine/core/NiInit.h"
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/materials/NiFragmentCodeBlock.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/support/render/FragmentEvaluator.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shadowfragmenteval
{
using Literals = std::map<std::string, std::string>;

std::string Text(const NiFixedString& text)
{
    const char* chars = text;
    return chars != nullptr ? chars : "";
}

class ShadowFragmentEvaluationTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        NiInit(nullptr);
        ASSERT_TRUE(CreateDevice());
        m_directional = NiCreateDirectionalShadowWriteNodeLibrary();
        m_point = NiCreatePointShadowWriteNodeLibrary();
        m_blur = NiCreateVSMBlurNodeLibrary();
        m_evaluator = std::make_unique<qm::test::PixelProgramEvaluator>(m_device);
    }
    void TearDown() override
    {
        m_evaluator.reset();
        m_directional = nullptr;
        m_point = nullptr;
        m_blur = nullptr;
        NiShutdown();
        qm::test::GlDeviceFixture::TearDown();
    }

    // Loads the fragment, as a ps_3_0 program gets it, wrapped with the literals; the result is a
    // float4 expression over its outputs.
    void Load(NiFragmentNodeLibrary* library, const char* name, const Literals& literals,
              const std::string& result)
    {
        NiMaterialNodePtr node = library->GetFragmentNode(NiFixedString(name));
        ASSERT_NE(node, nullptr) << name;
        const auto* fragment = static_cast<const NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(node));
        const std::vector<const char*> targets =
            NiD3DGPUProgramCache::GetAcceptableProfiles(NiD3DGPUProgramCache::PROGRAM_PIXEL, "ps_3_0");
        const NiFragmentCodeBlock* block =
            fragment->FindCodeBlock("hlsl", "DX9", targets.data(), static_cast<uint32_t>(targets.size()));
        ASSERT_NE(block, nullptr) << name;
        qm::test::FragmentFunction function;
        function.name = name;
        function.body = block->GetText().c_str();
        for (uint32_t i = 0; i < fragment->GetInputCount(); ++i)
        {
            const NiMaterialResource* r = fragment->GetInputAt(i);
            function.inputs.push_back({Text(r->GetType()), Text(r->GetVariable()), r->GetCount()});
        }
        for (uint32_t i = 0; i < fragment->GetOutputCount(); ++i)
        {
            const NiMaterialResource* r = fragment->GetOutputAt(i);
            function.outputs.push_back({Text(r->GetType()), Text(r->GetVariable()), r->GetCount()});
        }
        m_source = qm::test::WrapFragmentInPixelProgram(function, literals, result);
        std::string errors;
        ASSERT_TRUE(m_evaluator->Load(m_source, "ps_3_0", errors)) << errors << "\n" << m_source;
    }

    NiFragmentNodeLibraryPtr m_directional;
    NiFragmentNodeLibraryPtr m_point;
    NiFragmentNodeLibraryPtr m_blur;
    std::unique_ptr<qm::test::PixelProgramEvaluator> m_evaluator;
    std::string m_source;
};

TEST_F(ShadowFragmentEvaluationTest, DepthWritesOfEachLibrary)
{
    struct Row
    {
        const char* what;
        NiFragmentNodeLibrary* library;
        const char* fragment;
        Literals literals;
        float expected[4];
    };
    const Row rows[] = {
        {"directional: z over w, then ones",
         m_directional,
         "WriteDepthToColor",
         {{"WorldPosProjected", "float4(1.0, 2.0, 3.0, 4.0)"}, {"WorldViewVector", "float3(9.0, 9.0, 9.0)"}},
         {0.75f, 1.0f, 1.0f, 1.0f}},
        {"variance: depth and its square",
         m_directional,
         "WriteVSMDepthToColor",
         {{"WorldPosProjected", "float4(0.0, 0.0, 1.0, 2.0)"}, {"WorldViewVector", "float3(9.0, 9.0, 9.0)"}},
         {0.5f, 0.25f, 1.0f, 1.0f}},
        {"point: the distance, 10 at 10 units",
         m_point,
         "WriteDepthToColor",
         {{"WorldViewVector", "float3(6.0, 0.0, -8.0)"}},
         {10.0f, 1.0f, 1.0f, 1.0f}},
        {"point: 0 at the light",
         m_point,
         "WriteDepthToColor",
         {{"WorldViewVector", "float3(0.0, 0.0, 0.0)"}},
         {0.0f, 1.0f, 1.0f, 1.0f}},
        {"blur library: z over w in every channel",
         m_blur,
         "WriteDepthToColor",
         {{"WorldPosProjected", "float4(0.0, 0.0, 1.0, 4.0)"}, {"WorldViewVector", "float3(9.0, 9.0, 9.0)"}},
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"blur colour: the same",
         m_blur,
         "BlurColor",
         {{"WorldPosProjected", "float4(0.0, 0.0, 1.0, 4.0)"}},
         {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Load(row.library, row.fragment, row.literals, "OutputColor");
        const qm::test::EvaluatedPixel pixel = m_evaluator->Draw();
        ASSERT_TRUE(pixel.drawn);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(pixel.value[c], row.expected[c], 1e-4f) << "component " << c;
        }
    }
}

TEST_F(ShadowFragmentEvaluationTest, AlphaTestKeepsWhatPassesTheLessTest)
{
    // The function (1, 0, 1) fails "greater" and "equal": the test is "less".
    const struct
    {
        const char* value;
        bool kept;
    } rows[] = {{"0.4", true}, {"0.5", false}, {"0.6", false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        Load(m_directional, "ApplyAlphaTest",
             {{"AlphaTestValue", row.value},
              {"AlphaTestFunction", "float3(1.0, 0.0, 1.0)"},
              {"AlphaTestRef", "0.5"}},
             "float4(1.0, 1.0, 1.0, 1.0)");
        EXPECT_EQ(m_evaluator->Draw().drawn, row.kept);
    }
    // The default function keeps everything.
    Load(m_directional, "ApplyAlphaTest",
         {{"AlphaTestValue", "0.0"}, {"AlphaTestFunction", "float3(0.0, 0.0, 0.0)"}, {"AlphaTestRef", "0.5"}},
         "float4(1.0, 1.0, 1.0, 1.0)");
    EXPECT_TRUE(m_evaluator->Draw().drawn);
}

// The weight each texel of a 32-texel row gets when the blur samples around texel 16: one texel
// lit at a time, the others dark.
std::vector<float> MeasuredWeights(qm::test::PixelProgramEvaluator& evaluator, const char* fragment,
                                   bool vertical)
{
    std::vector<float> weights;
    const int size = 32;
    for (int texel = 0; texel < size; ++texel)
    {
        std::vector<float> texels(size * 4, 0.0f);
        texels[texel * 4 + 0] = 1.0f;
        texels[texel * 4 + 1] = 1.0f;
        plat::d3d9::BaseTexture* texture =
            evaluator.CreateFloatTexture(vertical ? 1 : size, vertical ? size : 1, texels);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
        {
            return weights;
        }
        EXPECT_TRUE(evaluator.SetTexture("g_Sampler", texture));
        EXPECT_TRUE(evaluator.SetConstant("g_MapSize", vertical ? std::vector<float>{1.0f, 32.0f}
                                                                : std::vector<float>{32.0f, 1.0f}));
        const qm::test::EvaluatedPixel pixel = evaluator.Draw();
        texture->Release();
        EXPECT_TRUE(pixel.drawn) << fragment;
        weights.push_back(pixel.value[0]);
    }
    return weights;
}

TEST_F(ShadowFragmentEvaluationTest, BlurTentWeights)
{
    // Weights times the kernel size squared, from the first tap's offset from the centre texel (16).
    struct Row
    {
        int kernel;
        int firstOffset;
        std::vector<float> numerators;
    };
    std::vector<Row> rows = {
        {2, -1, {2, 2}},
        {4, -2, {2, 6, 6, 2}},
        // An odd kernel starts half-way between texels and drops the tent's last tap.
        {5, -2, {2, 6, 10, 6}},
        {8, -4, {2, 6, 10, 14, 14, 10, 6, 2}},
        {16, -8, {2, 6, 10, 14, 18, 22, 26, 30, 30, 26, 22, 18, 14, 10, 6, 2}},
    };
    for (const Row& row : rows)
    {
        for (const bool vertical : {false, true})
        {
            const char* fragment = vertical ? "VertBlurSample" : "HorzBlurSample";
            SCOPED_TRACE(std::string(fragment) + " kernel " + std::to_string(row.kernel));
            // Just right of the centre of texel 16, so that taps half-way between texels fall
            // into the texel to their right.
            const std::string centre = "(16.5 + 0.01) / 32.0";
            const std::string coordinate =
                vertical ? "float2(0.5, " + centre + ")" : "float2(" + centre + ", 0.5)";
            Load(m_blur, fragment,
                 {{"TexCoord", coordinate},
                  {"Saturate", "false"},
                  {"KernelSize", std::to_string(row.kernel) + ".0"}},
                 "ColorOut");
            const std::vector<float> weights = MeasuredWeights(*m_evaluator, fragment, vertical);
            ASSERT_EQ(weights.size(), 32u);
            const float scale = 1.0f / static_cast<float>(row.kernel * row.kernel);
            for (int texel = 0; texel < 32; ++texel)
            {
                const int index = texel - 16 - row.firstOffset;
                const float expected = index >= 0 && index < static_cast<int>(row.numerators.size())
                                           ? row.numerators[index] * scale
                                           : 0.0f;
                EXPECT_NEAR(weights[texel], expected, 1e-5f) << "texel " << texel;
            }
        }
    }
}

TEST_F(ShadowFragmentEvaluationTest, BlurBelowTwoAddsNothing)
{
    Load(m_blur, "HorzBlurSample",
         {{"TexCoord", "float2(0.5, 0.5)"}, {"Saturate", "false"}, {"KernelSize", "1.0"}}, "ColorOut + 0.25");
    plat::d3d9::BaseTexture* texture = m_evaluator->CreateFloatTexture(1, 1, {1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_NE(texture, nullptr);
    m_evaluator->SetTexture("g_Sampler", texture);
    m_evaluator->SetConstant("g_MapSize", {1.0f, 1.0f});
    const qm::test::EvaluatedPixel pixel = m_evaluator->Draw();
    texture->Release();
    ASSERT_TRUE(pixel.drawn);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(pixel.value[c], 0.25f, 1e-5f);
    }
}
} // namespace shadowfragmenteval
