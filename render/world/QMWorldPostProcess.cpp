// The lighting and shadow post-processes and their settings.
#include "render/world/QMWorldPostProcess.h"

#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/QMTextureFactory.h"

#include <algorithm>

namespace
{
constexpr uint32_t kLightMapVisibleSize = 256;
constexpr uint32_t kShadowMapVisibleSize = 1024;
constexpr int32_t kTechniqueValueCount = 3;

WorldPostProcessSettings g_settings;

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

NiTexture::FormatPrefs TargetFormat()
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::MIP_DEFAULT;
    return prefs;
}

// A map texture through the world's texture manager; null when it does not load.
NiTexture* LoadMapTexture(const char* path)
{
    const std::shared_ptr<QMTextureData> texture =
        LoadWithCurrentTextureManager(SimpleTextureFileLocation(path), 0, 4);
    return texture != nullptr ? texture->GetTexture() : nullptr;
}

NiShader* FindShader(const char* name)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->RetrieveShader(name, 0, true) : nullptr;
}

// The same transform on the night and day maps: no move, no turn, scale 1 about the middle.
NiTextureTransform* MakeMapTransform()
{
    return new NiTextureTransform(NiPoint2(0.0f, 0.0f), 0.0f, NiPoint2(1.0f, 1.0f), NiPoint2(0.5f, 0.5f),
                                  NiTextureTransform::MAYA_TRANSFORM);
}

NiTexturingProperty::ShaderMap* MakeShaderMap(uint32_t id, NiTexture* texture, bool wrapped, bool transformed)
{
    auto* const map = new NiTexturingProperty::ShaderMap(id);
    map->SetTexture(texture);
    map->SetClampMode(wrapped ? NiTexturingProperty::WRAP_S_WRAP_T : NiTexturingProperty::CLAMP_S_CLAMP_T);
    map->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
    if (transformed)
    {
        map->SetTextureTransform(MakeMapTransform());
    }
    return map;
}

void ApplyShader(NiScreenElements& quad, const char* name)
{
    if (NiShader* const shader = FindShader(name))
    {
        quad.ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }
}

void AttachTechniqueAndTweaks(NiScreenElements& quad, const PostProcessEffect& effect)
{
    const int32_t technique[kTechniqueValueCount] = {0, 0, 0};
    quad.AddExtraData("Technique", new NiIntegersExtraData(kTechniqueValueCount, technique));
    float tweaks[PostProcessEffect::kTweakCount];
    for (uint32_t i = 0; i < PostProcessEffect::kTweakCount; ++i)
    {
        tweaks[i] = effect.GetTweak(i);
    }
    quad.AddExtraData("Tweaks", new NiFloatsExtraData(PostProcessEffect::kTweakCount, tweaks));
}

void FinishQuad(NiScreenElements& quad)
{
    quad.UpdateProperties();
    quad.UpdateEffects();
    quad.Update(0.0f);
}

// Holds the renderer's lock for a scope.
class RendererLock
{
public:
    explicit RendererLock(NiRenderer* renderer) : m_renderer(renderer)
    {
        if (m_renderer != nullptr)
        {
            m_renderer->EnterRendererLock();
        }
    }
    ~RendererLock()
    {
        if (m_renderer != nullptr)
        {
            m_renderer->LeaveRendererLock();
        }
    }
    RendererLock(const RendererLock&) = delete;
    RendererLock& operator=(const RendererLock&) = delete;

private:
    NiRenderer* m_renderer;
};

// Culls and draws every input under its layer's shared lock into the group in use.
void DrawInputs(const NiTObjectArray<NiAVObjectPtr>& inputs, int32_t layer, NiCamera* camera,
                uint32_t visibleSize)
{
    if (camera == nullptr)
    {
        return;
    }
    NiVisibleArray visible(visibleSize, visibleSize);
    NiCullingProcess culler(&visible);
    for (uint32_t i = 0; i < inputs.GetSize(); ++i)
    {
        NiAVObject* const input = inputs.GetAt(i);
        if (input == nullptr)
        {
            continue;
        }
        QMSceneGraph::LayerLock lock(layer, false);
        NiDrawScene(camera, input, culler, &visible);
    }
}

