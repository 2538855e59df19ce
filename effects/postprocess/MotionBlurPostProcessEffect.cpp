// The motion blur: its textures, quad and target, and the history kept by buffer copies.
#include "effects/postprocess/MotionBlurPostProcessEffect.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiIntegersExtraData.h"

namespace
{
constexpr uint32_t kHistoryMultisample = 0x100;
// Bilinear, wrapped, texture sets 0 and 1.
constexpr uint32_t kHistoryMapFlags = 0x3100;
constexpr uint32_t kMaskMapFlags = 0x3101;

NiTexturingProperty::ShaderMap* MakeShaderMap(uint32_t id, NiTexture* texture, uint32_t flags)
{
    auto* const map = new NiTexturingProperty::ShaderMap(id);
    map->SetTexture(texture);
    map->SetTextureIndex(flags & 0xFFu);
    map->SetFilterMode((flags >> 8) & 0xFu);
    map->SetClampMode((flags >> 12) & 0x3u);
    return map;
}
} // namespace

MotionBlurPostProcessEffect::MotionBlurPostProcessEffect()
{
    SetShowDebug(false);
}

MotionBlurPostProcessEffect::~MotionBlurPostProcessEffect()
{
    ReleaseResources();
}

bool MotionBlurPostProcessEffect::Initialize()
{
    const bool result = PostProcessEffect::Initialize();
    CreateMotionBlurResources();
    return result;
}

void MotionBlurPostProcessEffect::CreateMotionBlurResources()
{
    // The current texture and the group drawing into it share the back buffer's depth buffer, or
    // one of their own size when the renderer refuses that.
    const NiTexture::FormatPrefs defaults;
    CreateRenderTarget(m_width, m_height, defaults, m_target, 1);
    m_history = m_renderer != nullptr
                    ? NiRenderedTexture::Create(m_renderer, m_width, m_height, defaults, kHistoryMultisample)
                    : nullptr;
    m_blurTexture = NiSourceTexture::Create(kBlurTexturePath, defaults);

    auto* const texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    texturing->SetBaseTexture(m_target.textures[0]);
    texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    texturing->SetShaderMap(0, MakeShaderMap(0, m_history, kHistoryMapFlags));
    texturing->SetShaderMap(1, MakeShaderMap(1, m_blurTexture, kMaskMapFlags));

    m_quad = MakeScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
    m_material = nullptr;
    if (NiShader* const shader = FindPostProcessShader(-1))
    {
        m_material = NiSingleShaderMaterial::Create(shader, true);
        m_quad->ApplyAndSetActiveMaterial(m_material);
    }
    const TechniqueList list = {kTechnique, 0, 0, 0, 0, 1};
    m_quad->AddExtraData("Technique",
                         new NiIntegersExtraData(static_cast<uint32_t>(list.size()), list.data()));
    m_quad->AttachProperty(texturing);
    m_quad->Update(0.0f);
    m_quad->UpdateEffects();
    m_quad->UpdateProperties();
}

bool MotionBlurPostProcessEffect::Start(float /*seconds*/, bool flag)
{
    m_firstFrame = true;
    return PostProcessEffect::Start(0.0f, flag);
}

void MotionBlurPostProcessEffect::Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_target.textures[0] == nullptr || m_history == nullptr)
    {
        return;
    }
    if (m_firstFrame)
    {
        renderer->FastCopy(m_target.textures[0]->GetBuffer(), m_history->GetBuffer(), nullptr, 0, 0);
        m_firstFrame = false;
    }
    renderer->BeginUsingRenderTargetGroup(destination, NiRenderer::CLEAR_ALL);
    renderer->SetScreenSpaceCameraData();
    m_quad->RenderImmediate(renderer);
    if (destination != nullptr && destination->GetBuffer(0) != nullptr)
    {
        renderer->FastCopy(destination->GetBuffer(0), m_history->GetBuffer(), nullptr, 0, 0);
    }
}

void MotionBlurPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    m_target.group = nullptr;
    m_quad = nullptr;
    m_material = nullptr;
    m_blurTexture = nullptr;
    m_history = nullptr;
    ReleaseRenderTarget(m_target);
}

void MotionBlurPostProcessEffect::OnDeviceReset()
{
    ReleaseResources();
    Initialize();
}
