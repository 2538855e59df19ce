// A particle scene of a hued object, coloured by the object's hue without touching the scene's
// own materials: every update the scene is drawn at half speed into the effect's own 512 x 512
// target through an orthographic camera aimed at the object, and that picture is shown on one
// camera-facing quad through "QMEffectsShader", which recolours it with the hue palette at the
// hue's place. The quad stays where the object stood when the effect was made; the scene's clock,
// hiding and culling are the plain scene effect's. Main thread only.
#pragma once

#include "effects/game/QMParticleEffectNif.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"

class IQMObject;

class QMHuedParticleEffectNif final : public QMParticleEffectNif
{
public:
    static constexpr uint32_t kTargetSize = 512;
    // Half the side of the display quad.
    static constexpr float kHalfSide = 4.8541555f;
    static constexpr const char* kPalettePath = "Build\\Hues\\Hues.dds";
    static constexpr const char* kShaderName = "QMEffectsShader";

    // Takes the object's hue, cell and world position and its depth bias toward the camera.
    explicit QMHuedParticleEffectNif(const IQMObject& object);
    // Shuts the effect down first.
    ~QMHuedParticleEffectNif() override;

    // Loads the scene (whatever the definition's mode), makes the camera, the target and the
    // display quad in the effect layer and enters the cull list; false (nothing made) when the
    // scene cannot be loaded. While hidden the picture is not redrawn: the quad keeps the last.
    bool Initialize(const QMParticleEffectDefinition& definition);
    bool Shutdown() override;

    // The hue's place in the palette: ((hue div 1024) x 255 / 1024, (hue mod 1024) / 1024).
    static NiPoint2 HuePaletteCoordinates(int32_t hue);

    NiNode* GetDisplayRoot() const { return m_displayRoot; }
    NiRenderedTexture* GetRenderTexture() const { return m_renderTexture; }
    NiCamera* GetCamera() const { return m_camera; }
    const NiPoint3& GetDepthBias() const { return m_depthBias; }
    // The number of times the scene was drawn into the target.
    uint32_t GetRenderCount() const { return m_renderCount; }

private:
    float GetClockRate() const override { return 0.5f; }
    void OnSceneUpdated() override;
    NiAVObject* GetLayerNode() const override { return m_displayRoot; }
    NiNode* MakeDisplayQuad();
    void RenderOffscreen();

    NiNodePtr m_displayRoot;
    int32_t m_hue = 0;
    QMCellPosition m_objectCell;
    NiPoint3 m_objectPosition;
    NiPoint3 m_depthBias;
    NiRenderedTexturePtr m_renderTexture;
    NiRenderTargetGroupPtr m_renderTarget;
    NiCameraPtr m_camera;
    uint32_t m_renderCount = 0;
};
