// The post-process shader on the recording device: a pass quad's "Technique" and "Tweaks" lists
// turned into the program's parameters and strengths, the sample tables copied by handle, and the
// source, second image and mask bound to their samplers.
#include "render/shaders/CorvelPostProcessShader.h"

#include "effects/postprocess/PostProcessSampleTable.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace programshadertest
{
namespace
{
using NTP = NiTexturingProperty;

class PostProcessShaderTest : public ProgramShaderTest
{
protected:
    void SetUp() override
    {
        ProgramShaderTest::SetUp();
        for (const char* name : {"CorvelPostProcess.vsh", "CorvelPostProcess.psh"})
        {
            m_kFiles.Put(name, ReadSource(name));
        }
        m_spShader = new CorvelPostProcessShader;
        ASSERT_TRUE(m_spShader->Initialize());
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        ProgramShaderTest::TearDown();
    }

    // A quad carrying the lists (no tweak list when `tweaks` is empty) and the properties.
    NiTriShape* PassQuad(const std::array<int32_t, 6>& list, std::vector<float> tweaks,
                         std::initializer_list<NiProperty*> properties = {})
    {
        const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                     NiPoint3(1, 1, 0)};
        NiTriShape* shape = MakeQuad(corners, nullptr);
        shape->AddExtraData("Technique",
                            new NiIntegersExtraData(static_cast<uint32_t>(list.size()), list.data()));
        if (!tweaks.empty())
        {
            shape->AddExtraData("Tweaks",
                                new NiFloatsExtraData(static_cast<uint32_t>(tweaks.size()), tweaks.data()));
        }
        return Keep(shape, properties);
    }
    void Update(NiTriShape* shape)
    {
        ASSERT_EQ(m_spShader->UpdatePipeline(shape, nullptr, nullptr, shape->GetPropertyState(), nullptr,
                                             kIdentity, kBound),
                  0u);
    }
    int32_t Parameter(const char* name) const { return m_spShader->GetPixelProgram()->Find(name)->GetInt(); }
    const float* Floats(const char* name) const
    {
        return m_spShader->GetPixelProgram()->Find(name)->GetFloats();
    }
    NiTexture* SamplerTexture(const char* name) const
    {
        return m_spShader->GetPixelProgram()->Find(name)->GetSampler()->texture;
    }

    NiPointer<CorvelPostProcessShader> m_spShader;
};

TEST_F(PostProcessShaderTest, TheListsChooseTechniqueLayoutTapsAndStrengths)
{
    struct Case
    {
        const char* what;
        std::array<int32_t, 6> list;
        std::vector<float> tweaks;
        int32_t technique;
        int32_t layout;
        float taps;
        std::array<float, 8> strengths;
    };
    const Case cases[] = {
        {"bloom down-scale, no tweaks", {0, 0, 0, 15, 15, 0}, {}, 0, 0, 15.0f, {1, 0, 0, 0, 1, 1, 1, 1}},
        {"HDR blur", {3, 0, 0, 16, 22, 1}, {0, 0, 0, 0, 0}, 3, 1, 22.0f, {1, 0, 0, 0, 1, 1, 1, 1}},
        {"HDR final keeps the scene",
         {4, 0, 0, 16, 26, 1},
         {0, 0, 0, 0, 0},
         4,
         1,
         26.0f,
         {1, 1, 0, 0, 1, 1, 1, 1}},
        {"tweaks replace the defaults",
         {4, 0, 0, 0, 0, 0},
         {2, 0.5f, 0.25f, 3, 4},
         4,
         0,
         0.0f,
         {2, 0.5f, 0, 0, 0.25f, 3, 4, 1}},
        {"a threshold for the down-scale",
         {2, 0, 0, 0, 0, 1},
         {0, 0.75f, 0, 0, 0},
         2,
         1,
         0.0f,
         {1, 0.75f, 0, 0, 1, 1, 1, 1}},
        {"motion blur", {9, 0, 0, 0, 0, 1}, {}, 9, 1, 0.0f, {1, 0, 0, 0, 1, 1, 1, 1}},
        {"an unknown technique passes the source on",
         {12, 0, 0, 0, 0, 0},
         {},
         8,
         0,
         0.0f,
         {1, 0, 0, 0, 1, 1, 1, 1}},
        {"a negative one too", {-3, 0, 0, 0, 0, 0}, {}, 8, 0, 0.0f, {1, 0, 0, 0, 1, 1, 1, 1}},
        {"taps beyond the tables are cut", {3, 0, 0, 16, 40, 1}, {}, 3, 1, 32.0f, {1, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Update(PassQuad(c.list, c.tweaks));
        EXPECT_EQ(Parameter("TECHNIQUE"), c.technique);
        EXPECT_EQ(Parameter("LAYOUT"), c.layout);
        EXPECT_FLOAT_EQ(Floats("taps")[0], c.taps);
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(Floats("strength")[i], c.strengths[i]) << "strength " << i;
            EXPECT_FLOAT_EQ(Floats("tint")[i], c.strengths[4 + i]) << "tint " << i;
        }
    }
}

TEST_F(PostProcessShaderTest, TheTablesAreCopiedByTheirHandlesAndAGoneTableReadsZero)
{
    PostProcessSampleTable offsets(64);
    auto weights = std::make_unique<PostProcessSampleTable>(30);
    for (uint32_t i = 0; i < 64; ++i)
    {
        offsets[i] = 0.5f * static_cast<float>(i + 1);
        if (i < 30)
        {
            (*weights)[i] = -static_cast<float>(i + 1);
        }
    }
    const std::array<int32_t, 6> list{3, offsets.GetHandle(), weights->GetHandle(), 16, 15, 0};
    Update(PassQuad(list, {}));
    for (uint32_t i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ(Floats("sampleOffsets")[i], offsets[i]) << i;
        EXPECT_FLOAT_EQ(Floats("sampleWeights")[i], i < 30 ? (*weights)[i] : 0.0f) << i;
    }

    // The weights' table is gone: its handle finds nothing, so the weights read 0.
    weights.reset();
    Update(PassQuad(list, {}));
    EXPECT_FLOAT_EQ(Floats("sampleOffsets")[63], offsets[63]);
    for (uint32_t i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ(Floats("sampleWeights")[i], 0.0f) << i;
    }
}

TEST_F(PostProcessShaderTest, TheSourceSecondImageAndMaskReachTheirSamplers)
{
    auto source = MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFF112233u; });
    auto second = MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFF445566u; });
    auto mask = MakeTexture(1, 1, [](uint32_t, uint32_t) { return 0xFF808080u; });
    auto* texturing = new NTP;
    texturing->SetBaseTexture(source);
    auto* secondMap = new NTP::ShaderMap(0);
    secondMap->SetTexture(second);
    auto* maskMap = new NTP::ShaderMap(1);
    maskMap->SetTexture(mask);
    texturing->SetShaderMap(0, secondMap);
    texturing->SetShaderMap(1, maskMap);
    Update(PassQuad({9, 0, 0, 0, 0, 1}, {}, {texturing}));
    EXPECT_EQ(SamplerTexture("BaseMapSampler"), source);
    EXPECT_EQ(SamplerTexture("extraSampler"), second);
    EXPECT_EQ(SamplerTexture("maskSampler"), mask);

    // A quad with the source alone leaves the other two empty.
    Update(PassQuad({5, 0, 0, 0, 0, 0}, {}, {BaseTexturing(source)}));
    EXPECT_EQ(SamplerTexture("BaseMapSampler"), source);
    EXPECT_EQ(SamplerTexture("extraSampler"), nullptr);
    EXPECT_EQ(SamplerTexture("maskSampler"), nullptr);
}
} // namespace
} // namespace programshadertest
