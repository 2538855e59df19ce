// The death filter's post-process: the scene, drawn into the effect's target, goes to the
// destination once more as one full-screen quad through "QMDeathShader", whose vertex colour
// carries the grey weights of red, green and blue. Two debug thumbnails show the scene target
// and the (empty) output texture. Its game effect (QMDeathEffect) switches it on and off; the
// chain owns it. Main thread only.
#pragma once

#include "effects/game/QMScreenFilterPostProcessEffect.h"

class QMDeathPostProcessEffect : public QMScreenFilterPostProcessEffect
{
public:
    static constexpr const char* kShaderName = "QMDeathShader";
    // The weights of red, green and blue in the grey value, carried by the quad's vertex colour.
    static constexpr float kRedWeight = 0.2125f;
    static constexpr float kGreenWeight = 0.7154f;
    static constexpr float kBlueWeight = 0.0721f;

    QMDeathPostProcessEffect();
    ~QMDeathPostProcessEffect() override;

    // The scene target, then the debug thumbnails; the base's result.
    bool Initialize() override;
    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // Quarter-size thumbnails at the bottom left: the scene target's texture and the output's.
    void CreateDebugQuads() override;

private:
    void BuildPass() override;
};

NiSmartPointer(QMDeathPostProcessEffect);
