// The bloom effect: its targets, glow pass, blur passes and sample tables.
#include "effects/postprocess/BloomPostProcessEffect.h"

#include "effects/postprocess/GlowPassServices.h"
#include "effects/postprocess/PostProcessRenderGuard.h"
#include "engine/core/NiAccumulator.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiRenderer.h"

#include <cstdlib>

namespace
{
// The near plane of a near-plane input is pulled this close to the eye.
constexpr float kNearPlanePull = 1.0e-7f;
// Blending on, one to one: the glow is added onto the frame.
constexpr uint16_t kAddBlendMask = 0xFE01;
constexpr float kBloomWeightScale = 2.0f;
constexpr float kBloomDeviation = 3.0f;

NiTexture::FormatPrefs BloomTargetFormat()
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::HIGH_COLOR_16;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    return prefs;
}

void WriteQuadruple(PostProcessSampleTable& table, uint32_t sample, float x, float y, float z, float w)
{
    table[sample * 4] = x;
    table[sample * 4 + 1] = y;
    table[sample * 4 + 2] = z;
    table[sample * 4 + 3] = w;
}
} // namespace

BloomPostProcessEffect::BloomPostProcessEffect()
{
    SetShowDebug(false);
}

BloomPostProcessEffect::~BloomPostProcessEffect()
{
    ReleaseResources();
}

bool BloomPostProcessEffect::Initialize()
{
    const bool result = PostProcessEffect::Initialize();
    const NiTexture::FormatPrefs prefs = BloomTargetFormat();
    const uint32_t w = m_width;
    const uint32_t h = m_height;
    CreateRenderTarget(w, h, prefs, m_records[kT2], 1);
    CreateRenderTarget(w / 4 + 2, h / 4 + 2, prefs, m_records[kT3], 1);
    CreateRenderTarget(w / 4 + 2, h / 4 + 2, prefs, m_records[kT4], 1);
    CreateRenderTarget(w / 8 + 2, h / 8 + 2, prefs, m_records[kT5], 1);
    CreateRenderTarget(w / 8 + 2, h / 8 + 2, prefs, m_records[kA1], 1);
    CreateRenderTarget(w / 8 + 2, h / 8 + 2, prefs, m_records[kA2], 1);
    CreateRenderTarget(w / 8, h / 8, prefs, m_records[kA0], 1);

    NiShader* const shader = FindPostProcessShader(0);
    const TechniqueList list = MakeTechniqueList();
    CreatePassQuad(m_records[kT2], m_records[kT3], shader, 0, nullptr, list);
    CreatePassQuad(m_records[kT3], m_records[kT4], shader, 1, nullptr, list);
    CreatePassQuad(m_records[kT4], m_records[kT5], shader, 2, nullptr, list);
    CreatePassQuad(m_records[kT5], m_records[kA2], shader, 1, nullptr, list);
    CreatePassQuad(m_records[kA2], m_records[kA1], shader, 3, nullptr, list);
    CreatePassQuad(m_records[kA1], m_records[kA0], shader, 3, nullptr, list);
    CreateDebugQuads();
    return result;
}

NiRenderTargetGroup* BloomPostProcessEffect::GetRenderTarget()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    return renderer != nullptr ? renderer->GetDefaultRenderTargetGroup() : nullptr;
}

PostProcessEffect::TechniqueList BloomPostProcessEffect::MakeTechniqueList() const
{
    return {0, m_offsets.GetHandle(), m_weights.GetHandle(), kBloomSamples, kBloomSamples, 0};
}

