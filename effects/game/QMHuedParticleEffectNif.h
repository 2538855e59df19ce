// A particle scene of a hued object, coloured by the object's hue without touching the scene's
// own materials: every update the scene is drawn at half speed into the effect's own 512 x 512
// target through an orthographic camera aimed at the object, and that picture is shown on one
// camera-facing quad through "QMEffectsShader", which recolours it with the hue palette at the
// hue's place. The quad stays where the object stood when the effect was made. Main thread only.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/math/NiPoint3.h"
#include "render/components/IQMCullObject.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"

class IQMObject;
class QMParticleEffectDefinition;

class QMHuedParticleEffectNif : public IQMEffect, public IQMCullObject
{
public:
    static constexpr int32_t kType = 0;
    static constexpr uint32_t kTargetSize = 512;
    // Half the side of the display quad.
    static constexpr float kHalfSide = 4.8541555f;
    static constexpr const char* kPalettePath = "Build\\Hues\\Hues.dds";
    static constexpr const char* kShaderName = "QMEffectsShader";

    // Takes the object's hue, cell and world position and its depth bias toward the camera.
    explicit QMHuedParticleEffectNif(const IQMObject& object);
    // Shuts the effect down first.
    ~QMHuedParticleEffectNif() override;
    QMHuedParticleEffectNif(const QMHuedParticleEffectNif&) = delete;
    QMHuedParticleEffectNif& operator=(const QMHuedParticleEffectNif&) = delete;

    // Loads the scene, makes the camera, the target and the display quad in the effect layer and
    // enters the cull list; false (nothing made) when the scene cannot be loaded.
    bool Initialize(const QMParticleEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    // The scene's app-culled flag: while hidden the picture is not redrawn and the quad keeps
    // showing the last one.
    void SetHidden(bool hidden) override;
    bool IsHidden() const override;
    bool IsFinished() const override;
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    NiPoint3 GetPosition() const override;
    void SetPosition(const NiPoint3& point) override;
    void SetCellPosition(const QMCellPosition& cell) override;
    int32_t GetType() const override { return kType; }
    void SetUpdateLimit(int32_t updates) override { m_updateLimit = updates; }
    void UpdateCulling() override;

    // The hue's place in the palette: ((hue div 1024) x 255 / 1024, (hue mod 1024) / 1024).
    static NiPoint2 HuePaletteCoordinates(int32_t hue);

    NiNode* GetDisplayRoot() const { return m_displayRoot; }
    NiAVObject* GetNode() const { return m_node; }
    NiRenderedTexture* GetRenderTexture() const { return m_renderTexture; }
    NiCamera* GetCamera() const { return m_camera; }
    float GetElapsed() const { return m_elapsed; }
    const NiPoint3& GetDepthBias() const { return m_depthBias; }
    // The number of times the scene was drawn into the target.
    uint32_t GetRenderCount() const { return m_renderCount; }

private:
    NiNode* MakeDisplayQuad();
    void RenderOffscreen();

    NiNodePtr m_displayRoot;
    int32_t m_hue = 0;
    QMCellPosition m_objectCell;
    NiPoint3 m_objectPosition;
    NiPoint3 m_depthBias;
    NiRenderedTexturePtr m_renderTexture;
    NiRenderTargetGroupPtr m_renderTarget;
    NiAVObjectPtr m_node;
    float m_elapsed = 0.0f;
    NiPoint3 m_offset{0.0f, 0.0f, 0.0f};
    bool m_playing = false;
    bool m_loop = false;
    float m_duration = 0.0f;
    bool m_started = false;
    QMCellPosition m_cellPosition;
    NiCameraPtr m_camera;
    int32_t m_updateLimit = -1;
    bool m_inCullList = false;
    uint32_t m_renderCount = 0;
};
