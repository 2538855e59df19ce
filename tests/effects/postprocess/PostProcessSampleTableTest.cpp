// The sample tables the bloom and HDR bloom passes read: down-scale and blur offsets, Gaussian
// weights, the HDR blur's tap count and packing, and the handle registry the pass quads name the
// tables by. Expected weights are given to six decimals, so they are compared within half a unit of
// the sixth decimal plus the float rounding of the computed value.
#include "effects/postprocess/PostProcessSampleTable.h"
#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/HDRBloomPostProcessEffect.h"
#include "engine/core/NiInit.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr float kPrinted = 6e-7f;

class PostProcessSampleTableTest : public ::testing::Test
{
protected:
    PostProcessSampleTableTest()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
    }
    ~PostProcessSampleTableTest() override
    {
        m_renderer = nullptr;
        NiShutdown();
    }

    // An HDR bloom over a back buffer of the width, its pass quads built.
    HDRBloomPostProcessEffectPtr MakeHDR(uint32_t width)
    {
        m_renderer = new TestRenderer(width, 240, NiRenderer::CAPS_NONPOW2_TEXT);
        HDRBloomPostProcessEffectPtr effect = new HDRBloomPostProcessEffect;
        EXPECT_TRUE(effect->Initialize());
        return effect;
    }

    NiPointer<TestRenderer> m_renderer;
};

TEST_F(PostProcessSampleTableTest, BloomBlurOffsetsAndWeights)
{
    BloomPostProcessEffectPtr bloom = new BloomPostProcessEffect;
    float offsets[BloomPostProcessEffect::kBloomSamples];
    bloom->SampleOffsetsBloom(64, offsets);
    const float expected[] = {0.265962f, 0.251589f, 0.212965f, 0.161314f,
                              0.109340f, 0.066318f, 0.035994f, 0.017481f};
    const PostProcessSampleTable& weights = bloom->GetSampleWeights();
    EXPECT_EQ(offsets[0], 0.0f);
    for (uint32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        for (uint32_t sample : {i, i == 0 ? 0u : i + 7})
        {
            EXPECT_NEAR(weights[sample * 4], expected[i], kPrinted);
            EXPECT_EQ(weights[sample * 4 + 1], weights[sample * 4]);
            EXPECT_EQ(weights[sample * 4 + 2], weights[sample * 4]);
            EXPECT_EQ(weights[sample * 4 + 3], 1.0f);
        }
        if (i > 0)
        {
            EXPECT_EQ(offsets[i], static_cast<float>(i) / 64.0f);
            EXPECT_EQ(offsets[i + 7], -static_cast<float>(i) / 64.0f);
        }
    }
    // The sixteenth quadruple is none of the blur's.
    EXPECT_EQ(weights[15 * 4], 0.0f);
}

