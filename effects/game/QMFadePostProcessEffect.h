// A fade's post-process: one quad over the world viewport, textured with a frozen picture of the
// world (taken at the first drawn frame) or with the live scene, and tinted by the fade's current
// colour through "QMFadeShader" (the colour over the picture by the colour's alpha). Its game
// effect (QMFadeEffect) gives it the colour and refits it when the viewport changes; the chain
// owns it. Main thread only.
#pragma once

#include "effects/game/QMScreenFilterPostProcessEffect.h"

#include <cstdint>

class NiColorA;

class QMFadePostProcessEffect : public QMScreenFilterPostProcessEffect
{
public:
    static constexpr const char* kShaderName = "QMFadeShader";

    explicit QMFadePostProcessEffect(bool useSnapshot);
    ~QMFadePostProcessEffect() override;

    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // The base's, and the frozen picture.
    void ReleaseResources() override;
    // The fade has no debug quads.
    void CreateDebugQuads() override {}

    // The colour at the quad's four corners, when the quad exists.
    void SetColor(const NiColorA& colour);
    // Places the quad and its texture coordinates over the world camera's viewport.
    void FitToViewport();

    bool UsesSnapshot() const { return m_useSnapshot; }
    NiTexture* GetSnapshot() const;
    int32_t GetPolygon() const { return m_polygon; }

private:
    void BuildPass() override;
    // The world drawn with the world camera into a new back-buffer-sized texture; false when the
    // texture or its group cannot be made.
    bool TakeSnapshot();

    int32_t m_polygon = -1;
    NiRenderedTexturePtr m_snapshot;
    bool m_useSnapshot;
};

NiSmartPointer(QMFadePostProcessEffect);
