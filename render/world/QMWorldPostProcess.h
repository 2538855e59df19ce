// The world's lighting and shadow post-processes and the module of their global settings. The
// shadow effect darkens the frame where the shadow geometry of layer 8 was drawn; the lighting
// effect multiplies the frame by a light map made of the night map and the light sprites of
// layer 5, blended toward the day by the global light level. Both sit in the post-process chain;
// the module holds them too, so the shadow effect stays in the chain, skipped, while shadows are
// off. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"

#include <cstdint>

class PostProcessEffectsManager;

constexpr const char* kDayMapPath = "Data\\Textures\\00000020_daymap.tga";
constexpr const char* kNightMapPath = "Data\\Textures\\00000021_nightmap.tga";
constexpr const char* kNightSightMapPath = "Data\\Textures\\00000022_nightsightmap.tga";
constexpr const char* kNightMapShaderName = "QMNightMapShader";
constexpr const char* kLightingShaderName = "QMLightingShader";
constexpr const char* kShadowShaderName = "QMShadowShader";

// The part shared by both effects: a scene target the world is drawn into, a second target, and
// the search for sizes the renderer accepts.
class QMWorldPostProcessEffect : public PostProcessEffect
{
public:
    // The base's renderer and size, then both targets, each at the largest fraction of the back
    // buffer the renderer accepts; false (and no targets) when even 1 x 1 is refused.
    bool Initialize() override;
    NiRenderTargetGroup* GetRenderTarget() override { return m_scene.group; }
    NiTexture* GetRenderTexture() override { return m_scene.textures[0]; }
    // The tweaks stay as they are.
    void SetTweak(uint32_t, float) override {}
    void ReleaseResources() override;
    // Release, then Initialize at the new back-buffer size; an effect whose targets cannot be
    // made again stops.
    void OnDeviceReset() override;
    // Without its targets the effect cannot draw: it stays inactive, and the world goes past it.
    bool Start(float seconds, bool flag) override;
    bool HasTargets() const { return m_scene.group != nullptr && m_second.group != nullptr; }

    // The divisor of the back buffer the target was made at (0 when it was not made).
    uint32_t GetSceneDivisor() const { return m_sceneDivisor; }
    uint32_t GetSecondDivisor() const { return m_secondDivisor; }
    const RenderTargetRecord& GetSceneTarget() const { return m_scene; }
    const RenderTargetRecord& GetSecondTarget() const { return m_second; }

protected:
    // Draws the output pass into the group: the combine quad, then the debug quads when asked.
    void DrawOutputPass(NiRenderTargetGroup* output);

    RenderTargetRecord m_scene;
    RenderTargetRecord m_second;

private:
    // The divisor the search stopped at; 0 when nothing down to 1 x 1 was accepted.
    uint32_t SearchTargetSize(RenderTargetRecord& record);

    uint32_t m_sceneDivisor = 0;
    uint32_t m_secondDivisor = 0;
};

class QMLightingPostProcessEffect : public QMWorldPostProcessEffect
{
public:
    QMLightingPostProcessEffect();
    ~QMLightingPostProcessEffect() override;

    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // Scene target, light map and output pass, side by side along the bottom.
    void CreateDebugQuads() override;

    // Clamped to 0..1; the combine quad is made again at the next render.
    void SetLightLevel(float level);
    // The module's night sight, clamped; switching to or from 0 changes the night texture.
    void SetNightSightLevel();
    // The module's gamma, clamped; the combine quad is made again at the next render.
    void SetGammaLevel();
    float GetLightLevel() const { return m_lightLevel; }
    float GetNightSightLevel() const { return m_nightSightLevel; }
    float GetGammaLevel() const { return m_gammaLevel; }

    // The night-map quad of the light map, made when it is missing.
    NiScreenElements* EnsureNightMapQuad();
    // The combine quad of the output pass into the group, made when it is missing.
    NiScreenElements* EnsureCombineQuad(NiRenderTargetGroup* output);
    NiScreenElements* GetNightMapQuad() const { return m_second.quad; }
    NiScreenElements* GetCombineQuad() const { return m_output.quad; }

private:
    float m_lightLevel = 0.5f;
    float m_nightSightLevel = 0.0f;
    float m_gammaLevel = 0.5f;
};

class QMShadowPostProcessEffect : public QMWorldPostProcessEffect
{
public:
    QMShadowPostProcessEffect();
    ~QMShadowPostProcessEffect() override;

    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // Scene target and shadow map along the bottom.
    void CreateDebugQuads() override;

    // The module's shadow level, clamped; the combine quad is made again at the next render.
    void SetShadowLevel();
    float GetShadowLevel() const { return m_shadowLevel; }

    NiScreenElements* EnsureCombineQuad(NiRenderTargetGroup* output);
    NiScreenElements* GetCombineQuad() const { return m_output.quad; }

private:
    float m_shadowLevel = 0.4f;
};

// The global settings of both effects.
struct WorldPostProcessSettings
{
    bool shadowsEnabled = false;
    bool created = false;
    float lightLevel = 0.75f;
    float nightSightLevel = 0.0f;
    float shadowLevel = 0.25f;
    float gammaLevel = 0.5f;
    // Held beside the chain, so that an inactive effect is kept for its next start.
    NiPointer<QMShadowPostProcessEffect> shadow;
    NiPointer<QMLightingPostProcessEffect> lighting;
};

// The post-process chain of the visual effects' manager; null while there is no manager or it has
// no post-process manager.
PostProcessEffectsManager* FindPostProcessChain();
// Sets the defaults (shadows from the user setting) and, when the visual effects have a chain,
// makes, initialises and appends the shadow effect (layer 8, started when shadows are on) and the
// lighting effect (layer 5, started). Always true.
bool CreateWorldPostProcessEffects();
// The setters store the value clamped to 0..1 and apply it to an effect only when it exists.
void SetWorldLightLevel(float level);
void SetWorldNightSightLevel(float level);
void SetWorldGammaLevel(float level);
// Starts or stops the shadow effect when the value changes; the mobiles' shadows follow it.
void SetWorldShadowsEnabled(bool enabled);
// 0 or less turns shadows off; more turns them on and applies the level.
void SetWorldShadowLevel(float level);
// The world viewer's shutdown: the module lets the effects go; the chain releases them with the
// effects manager.
void ClearWorldPostProcessEffects();
const WorldPostProcessSettings& GetWorldPostProcessSettings();