void BeginGroup(NiRenderer* renderer, NiRenderTargetGroup* group, uint32_t clearMode)
{
    if (renderer->IsRenderTargetGroupActive())
    {
        renderer->EndUsingRenderTargetGroup();
    }
    renderer->BeginUsingRenderTargetGroup(group, clearMode);
}
} // namespace

// ---- the shared part

uint32_t QMWorldPostProcessEffect::SearchTargetSize(RenderTargetRecord& record)
{
    return CreateShrinkingRenderTarget(TargetFormat(), record);
}

bool QMWorldPostProcessEffect::Initialize()
{
    PostProcessEffect::Initialize();
    m_sceneDivisor = SearchTargetSize(m_scene);
    m_secondDivisor = m_sceneDivisor != 0 ? SearchTargetSize(m_second) : 0;
    if (m_sceneDivisor == 0 || m_secondDivisor == 0)
    {
        // Without its targets the effect cannot draw: it stays out of the chain.
        ReleaseRenderTarget(m_scene);
        ReleaseRenderTarget(m_second);
        Stop();
        return false;
    }
    CreateDebugQuads();
    return true;
}

void QMWorldPostProcessEffect::ReleaseResources()
{
    m_debugQuads.RemoveAll();
    ReleaseRenderTarget(m_scene);
    ReleaseRenderTarget(m_second);
    ReleaseRenderTarget(m_output);
}

void QMWorldPostProcessEffect::OnDeviceReset()
{
    ReleaseResources();
    Initialize();
}

bool QMWorldPostProcessEffect::Start(float seconds, bool flag)
{
    return HasTargets() && PostProcessEffect::Start(seconds, flag);
}

void QMWorldPostProcessEffect::DrawOutputPass(NiRenderTargetGroup* output)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || output == nullptr)
    {
        return;
    }
    RendererLock lock(renderer);
    BeginGroup(renderer, output, NiRenderer::CLEAR_BACKBUFFER);
    DrawScreenQuad(m_output.quad);
    if (GetShowDebug())
    {
        DrawDebugQuads();
    }
    // The back buffer stays in use: the interface is drawn over it.
    if (output != renderer->GetDefaultRenderTargetGroup())
    {
        renderer->EndUsingRenderTargetGroup();
    }
}

// ---- lighting

QMLightingPostProcessEffect::QMLightingPostProcessEffect()
{
    SetShowDebug(false);
}

QMLightingPostProcessEffect::~QMLightingPostProcessEffect()
{
    ReleaseResources();
}

void QMLightingPostProcessEffect::CreateDebugQuads()
{
    AddDebugQuad(0.01f, 0.74f, 0.25f, 0.25f, m_scene.textures[0]);
    AddDebugQuad(0.26f, 0.74f, 0.25f, 0.25f, m_second.textures[0]);
    AddDebugQuad(0.51f, 0.74f, 0.25f, 0.25f, m_output.textures[0]);
}

void QMLightingPostProcessEffect::SetLightLevel(float level)
{
    m_lightLevel = Clamp01(level);
    m_output.quad = nullptr;
}

void QMLightingPostProcessEffect::SetNightSightLevel()
{
    const float level = Clamp01(g_settings.nightSightLevel);
    if (level != m_nightSightLevel && (level == 0.0f || m_nightSightLevel == 0.0f))
    {
        m_second.quad = nullptr;
    }
    m_nightSightLevel = level;
}

void QMLightingPostProcessEffect::SetGammaLevel()
{
    m_gammaLevel = Clamp01(g_settings.gammaLevel);
    m_output.quad = nullptr;
}

