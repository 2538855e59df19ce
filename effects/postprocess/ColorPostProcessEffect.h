// The colour effect: the world (or the previous effect's result) is drawn into the effect's own
// full-size target and passed through one colour technique of the post-process shader (grey,
// sepia, inverted colours, ...) into the destination. Its target stays as it was over a device
// reset. Only the effects manager's by-kind request makes one. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"

#include <cstdint>

class ColorPostProcessEffect : public PostProcessEffect
{
public:
    // Techniques below this are taken.
    static constexpr int32_t kTechniqueLimit = 8;
    static constexpr int32_t kDefaultTechnique = 5;

    ColorPostProcessEffect();
    ~ColorPostProcessEffect() override;

    // The base's, then the scene target and the debug quads; a target that cannot be made is not
    // reported.
    bool Initialize() override;
    NiRenderTargetGroup* GetRenderTarget() override { return m_scene.group; }
    NiTexture* GetRenderTexture() override { return m_scene.textures[0]; }
    // The scene through the colour technique into the destination, which stays in use.
    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    void ReleaseResources() override;
    void CreateDebugQuads() override;

    // The technique of the pass, also into the pass quad once it exists; 8 and above are ignored.
    void SetColorTechnique(int32_t technique);
    int32_t GetColorTechnique() const { return m_colorTechnique; }
    const RenderTargetRecord& GetScene() const { return m_scene; }

private:
    RenderTargetRecord m_scene;
    int32_t m_colorTechnique = kDefaultTechnique;
};

NiSmartPointer(ColorPostProcessEffect);
