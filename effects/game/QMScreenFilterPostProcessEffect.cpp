// The scene target and full-screen pass shared by the death and fade post-processes.
#include "effects/game/QMScreenFilterPostProcessEffect.h"

#include "effects/postprocess/PostProcessRenderGuard.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"

namespace
{
constexpr uint32_t kTechniqueValues = 3;
} // namespace

bool QMScreenFilterPostProcessEffect::Initialize()
{
    const bool result = PostProcessEffect::Initialize();
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    m_sceneDivisor = CreateShrinkingRenderTarget(prefs, m_sceneTarget);
    return result;
}

void QMScreenFilterPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    ReleaseRenderTarget(m_sceneTarget);
    ReleaseRenderTarget(m_output);
    m_sceneDivisor = 0;
}

void QMScreenFilterPostProcessEffect::OnDeviceReset()
{
    ReleaseResources();
    Initialize();
}

void QMScreenFilterPostProcessEffect::RenderFilter(NiRenderTargetGroup* destination)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    if (m_output.group == nullptr)
    {
        m_output.group = destination;
        BuildPass();
    }
    else if (m_output.group != destination)
    {
        m_output.group = destination;
    }
    PostProcessRenderGuard guard(renderer, false);
    guard.Lock();
    if (m_output.quad != nullptr)
    {
        RenderPass(m_output);
    }
    else if (m_output.group != nullptr)
    {
        // Nothing to draw, but the chain still ends a group in use.
        renderer->BeginUsingRenderTargetGroup(m_output.group, NiRenderer::CLEAR_BACKBUFFER);
    }
    DrawDebugQuads();
}

void QMScreenFilterPostProcessEffect::FinishPassQuad(NiScreenElements& quad, const char* shaderName)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    NiShader* const shader = factory != nullptr ? factory->RetrieveShader(shaderName, 0, true) : nullptr;
    if (shader != nullptr)
    {
        quad.ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }
    const int32_t technique[kTechniqueValues] = {0, 0, 0};
    quad.AddExtraData("Technique", new NiIntegersExtraData(kTechniqueValues, technique));
    float tweaks[kTweakCount];
    for (uint32_t i = 0; i < kTweakCount; ++i)
    {
        tweaks[i] = GetTweak(i);
    }
    quad.AddExtraData("Tweaks", new NiFloatsExtraData(kTweakCount, tweaks));
    quad.Update(0.0f);
    quad.UpdateProperties();
    quad.UpdateEffects();
}

NiTexturingProperty* QMScreenFilterPostProcessEffect::MakeReplaceTexturing(NiTexture* texture)
{
    auto* const texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    if (texture != nullptr)
    {
        texturing->SetBaseTexture(texture);
        texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    }
    return texturing;
}