NiScreenElements* QMLightingPostProcessEffect::EnsureNightMapQuad()
{
    if (m_second.quad != nullptr)
    {
        return m_second.quad;
    }
    NiTexture* const night = LoadMapTexture(m_nightSightLevel != 0.0f ? kNightSightMapPath : kNightMapPath);
    NiScreenElementsPtr quad = MakeFullScreenQuad(NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    auto* const texturing = new NiTexturingProperty;
    texturing->SetShaderMap(0, MakeShaderMap(0, night, true, true));
    quad->AttachProperty(texturing);
    ApplyShader(*quad, kNightMapShaderName);
    FinishQuad(*quad);
    m_second.quad = quad;
    return quad;
}

NiScreenElements* QMLightingPostProcessEffect::EnsureCombineQuad(NiRenderTargetGroup* output)
{
    if (m_output.quad != nullptr)
    {
        return m_output.quad;
    }
    m_output.group = output;
    NiTexture* const day = LoadMapTexture(kDayMapPath);
    const float grey = (m_gammaLevel - 0.5f) * 0.2f + 0.25f;
    NiScreenElementsPtr quad = MakeFullScreenQuad(NiColorA(grey, grey, grey, m_lightLevel));
    auto* const texturing = new NiTexturingProperty;
    texturing->SetMap(
        NiTexturingProperty::BASE_INDEX,
        new NiTexturingProperty::Map(m_scene.textures[0], 0, NiTexturingProperty::CLAMP_S_CLAMP_T));
    texturing->SetShaderMap(0, MakeShaderMap(0, m_second.textures[0], false, false));
    texturing->SetShaderMap(1, MakeShaderMap(1, day, true, true));
    quad->AttachProperty(texturing);
    ApplyShader(*quad, kLightingShaderName);
    AttachTechniqueAndTweaks(*quad, *this);
    FinishQuad(*quad);
    m_output.quad = quad;
    return quad;
}

void QMLightingPostProcessEffect::Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || !HasTargets())
    {
        return;
    }
    if (HasInputs())
    {
        NiScreenElements* const night = EnsureNightMapQuad();
        {
            RendererLock lock(renderer);
            BeginGroup(renderer, m_second.group, NiRenderer::CLEAR_BACKBUFFER);
            DrawScreenQuad(night);
        }
        BeginGroup(renderer, m_second.group, NiRenderer::CLEAR_ZBUFFER);
        DrawInputs(GetInputs(), QMSceneGraph::kLayerLights, camera, kLightMapVisibleSize);
        renderer->EndUsingRenderTargetGroup();
    }
    if (m_output.quad == nullptr)
    {
        EnsureCombineQuad(destination);
    }
    m_output.group = destination;
    DrawOutputPass(destination);
}

// ---- shadow

QMShadowPostProcessEffect::QMShadowPostProcessEffect() = default;

QMShadowPostProcessEffect::~QMShadowPostProcessEffect()
{
    ReleaseResources();
}

void QMShadowPostProcessEffect::CreateDebugQuads()
{
    AddDebugQuad(0.01f, 0.74f, 0.25f, 0.25f, m_scene.textures[0]);
    AddDebugQuad(0.26f, 0.74f, 0.25f, 0.25f, m_second.textures[0]);
}

void QMShadowPostProcessEffect::SetShadowLevel()
{
    m_shadowLevel = Clamp01(g_settings.shadowLevel);
    m_output.quad = nullptr;
}

NiScreenElements* QMShadowPostProcessEffect::EnsureCombineQuad(NiRenderTargetGroup* output)
{
    if (m_output.quad != nullptr)
    {
        return m_output.quad;
    }
    m_output.group = output;
    const float s = 1.0f - m_shadowLevel;
    NiScreenElementsPtr quad = MakeFullScreenQuad(NiColorA(s, s, s, 1.0f));
    auto* const texturing = new NiTexturingProperty;
    texturing->SetMap(
        NiTexturingProperty::BASE_INDEX,
        new NiTexturingProperty::Map(m_scene.textures[0], 0, NiTexturingProperty::CLAMP_S_CLAMP_T));
    texturing->SetShaderMap(0, MakeShaderMap(0, m_second.textures[0], false, false));
    quad->AttachProperty(texturing);
    ApplyShader(*quad, kShadowShaderName);
    AttachTechniqueAndTweaks(*quad, *this);
    FinishQuad(*quad);
    m_output.quad = quad;
    return quad;
}

