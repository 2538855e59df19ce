// What the death and fade post-processes share: the scene target the world (or the previous
// effect) is drawn into, shrunk below the back buffer's size when the renderer refuses that size,
// and the drawing of their one full-screen quad into the destination the chain gives, which stays
// in use for the chain to end. Tweaks are ignored. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"

#include <cstdint>

class NiTexturingProperty;

class QMScreenFilterPostProcessEffect : public PostProcessEffect
{
public:
    // The base's, then the scene target; the base's result.
    bool Initialize() override;
    NiRenderTargetGroup* GetRenderTarget() override { return m_sceneTarget.group; }
    NiTexture* GetRenderTexture() override { return m_sceneTarget.textures[0]; }
    void SetTweak(uint32_t /*index*/, float /*value*/) override {}
    // Debug quads, scene target and output record.
    void ReleaseResources() override;
    void OnDeviceReset() override;

    const RenderTargetRecord& GetSceneTarget() const { return m_sceneTarget; }
    // The back buffer's sides were divided by it; 0 when no target could be made.
    uint32_t GetSceneDivisor() const { return m_sceneDivisor; }
    // The pass quad; null until the first Render builds it.
    NiScreenElements* GetPassQuad() const { return m_output.quad; }

protected:
    // Remembers the destination as the output group (the pass is built by BuildPass on the first
    // call), then, under the renderer lock, begins the output group clearing its colour, draws the
    // pass quad over it when there is one (clipped to the output's scissor rectangle) and the debug
    // quads while they are shown.
    void RenderFilter(NiRenderTargetGroup* destination);
    virtual void BuildPass() = 0;
    // The "Technique" (three zeros) and "Tweaks" lists and the shader of that name when the
    // library offers it; then the quad's first update.
    void FinishPassQuad(NiScreenElements& quad, const char* shaderName);

    // Replaces the colour with the texture (when there is one), clamped in both directions.
    static NiTexturingProperty* MakeReplaceTexturing(NiTexture* texture);

    RenderTargetRecord m_sceneTarget;

private:
    uint32_t m_sceneDivisor = 0;
};
