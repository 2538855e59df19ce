// The fixed-function sprite shaders: world sprites (with an optional second texture), mobiles,
// shadows, a depth-only pre-pass and gump art in UI scenes.
#pragma once

#include "render/gameshaders/QMBaseShader.h"

#define QM_DECLARE_PASS_STATES                                                                               \
    uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,                               \
                             NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,         \
                             const NiDynamicEffectState* effectState, const NiTransform& world,              \
                             const NiBound& worldBound) override

// Shader map 0 (forced to nearest filtering) modulated by the vertex colour, times an optional
// shader map 1.
class QMSpriteShaderFFP : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMSpriteShaderFFP();
    ~QMSpriteShaderFFP() override;
    QM_DECLARE_PASS_STATES;

    // Shader map 0 switched to nearest filtering for good (every pass).
    static void ForceNearestFilter(NiTexturingProperty::Map* map);
    // The pass-0 stages: shader map 0 times the vertex colour, times shader map 1 when present.
    static void WriteSpriteStages(const NiTexturingProperty* texturing, NiD3DTextureStage* first,
                                  NiD3DTextureStage* second);

protected:
    explicit QMSpriteShaderFFP(const char* registryName);
    NiD3DTextureStage* m_apkStages[2] = {};
};

class QMSpriteShaderMob : public QMSpriteShaderFFP
{
    NiDeclareRTTI;

public:
    QMSpriteShaderMob();
    ~QMSpriteShaderMob() override;
};

// Shader map 0 modulated by the vertex colour, its filter left as the map has it.
class QMSpriteShaderShadow : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMSpriteShaderShadow();
    ~QMSpriteShaderShadow() override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[1] = {};
};

// Writes depth only, through shader map 0's alpha: z test and z write on (left on after the
// draw), colour writes off for the draw and given back after it.
class QMSpriteShaderDepthOnly : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMSpriteShaderDepthOnly();
    ~QMSpriteShaderDepthOnly() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[1] = {};
};

// The base map (forced to nearest filtering) modulated by the vertex colour.
class QMSpriteUIShaderFFP : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMSpriteUIShaderFFP();
    ~QMSpriteUIShaderFFP() override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[1] = {};
};