void BloomPostProcessEffect::Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    PostProcessRenderGuard guard(renderer, true);
    if (m_glowEnabled && HasInputs())
    {
        DrawGlowPass(camera);
    }
    if (m_output.group == nullptr)
    {
        CreatePassQuad(m_records[kT1], m_output, FindPostProcessShader(0), 4, m_records[kA0].textures[0],
                       MakeTechniqueList());
        auto* const alpha = new NiAlphaProperty;
        alpha->SetFlags(static_cast<uint16_t>((alpha->GetFlags() & kAddBlendMask) | 1));
        m_output.quad->AttachProperty(alpha);
        m_output.quad->UpdateProperties();
    }
    m_output.group = destination;
    guard.Lock();
    SetQuadBaseTexture(m_records[kT3].quad,
                       HasInputs() ? m_records[kT2].textures[0] : m_records[kT1].textures[0]);

    NiRenderTargetGroup* const backBuffer = renderer->GetDefaultRenderTargetGroup();
    SampleOffsetsDownScale4x4(backBuffer != nullptr ? backBuffer->GetWidth(0) : 0,
                              backBuffer != nullptr ? backBuffer->GetHeight(0) : 0);
    RenderPass(m_records[kT3]);
    SampleOffsetsGaussBlur5x5(TextureWidth(m_records[kT3]), TextureHeight(m_records[kT3]));
    RenderPass(m_records[kT4]);
    SampleOffsetsDownScale2x2(TextureWidth(m_records[kT4]), TextureHeight(m_records[kT4]));
    RenderPass(m_records[kT5]);
    SampleOffsetsGaussBlur5x5(TextureWidth(m_records[kT5]), TextureHeight(m_records[kT5]));
    RenderPass(m_records[kA2]);
    WriteBloomOffsets(GroupWidth(m_records[kA2]), false);
    RenderPass(m_records[kA1]);
    WriteBloomOffsets(GroupHeight(m_records[kA1]), true);
    RenderPass(m_records[kA0]);
    DrawFinalPass();
    DrawDebugQuads();
}

void BloomPostProcessEffect::DrawGlowPass(NiCamera* camera)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    // Without its glow target the effect has nowhere to draw its inputs.
    if (!renderer->BeginUsingRenderTargetGroup(m_records[kT2].group, NiRenderer::CLEAR_BACKBUFFER))
    {
        return;
    }
    GlowPassServices& glow = GetService<GlowPassServices>();
    glow.SetGlowPassEnabled(true);
    for (uint32_t i = 0; i < m_glowInputs.GetSize(); ++i)
    {
        const BloomObjectInfoPtr info = m_glowInputs.GetAt(i);
        if (info == nullptr || info->GetObject() == nullptr)
        {
            continue;
        }
        // Only this input holds the object: whoever showed it has let it go.
        if (info->GetObject()->GetRefCount() == 1)
        {
            m_glowInputs.RemoveAt(i);
            continue;
        }
        DrawGlowInput(camera, *info);
    }
    glow.SetGlowIntensity(1.0f);
    glow.SetGlowPassEnabled(false);
    renderer->EndUsingRenderTargetGroup();
}

void BloomPostProcessEffect::DrawGlowInput(NiCamera* camera, const BloomObjectInfo& info)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    GlowPassServices& glow = GetService<GlowPassServices>();
    if (camera == nullptr)
    {
        return;
    }
    const NiFrustum frustum = camera->GetViewFrustum();
    const float minNear = camera->GetMinNearPlaneDist();
    const float maxRatio = camera->GetMaxFarNearRatio();
    if (info.GetNearPlane())
    {
        // Drawn over everything in front of it: only the glow object's own depth order counts.
        NiFrustum pulled = frustum;
        pulled.m_fNear = frustum.m_fNear * kNearPlanePull;
        camera->SetMinNearPlaneDist(pulled.m_fNear);
        camera->SetMaxFarNearRatio(frustum.m_fFar / pulled.m_fNear);
        camera->SetViewFrustum(pulled);
        renderer->SetCameraData(camera);
    }
    glow.SetGlowIntensity(info.GetIntensity());
    renderer->SetCameraData(camera);
    NiVisibleArray& visible = GetVisibleSet();
    visible.RemoveAll();
    GetCullingProcess().Cull(camera, info.GetObject(), &visible);
    NiDrawVisibleArray(camera, visible);
    if (info.GetNearPlane())
    {
        camera->SetMinNearPlaneDist(minNear);
        camera->SetMaxFarNearRatio(maxRatio);
        camera->SetViewFrustum(frustum);
        renderer->SetCameraData(camera);
    }
}

