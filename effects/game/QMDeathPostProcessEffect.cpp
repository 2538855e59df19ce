// The death filter's post-process: the scene through the death shader onto one full-screen quad.
#include "effects/game/QMDeathPostProcessEffect.h"

#include "engine/core/NiTexturingProperty.h"

#include <iterator>

namespace
{
constexpr float kThumbnailSize = 0.25f;
constexpr float kThumbnailTop = 0.74f;
constexpr float kThumbnailLefts[] = {0.01f, 0.26f};
} // namespace

QMDeathPostProcessEffect::QMDeathPostProcessEffect()
{
    SetActive(false);
    SetShowDebug(false);
}

QMDeathPostProcessEffect::~QMDeathPostProcessEffect()
{
    ReleaseResources();
}

bool QMDeathPostProcessEffect::Initialize()
{
    const bool result = QMScreenFilterPostProcessEffect::Initialize();
    CreateDebugQuads();
    return result;
}

void QMDeathPostProcessEffect::Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*)
{
    RenderFilter(destination);
}

void QMDeathPostProcessEffect::CreateDebugQuads()
{
    NiTexture* const textures[] = {m_sceneTarget.textures[0], m_output.textures[0]};
    for (size_t i = 0; i < std::size(textures); ++i)
    {
        NiScreenElementsPtr quad =
            MakeScreenQuad(kThumbnailLefts[i], kThumbnailTop, kThumbnailSize, kThumbnailSize);
        quad->AttachProperty(MakeReplaceTexturing(textures[i]));
        quad->UpdateProperties();
        quad->UpdateEffects();
        m_debugQuads.Add(quad);
    }
}

void QMDeathPostProcessEffect::BuildPass()
{
    const NiColorA weights(kRedWeight, kGreenWeight, kBlueWeight, 1.0f);
    NiScreenElementsPtr quad = MakeFullScreenQuad(weights);
    quad->AttachProperty(MakeReplaceTexturing(m_sceneTarget.textures[0]));
    FinishPassQuad(*quad, kShaderName);
    m_output.quad = quad;
}
