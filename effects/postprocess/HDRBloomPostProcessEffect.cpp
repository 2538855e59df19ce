// The HDR bloom effect: its targets, passes and blur tables.
#include "effects/postprocess/HDRBloomPostProcessEffect.h"

#include "effects/postprocess/PostProcessRenderGuard.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiRenderer.h"

#include <cmath>

namespace
{
// The blur's deviation in pixels per pixel of frame width (1 / 192 in single precision).
constexpr float kDeviationPerPixel = 0.0052083335f;
constexpr float kTapCutOff = 0.01f;
constexpr uint16_t kBlendingOff = 0xFFFE;
// Offsets and weights of the four-float down-scale tables and the blur.
constexpr uint32_t kQuadrupleStride = 4;

// floor(log2(value)), as the chain's length is counted.
constexpr uint32_t IntegerLog2(uint32_t value)
{
    return value <= 1 ? 0 : IntegerLog2(value / 2) + 1;
}
// C0-C3 are made; C4 and C5 never are.
constexpr uint32_t kChainTargets = IntegerLog2(16);

NiTexture::FormatPrefs HDRTargetFormat()
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    return prefs;
}

float BlurDeviation(uint32_t frameWidth)
{
    return static_cast<float>(frameWidth) * kDeviationPerPixel;
}
} // namespace

HDRBloomPostProcessEffect::HDRBloomPostProcessEffect()
{
    SetShowDebug(false);
}

HDRBloomPostProcessEffect::~HDRBloomPostProcessEffect()
{
    ReleaseResources();
}

int32_t HDRBloomPostProcessEffect::ComputeBlurTaps(uint32_t frameWidth)
{
    const float deviation = BlurDeviation(frameWidth);
    int32_t taps = kMaxBlurTaps;
    for (int32_t x = 1; x < taps / 2 && x < 16; ++x)
    {
        const auto distance = static_cast<float>(x);
        if (std::exp(-(distance * distance) / (2.0f * deviation * deviation)) < kTapCutOff)
        {
            taps = 2 * x;
        }
    }
    return taps;
}

bool HDRBloomPostProcessEffect::Initialize()
{
    const bool result = PostProcessEffect::Initialize();
    const NiTexture::FormatPrefs prefs = HDRTargetFormat();
    const uint32_t w = m_width;
    const uint32_t h = m_height;
    CreateRenderTarget(w, h, prefs, m_scene, 1);
    CreateRenderTarget(w / 4 + 2, h / 4 + 2, prefs, m_downScale, 1);
    CreateRenderTarget(w / 4 + 2, h / 4 + 2, prefs, m_blur[1], 1);
    CreateRenderTarget(w / 4, h / 4, prefs, m_blur[0], 1);
    for (uint32_t k = 0; k < kChainTargets; ++k)
    {
        const uint32_t divisor = 8u << k;
        CreateRenderTarget(w / divisor + 2, h / divisor + 2, prefs, m_chain[k], 1);
    }

    NiShader* const shader = FindPostProcessShader(0);
    CreatePassQuad(m_scene, m_downScale, shader, 0, nullptr, MakeTechniqueList());
    CreatePassQuad(m_downScale, m_blur[1], shader, 3, nullptr, MakeTechniqueList());
    CreatePassQuad(m_blur[1], m_blur[0], shader, 3, nullptr, MakeTechniqueList());
    CreatePassQuad(m_blur[0], m_chain[0], shader, 2, nullptr, MakeTechniqueList());
    for (uint32_t k = 0; k + 1 < kChainTargets; ++k)
    {
        CreatePassQuad(m_chain[k], m_chain[k + 1], shader, 2, nullptr, MakeTechniqueList());
    }
    CreateDebugQuads();
    return result;
}

PostProcessEffect::TechniqueList HDRBloomPostProcessEffect::MakeTechniqueList()
{
    m_blurTaps = ComputeBlurTaps(m_width);
    return {
        0, m_offsets.GetHandle(), m_weights.GetHandle(), static_cast<int32_t>(kTableQuadruples), m_blurTaps,
        1};
}

void HDRBloomPostProcessEffect::Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    PostProcessRenderGuard guard(renderer, true);
    if (m_output.group == nullptr)
    {
        m_output.group = destination;
        CreatePassQuad(m_scene, m_output, FindPostProcessShader(0), 4, m_blur[0].textures[0],
                       MakeTechniqueList());
        auto* const alpha = new NiAlphaProperty;
        alpha->SetFlags(static_cast<uint16_t>(alpha->GetFlags() & kBlendingOff));
        m_output.quad->AttachProperty(alpha);
        m_output.quad->UpdateProperties();
    }
    m_output.group = destination;
    guard.Lock();
    SetQuadBaseTexture(m_downScale.quad, m_scene.textures[0]);

    NiRenderTargetGroup* const backBuffer = renderer->GetDefaultRenderTargetGroup();
    SampleOffsetsDownScale4x4(backBuffer != nullptr ? backBuffer->GetWidth(0) : 0,
                              backBuffer != nullptr ? backBuffer->GetHeight(0) : 0);
    RenderPass(m_downScale);
    SampleWeightsBlur1D(GroupWidth(m_downScale), false);
    RenderPass(m_blur[1]);
    SampleWeightsBlur1D(GroupHeight(m_blur[1]), true);
    RenderPass(m_blur[0]);
    SampleOffsetsDownScale2x2(TextureWidth(m_blur[0]), TextureHeight(m_blur[0]));
    RenderPass(m_chain[0]);
    for (uint32_t k = 1; k < kChainTargets; ++k)
    {
        SampleOffsetsDownScale2x2(TextureWidth(m_chain[k - 1]), TextureHeight(m_chain[k - 1]));
        RenderPass(m_chain[k]);
    }
    DrawFinalPass();
    DrawDebugQuads();
}

