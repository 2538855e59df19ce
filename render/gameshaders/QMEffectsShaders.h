// Shaders of the visual effects and the world's post-processes: effect sprites (fixed-function,
// or HLSL with an optional hue from "QMEffects.vsh/.psh"), the lighting post-process that lights
// the day map by the light sprites, the night map placed around the player, and the shadow
// post-process.
#pragma once

#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/gameshaders/QMSpriteShaders.h"

class NiPoint3;

// Stage for stage the fixed-function sprite shader: shader map 0 (nearest) times the vertex
// colour, times an optional shader map 1.
class QMEffectsShaderFFP : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMEffectsShaderFFP();
    ~QMEffectsShaderFFP() override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[2] = {};
};

// The effect texture (shader map 0, moved by its transform) times the vertex colour, hued
// through the hue texture in the base map when there is one.
class QMEffectsShaderHLSL : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMEffectsShaderHLSL();
    ~QMEffectsShaderHLSL() override;
    QM_DECLARE_HLSL_SLOTS;

    QMProgramBlock& GetPixelBlock() { return m_kParts.m_kPixel; }
    QMProgramBlock& GetVertexBlock() { return m_kParts.m_kVertex; }

private:
    QMHLSLShaderParts m_kParts;
};

// Stage 0 blends the day map (shader map 0) toward the vertex colour by the vertex alpha; stage 1
// multiplies the base map by it four times.
class QMLightingShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMLightingShader();
    ~QMLightingShader() override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[4] = {};
};

// The night map (shader map 0), its texture transform placed from the player's position and the
// world viewer's zoom.
class QMNightMapShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMNightMapShader();
    ~QMNightMapShader() override;
    QM_DECLARE_PASS_STATES;

    // Scale (k, 0.75 k) and translation from the position turned by -45 degrees about the
    // vertical axis, with k = zoom / 13; y is not used.
    static void PlaceNightMap(NiTextureTransform* transform, const NiPoint3& position, float zoom);

private:
    NiD3DTextureStage* m_apkStages[1] = {};
};

// Stage 0 adds the vertex colour to shader map 0; stage 1 multiplies the base map by it.
class QMShadowShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMShadowShader();
    ~QMShadowShader() override;
    QM_DECLARE_PASS_STATES;

private:
    NiD3DTextureStage* m_apkStages[2] = {};
};