void BloomPostProcessEffect::SetTweak(uint32_t index, float value)
{
    PostProcessEffect::SetTweak(index, value);
    for (const Record record : {kT3, kT2, kT5})
    {
        SetQuadTweak(m_records[record].quad, index, value);
    }
}

void BloomPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    for (const Record record : {kT2, kT3, kT4, kT5, kA0, kA1, kA2})
    {
        ReleaseRenderTarget(m_records[record]);
    }
    ReleaseRenderTarget(m_output);
}

void BloomPostProcessEffect::OnDeviceReset()
{
    ReleaseResources();
    Initialize();
}

void BloomPostProcessEffect::CreateDebugQuads()
{
    CreateDebugQuadRows({&m_records[kT1], &m_records[kT2], &m_records[kT3], &m_records[kT4], &m_records[kT5],
                         &m_records[kA2], &m_records[kA1], &m_records[kA0]},
                        0.01f);
}

void BloomPostProcessEffect::SampleOffsetsDownScale4x4(uint32_t width, uint32_t height)
{
    WriteDownScaleOffsets(4, width, height, m_offsets.GetValues(), 2);
}

void BloomPostProcessEffect::SampleOffsetsDownScale2x2(uint32_t width, uint32_t height)
{
    WriteDownScaleOffsets(2, width, height, m_offsets.GetValues(), 2);
}

void BloomPostProcessEffect::SampleOffsetsGaussBlur5x5(uint32_t width, uint32_t height)
{
    const float texelU = TexelSize(width);
    const float texelV = TexelSize(height);
    float total = 0.0f;
    uint32_t sample = 0;
    for (int32_t x = -2; x <= 2; ++x)
    {
        for (int32_t y = -2; y <= 2; ++y)
        {
            if (std::abs(x) + std::abs(y) > 2)
            {
                continue;
            }
            m_offsets[sample * 2] = static_cast<float>(x) * texelU;
            m_offsets[sample * 2 + 1] = static_cast<float>(y) * texelV;
            const float g = GaussianDistribution(static_cast<float>(x), static_cast<float>(y), 1.0f);
            WriteQuadruple(m_weights, sample, g, g, g, g);
            total += g;
            ++sample;
        }
    }
    for (uint32_t i = 0; i < kGaussSamples * 4; ++i)
    {
        m_weights[i] /= total;
    }
}

void BloomPostProcessEffect::SampleOffsetsBloom(uint32_t size, float* offsets)
{
    const float texel = TexelSize(size);
    offsets[0] = 0.0f;
    for (uint32_t i = 0; i <= 7; ++i)
    {
        const float w =
            kBloomWeightScale * GaussianDistribution(static_cast<float>(i), 0.0f, kBloomDeviation);
        WriteQuadruple(m_weights, i, w, w, w, 1.0f);
        if (i == 0)
        {
            continue;
        }
        offsets[i] = static_cast<float>(i) * texel;
        offsets[i + 7] = -static_cast<float>(i) * texel;
        WriteQuadruple(m_weights, i + 7, w, w, w, 1.0f);
    }
}

void BloomPostProcessEffect::WriteBloomOffsets(uint32_t size, bool vertical)
{
    float offsets[kBloomSamples];
    SampleOffsetsBloom(size, offsets);
    for (uint32_t i = 0; i < kBloomSamples; ++i)
    {
        m_offsets[i * 2] = vertical ? 0.0f : offsets[i];
        m_offsets[i * 2 + 1] = vertical ? offsets[i] : 0.0f;
    }
}