void QMShadowPostProcessEffect::Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture*)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || !HasTargets())
    {
        return;
    }
    NiColorA background;
    renderer->GetBackgroundColor(background);
    renderer->SetBackgroundColor(NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    if (HasInputs())
    {
        // The map starts white: only the shadow geometry darkens it.
        BeginGroup(renderer, m_second.group, NiRenderer::CLEAR_BACKBUFFER);
        DrawInputs(GetInputs(), QMSceneGraph::kLayerShadows, camera, kShadowMapVisibleSize);
        renderer->EndUsingRenderTargetGroup();
    }
    if (m_output.quad == nullptr)
    {
        EnsureCombineQuad(destination);
    }
    m_output.group = destination;
    DrawOutputPass(destination);
    renderer->SetBackgroundColor(background);
}

// ---- settings

PostProcessEffectsManager* FindPostProcessChain()
{
    EffectsManager* const manager = GetService<IWorldViewerEffects>().GetEffectsManager();
    return manager != nullptr ? manager->GetPostProcessEffectsManager() : nullptr;
}

bool CreateWorldPostProcessEffects()
{
    g_settings.shadowsEnabled = GetService<IWorldViewerShell>().GetShowShadows();
    SetMobileShadowsOn(g_settings.shadowsEnabled);
    g_settings.lightLevel = 0.75f;
    g_settings.shadowLevel = 0.25f;
    g_settings.nightSightLevel = 0.0f;
    g_settings.gammaLevel = 0.5f;
    PostProcessEffectsManager* const chain = FindPostProcessChain();
    if (chain == nullptr)
    {
        g_settings.created = true;
        return true;
    }
    g_settings.shadow = new QMShadowPostProcessEffect;
    g_settings.shadow->Initialize();
    g_settings.shadow->AddInput(QMSceneGraph::GetLayer(QMSceneGraph::kLayerShadows));
    chain->AddEffect(g_settings.shadow);
    if (g_settings.shadowsEnabled)
    {
        g_settings.shadow->Start(0.0f, false);
        g_settings.shadow->SetShadowLevel();
    }
    g_settings.lighting = new QMLightingPostProcessEffect;
    g_settings.lighting->Initialize();
    g_settings.lighting->AddInput(QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights));
    chain->AddEffect(g_settings.lighting);
    g_settings.lighting->Start(0.0f, false);
    g_settings.lighting->SetLightLevel(g_settings.lightLevel);
    g_settings.created = true;
    return true;
}

void SetWorldLightLevel(float level)
{
    g_settings.lightLevel = Clamp01(level);
    if (g_settings.lighting != nullptr)
    {
        g_settings.lighting->SetLightLevel(g_settings.lightLevel);
    }
}

void SetWorldNightSightLevel(float level)
{
    g_settings.nightSightLevel = Clamp01(level);
    if (g_settings.lighting != nullptr)
    {
        g_settings.lighting->SetNightSightLevel();
    }
}

void SetWorldGammaLevel(float level)
{
    g_settings.gammaLevel = Clamp01(level);
    if (g_settings.lighting != nullptr)
    {
        g_settings.lighting->SetGammaLevel();
    }
}

void SetWorldShadowsEnabled(bool enabled)
{
    // The mobiles' own shadows follow the same switch.
    SetMobileShadowsOn(enabled);
    if (enabled == g_settings.shadowsEnabled)
    {
        return;
    }
    g_settings.shadowsEnabled = enabled;
    if (g_settings.shadow == nullptr)
    {
        return;
    }
    if (enabled)
    {
        g_settings.shadow->Start(0.0f, false);
    }
    else
    {
        g_settings.shadow->Stop();
    }
}

void SetWorldShadowLevel(float level)
{
    g_settings.shadowLevel = Clamp01(level);
    if (g_settings.shadowLevel <= 0.0f)
    {
        SetWorldShadowsEnabled(false);
        return;
    }
    SetWorldShadowsEnabled(true);
    if (g_settings.shadow != nullptr)
    {
        g_settings.shadow->SetShadowLevel();
    }
}

void ClearWorldPostProcessEffects()
{
    g_settings.shadow = nullptr;
    g_settings.lighting = nullptr;
}

const WorldPostProcessSettings& GetWorldPostProcessSettings()
{
    return g_settings;
}