TEST_F(PostProcessSampleTableTest, GaussBlur5x5WeighsThirteenSamplesToOne)
{
    BloomPostProcessEffectPtr bloom = new BloomPostProcessEffect;
    bloom->SampleOffsetsGaussBlur5x5(100, 50);
    const struct
    {
        float x, y, weight;
    } samples[] = {{-2, 0, 0.024882f}, {-1, -1, 0.067638f}, {-1, 0, 0.111515f}, {-1, 1, 0.067638f},
                   {0, -2, 0.024882f}, {0, -1, 0.111515f},  {0, 0, 0.183858f},  {0, 1, 0.111515f},
                   {0, 2, 0.024882f},  {1, -1, 0.067638f},  {1, 0, 0.111515f},  {1, 1, 0.067638f},
                   {2, 0, 0.024882f}};
    const PostProcessSampleTable& offsets = bloom->GetSampleOffsets();
    const PostProcessSampleTable& weights = bloom->GetSampleWeights();
    float sum = 0.0f;
    for (uint32_t i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(offsets[i * 2], samples[i].x / 100.0f);
        EXPECT_FLOAT_EQ(offsets[i * 2 + 1], samples[i].y / 50.0f);
        for (uint32_t c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(weights[i * 4 + c], samples[i].weight, kPrinted);
        }
        sum += weights[i * 4];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST_F(PostProcessSampleTableTest, DownScaleOffsetsInBothLayouts)
{
    BloomPostProcessEffectPtr bloom = new BloomPostProcessEffect;
    bloom->SampleOffsetsDownScale4x4(1024, 768);
    const float first[4][2] = {{-0.00146484375f, -0.001953125f},
                               {-0.00048828125f, -0.001953125f},
                               {0.00048828125f, -0.001953125f},
                               {0.00146484375f, -0.001953125f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(bloom->GetSampleOffsets()[i * 2], first[i][0]);
        EXPECT_EQ(bloom->GetSampleOffsets()[i * 2 + 1], first[i][1]);
    }
    EXPECT_EQ(bloom->GetSampleOffsets()[15 * 2], 0.00146484375f);
    EXPECT_EQ(bloom->GetSampleOffsets()[15 * 2 + 1], 0.001953125f);

    HDRBloomPostProcessEffectPtr hdr = MakeHDR(320);
    hdr->SampleOffsetsDownScale2x2(4, 8);
    const float quadruples[4][4] = {{-0.125f, -0.0625f, 0, 0},
                                    {0.125f, -0.0625f, 0, 0},
                                    {-0.125f, 0.0625f, 0, 0},
                                    {0.125f, 0.0625f, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        for (uint32_t c = 0; c < 4; ++c)
        {
            EXPECT_EQ(hdr->GetSampleOffsets()[i * 4 + c], quadruples[i][c]);
        }
    }
}

TEST_F(PostProcessSampleTableTest, HDRBlurTapsFollowTheFrameWidth)
{
    const std::pair<uint32_t, int32_t> cases[] = {{320, 12}, {640, 22}, {800, 26}, {1024, 32}, {1280, 32}};
    for (const auto& [width, taps] : cases)
    {
        SCOPED_TRACE(width);
        EXPECT_EQ(HDRBloomPostProcessEffect::ComputeBlurTaps(width), taps);
    }
    HDRBloomPostProcessEffectPtr hdr = MakeHDR(640);
    EXPECT_EQ(hdr->GetBlurTaps(), 22);
    const auto* list = NiDynamicCast(NiIntegersExtraData, hdr->GetBlur(1).quad->GetExtraData("Technique"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetValue(0), 3);
    EXPECT_EQ(list->GetValue(3), 16);
    EXPECT_EQ(list->GetValue(4), 22);
    EXPECT_EQ(list->GetValue(5), 1);
    EXPECT_EQ(PostProcessSampleTable::Find(list->GetValue(1)), &hdr->GetSampleOffsets());
    EXPECT_EQ(PostProcessSampleTable::Find(list->GetValue(2)), &hdr->GetSampleWeights());
}

// Sample i's (offset, weight) from the packed tables of a horizontal pass.
std::pair<float, float> HDRSample(const HDRBloomPostProcessEffect& hdr, uint32_t i)
{
    const uint32_t base = (i / 2) * 4 + (i % 2) * 2;
    return {hdr.GetSampleOffsets()[base], hdr.GetSampleWeights()[base]};
}

TEST_F(PostProcessSampleTableTest, HDRBlurTablesFor640Pixels)
{
    HDRBloomPostProcessEffectPtr hdr = MakeHDR(640);
    hdr->SampleWeightsBlur1D(100, false);
    const float texel = 1.0f / 100.0f;
    EXPECT_NEAR(HDRSample(*hdr, 0).second, 0.1198706f, kPrinted);
    EXPECT_NEAR(HDRSample(*hdr, 1).second, 0.1145960f, kPrinted);
    EXPECT_NEAR(HDRSample(*hdr, 10).second, 0.0013316f, kPrinted);
    EXPECT_NEAR(HDRSample(*hdr, 11).second, 0.1145960f, kPrinted);
    EXPECT_NEAR(HDRSample(*hdr, 21).second, 0.0005176f, kPrinted);
    float sum = 0.0f;
    for (uint32_t i = 0; i < 22; ++i)
    {
        SCOPED_TRACE(i);
        const auto [offset, weight] = HDRSample(*hdr, i);
        const float texels = i < 11 ? static_cast<float>(i) : -static_cast<float>(i - 10);
        EXPECT_FLOAT_EQ(offset, texels * texel);
        sum += weight;
    }
    // The negative side has one tap more than the positive one, so the sum passes 1.
    EXPECT_NEAR(sum, 1.0005176f, 2e-6f);

    // Packing: sample 0 writes only the first component; odd samples the third and fourth.
    const PostProcessSampleTable& weights = hdr->GetSampleWeights();
    const PostProcessSampleTable& offsets = hdr->GetSampleOffsets();
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], weights[3]);
    EXPECT_EQ(weights[4], weights[5]);
    EXPECT_EQ(offsets[1], 0.0f);
    EXPECT_EQ(offsets[3], 0.0f);

    hdr->SampleWeightsBlur1D(50, true);
    EXPECT_EQ(offsets[2], 0.0f);
    EXPECT_FLOAT_EQ(offsets[3], 1.0f / 50.0f);
}

TEST_F(PostProcessSampleTableTest, HDRBlurClearsTheWeightsBeyondItsTaps)
{
    HDRBloomPostProcessEffectPtr hdr = MakeHDR(320);
    ASSERT_EQ(hdr->GetBlurTaps(), 12);
    auto& weights = const_cast<PostProcessSampleTable&>(hdr->GetSampleWeights());
    for (uint32_t i = 0; i < PostProcessSampleTable::kMaxValues; ++i)
    {
        weights[i] = 9.0f;
    }
    hdr->SampleWeightsBlur1D(80, false);
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_GT(HDRSample(*hdr, i).second, 0.0f) << i;
        EXPECT_LT(HDRSample(*hdr, i).second, 1.0f) << i;
    }
    for (uint32_t i = 12; i < 16; ++i)
    {
        const uint32_t base = (i / 2) * 4 + (i % 2) * 2;
        EXPECT_EQ(weights[base], 0.0f) << i;
        EXPECT_EQ(weights[base + 1], 0.0f) << i;
    }
}

TEST_F(PostProcessSampleTableTest, HandlesNameLiveTablesOnly)
{
    EXPECT_EQ(PostProcessSampleTable::Find(0), nullptr);
    auto first = std::make_unique<PostProcessSampleTable>(8);
    const int32_t handle = first->GetHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(PostProcessSampleTable::Find(handle), first.get());
    PostProcessSampleTable second(4);
    EXPECT_NE(second.GetHandle(), handle);
    first.reset();
    EXPECT_EQ(PostProcessSampleTable::Find(handle), nullptr);
    EXPECT_EQ(PostProcessSampleTable::Find(second.GetHandle()), &second);
}
} // namespace