void HDRBloomPostProcessEffect::SetTweak(uint32_t index, float value)
{
    PostProcessEffect::SetTweak(index, value);
    SetQuadTweak(m_downScale.quad, index, value);
}

void HDRBloomPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    ReleaseRenderTarget(m_scene);
    ReleaseRenderTarget(m_downScale);
    ReleaseRenderTarget(m_unused);
    ReleaseRenderTarget(m_blur[0]);
    ReleaseRenderTarget(m_blur[1]);
    ReleaseRenderTarget(m_output);
    for (uint32_t k = 0; k < kChainTargets; ++k)
    {
        ReleaseRenderTarget(m_chain[k]);
    }
}

void HDRBloomPostProcessEffect::OnDeviceReset()
{
    ReleaseResources();
    Initialize();
}

void HDRBloomPostProcessEffect::CreateDebugQuads()
{
    CreateDebugQuadRows({&m_scene, &m_scene, &m_downScale, &m_unused, &m_blur[1], &m_blur[0], &m_chain[0],
                         &m_chain[1], &m_chain[2], &m_chain[3]},
                        0.01f);
}

void HDRBloomPostProcessEffect::SampleOffsetsDownScale4x4(uint32_t width, uint32_t height)
{
    WriteDownScaleOffsets(4, width, height, m_offsets.GetValues(), kQuadrupleStride);
    for (uint32_t i = 0; i < 16; ++i)
    {
        m_offsets[i * 4 + 2] = 0.0f;
        m_offsets[i * 4 + 3] = 0.0f;
    }
}

void HDRBloomPostProcessEffect::SampleOffsetsDownScale2x2(uint32_t width, uint32_t height)
{
    WriteDownScaleOffsets(2, width, height, m_offsets.GetValues(), kQuadrupleStride);
    for (uint32_t i = 0; i < 4; ++i)
    {
        m_offsets[i * 4 + 2] = 0.0f;
        m_offsets[i * 4 + 3] = 0.0f;
    }
}

void HDRBloomPostProcessEffect::SampleWeightsBlur1D(uint32_t size, bool vertical)
{
    const int32_t taps = m_blurTaps;
    const float deviation = BlurDeviation(m_width);
    // Without a frame (or before the first pass quad) there is no blur to describe.
    if (taps < 2 || taps > kMaxBlurTaps || deviation <= 0.0f)
    {
        return;
    }
    const float texel = TexelSize(size);
    const int32_t half = taps / 2;
    std::array<float, kMaxBlurTaps> offsets{};
    std::array<float, kMaxBlurTaps> weights{};
    weights[0] = GaussianDistribution(0.0f, 0.0f, deviation);
    float total = weights[0];
    for (int32_t i = 1; i < half; ++i)
    {
        offsets[i] = static_cast<float>(i) * texel;
        weights[i] = GaussianDistribution(static_cast<float>(i), 0.0f, deviation);
        total += 2.0f * weights[i];
    }
    const float scale = 1.0f / total;
    for (int32_t i = 0; i < half; ++i)
    {
        weights[i] *= scale;
    }
    // The negative side reaches one sample further than the positive one.
    for (int32_t i = half; i < taps; ++i)
    {
        const auto j = static_cast<float>(i - half + 1);
        offsets[i] = -j * texel;
        weights[i] = GaussianDistribution(j, 0.0f, deviation) / total;
    }

    for (int32_t i = 0; i < taps; ++i)
    {
        const uint32_t base = static_cast<uint32_t>(i / 2) * 4 + (i % 2 == 0 ? 0 : 2);
        m_weights[base] = weights[i];
        if (i != 0)
        {
            m_weights[base + 1] = weights[i];
        }
        m_offsets[base] = vertical ? 0.0f : offsets[i];
        m_offsets[base + 1] = vertical ? offsets[i] : 0.0f;
    }
    for (int32_t i = taps; i < 16; ++i)
    {
        const uint32_t base = static_cast<uint32_t>(i / 2) * 4 + (i % 2 == 0 ? 0 : 2);
        m_weights[base] = 0.0f;
        m_weights[base + 1] = 0.0f;
    }
}
