// The motion blur: the world is drawn into the effect's own texture and blended with the previous
// frame's result through a mask texture (more of the past where the mask is bright); the blended
// frame is kept on the device as the history for the next frame. Once started it runs until
// stopped. Only the effects manager's by-kind request makes one. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiMaterial.h"

#include <cstdint>

class MotionBlurPostProcessEffect : public PostProcessEffect
{
public:
    // The mask: bright where the past shows through.
    static constexpr const char* kBlurTexturePath = "art/textures/effects/ppfx_blur_effect.dds";
    static constexpr int32_t kTechnique = 9;

    MotionBlurPostProcessEffect();
    ~MotionBlurPostProcessEffect() override;

    // The base's, then the effect's textures, quad and target; what cannot be made is not
    // reported.
    bool Initialize() override;
    // Runs until stopped, whatever the seconds; the next frame starts the history afresh.
    bool Start(float seconds, bool flag) override;
    NiRenderTargetGroup* GetRenderTarget() override { return m_target.group; }
    NiTexture* GetRenderTexture() override { return nullptr; }
    // Blends the current frame with the history into the destination and keeps the result as the
    // next history. The destination stays in use.
    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    void ReleaseResources() override;
    void OnDeviceReset() override;
    void CreateDebugQuads() override {}

    bool IsFirstFrame() const { return m_firstFrame; }
    NiRenderedTexture* GetCurrentTexture() const { return m_target.textures[0]; }
    NiRenderedTexture* GetHistoryTexture() const { return m_history; }
    NiTexture* GetBlurTexture() const { return m_blurTexture; }
    NiScreenElements* GetQuad() const { return m_quad; }

private:
    void CreateMotionBlurResources();

    bool m_firstFrame = true;
    // The current texture (texture 0) and the group drawing into it.
    RenderTargetRecord m_target;
    NiRenderedTexturePtr m_history;
    NiScreenElementsPtr m_quad;
    NiMaterialPtr m_material;
    NiTexturePtr m_blurTexture;
};

NiSmartPointer(MotionBlurPostProcessEffect);
