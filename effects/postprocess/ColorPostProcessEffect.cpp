// The colour effect: one pass of a colour technique over the scene.
#include "effects/postprocess/ColorPostProcessEffect.h"

#include "effects/postprocess/PostProcessRenderGuard.h"
#include "engine/core/NiRenderer.h"
#include "engine/scene/NiIntegersExtraData.h"

ColorPostProcessEffect::ColorPostProcessEffect()
{
    SetShowDebug(false);
}

ColorPostProcessEffect::~ColorPostProcessEffect()
{
    ReleaseResources();
}

bool ColorPostProcessEffect::Initialize()
{
    const bool result = PostProcessEffect::Initialize();
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    CreateRenderTarget(m_width, m_height, prefs, m_scene, 1);
    CreateDebugQuads();
    return result;
}

void ColorPostProcessEffect::Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    if (m_output.group == nullptr)
    {
        m_output.group = destination;
        CreatePassQuad(m_scene, m_output, FindPostProcessShader(0), m_colorTechnique, nullptr, {});
    }
    m_output.group = destination;
    PostProcessRenderGuard guard(renderer, false);
    guard.Lock();
    RenderPass(m_output);
    DrawDebugQuads();
}

void ColorPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    ReleaseRenderTarget(m_scene);
    ReleaseRenderTarget(m_output);
}

void ColorPostProcessEffect::CreateDebugQuads()
{
    CreateDebugQuadRows({&m_scene, &m_output}, 0.865f);
}

void ColorPostProcessEffect::SetColorTechnique(int32_t technique)
{
    if (technique >= kTechniqueLimit)
    {
        return;
    }
    m_colorTechnique = technique;
    auto* const list = m_output.quad != nullptr
                           ? NiDynamicCast(NiIntegersExtraData, m_output.quad->GetExtraData("Technique"))
                           : nullptr;
    if (list != nullptr && list->GetSize() >= 1)
    {
        list->SetValue(0, technique);
    }
}
